// INTERIM: no WAV or MIDI sound in the Windows build until its media player
// arrives; the build leaves this file out once a Win32 source defines
// CreateDeviceMciPlayer.
#include "platform/MciPlayer.h"

namespace {

// Every song fails to open, which the playlist treats as a song that ends.
class TNoSound final : public TMciPlayer {
 public:
  void Open() override { throw TMciError("no sound in this Windows build yet"); }
  void Play() override {}
  void Stop() override {}
  void Close() override {}
  [[nodiscard]] TMciMode Mode() const override { return mpNotReady; }
};

}  // namespace

std::unique_ptr<TMciPlayer> CreateDeviceMciPlayer(TEventLoop&) {
  return std::make_unique<TNoSound>();
}
std::unique_ptr<TMciPlayer> CreateClockMciPlayer(TEventLoop&) {
  return std::make_unique<TNoSound>();
}
