// The bundled example disk, end to end on the emulated C64 and 1541: the
// example project linked by the platterwright binary with a directory
// loader, started with LOAD"*",8 and RUN, its demo entry chosen in the
// listing. The boot part then installs our loader and loads the colour
// bars, the logo and the scroller one after another; the test follows the
// screen until the last part runs. Every run has a cycle bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "demo_support.h"
#include "tool_run.h"

namespace pw::demo {
namespace {

// The listing of a few entries through the KERNAL: far below this.
constexpr std::uint64_t kListingCycles = 40'000'000;
// The boot part through the directory loader and the three parts through
// ours, with two seconds of showing each: far below this (about 30 s).
constexpr std::uint64_t kTrackmoCycles = 30ull * 985'248;
constexpr std::uint64_t kSlice = 20'000;  // one frame is 19656 cycles

struct Mode {
  const char* name;
  const char* option;
  const char* demoEntry;  // the start entry's name in the listing
};
void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

std::vector<std::string> projectLines() {
  const Bytes project = it::readBytes(PW_EXAMPLE_PROJECT);
  std::vector<std::string> lines;
  std::string line;
  for (std::uint8_t c : project) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line.push_back(static_cast<char>(c));
    }
  }
  return lines;
}

Bytes part(const std::string& name) {
  for (const std::string& path : projectLines())
    if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
      return it::readBytes(path);
  return {};
}

// The part's bytes in C64 RAM at its load address, [from, to) of the file's
// data (the whole data when to is 0).
void expectInRam(KeyboardSession& s, const Bytes& prg, const std::string& what, std::size_t from = 0, std::size_t to = 0) {
  ASSERT_GE(prg.size(), 3u) << what;
  const auto load = static_cast<std::uint16_t>(prg[0] | (prg[1] << 8));
  if (to == 0) to = prg.size() - 2;
  const Bytes want(prg.begin() + 2 + static_cast<std::ptrdiff_t>(from), prg.begin() + 2 + static_cast<std::ptrdiff_t>(to));
  const Bytes got = s.h().c64Ram(static_cast<std::uint16_t>(load + from), want.size());
  const auto diff = firstDifference(got, want);
  EXPECT_FALSE(diff) << what << " differs at $" << std::hex << load + from + diff.value_or(0);
}

// Border colour, screen line 24 and the sprites of `frames` whole frames.
// The border is read late in each raster line (cycle 52): a colour written
// at the start of a line whose first cycles went to eight sprites' DMA is
// there by then, and the next line's sprite DMA has not begun.
struct Frame {
  std::vector<std::uint8_t> border;  // by raster line
  Bytes scrollerLine;                // screen codes of line 24
  std::uint8_t spritesOn = 0;        // $D015 at the frame's end
  std::vector<unsigned> spriteX, spriteY;
  bool loading = false;              // the boot part was inside a load at the frame's end
};
std::vector<Frame> watchFrames(KeyboardSession& s, int frames, std::uint16_t loadingFlag) {
  emu::VicRaster& vic = s.h().c64().vic;
  while (!(vic.line() == 0 && vic.cycle() == 1)) s.h().run(1);
  std::vector<Frame> out;
  for (int f = 0; f < frames; ++f) {
    Frame frame;
    frame.border.assign(emu::VicRaster::kLines, 0xFF);
    for (std::uint32_t i = 0; i < emu::VicRaster::kCyclesPerFrame; ++i) {
      if (vic.cycle() == 52) frame.border[vic.line()] = vic.reg(0x20) & 0x0F;
      s.h().run(1);
    }
    const Bytes screen = s.h().screenRam();
    frame.scrollerLine.assign(screen.begin() + 24 * 40, screen.begin() + 25 * 40);
    frame.spritesOn = vic.reg(0x15);
    for (int i = 0; i < 8; ++i) {
      frame.spriteX.push_back(vic.reg(static_cast<std::uint8_t>(2 * i)) | (((vic.reg(0x10) >> i) & 1) << 8));
      frame.spriteY.push_back(vic.reg(static_cast<std::uint8_t>(2 * i + 1)));
    }
    frame.loading = s.byte(loadingFlag) != 0;
    out.push_back(std::move(frame));
  }
  return out;
}

// In each frame the colour bars: eight raster lines per colour from line $40
// for 128 lines, black elsewhere.
void expectBarsEveryFrame(const std::vector<Frame>& frames) {
  constexpr std::uint32_t kFirstBarLine = 0x40, kBarLines = 128, kLinesPerColour = 8;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const auto& border = frames[f].border;
    for (std::uint32_t line = 0; line < border.size(); ++line) {
      const bool inBars = line >= kFirstBarLine && line < kFirstBarLine + kBarLines;
      const unsigned want = inBars ? ((line - kFirstBarLine) / kLinesPerColour) & 15 : 0;
      ASSERT_EQ(unsigned{border[line]}, want) << "raster line $" << std::hex << line;
    }
  }
}

