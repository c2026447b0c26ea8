#include "platform/audio/PcmSource.h"

#include <filesystem>

#include "platform/MciPlayer.h"

std::unique_ptr<TPcmSource> OpenPcmSource(const std::string& file) {
  std::string ext = std::filesystem::path(file).extension().string();
  for (char& c : ext) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // The device type follows the extension, as the media control interface does.
  if (ext == ".WAV") return OpenWavSource(file);
  if (ext == ".MID") return OpenMidiSource(file);
  throw TMciError("no device for the file type of " + file);
}
