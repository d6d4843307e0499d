#pragma once
// A frame of the emulated VIC-II saved as a PNG file (through libpng, where
// this program was built with it).
#include <optional>
#include <string>

#include "emu/video/vic_frame.h"

namespace pw::sim {

// Whether this build can write PNG files.
[[nodiscard]] bool screenshotsAvailable();

// Writes the frame to `path` (whole or not at all); the reason when that failed.
[[nodiscard]] std::optional<std::string> saveScreenshot(const emu::VicFrame& frame, const std::string& path);

}  // namespace pw::sim
