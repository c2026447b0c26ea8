// The parts of the file functions that every platform shares.
#include "system/Files.h"

#include <exception>

std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) {
  // Matches that are not plain files are collected here and then dropped.
  std::vector<std::string> others;
  return ListFiles(folder, mask, others);
}

TFileHandle OpenFileForRead(const std::string& path) {
  return OpenFileForRead(path, nullptr);
}

std::string FileReadProblem(const std::string& path) {
  std::string whyNot;
  // The handle from a successful open is closed at once; only a refusal fills whyNot.
  return OpenFileForRead(path, &whyNot) ? std::string() : whyNot;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  // Cleared first, so a file that does not open leaves content empty.
  content.clear();
  const TFileHandle file = OpenFileForRead(path);
  if (!file) return false;
  try {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file.get())) > 0) content.append(buf, n);
  } catch (const std::exception&) {  // no memory for the whole file
    content.clear();
    return false;
  }
  // fread returns 0 both at end of file and on a read error; ferror tells the two apart.
  return std::ferror(file.get()) == 0;
}
