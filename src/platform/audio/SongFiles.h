// What WAV and MIDI files claim, checked against their bytes before the sound
// libraries see them: a header may claim far more sound than the file holds
// (SDL allocates what the header says), and a song with nothing to play
// would end at once and, looped, start again without pause.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Makes a WAV file's bytes safe for SDL's loader, which allocates what each
// chunk's length claims before it reads: the RIFF and data lengths are cut
// to what the file holds (a cut file plays what is there), every other chunk
// before the sound must fit in the file, and what follows the sound is
// dropped. Empty when the bytes can be handed on, else why the file cannot
// be played ("holds no sound" for an empty data chunk).
[[nodiscard]] std::string PrepareWav(std::vector<uint8_t>& bytes);

// Empty when the standard MIDI file holds at least one note (a note-on with
// a velocity), else why it cannot be played.
[[nodiscard]] std::string CheckMidi(std::span<const uint8_t> bytes);

// The whole content of a plain file, at most `limit` bytes; empty with the
// reason in `whyNot` when it cannot be read or is larger.
[[nodiscard]] bool ReadSongFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                                std::string& whyNot);
