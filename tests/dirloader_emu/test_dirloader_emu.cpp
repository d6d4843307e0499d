// The two directory loaders, end to end on the emulated C64 and 1541.
//
// Disks are built by the platterwright binary in modes -L1 and -L2. The
// C64 is driven from its keyboard: LOAD"*",8 and RUN are typed, the
// listing is read from screen and colour RAM, the cursor is moved onto a
// line with CRSR UP and RETURN chooses it. The directory loader's own fast
// transfers run bit by bit on the emulated serial lines; only the KERNAL's
// serial routines (LOAD, the listing, the drive commands) take the byte
// link. Every run has a cycle bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "emu/harness/harness.h"
#include "tool_run.h"

namespace pw::it {
namespace {

constexpr std::uint16_t kBasicMain = 0xA480;  // BASIC's direct-mode loop
constexpr std::uint64_t kBootCycles = 5'000'000;
constexpr std::uint64_t kKeyHold = 40'000;  // two frames: the KERNAL scans at 60 Hz
constexpr std::uint64_t kKeyGap = 30'000;
constexpr std::uint64_t kSlice = 100'000;
// Reading the directory and listing it through the KERNAL: well below this.
constexpr std::uint64_t kListingCycles = 40'000'000;
// A load of a few tracks: the drive reads each track's sectors with DOS jobs
// and sends them over two lines; far below this. A load that hangs stops here.
constexpr std::uint64_t kLoadCycles = 150'000'000;

constexpr std::uint16_t kMarker = 0xC000;  // the loaded programs report here
constexpr std::uint8_t kRanMark = 0xA5;
constexpr std::uint8_t kStartDirType = 0xC2;  // the templates' locked PRG entries

// Keyboard matrix positions (CIA 1 port A bit = column, port B bit = row).
struct Key {
  int column, row;
};
constexpr Key kCrsrDown{0, 7};
constexpr Key kReturn{0, 1};
constexpr Key kLeftShift{1, 7};
constexpr Key kCrsrRight{0, 2};

struct Version {
  const char* name;
  const char* option;
  const char* demoEntry;  // the start entry's name in the listing
  std::uint16_t lowestLoad;  // the lowest load address that loads
};
void PrintTo(const Version& v, std::ostream* os) { *os << v.name; }
const Version kV1{"V1", "-L1", "..TRACKMO  RUN..", 0x0400};
const Version kV2{"V2", "-L2", "..RUN TRACKMO...", 0x0800};

// ---------------------------------------------------------------- programs

// A program file whose code stores `mark` and the BASIC line number ($39/$3A)
// at kMarker, then waits in a loop; random bytes after the code make it
// `totalBytes` long (load address included).
Bytes markingProgram(std::uint16_t load, std::uint16_t codeAt, std::uint8_t mark, std::size_t totalBytes,
                     unsigned seed) {
  Bytes b{static_cast<std::uint8_t>(load & 0xFF), static_cast<std::uint8_t>(load >> 8)};
  const auto put = [&](std::initializer_list<int> bytes) {
    for (int v : bytes) b.push_back(static_cast<std::uint8_t>(v));
  };
  if (load == 0x0801) {  // 10 SYS 2061
    put({0x0B, 0x08, 10, 0, 0x9E, '2', '0', '6', '1', 0, 0, 0});
  }
  while (b.size() - 2 < static_cast<std::size_t>(codeAt - load)) b.push_back(0);
  put({0xA5, 0x39, 0x8D, kMarker & 0xFF, kMarker >> 8,             // LDA $39 / STA $C000
       0xA5, 0x3A, 0x8D, (kMarker + 1) & 0xFF, (kMarker + 1) >> 8,  // LDA $3A / STA $C001
       0xA9, mark});                                                  // LDA #mark
  put({0x8D, (kMarker + 2) & 0xFF, (kMarker + 2) >> 8});              // STA $C002
  put({0x4C, (codeAt + 15) & 0xFF, (codeAt + 15) >> 8});  // JMP *
  unsigned x = seed * 2654435761u + 1;
  while (b.size() < totalBytes) {
    x = x * 1103515245u + 12345u;
    b.push_back(static_cast<std::uint8_t>(x >> 16));
  }
  return b;
}

std::uint16_t waitLoopOf(const Bytes& prg) {
  // The JMP * is the last instruction of the marking code.
  const std::uint16_t load = static_cast<std::uint16_t>(prg[0] | (prg[1] << 8));
  const std::uint16_t codeAt = load == 0x0801 ? 0x080D : load;
  return static_cast<std::uint16_t>(codeAt + 15);
}

// ---------------------------------------------------------------- disks

struct Disk {
  Bytes image;
  std::vector<Bytes> files;
};

Disk buildDisk(ScratchFolder& dir, const Version& v, const std::vector<Bytes>& files,
               const std::vector<std::string>& options = {"-FF"}) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string p = dir.path("part" + std::to_string(i) + ".prg");
    dir.text("part" + std::to_string(i) + ".prg", std::string(files[i].begin(), files[i].end()));
    paths.push_back(p);
  }
  const std::string image = dir.path("disk.d64");
  std::vector<std::string> args{dir.project("disk.C64LINK", paths), v.option};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-D64", image});
  const RunResult build = run(PW_PLATTERWRIGHT, args);
  Disk d;
  EXPECT_EQ(build.exitCode, 0) << build.output;
  if (build.exitCode == 0) d.image = readBytes(image);
  d.files = files;
  return d;
}

