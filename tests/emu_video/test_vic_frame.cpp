// Frames of the emulated VIC-II drawn from a C64 whose memory and registers a
// test sets: each is compared with a picture made here from the screen's
// definition (the glyphs of our character generator, the bitmap's bits, the
// palette), through a PNG file where libpng is there.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "emu/machines/c64.h"
#include "emu/video/char_font.h"
#include "emu/video/palette.h"
#include "emu/video/vic_frame.h"
#ifdef PW_WITH_PNG
#include "emu/video/png_codec.h"
#endif

namespace pw::emu {
namespace {

constexpr int kW = VicFrame::kWidth, kH = VicFrame::kHeight;
constexpr int kX0 = VicFrame::kWindowX, kY0 = VicFrame::kWindowY;

// A C64 set up by poking its chips and RAM directly.
struct Screen {
  C64 c64;
  Screen() {
    const auto& font = charFont();
    std::copy(font.begin(), font.end(), c64.charRom.begin());
    vic(0x11, 0x1B);  // screen on, 25 rows, YSCROLL 3
    vic(0x16, 0x08);  // 40 columns
    vic(0x18, 0x14);  // screen $0400, characters $1000 (the generator)
    bank(0);
  }
  void vic(int r, std::uint8_t v) { c64.vic.write(static_cast<std::uint8_t>(r), v); }
  // VIC bank 0-3 ($0000, $4000, $8000, $C000) through CIA 2's port A.
  void bank(int n) {
    c64.cia2.write(Cia6526::kDdra, 0x3F);
    c64.cia2.write(Cia6526::kPra, static_cast<std::uint8_t>(3 - n));
  }
};

using Reference = std::function<std::uint8_t(int x, int y)>;  // colour of a display-window pixel

// The frame's pixels (through PNG and back where libpng is there) against a
// reference: the border colour outside the window, the reference inside.
void expectFrame(const VicFrame& frame, std::uint8_t border, const Reference& inside, int left = 0, int top = 0,
                 int right = 320, int bottom = 200) {
  std::vector<std::uint8_t> rgb = frame.rgb();
#ifdef PW_WITH_PNG
  std::string error;
  const auto png = encodePng({kW, kH, rgb}, &error);
  ASSERT_TRUE(png) << error;
  const auto back = decodePng(*png, &error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->width, kW);
  ASSERT_EQ(back->height, kH);
  rgb = back->rgb;
#endif
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int wx = x - kX0, wy = y - kY0;
      const bool inWindow = wx >= left && wx < right && wy >= top && wy < bottom;
      const Rgb want = kVicPalette[inWindow ? inside(wx, wy) : border];
      const std::size_t at = static_cast<std::size_t>(y * kW + x) * 3;
      const Rgb got{rgb[at], rgb[at + 1], rgb[at + 2]};
      if (!(got == want) && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  EXPECT_EQ(wrong, 0);
}

bool glyphBit(unsigned code, int line, int bit, unsigned set = 0) {
  return (charFont()[set + code * 8 + static_cast<unsigned>(line)] >> (7 - bit)) & 1;
}

TEST(VicFrame, AStandardTextScreenShowsTheGlyphsInTheirColours) {
  Screen s;
  s.vic(0x20, 14);
  s.vic(0x21, 6);
  for (int i = 0; i < 1000; ++i) {
    s.c64.ram[static_cast<std::size_t>(0x0400 + i)] = static_cast<std::uint8_t>((i * 7) & 0xFF);  // every code, reversed too
    s.c64.colorRam[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 16);
  }
  expectFrame(drawVicFrame(s.c64), 14, [&](int x, int y) {
    const int cell = (y / 8) * 40 + x / 8;
    const unsigned code = static_cast<unsigned>((cell * 7) & 0xFF);
    return glyphBit(code, y % 8, x % 8) ? static_cast<std::uint8_t>(cell % 16) : std::uint8_t{6};
  });
  // The lower-case set at $1800.
  s.vic(0x18, 0x16);
  expectFrame(drawVicFrame(s.c64), 14, [&](int x, int y) {
    const int cell = (y / 8) * 40 + x / 8;
    const unsigned code = static_cast<unsigned>((cell * 7) & 0xFF);
    return glyphBit(code, y % 8, x % 8, 0x800) ? static_cast<std::uint8_t>(cell % 16) : std::uint8_t{6};
  });
}

TEST(VicFrame, AMulticolourBitmapShowsItsBitPairsColours) {
  Screen s;
  s.bank(1);          // $4000-$7FFF
  s.vic(0x11, 0x3B);  // bitmap mode
  s.vic(0x16, 0x18);  // multicolour
  s.vic(0x18, 0x08);  // screen $4000, bitmap $6000
  s.vic(0x20, 2);
  s.vic(0x21, 9);
  for (int i = 0; i < 8000; ++i) s.c64.ram[static_cast<std::size_t>(0x6000 + i)] = static_cast<std::uint8_t>(i * 37 + (i >> 5));
  for (int i = 0; i < 1000; ++i) {
    s.c64.ram[static_cast<std::size_t>(0x4000 + i)] = static_cast<std::uint8_t>(i * 13);
    s.c64.colorRam[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 5) & 15);
  }
  expectFrame(drawVicFrame(s.c64), 2, [&](int x, int y) -> std::uint8_t {
    const int cell = (y / 8) * 40 + x / 8;
    const std::uint8_t byte = static_cast<std::uint8_t>((cell * 8 + y % 8) * 37 + ((cell * 8 + y % 8) >> 5));
    const int pair = (byte >> (6 - 2 * ((x % 8) / 2))) & 3;
    const std::uint8_t screen = static_cast<std::uint8_t>(cell * 13);
    switch (pair) {
      case 0: return 9;
      case 1: return screen >> 4;
      case 2: return screen & 15;
      default: return static_cast<std::uint8_t>((cell * 5) & 15);
    }
  });
  // The same bits in standard bitmap mode: 1 = the screen's high nybble.
  s.vic(0x16, 0x08);
  expectFrame(drawVicFrame(s.c64), 2, [&](int x, int y) -> std::uint8_t {
    const int cell = (y / 8) * 40 + x / 8;
    const std::uint8_t byte = static_cast<std::uint8_t>((cell * 8 + y % 8) * 37 + ((cell * 8 + y % 8) >> 5));
    const std::uint8_t screen = static_cast<std::uint8_t>(cell * 13);
    return ((byte >> (7 - x % 8)) & 1) ? screen >> 4 : screen & 15;
  });
}

// Text modes by their colour sources, one cell pattern: codes with all four
// top-bit combinations, colour RAM with and without bit 3.
TEST(VicFrame, MulticolourAndExtendedColourTextTakeTheirColoursFromTheRightRegisters) {
  Screen s;
  s.vic(0x18, 0x18);  // characters from RAM at $2000
  for (int i = 0; i < 2048; ++i) s.c64.ram[static_cast<std::size_t>(0x2000 + i)] = static_cast<std::uint8_t>(0x1B + i * 11);
  for (int i = 0; i < 1000; ++i) {
    s.c64.ram[static_cast<std::size_t>(0x0400 + i)] = static_cast<std::uint8_t>(i * 3);
    s.c64.colorRam[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i & 15);
  }
  for (int r = 0; r < 4; ++r) s.vic(0x21 + r, static_cast<std::uint8_t>(1 + r * 3));
  const auto charByte = [](unsigned code, int line) {
    return static_cast<std::uint8_t>(0x1B + (code * 8 + static_cast<unsigned>(line)) * 11);
  };
  s.vic(0x16, 0x18);  // multicolour text
  expectFrame(drawVicFrame(s.c64), 0, [&](int x, int y) -> std::uint8_t {
    const int cell = (y / 8) * 40 + x / 8;
    const unsigned code = static_cast<std::uint8_t>(cell * 3);
    const std::uint8_t cram = static_cast<std::uint8_t>(cell & 15), data = charByte(code, y % 8);
    if (!(cram & 8)) return ((data >> (7 - x % 8)) & 1) ? cram & 7 : 1;
    const int pair = (data >> (6 - 2 * ((x % 8) / 2))) & 3;
    const std::uint8_t colours[4] = {1, 4, 7, static_cast<std::uint8_t>(cram & 7)};
    return colours[pair];
  });
  s.vic(0x16, 0x08);
  s.vic(0x11, 0x5B);  // extended colour text
  expectFrame(drawVicFrame(s.c64), 0, [&](int x, int y) -> std::uint8_t {
    const int cell = (y / 8) * 40 + x / 8;
    const unsigned code = static_cast<std::uint8_t>(cell * 3);
    const std::uint8_t data = charByte(code & 0x3F, y % 8);
    return ((data >> (7 - x % 8)) & 1) ? static_cast<std::uint8_t>(cell & 15)
                                       : static_cast<std::uint8_t>(1 + (code >> 6) * 3);
  });
}

TEST(VicFrame, TheBorderFollowsRowsColumnsAndTheScreenSwitch) {
  struct Case {
    std::uint8_t d011, d016;
    int left, top, right, bottom;
  };
  const Case cases[] = {
      {0x1B, 0x08, 0, 0, 320, 200},  // 25 rows, 40 columns
      {0x13, 0x08, 0, 4, 320, 196},  // 24 rows
      {0x1B, 0x00, 7, 0, 311, 200},  // 38 columns
      {0x0B, 0x08, 0, 0, 0, 0},      // screen off: all border
  };
  for (const Case& c : cases) {
    Screen s;
    s.vic(0x20, 5);
    s.vic(0x21, 0);
    s.vic(0x11, c.d011);
    s.vic(0x16, c.d016);
    for (int i = 0; i < 1000; ++i) s.c64.ram[static_cast<std::size_t>(0x0400 + i)] = 0x20;  // blanks
    SCOPED_TRACE(testing::Message() << "D011 " << int{c.d011} << " D016 " << int{c.d016});
    expectFrame(drawVicFrame(s.c64), 5, [](int, int) { return std::uint8_t{0}; }, c.left, c.top, c.right, c.bottom);
  }
}

// Sprite 0 over sprite 1, sprite 0 behind the foreground, sprite 1 in front;
// sprite 1 expanded both ways, sprite 2 multicolour; sprite 4 wrapped in from
// the left edge, sprite 3 at a position the x counter never reaches; all on a
// screen of one character with a known glyph.
TEST(VicFrame, SpritesShowTheirColoursExpansionAndPriority) {
  Screen s;
  s.vic(0x20, 0);
  s.vic(0x21, 11);
  for (int i = 0; i < 1000; ++i) {
    s.c64.ram[static_cast<std::size_t>(0x0400 + i)] = 0x66;  // the checkerboard graphic
    s.c64.colorRam[static_cast<std::size_t>(i)] = 1;
  }
  // Sprite data: block 13 ($0340) solid, block 14 ($0380) the pairs 01 10 11 00 repeated.
  for (int i = 0; i < 63; ++i) {
    s.c64.ram[static_cast<std::size_t>(0x0340 + i)] = 0xFF;
    s.c64.ram[static_cast<std::size_t>(0x0380 + i)] = 0x6C;
  }
  s.c64.ram[0x07F8] = 13;
  s.c64.ram[0x07F9] = 13;
  s.c64.ram[0x07FA] = 14;
  s.c64.ram[0x07FB] = 13;
  s.c64.ram[0x07FC] = 13;
  s.vic(0x15, 0x1F);
  s.vic(0x00, 24 + 16);  s.vic(0x01, 50 + 16);   // sprite 0 at window (16, 16)
  s.vic(0x02, 24 + 28);  s.vic(0x03, 50 + 20);   // sprite 1 at (28, 20), 48 x 42
  s.vic(0x04, 24 + 200); s.vic(0x05, 50 + 100);  // sprite 2 at (200, 100)
  s.vic(0x06, 0xFA);     s.vic(0x07, 50 + 150);  // sprite 3 at x $1FA: a position the VIC never reaches
  s.vic(0x08, 0xF0);     s.vic(0x09, 50 + 150);  // sprite 4 at x $1F0 = -8, 48 wide: window 0-15
  s.vic(0x10, 0x18);
  s.vic(0x2B, 9);
  s.vic(0x17, 0x02);
  s.vic(0x1D, 0x12);
  s.vic(0x1C, 0x04);
  s.vic(0x1B, 0x01);  // sprite 0 behind the foreground
  s.vic(0x25, 3);
  s.vic(0x26, 4);
  s.vic(0x27, 2);
  s.vic(0x28, 7);
  s.vic(0x29, 8);
  const auto inBox = [](int x, int y, int bx, int by, int w, int h) { return x >= bx && x < bx + w && y >= by && y < by + h; };
  expectFrame(drawVicFrame(s.c64), 0, [&](int x, int y) -> std::uint8_t {
    const bool fg = glyphBit(0x66, y % 8, x % 8);
    const std::uint8_t text = fg ? 1 : 11;
    if (inBox(x, y, 16, 16, 24, 21)) return fg ? text : 2;  // sprite 0 wins over 1, then the foreground over it
    if (inBox(x, y, 28, 20, 48, 42)) return 7;
    if (inBox(x, y, 0, 150, 16, 21)) return 9;
    if (inBox(x, y, 200, 100, 24, 21)) {
      const int pair = (0x6C >> (6 - 2 * (((x - 200) % 8) / 2))) & 3;
      const std::uint8_t colours[4] = {text, 3, 8, 4};
      return colours[pair];
    }
    return text;
  });
}

// The character generator shows in banks 0 and 2 only; bank 1's $5000 is RAM.
TEST(VicFrame, TheCharacterGeneratorShowsInBanksZeroAndTwoOnly) {
  for (int bank : {0, 1, 2, 3}) {
    Screen s;
    s.bank(bank);
    const unsigned base = static_cast<unsigned>(bank) * 0x4000;
    for (int i = 0; i < 1000; ++i) {
      s.c64.ram[base + 0x0400 + static_cast<unsigned>(i)] = 0x01;  // "A"
      s.c64.colorRam[static_cast<std::size_t>(i)] = 1;
    }
    for (unsigned i = 0; i < 0x1000; ++i) s.c64.ram[base + 0x1000 + i] = 0xF0;  // RAM under it: left halves
    s.vic(0x21, 0);
    const bool generator = bank == 0 || bank == 2;
    SCOPED_TRACE(testing::Message() << "bank " << bank);
    expectFrame(drawVicFrame(s.c64), 0, [&](int x, int y) -> std::uint8_t {
      const bool set = generator ? glyphBit(0x01, y % 8, x % 8) : (x % 8) < 4;
      return set ? 1 : 0;
    });
  }
}

}  // namespace
}  // namespace pw::emu
