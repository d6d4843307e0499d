#include "emu/video/vic_frame.h"

#include <array>

#include "emu/machines/c64.h"

namespace pw::emu {
namespace {

constexpr int kColumns = 40, kRows = 25;
constexpr int kDisplayWidth = kColumns * 8, kDisplayHeight = kRows * 8;
// Sprite coordinates of the display window's top-left pixel.
constexpr int kSpriteX0 = 24, kSpriteY0 = 50;
// PAL: the VIC's x counter runs through 504 positions, so a sprite near
// the right end also shows from the left edge on; positions $1F8-$1FF are
// never reached (no sprite there).
constexpr int kSpriteXPositions = 504;

class Vic {
 public:
  explicit Vic(const VicInputs& in) : in_(in) {}

  [[nodiscard]] std::uint8_t reg(int r) const { return in_.registers[r]; }
  [[nodiscard]] std::uint8_t colour(int r) const { return reg(r) & 0x0F; }
  // A byte of the VIC's 16 KiB: RAM, or the character generator at
  // $1000-$1FFF of banks 0 and 2.
  [[nodiscard]] std::uint8_t read(unsigned offset) const {
    offset &= 0x3FFF;
    if ((in_.bankBase & 0x4000) == 0 && (offset & 0x3000) == 0x1000) return in_.charRom[offset & 0x0FFF];
    return in_.ram[(in_.bankBase + offset) & 0xFFFF];
  }
  [[nodiscard]] unsigned screen() const { return ((reg(0x18) >> 4) & 0x0F) * 0x400u; }
  [[nodiscard]] unsigned charset() const { return ((reg(0x18) >> 1) & 0x07) * 0x800u; }
  [[nodiscard]] unsigned bitmap() const { return (reg(0x18) & 0x08) ? 0x2000u : 0u; }
  [[nodiscard]] std::uint8_t colourRam(int cell) const { return in_.colourRam[cell] & 0x0F; }

  struct Pixel {
    std::uint8_t colour;
    bool foreground;  // what sprites behind the foreground stay under
  };

  // Pixel (x, y) of the 320 x 200 display contents, scrolling left aside.
  [[nodiscard]] Pixel content(int x, int y) const {
    const bool ecm = reg(0x11) & 0x40, bmm = reg(0x11) & 0x20, mcm = reg(0x16) & 0x10;
    const int cell = (y / 8) * kColumns + x / 8;
    const int line = y % 8, bit = x % 8;
    const std::uint8_t code = read(screen() + static_cast<unsigned>(cell));
    const std::uint8_t cram = colourRam(cell);
    if (ecm && (bmm || mcm)) {
      // Invalid modes: black, the foreground still there for the sprites.
      const std::uint8_t data = bmm ? read(bitmap() + static_cast<unsigned>(cell * 8 + line))
                                    : read(charset() + (code & 0x3Fu) * 8 + static_cast<unsigned>(line));
      return {0, ((data >> (7 - bit)) & 1) != 0};
    }
    if (bmm) {
      const std::uint8_t data = read(bitmap() + static_cast<unsigned>(cell * 8 + line));
      if (!mcm) {
        const bool set = (data >> (7 - bit)) & 1;
        return {static_cast<std::uint8_t>(set ? code >> 4 : code & 0x0F), set};
      }
      const int pair = (data >> (6 - (bit & 6))) & 3;
      switch (pair) {
        case 0: return {colour(0x21), false};
        case 1: return {static_cast<std::uint8_t>(code >> 4), false};
        case 2: return {static_cast<std::uint8_t>(code & 0x0F), true};
        default: return {cram, true};
      }
    }
    if (ecm) {
      const std::uint8_t data = read(charset() + (code & 0x3Fu) * 8 + static_cast<unsigned>(line));
      const bool set = (data >> (7 - bit)) & 1;
      return {set ? cram : colour(0x21 + (code >> 6)), set};
    }
    const std::uint8_t data = read(charset() + code * 8u + static_cast<unsigned>(line));
    if (mcm && (cram & 0x08)) {
      const int pair = (data >> (6 - (bit & 6))) & 3;
      switch (pair) {
        case 0: return {colour(0x21), false};
        case 1: return {colour(0x22), false};
        case 2: return {colour(0x23), true};
        default: return {static_cast<std::uint8_t>(cram & 0x07), true};
      }
    }
    const bool set = (data >> (7 - bit)) & 1;
    return {static_cast<std::uint8_t>(set ? (mcm ? cram & 0x07 : cram) : colour(0x21)), set};
  }

