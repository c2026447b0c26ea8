// The MPEG player's error: a message and the decoder library's error code.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class TMPEGError : public std::runtime_error {
 public:
  TMPEGError(const std::string& message, uint8_t code)
      : std::runtime_error(message), ErrorCode(code) {}
  uint8_t ErrorCode;
};

// Texts of the library's error codes, indexed by code.
inline constexpr std::array<std::string_view, 6> MPEGErrorTexts = {
    "MPEG library not loaded", "Internal decoder error",       "Incorrect mode",
    "Input stream error",      "Input stream is non-seekable", "Output device failure",
};

inline constexpr std::string_view kCantLoadMPEGLibrary = "Can't load MPEG library";
inline constexpr std::string_view kNonSpecifiedStream = "Can't play non-specified stream";
inline constexpr uint8_t kNonSpecifiedStreamCode = 254;
// Codes the table lacks, and a failed "Play" that names no error.
inline constexpr std::string_view kUnknownLibraryError = "Unknown MPEG library error";
inline constexpr std::string_view kPlayFailed = "MPEG library could not play";

// The text for a library error code.
std::string MPEGErrorText(int32_t code);
