#include "platform/audio/PcmSource.h"

#include "base/Paths.h"
#include "base/StrUtil.h"
#include "platform/MediaPlayer.h"

std::unique_ptr<TPcmSource> OpenPcmSource(const std::string& file) {
  const std::string ext = UpperCase(ExtractFileExt(file));
  // The device type follows the extension, as the media control interface does.
  if (ext == ".WAV") return OpenWavSource(file);
  if (ext == ".MID") return OpenMidiSource(file);
  throw TMediaPlayerError("no device for the file type of " + file);
}
