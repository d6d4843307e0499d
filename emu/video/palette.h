#pragma once
// The 16 colours of the emulated VIC-II as the screenshots show them. Our own
// values: the colours a PAL C64 shows on a monitor as public VIC-II
// documentation describes them (luminance levels and hues), rounded to
// values of our choosing; they are no copy of an emulator's palette file.
#include <array>
#include <cstdint>

namespace pw::emu {

struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr std::array<Rgb, 16> kVicPalette = {{
    {0x00, 0x00, 0x00},  //  0 black
    {0xFF, 0xFF, 0xFF},  //  1 white
    {0x96, 0x48, 0x3C},  //  2 red
    {0x70, 0xC4, 0xCC},  //  3 cyan
    {0x98, 0x50, 0xA0},  //  4 purple
    {0x5C, 0xAC, 0x58},  //  5 green
    {0x44, 0x3C, 0x9C},  //  6 blue
    {0xD0, 0xDC, 0x80},  //  7 yellow
    {0x98, 0x68, 0x30},  //  8 orange
    {0x64, 0x50, 0x00},  //  9 brown
    {0xC8, 0x7C, 0x70},  // 10 light red
    {0x60, 0x60, 0x60},  // 11 dark grey
    {0x8C, 0x8C, 0x8C},  // 12 grey
    {0xA0, 0xE8, 0x98},  // 13 light green
    {0x88, 0x80, 0xD8},  // 14 light blue
    {0xB4, 0xB4, 0xB4},  // 15 light grey
}};

}  // namespace pw::emu