// One step of the scroller per frame: its line moved one character left.
void expectScrollerStepEveryFrame(const std::vector<Frame>& frames) {
  for (std::size_t f = 1; f < frames.size(); ++f) {
    const Bytes& before = frames[f - 1].scrollerLine;
    const Bytes& now = frames[f].scrollerLine;
    EXPECT_EQ(Bytes(now.begin(), now.begin() + 39), Bytes(before.begin() + 1, before.end())) << "frame " << f;
  }
}

// All eight sprites on, each a step further right every frame (from the right
// border back to the left) and all a line lower (back up after 25), one
// above the other so that together they pass over every screen line.
void expectSpritesMoveEveryFrame(const std::vector<Frame>& frames) {
  constexpr unsigned kRight = 344, kStep = 2, kSpacing = 25, kTop = 0x32;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const Frame& now = frames[f];
    EXPECT_EQ(now.spritesOn, 0xFF);
    for (unsigned i = 0; i < 8; ++i) {
      const unsigned row = kTop + kSpacing * i;
      EXPECT_GE(now.spriteY[i], row) << "sprite " << i;
      EXPECT_LT(now.spriteY[i], row + kSpacing) << "sprite " << i;
      if (f == 0) continue;
      const Frame& before = frames[f - 1];
      EXPECT_EQ(now.spriteX[i], (before.spriteX[i] + kStep) % kRight) << "sprite " << i;
      EXPECT_EQ(now.spriteY[i] - row, (before.spriteY[i] - row + 1) % kSpacing) << "sprite " << i;
    }
  }
}

class ExampleDisk : public ::testing::TestWithParam<Mode> {
 protected:
  // The example linked in this test's mode and put in the drive, LOAD"*",8
  // and RUN typed, the demo entry chosen in the listing.
  void startFromTheListing() {
    const std::string image = dir.path("example.d64");
    const it::RunResult build = it::run(PW_PLATTERWRIGHT, {PW_EXAMPLE_PROJECT, GetParam().option, "-LF", "-D64", image});
    ASSERT_EQ(build.exitCode, 0) << build.output;
    session.emplace(it::readBytes(image));
    ASSERT_TRUE(session->ready()) << session->error();
    ASSERT_TRUE(session->loadAndRunFirstEntry("MOVE CURSOR ON THE NAME AND PRESS RETURN", kListingCycles))
        << session->h().screenText();
    ASSERT_TRUE(session->choose(GetParam().demoEntry)) << session->h().screenText();
  }
  it::ScratchFolder dir;
  std::optional<KeyboardSession> session;
  const std::map<std::string, std::uint16_t> labels = readLabels(PW_EXAMPLE_BOOT_LABELS);
};

