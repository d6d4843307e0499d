// `platterwright run` as a makefile's smoke test of a disk: the bundled
// example started from the keyboard to its demo entry, its screenshot
// showing the logo part, a memory dump, the screen checks, a program that
// jams, and the lines it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "emu/video/palette.h"
#include "emu/video/png_codec.h"
#include "emu/video/vic_frame.h"
#include "program_run.h"

namespace pw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The listing of the example's V2 disk puts the start entry five lines above
// the cursor.
const std::string kStartTheExample =
    "load\"*\",8{return}{wait:4}run{return}{wait:4}{up}{up}{up}{up}{up}{return}";

std::string exampleDisk(const TestFolder& dir) {
  const std::string image = dir.path("example.d64");
  const ProgramRun build = runIn(dir.dir(), {"build", "--project", PW_EXAMPLE_PROJECT, "--mode", "v2", "--d64", image});
  EXPECT_EQ(build.exitCode, 0) << build.err;
  return image;
}

std::string label(const std::string& name) {
  std::ifstream in(PW_EXAMPLE_BOOT_LABELS);
  const std::regex line("^\\s*" + name + "\\s*=\\s*\\$([0-9a-fA-F]+)\\s*$");
  std::string text;
  std::smatch m;
  while (std::getline(in, text))
    if (std::regex_match(text, m, line)) return "$" + m[1].str();
  return {};
}

// "$C000-$C017": `bytes` bytes from a label's address.
std::string range(const std::string& from, int bytes) {
  char last[8];
  std::snprintf(last, sizeof last, "$%04X", std::stoi(from.substr(1), nullptr, 16) + bytes - 1);
  return from + "-" + last;
}

TEST(RunCommand, TheExampleReachesItsDemoEntryAndItsScreenshotShowsTheLogo) {
  TestFolder dir("pw_run_");
  const std::string image = exampleDisk(dir);
  const std::string start = label("start");
  ASSERT_FALSE(start.empty());
  const std::string png = dir.path("shot.png"), dump = dir.path("logo.bin");
  // The boot part moves eight sprites over the screen: their places, from its
  // tables (x low, x high, the rows' y, the lines below the rows).
  const std::string spriteTables = dir.path("sprites.bin");
  const std::string xLow = label("sprite_x_low"), phase = label("phase");
  ASSERT_FALSE(xLow.empty() || phase.empty());
  const FullRun r = runCapturingOut(dir.dir(), {"run", image, "--type", kStartTheExample, "--seconds", "12",
                                                 "--expect-pc", start, "--screenshot", png, "--dump",
                                                 "$2000-$2FFF=" + dump, "--dump", range(xLow, 24) + "=" + spriteTables,
                                                 "--dump", range(phase, 1) + "=" + spriteTables + ".phase",
                                                 "--screen-text"});
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25);

  // The logo part: its charset at $2000, screen map at $2800, colours at $2C00.
  const Bytes logo = TestFolder::read(PW_EXAMPLE_LOGO);
  ASSERT_GE(logo.size(), 2u + 0xC00 + 24 * 40);
  const Bytes data(logo.begin() + 2, logo.end());
  const Bytes dumped = TestFolder::read(dump);
  ASSERT_EQ(dumped.size(), 0x1000u);
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 0xC00 + 24 * 40, dumped.begin())) << "the logo in memory";

  const auto picture = emu::decodePng(TestFolder::read(png));
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, emu::VicFrame::kWidth);
  ASSERT_EQ(picture->height, emu::VicFrame::kHeight);
  // Rows 0-23 of the window: every set pixel of the logo's characters in its
  // colour, every clear one in one background colour, where no sprite covers it.
  const Bytes tables = TestFolder::read(spriteTables), phaseByte = TestFolder::read(spriteTables + ".phase");
  ASSERT_EQ(tables.size(), 24u);
  ASSERT_EQ(phaseByte.size(), 1u);
  const auto underSprite = [&](int x, int y) {  // window coordinates
    for (int i = 0; i < 8; ++i) {
      const int sx = tables[static_cast<std::size_t>(i)] + 256 * tables[static_cast<std::size_t>(8 + i)] - 24;
      const int sy = tables[static_cast<std::size_t>(16 + i)] + phaseByte[0] - 50;
      if (x >= sx && x < sx + 24 && y >= sy && y < sy + 21) return true;
    }
    return false;
  };
  int wrong = 0, covered = 0;
  std::optional<emu::Rgb> background;
  for (int y = 0; y < 24 * 8; ++y)
    for (int x = 0; x < 320; ++x) {
      if (underSprite(x, y)) {
        ++covered;
        continue;
      }
      const int cell = (y / 8) * 40 + x / 8;
      const std::uint8_t code = data[static_cast<std::size_t>(0x800 + cell)];
      const bool set = (data[static_cast<std::size_t>(code * 8 + y % 8)] >> (7 - x % 8)) & 1;
      const std::size_t at =
          static_cast<std::size_t>((y + emu::VicFrame::kWindowY) * emu::VicFrame::kWidth + x + emu::VicFrame::kWindowX) * 3;
      const emu::Rgb got{picture->rgb[at], picture->rgb[at + 1], picture->rgb[at + 2]};
      if (set) {
        if (!(got == emu::kVicPalette[data[static_cast<std::size_t>(0xC00 + cell)] & 15])) ++wrong;
      } else {
        if (!background) background = got;
        if (!(got == *background)) ++wrong;
      }
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_LT(covered, 8 * 24 * 21 + 1);
}

