// Links on the "About" page open only web addresses: the texts come from the
// settings file, and handing any other text to the desktop would open files
// or start programs.
#pragma once

#include <string>
#include <string_view>

// True for an http or https address with a host ("http://x", any case of
// the scheme); false for paths, other schemes and empty text.
[[nodiscard]] bool IsWebAddress(std::string_view text);
// The address to hand to the desktop for a link text: an http or https
// address as it is, "www." followed by a host as an http address; "" for
// anything else, which stays unopened.
[[nodiscard]] std::string WebAddressToOpen(std::string_view text);
