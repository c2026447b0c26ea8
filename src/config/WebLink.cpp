#include "config/WebLink.h"

#include <algorithm>
#include <cctype>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           return std::tolower(static_cast<unsigned char>(t)) == p;
         });
}

}  // namespace

bool IsWebAddress(std::string_view text) {
  std::string_view rest;
  if (StartsWithNoCase(text, "http://"))
    rest = text.substr(7);
  else if (StartsWithNoCase(text, "https://"))
    rest = text.substr(8);
  else
    return false;
  // A host must follow, and nothing that could end the address early or
  // smuggle a second argument to the handler.
  if (rest.empty() || rest.front() == '/') return false;
  return std::none_of(rest.begin(), rest.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
  });
}

std::string WebAddressToOpen(std::string_view text) {
  if (IsWebAddress(text)) return std::string(text);
  // "www." must be followed by the rest of a host name.
  if (!StartsWithNoCase(text, "www.") || text.size() == 4 ||
      !std::isalnum(static_cast<unsigned char>(text[4]))) {
    return {};
  }
  std::string address = "http://" + std::string(text);
  return IsWebAddress(address) ? address : std::string();
}