TEST(RunCommand, ScreenChecksFailWithExitOneWhenTheTextIsNotThere) {
  TestFolder dir("pw_run_");
  const std::string image = exampleDisk(dir);
  const std::string listing = "load\"$\",8{return}{wait:3}list{return}";
  const FullRun shown = runCapturingOut(dir.dir(), {"run", image, "--type", listing, "--seconds", "1",
                                                     "--expect-text", "blocks free", "--expect-text", "RUN TRACKMO"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  const FullRun absent = runCapturingOut(dir.dir(), {"run", image, "--type", listing, "--seconds", "1",
                                                      "--expect-text", "NOT ON THIS DISK"});
  EXPECT_EQ(absent.exitCode, 1);
  EXPECT_NE(absent.err.find("NOT ON THIS DISK"), std::string::npos) << absent.err;
  const FullRun neverThere = runCapturingOut(dir.dir(), {"run", image, "--seconds", "1", "--expect-pc", "$C123"});
  EXPECT_EQ(neverThere.exitCode, 1);
  EXPECT_NE(neverThere.err.find("$C123"), std::string::npos) << neverThere.err;
}

// A BASIC line "10 SYS2061" and a JAM opcode behind it, as the first file of
// a disk with its directory.
TEST(RunCommand, AProcessorJamEndsTheRunWithExitOne) {
  TestFolder dir("pw_run_");
  const Bytes program = {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x9E, '2', '0', '6', '1', 0x00, 0x00, 0x00, 0x02};
  const std::string prg = dir.raw("jam.prg", program);
  const std::string project = dir.text("jam.c64link", prg + "\r\n");
  const std::string image = dir.path("jam.d64");
  ASSERT_EQ(runIn(dir.dir(), {"build", "--project", project, "--mode", "dirent", "--d64", image}).exitCode, 0);
  const FullRun r = runCapturingOut(dir.dir(), {"run", image, "--type", "load\"*\",8{return}{wait:3}run{return}",
                                                 "--seconds", "1", "--expect-pc", "$080D"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("jammed"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("never ran"), std::string::npos) << "the jam's address was reached: " << r.err;
}

TEST(RunCommand, RefusesLinesItCannotRun) {
  TestFolder dir("pw_run_");
  const std::string blank = dir.raw("blank.d64", Bytes(174848, 0));
  const std::vector<std::vector<std::string>> lines = {
      {"run"},
      {"run", blank, "--type", "{nosuchkey}"},
      {"run", blank, "--type", "{wait:x}"},
      {"run", blank, "--type", "{return"},
      {"run", blank, "--dump", "$2000=out.bin"},
      {"run", blank, "--dump", "$3000-$2000=out.bin"},
      {"run", blank, "--expect-pc", "$12345"},
      {"run", blank, "--seconds", "-1"},
      {"run", blank, "--drive", "1581"},
  };
  for (const auto& line : lines) {
    const FullRun r = runCapturingOut(dir.dir(), line);
    EXPECT_EQ(r.exitCode, 2) << line.back() << ": " << r.err;
  }
  EXPECT_TRUE(filesIn(dir.dir()).size() == 1) << "nothing written";
}

}  // namespace
}  // namespace pw::test
