#pragma once
// The character generator of our emulated C64: a 4 KiB image laid out as the
// VIC expects one ($000-$3FF upper case and graphics, $400-$7FF the same
// reversed, $800-$BFF lower and upper case, $C00-$FFF reversed). The C64's
// own character ROM is not ours to carry; these glyphs are of our own design:
// letters, digits and punctuation drawn 5 x 7 and thickened to the right, a
// few line and block graphics, and for the other graphics codes a stand-in
// (a dotted frame) so the screen still shows where they are.
#include <array>
#include <cstdint>

namespace pw::emu {

inline constexpr std::size_t kCharFontSize = 0x1000;

[[nodiscard]] const std::array<std::uint8_t, kCharFontSize>& charFont();

}  // namespace pw::emu