std::size_t offsetOf(int track, int sector) {
  std::size_t before = 0;
  for (int t = 1; t < track; ++t) before += static_cast<std::size_t>(sectorsOnTrack(t));
  return (before + static_cast<std::size_t>(sector)) * 256;
}

// Adds an entry to the directory sector 18/1, as a disk tool would: slot k,
// type, first track/sector, name, blocks.
void addEntry(Bytes& image, int slot, std::uint8_t type, int track, int sector, const std::string& name,
              int blocks) {
  const std::size_t e = offsetOf(18, 1) + static_cast<std::size_t>(slot) * 32;
  image[e + 2] = type;
  image[e + 3] = static_cast<std::uint8_t>(track);
  image[e + 4] = static_cast<std::uint8_t>(sector);
  for (int i = 0; i < 16; ++i)
    image[e + 5 + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(i < static_cast<int>(name.size()) ? name[static_cast<std::size_t>(i)] : 0xA0);
  image[e + 30] = static_cast<std::uint8_t>(blocks & 0xFF);
  image[e + 31] = static_cast<std::uint8_t>(blocks >> 8);
}

// The first track/sector of listed file i, from the loader info block 18/2.
std::pair<int, int> startOf(const Bytes& image, std::size_t i) {
  const std::size_t info = offsetOf(18, 2);
  return {image[info + i], image[info + 50 + i]};
}

int blocksOf(const Bytes& prg) { return static_cast<int>((prg.size() + 253) / 254); }

// ---------------------------------------------------------------- the machine

class Machine {
 public:
  explicit Machine(const Bytes& d64) {
    if (!h_.ready() || !h_.runUntilC64Pc(kBasicMain, kBootCycles)) return;
    ready_ = d64.empty() || h_.insertDisk(d64, &error_);
  }
  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] emu::Harness& h() { return h_; }

  void tap(Key k, bool shift = false) {
    if (shift) h_.c64().setKey(kLeftShift.column, kLeftShift.row, true);
    h_.c64().setKey(k.column, k.row, true);
    h_.run(kKeyHold);
    h_.c64().setKey(k.column, k.row, false);
    if (shift) h_.c64().setKey(kLeftShift.column, kLeftShift.row, false);
    h_.run(kKeyGap);
  }
  void type(const std::string& text) {
    for (char c : text) {
      if (c == '\n') {
        tap(kReturn);
        continue;
      }
      ASSERT_TRUE(h_.setKey(c, true)) << "no key for " << c;
      h_.run(kKeyHold);
      h_.setKey(c, false);
      h_.run(kKeyGap);
    }
  }
  // Runs until the screen shows `text`; false after `limit` cycles.
  bool runUntilScreen(const std::string& text, std::uint64_t limit) {
    for (std::uint64_t ran = 0; ran < limit; ran += kSlice) {
      if (h_.screenText().find(text) != std::string::npos) return true;
      h_.run(kSlice);
    }
    return h_.screenText().find(text) != std::string::npos;
  }
  // LOAD"*",8 and RUN, up to the prompt under the listing.
  bool startDirectoryLoader() {
    type("LOAD\"*\",8\n");
    if (!runUntilScreen("READY.", kListingCycles)) return false;
    type("RUN\n");
    return runUntilScreen(kPrompt, kListingCycles);
  }
  // The screen row that holds `text`, or -1.
  int rowOf(const std::string& text) {
    std::istringstream lines(h_.screenText());
    std::string line;
    for (int row = 0; std::getline(lines, line); ++row)
      if (line.find(text) != std::string::npos) return row;
    return -1;
  }
  [[nodiscard]] int cursorRow() { return h_.c64Ram(0xD6, 1)[0]; }
  // Moves the cursor up onto the row of `text` and presses RETURN.
  bool choose(const std::string& text) {
    const int row = rowOf(text);
    if (row < 0) return false;
    for (int n = cursorRow() - row; n > 0; --n) tap(kCrsrDown, true);
    if (cursorRow() != row) return false;
    tap(kReturn);
    return true;
  }
  [[nodiscard]] std::uint8_t colourAt(int row, int column) {
    return h_.c64().colorRam[static_cast<std::size_t>(row * 40 + column)] & 0x0F;
  }
  [[nodiscard]] std::uint8_t screenCodeAt(int row, int column) {
    return h_.screenRam()[static_cast<std::size_t>(row * 40 + column)];
  }

  static constexpr const char* kPrompt = "MOVE CURSOR ON THE NAME AND PRESS RETURN";

 private:
  emu::Harness h_;
  bool ready_ = false;
  std::string error_;
};

