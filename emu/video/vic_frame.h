#pragma once
// One frame of the VIC-II drawn from the state of the emulated C64 at one
// moment: its registers, the VIC bank from CIA 2, screen, character, bitmap
// and sprite data from RAM (the character generator at $1000-$1FFF of banks 0
// and 2), colour RAM. Drawn: the border (with 24 rows and 38 columns), the
// background, standard, multicolour and extended-colour text, standard and
// multicolour bitmap, the fine scroll, the screen switched off, and the eight
// sprites with their colours, multicolour, expansion and their priority to
// each other and to the foreground. Not drawn: anything that changes in the
// middle of a frame (raster splits, colour bars, sprite multiplexing), since
// the whole frame is made from the one moment; the idle state's pattern;
// sprite positions in the vertical borders.
#include <cstdint>
#include <vector>

#include "emu/video/palette.h"

namespace pw::emu {

class C64;

// The picture: the 320 x 200 display window with a border of 32 pixels left
// and right, 35 lines above (from raster line 16) and 37 below: the part of
// the PAL frame a monitor shows, as VICE's screenshots of x64sc frame it.
struct VicFrame {
  static constexpr int kWidth = 384, kHeight = 272;
  static constexpr int kWindowX = 32, kWindowY = 35;
  std::vector<std::uint8_t> colours = std::vector<std::uint8_t>(kWidth * kHeight);  // 0-15 per pixel

  [[nodiscard]] std::uint8_t at(int x, int y) const { return colours[static_cast<std::size_t>(y * kWidth + x)]; }
  // 8-bit RGB, three bytes per pixel, rows from the top.
  [[nodiscard]] std::vector<std::uint8_t> rgb() const;
};

// What the VIC reads: its 47 registers, the bank's start address, the C64's
// RAM, colour RAM and character generator.
struct VicInputs {
  const std::uint8_t* registers;  // $D000-$D02E as written
  std::uint16_t bankBase;         // $0000, $4000, $8000 or $C000
  const std::uint8_t* ram;        // 64 KiB
  const std::uint8_t* colourRam;  // 1000 nybbles (low 4 bits)
  const std::uint8_t* charRom;    // 4 KiB
};

[[nodiscard]] VicFrame drawVicFrame(const VicInputs& in);
[[nodiscard]] VicFrame drawVicFrame(const C64& c64);

}  // namespace pw::emu