TEST_P(ExampleDisk, StartsFromTheListingAndRunsEveryPartToTheLast) {
  ASSERT_TRUE(labels.count("finished") && labels.count("loaded")) << "boot part labels";
  const Bytes colours = part("colours.prg"), logo = part("logo.prg"), scroller = part("scroller.prg");
  ASSERT_FALSE(colours.empty() || logo.empty() || scroller.empty()) << "the example's parts";
  ASSERT_NO_FATAL_FAILURE(startFromTheListing());
  KeyboardSession& s = *session;

  // Follow the screen: the boot part's title, then the logo's screen map,
  // then the scroller's text coming in on the last line.
  const Bytes logoMap(logo.begin() + 2 + 0x800, logo.begin() + 2 + 0x800 + 24 * 40);
  const Bytes logoColours(logo.begin() + 2 + 0xC00, logo.begin() + 2 + 0xC00 + 24 * 40);
  std::uint64_t titleAt = 0, logoAt = 0, scrollerAt = 0;
  const std::uint64_t start = s.h().c64Cycles();
  const std::uint16_t finished = labels.at("finished");
  for (std::uint64_t ran = 0; ran < kTrackmoCycles && !scrollerAt; ran += kSlice) {
    s.h().run(kSlice);
    const std::uint64_t now = s.h().c64Cycles() - start;
    if (!titleAt && s.rowOf("PLATTERWRIGHT EXAMPLE DISK") == 0) titleAt = now;
    const Bytes screen = s.h().screenRam();
    if (!logoAt && Bytes(screen.begin(), screen.begin() + 24 * 40) == logoMap) logoAt = now;
    if (!scrollerAt && s.row(24).find("PLATTERWRIGHT EXAMPLE DISK") != std::string::npos) scrollerAt = now;
  }
  std::cout << "[ emulated ] " << GetParam().name << ": title after " << titleAt << ", logo after " << logoAt
            << ", scroller text after " << scrollerAt << " C64 cycles\n";
  ASSERT_NE(titleAt, 0u) << "the boot part's title never showed\n" << s.h().screenText();
  ASSERT_NE(logoAt, 0u) << "the logo never showed\n" << s.h().screenText();
  ASSERT_NE(scrollerAt, 0u) << "the scroller's text never came in\n" << s.h().screenText();
  EXPECT_LT(titleAt, logoAt);
  EXPECT_LT(logoAt, scrollerAt);

  // The last part runs with the others: every part loaded whole where it
  // belongs, the logo on the screen with its colours, the motor off.
  EXPECT_EQ(s.byte(finished), 1) << "the boot part's last stage";
  EXPECT_EQ(s.byte(labels.at("loaded")), 3) << "parts loaded";
  expectInRam(s, colours, "colours.prg");
  expectInRam(s, logo, "logo.prg");
  expectInRam(s, scroller, "scroller.prg code", 0, 24);  // its text position changes as it runs
  const Bytes screen = s.h().screenRam();
  EXPECT_EQ(Bytes(screen.begin(), screen.begin() + 24 * 40), logoMap) << "the logo above the scroller line";
  Bytes colourRam(s.h().c64().colorRam.begin(), s.h().c64().colorRam.begin() + 24 * 40);
  for (auto& c : colourRam) c &= 0x0F;
  EXPECT_EQ(colourRam, logoColours) << "the logo's colours";
  s.h().run(2'000'000);
  EXPECT_EQ(s.h().drive().via2.pbPins() & 0x04, 0) << "the drive's motor is off after the last part";
  // The finale: every part at once, every frame.
  const std::vector<Frame> finale = watchFrames(s, 4, labels.at("loading"));
  expectBarsEveryFrame(finale);
  expectScrollerStepEveryFrame(finale);
  expectSpritesMoveEveryFrame(finale);
}

// While a part loads, the interrupt goes on every frame: the sprites move over
// the whole screen and the colour bars, which arrived first, stay.
TEST_P(ExampleDisk, SpritesMoveAndTheBarsRunEveryFrameWhileAPartLoads) {
  ASSERT_TRUE(labels.count("loading") && labels.count("have_colours") && labels.count("have_logo"));
  ASSERT_NO_FATAL_FAILURE(startFromTheListing());
  KeyboardSession& s = *session;
  // The logo's load (17 blocks), after the colour bars have arrived.
  std::uint64_t ran = 0;
  while (ran < kTrackmoCycles &&
         !(s.byte(labels.at("loading")) && s.byte(labels.at("have_colours")) && !s.byte(labels.at("have_logo")))) {
    s.h().run(1000);
    ran += 1000;
  }
  ASSERT_LT(ran, kTrackmoCycles) << "no load after the colour bars\n" << s.h().screenText();
  const std::vector<Frame> during = watchFrames(s, 5, labels.at("loading"));
  ASSERT_TRUE(during.back().loading) << "the load ended within the frames watched";
  expectBarsEveryFrame(during);
  expectSpritesMoveEveryFrame(during);
}

// The drive gone once the boot part runs: the installer finds no device,
// the boot part says so and returns to BASIC, which waits for a line.
TEST_P(ExampleDisk, WithoutADriveTheBootPartSaysSoAndReturnsToBasic) {
  ASSERT_TRUE(labels.count("start") && labels.count("loaded"));
  ASSERT_NO_FATAL_FAILURE(startFromTheListing());
  KeyboardSession& s = *session;
  ASSERT_TRUE(s.h().runUntilC64Pc(labels.at("start"), kTrackmoCycles)) << "the boot part never started";
  s.h().link().drivePresent = false;
  s.h().pair().driveAttached = false;
  ASSERT_TRUE(s.runUntilScreen("NO DRIVE", 5 * 985'248)) << s.h().screenText();
  s.h().run(985'248);
  EXPECT_EQ(s.byte(0x3A), 0xFF) << "back in BASIC's direct mode";
  EXPECT_EQ(s.rowOf("PLATTERWRIGHT EXAMPLE DISK"), 0);
  EXPECT_EQ(s.byte(labels.at("loaded")), 0);
}

INSTANTIATE_TEST_SUITE_P(DirectoryLoaders, ExampleDisk,
                         ::testing::Values(Mode{"V1", "-L1", "..TRACKMO  RUN.."}, Mode{"V2", "-L2", "..RUN TRACKMO..."}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pw::demo
