#pragma once
// PNG files of 8-bit RGB pictures, through libpng: made in memory (the caller
// writes the bytes where it wants them) and read back.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pw::emu {

struct RgbPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3, rows from the top
};

// The PNG file of the picture; nothing (and the reason) when libpng refuses.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> encodePng(const RgbPicture& picture, std::string* error = nullptr);
// A PNG file turned into 8-bit RGB (palette, grey and alpha converted).
[[nodiscard]] std::optional<RgbPicture> decodePng(std::span<const std::uint8_t> file, std::string* error = nullptr);

}  // namespace pw::emu