void expectLoaded(Machine& m, const Bytes& prg, const std::string& what) {
  const auto at = static_cast<std::uint16_t>(prg[0] | (prg[1] << 8));
  const Bytes want(prg.begin() + 2, prg.end());
  const Bytes got = m.h().c64Ram(at, want.size());
  std::size_t firstDiff = 0;
  while (firstDiff < want.size() && got[firstDiff] == want[firstDiff]) ++firstDiff;
  EXPECT_EQ(firstDiff, want.size()) << what << ": first difference at $" << std::hex << at + firstDiff;
}

// ---------------------------------------------------------------- tests

class DirLoaderEmu : public ::testing::TestWithParam<Version> {};

// The disk most tests use: a BASIC start file of 30 blocks (from track 1
// onto track 2) and a second part at $2000.
std::vector<Bytes> basicDemo() {
  return {markingProgram(0x0801, 0x080D, kRanMark, 30 * 254 - 10, 1),
          markingProgram(0x2000, 0x2000, 0x5A, 5 * 254, 2)};
}

TEST_P(DirLoaderEmu, ShowsTheListingWithItsColours) {
  ScratchFolder dir;
  const Disk disk = buildDisk(dir, GetParam(), basicDemo());
  ASSERT_FALSE(disk.image.empty());
  Machine m(disk.image);
  ASSERT_TRUE(m.ready());
  ASSERT_TRUE(m.startDirectoryLoader()) << m.h().screenText();
  const std::string screen = m.h().screenText();
  std::cout << screen;

  // Row 0: the help line in reverse, light grey.
  const std::string help = "SPACE - PAUSE , RUN/STOP - END";
  EXPECT_EQ(m.rowOf(help), 0) << screen;
  for (int c = 0; c < static_cast<int>(help.size()); ++c) {
    EXPECT_GE(m.screenCodeAt(0, c), 0x80) << "column " << c << " not reversed";
    EXPECT_EQ(m.colourAt(0, c), 0x0F) << "column " << c;
  }
  // The entries: block count in black, a space, the quoted name in white.
  const std::vector<std::pair<std::string, int>> entries = {
      {"\"----------------\"", 0}, {std::string("\"") + GetParam().demoEntry + "\"", 0}};
  for (const auto& [quoted, blocks] : entries) {
    const int row = m.rowOf(quoted);
    ASSERT_GE(row, 0) << quoted << " not listed";
    EXPECT_EQ(m.screenCodeAt(row, 0), '0' + blocks) << quoted;
    EXPECT_EQ(m.colourAt(row, 0), 0x00) << quoted << ": the block count is black";
    EXPECT_EQ(m.screenCodeAt(row, 5), '"') << quoted << ": the quote in the sixth column";
    EXPECT_EQ(m.colourAt(row, 5), 0x01) << quoted << ": the name is white";
  }
  // The free blocks: every data block but the two files'.
  const int freeRow = m.rowOf("BLOCKS FREE.");
  ASSERT_GE(freeRow, 0) << screen;
  const int used = blocksOf(disk.files[0]) + blocksOf(disk.files[1]);
  std::istringstream lines(screen);
  std::string line;
  for (int r = 0; r <= freeRow; ++r) std::getline(lines, line);
  EXPECT_EQ(line.substr(0, line.find(' ')), std::to_string(664 - used)) << line;
  // The drive's status in cyan, then the prompt in reverse grey.
  const int statusRow = freeRow + 1;
  EXPECT_EQ(m.rowOf("00, OK,00,00"), statusRow) << screen;
  EXPECT_EQ(m.colourAt(statusRow, 0), 0x03);
  const int promptRow = m.rowOf(Machine::kPrompt);
  EXPECT_EQ(promptRow, statusRow + 1);
  for (int c = 0; c < 40; ++c) {
    EXPECT_GE(m.screenCodeAt(promptRow, c), 0x80) << "prompt column " << c << " not reversed";
    EXPECT_EQ(m.colourAt(promptRow, c), 0x0C) << "prompt column " << c;
  }
  EXPECT_EQ(m.cursorRow(), promptRow + 1) << "the cursor waits under the prompt";
}