 private:
  const VicInputs& in_;
};

// The sprite seen at each pixel of the frame: the lowest-numbered sprite with
// a coloured pixel there wins; its priority bit then decides against the
// foreground.
struct SpritePixel {
  std::int8_t sprite = -1;
  std::uint8_t colour = 0;
};

void drawSprites(const Vic& vic, std::vector<SpritePixel>& layer) {
  const std::uint8_t enabled = vic.reg(0x15);
  for (int n = 7; n >= 0; --n) {
    if (!((enabled >> n) & 1)) continue;
    const int sx = vic.reg(2 * n) | (((vic.reg(0x10) >> n) & 1) << 8);
    if (sx >= kSpriteXPositions) continue;
    const int sy = vic.reg(2 * n + 1);
    const bool wide = (vic.reg(0x1D) >> n) & 1, tall = (vic.reg(0x17) >> n) & 1;
    const bool multi = (vic.reg(0x1C) >> n) & 1;
    const unsigned data = vic.read(vic.screen() + 0x3F8u + static_cast<unsigned>(n)) * 64u;
    const std::uint8_t own = vic.colour(0x27 + n), mc0 = vic.colour(0x25), mc1 = vic.colour(0x26);
    for (int row = 0; row < 21 * (tall ? 2 : 1); ++row) {
      const int fy = sy - kSpriteY0 + VicFrame::kWindowY + row;
      if (fy < 0 || fy >= VicFrame::kHeight) continue;
      const unsigned line = data + static_cast<unsigned>(row / (tall ? 2 : 1)) * 3;
      const std::uint32_t bits = static_cast<std::uint32_t>(vic.read(line) << 16 | vic.read(line + 1) << 8 | vic.read(line + 2));
      const int width = 24 * (wide ? 2 : 1);
      for (int px = 0; px < width; ++px) {
        int fx = sx - kSpriteX0 + VicFrame::kWindowX + px;
        if (sx + px >= kSpriteXPositions) fx -= kSpriteXPositions;  // past the counter's end: from the left
        if (fx < 0 || fx >= VicFrame::kWidth) continue;
        const int b = px / (wide ? 2 : 1);
        std::uint8_t c;
        if (multi) {
          const int pair = static_cast<int>((bits >> (22 - (b & ~1))) & 3);
          if (pair == 0) continue;
          c = pair == 1 ? mc0 : pair == 2 ? own : mc1;
        } else {
          if (!((bits >> (23 - b)) & 1)) continue;
          c = own;
        }
        layer[static_cast<std::size_t>(fy * VicFrame::kWidth + fx)] = {static_cast<std::int8_t>(n), c};
      }
    }
  }
}

}  // namespace

std::vector<std::uint8_t> VicFrame::rgb() const {
  std::vector<std::uint8_t> out;
  out.reserve(colours.size() * 3);
  for (std::uint8_t c : colours) {
    const Rgb& p = kVicPalette[c & 0x0F];
    out.push_back(p.r);
    out.push_back(p.g);
    out.push_back(p.b);
  }
  return out;
}

VicFrame drawVicFrame(const VicInputs& in) {
  const Vic vic(in);
  VicFrame frame;
  const std::uint8_t border = vic.colour(0x20);
  std::fill(frame.colours.begin(), frame.colours.end(), border);
  if (!(vic.reg(0x11) & 0x10)) return frame;  // the screen is off: border only

  // The window the border leaves open: 25 or 24 rows, 40 or 38 columns.
  const bool rows25 = vic.reg(0x11) & 0x08, cols40 = vic.reg(0x16) & 0x08;
  const int top = rows25 ? 0 : 4, bottom = rows25 ? kDisplayHeight : kDisplayHeight - 4;
  const int left = cols40 ? 0 : 7, right = cols40 ? kDisplayWidth : kDisplayWidth - 9;
  const int xscroll = vic.reg(0x16) & 7, yscroll = vic.reg(0x11) & 7;

  std::vector<SpritePixel> sprites(frame.colours.size());
  drawSprites(vic, sprites);
  const std::uint8_t behind = vic.reg(0x1B);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // The contents move right by XSCROLL and down by YSCROLL - 3; what the
      // move uncovers shows the background colour.
      const int cx = x - xscroll, cy = y - (yscroll - 3);
      Vic::Pixel p{vic.colour(0x21), false};
      if (cx >= 0 && cy >= 0 && cy < kDisplayHeight) p = vic.content(cx, cy);
      const auto at = static_cast<std::size_t>((y + VicFrame::kWindowY) * VicFrame::kWidth + x + VicFrame::kWindowX);
      const SpritePixel& s = sprites[at];
      if (s.sprite >= 0 && !(((behind >> s.sprite) & 1) && p.foreground)) p.colour = s.colour;
      frame.colours[at] = p.colour;
    }
  }
  return frame;
}

VicFrame drawVicFrame(const C64& c64) {
  std::array<std::uint8_t, 0x2F> registers{};
  for (int r = 0; r < 0x2F; ++r) registers[static_cast<std::size_t>(r)] = c64.vic.reg(static_cast<std::uint8_t>(r));
  const VicInputs in{registers.data(), c64.vicBankBase(), c64.ram.data(), c64.colorRam.data(), c64.charRom.data()};
  return drawVicFrame(in);
}

}  // namespace pw::emu
