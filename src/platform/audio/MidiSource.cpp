// MIDI files through FluidSynth and the General MIDI sound font.
#include <fluidsynth.h>

#include <memory>
#include <vector>

#include "platform/MediaPlayer.h"
#include "platform/audio/PcmSource.h"
#include "platform/audio/SongFiles.h"
#include "platform/audio/SoundFont.h"

namespace {

constexpr int kRate = 44100;
constexpr size_t kMaxMidiBytes = size_t{16} << 20;

// FluidSynth reports to stderr by default; the saver reports nothing.
void QuietFluidSynth() {
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
    fluid_set_log_function(level, nullptr, nullptr);
  }
}

struct TFluidDeleter {
  void operator()(fluid_settings_t* p) const { delete_fluid_settings(p); }
  void operator()(fluid_synth_t* p) const { delete_fluid_synth(p); }
  void operator()(fluid_player_t* p) const { delete_fluid_player(p); }
};

class TMidiSource : public TPcmSource {
 public:
  explicit TMidiSource(const std::string& file) {
    QuietFluidSynth();
    // Read and checked here, then handed to FluidSynth from memory: a named
    // pipe would stall its own open, and a file without notes would end at
    // once (and, looped, restart without pause).
    std::vector<uint8_t> bytes;
    std::string whyNot;
    if (!ReadSongFile(file, kMaxMidiBytes, bytes, whyNot) || !(whyNot = CheckMidi(bytes)).empty())
      throw TMediaPlayerError("cannot open " + file + ": " + whyNot);
    FSettings.reset(new_fluid_settings());
    fluid_settings_setnum(FSettings.get(), "synth.sample-rate", kRate);
    // FluidSynth's default gain (0.2) is far quieter than WAV and MP3 songs.
    fluid_settings_setnum(FSettings.get(), "synth.gain", 0.6);
    const std::string font = FindSoundFont(SoundFontCandidates(SoundFontPlacesHere()));
    if (font.empty()) {
      throw TMediaPlayerError(
          "no General MIDI sound font (install timgm6mb-soundfont or fluid-soundfont-gm)");
    }
    FSynth.reset(new_fluid_synth(FSettings.get()));
    if (!FSynth || fluid_synth_sfload(FSynth.get(), font.c_str(), 1) == FLUID_FAILED) {
      throw TMediaPlayerError("cannot load the MIDI sound font " + font);
    }
    FPlayer.reset(new_fluid_player(FSynth.get()));
    if (!FPlayer || fluid_player_add_mem(FPlayer.get(), bytes.data(), bytes.size()) != FLUID_OK ||
        fluid_player_play(FPlayer.get()) != FLUID_OK) {
      throw TMediaPlayerError("cannot open " + file);
    }
  }

  [[nodiscard]] int Rate() const override { return kRate; }
  [[nodiscard]] int Channels() const override { return 2; }

  // The song ends with its last event, as a sequencer device's does; the
  // FluidSynth player itself would go on for seconds of silence after it.
  size_t Render(int16_t* out, size_t frames) override {
    fluid_player_t* player = FPlayer.get();
    const int total = fluid_player_get_total_ticks(player);  // 0 until the file is read
    if (fluid_player_get_status(player) != FLUID_PLAYER_PLAYING ||
        (total > 0 && fluid_player_get_current_tick(player) >= total)) {
      return 0;
    }
    const int n = static_cast<int>(frames);
    fluid_synth_write_s16(FSynth.get(), n, out, 0, 2, out, 1, 2);
    return frames;
  }

 private:
  // Destroyed in reverse order: the player, the synthesiser, the settings.
  std::unique_ptr<fluid_settings_t, TFluidDeleter> FSettings;
  std::unique_ptr<fluid_synth_t, TFluidDeleter> FSynth;
  std::unique_ptr<fluid_player_t, TFluidDeleter> FPlayer;
};

}  // namespace

std::unique_ptr<TPcmSource> OpenMidiSource(const std::string& file) {
  return std::make_unique<TMidiSource>(file);
}