TEST_P(DirLoaderEmu, TheDemoEntryRunsABasicStartFile) {
  ScratchFolder dir;
  const Disk disk = buildDisk(dir, GetParam(), basicDemo());
  ASSERT_FALSE(disk.image.empty());
  Machine m(disk.image);
  ASSERT_TRUE(m.ready());
  ASSERT_TRUE(m.startDirectoryLoader()) << m.h().screenText();
  ASSERT_TRUE(m.choose(GetParam().demoEntry));
  const std::uint64_t before = m.h().c64Cycles();
  ASSERT_TRUE(m.h().runUntilC64Pc(waitLoopOf(disk.files[0]), kLoadCycles)) << m.h().screenText();
  std::cout << "[ emulated ] " << GetParam().name << ": " << disk.files[0].size() << " bytes loaded and run in "
            << m.h().c64Cycles() - before << " C64 cycles\n";
  expectLoaded(m, disk.files[0], "the start file");
  const Bytes marks = m.h().c64Ram(kMarker, 3);
  EXPECT_EQ(marks[2], kRanMark);
  EXPECT_EQ(marks[0] | (marks[1] << 8), 10) << "started by RUN: BASIC line 10 was running";
  const Bytes pointers = m.h().c64Ram(0x2B, 4);
  EXPECT_EQ(pointers[0] | (pointers[1] << 8), 0x0801);
  EXPECT_EQ(pointers[2] | (pointers[3] << 8), 0x0801 + disk.files[0].size() - 2) << "the end address";
}

INSTANTIATE_TEST_SUITE_P(Versions, DirLoaderEmu, ::testing::Values(kV1, kV2),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pw::it
