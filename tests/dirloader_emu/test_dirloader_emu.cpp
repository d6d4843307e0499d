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

#include "emu/disk/gcr_disk.h"
#include "emu/harness/harness.h"
#include "tests/support/keyboard_session.h"
#include "tool_run.h"

namespace pw::it {
namespace {

constexpr std::uint64_t kSlice = 100'000;
// Reading the directory and listing it through the KERNAL: well below this.
constexpr std::uint64_t kListingCycles = 40'000'000;
// A load of a few tracks: the drive reads each track's sectors as they pass
// and sends them over two lines; far below this. A load that hangs stops here.
constexpr std::uint64_t kLoadCycles = 150'000'000;

constexpr std::uint16_t kMarker = 0xC000;
constexpr std::uint16_t kAboveDirLoader = 0x1000;  // above both programs at $0801  // the loaded programs report here
constexpr std::uint8_t kRanMark = 0xA5;
constexpr std::uint8_t kStartDirType = 0xC2;  // the templates' locked PRG entries

using test::kCrsrDown;
using test::kCrsrRight;
using test::kKeyHold;
using test::kReturn;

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

// The value the program's code stores at kMarker + 2 (its LDA #mark operand).
std::uint8_t markOf(const Bytes& prg) {
  const std::uint16_t load = static_cast<std::uint16_t>(prg[0] | (prg[1] << 8));
  const std::uint16_t codeAt = load == 0x0801 ? 0x080D : load;
  return prg[2 + static_cast<std::size_t>(codeAt - load) + 11];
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

// The keyboard session with the directory loaders' own steps.
class Machine : public test::KeyboardSession {
 public:
  using KeyboardSession::KeyboardSession;
  // The drive's status line, read from its command channel through the
  // KERNAL by a small routine at $C100 (OPEN 15,8,15, CHRIN up to the
  // carriage return into $C200, CLOSE).
  std::string driveStatus() {
    static const Bytes kRoutine = {
        0xA9, 0x00, 0x20, 0xBD, 0xFF,              // SETNAM ""
        0xA9, 0x0F, 0xA2, 0x08, 0xA0, 0x0F,        // 15, 8, 15
        0x20, 0xBA, 0xFF, 0x20, 0xC0, 0xFF,        // SETLFS, OPEN
        0xA2, 0x0F, 0x20, 0xC6, 0xFF, 0xA0, 0x00,  // CHKIN 15
        0x20, 0xCF, 0xFF, 0x99, 0x00, 0xC2, 0xC8,  // CHRIN -> $C200,Y
        0xC9, 0x0D, 0xF0, 0x04, 0xC0, 0x3C, 0xD0, 0xF1,
        0x20, 0xCC, 0xFF, 0xA9, 0x0F, 0x20, 0xC3, 0xFF, 0x60};  // CLRCHN, CLOSE 15
    h().loadAt(0xC100, kRoutine);
    h().loadAt(0xC200, Bytes(64, 0));
    h().loadAt(0x90, Bytes{0});
    if (!h().call(0xC100, 0, 0, 0, 40'000'000).returned) return "(no answer)";
    const Bytes b = h().c64Ram(0xC200, 64);
    return std::string(b.begin(), std::find(b.begin(), b.end(), std::uint8_t{0x0D}));
  }
  // LOAD"*",8 and RUN, up to the prompt under the listing.
  bool startDirectoryLoader() {
    if (!loadFirstEntry(kListingCycles)) return false;
    if (!type("RUN\n")) return false;
    return runUntilScreen(kPrompt, kListingCycles);
  }

  static constexpr const char* kPrompt = "MOVE CURSOR ON THE NAME AND PRESS RETURN";
};

// The file's bytes in RAM at its load address; `skipFrom`..`skipTo` (C64
// addresses) are left out of the comparison.
void expectLoaded(Machine& m, const Bytes& prg, const std::string& what, std::uint16_t skipFrom = 0,
                  std::uint16_t skipTo = 0) {
  const auto at = static_cast<std::uint16_t>(prg[0] | (prg[1] << 8));
  const Bytes want(prg.begin() + 2, prg.end());
  const Bytes got = m.h().c64Ram(at, want.size());
  std::size_t firstDiff = 0;
  const auto skipped = [&](std::size_t i) { return at + i >= skipFrom && at + i < skipTo; };
  while (firstDiff < want.size() && (got[firstDiff] == want[firstDiff] || skipped(firstDiff))) ++firstDiff;
  EXPECT_EQ(firstDiff, want.size()) << what << ": first difference at $" << std::hex << at + firstDiff << " got "
                                    << (firstDiff < want.size() ? int{got[firstDiff]} : -1) << " want "
                                    << (firstDiff < want.size() ? int{want[firstDiff]} : -1);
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
  // The KERNAL's messages: V1 the search and LOADING after the load (its
  // loader lies under the KERNAL, the screen is kept); V2 clears the screen
  // that held its loader and says OK.
  const std::string screen = m.h().screenText();
  if (GetParam().lowestLoad == kV1.lowestLoad) {
    const int search = m.rowOf(std::string("SEARCHING FOR ") + GetParam().demoEntry + ",P");
    EXPECT_GE(search, 0) << screen;
    EXPECT_EQ(m.rowOf("LOADING"), search + 1) << screen;
  } else {
    EXPECT_EQ(m.rowOf("OK"), 1) << screen;
    EXPECT_EQ(m.rowOf("SEARCHING"), -1) << screen;
  }
}


// ---------------------------------------------------------------- choices

enum class Outcome {
  RunsBasic,   // the file is loaded and started by RUN
  JumpedTo,    // the file is loaded and entered at its load address
  Relisted,    // the directory loader runs again (it was loaded anew)
  StartsOver,  // the listing starts over without a load
  Error,       // BASIC reports `error` and is back in direct mode
  Loaded,      // the file is in RAM (it lies under a ROM, so its code cannot run)
};

struct ChoiceCase {
  const char* name;
  const Version* only;  // nullptr: both versions
  std::vector<Bytes> files;
  std::vector<std::string> options;
  // Entries added to 18/1 after the build (slot 3 on): name, type, the file
  // they lead to (index into files), or an explicit track when >= 0.
  struct Entry {
    std::string name;
    std::uint8_t type;
    std::size_t file;
    int track = -1;
    int linkTrack = 0;  // > 0: the link of the file's first block is made to lead to this track
  };
  std::vector<Entry> entries;
  std::string choose = {};     // the listed name to put the cursor on; "" = the demo entry
  std::string overtype = {};   // typed over the name's first characters before RETURN
  Outcome outcome;
  std::size_t file = 0;        // the file that loads (RunsBasic, JumpedTo)
  std::string error = {};      // the BASIC error text (Error)
  std::uint16_t skipFrom = 0;  // screen bytes the loader's messages print over
  std::uint16_t skipTo = 0;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

constexpr std::uint8_t kPrg = 0x82, kDel = 0x80;

std::vector<ChoiceCase> choiceCases() {
  const Bytes basic = markingProgram(0x0801, 0x080D, kRanMark, 30 * 254 - 10, 1);
  const Bytes part = markingProgram(0x2000, 0x2000, 0x5A, 5 * 254, 2);
  const Bytes at1000 = markingProgram(0x1000, 0x1000, 0x3C, 25 * 254 + 7, 3);
  // A file that ends exactly at a block's end: its last link byte is 255.
  const Bytes whole = markingProgram(0x3000, 0x3000, 0x77, 3 * 254, 4);
  const Bytes at0400 = markingProgram(0x0400, 0x0400, 0x41, 2 * 254 + 30, 5);
  const Bytes at0300 = markingProgram(0x0300, 0x0300, 0x42, 2 * 254 + 30, 6);
  const Bytes at0800 = markingProgram(0x0800, 0x0800, 0x43, 4 * 254 + 30, 7);
  const Bytes at07ff = markingProgram(0x07FF, 0x07FF, 0x44, 4 * 254 + 30, 8);
  using E = ChoiceCase::Entry;
  return {
      {"DemoEntryJumpsToAStartFileAt1000", nullptr, {at1000, part}, {"-FF"}, {}, "", "", Outcome::JumpedTo, 0},
      {"LastFileAsStartFile", nullptr, {part, at1000}, {"-LF"}, {}, "", "", Outcome::JumpedTo, 1},
      {"AnotherProgramFileOfTheDisk", nullptr, {basic, part}, {"-FF"}, {E{"PART TWO", kPrg, 1}}, "PART TWO", "",
       Outcome::JumpedTo, 1},
      {"AnotherBasicFileRuns", nullptr, {at1000, basic}, {"-FF"}, {E{"BASIC PART", kPrg, 1}}, "BASIC PART", "",
       Outcome::RunsBasic, 1},
      {"APatternOnTheScreenLineMatches", nullptr, {basic, part}, {"-FF"}, {E{"PART TWO", kPrg, 1}}, "PART TWO",
       "PA*", Outcome::JumpedTo, 1},
      {"TheDirectoryLoaderItself", nullptr, {basic, part}, {"-FF"}, {}, "----------------", "", Outcome::Relisted},
      {"AFileEndingAtABlockBoundaryLoadsWhole", nullptr, {basic, whole}, {"-FF"}, {E{"WHOLE", kPrg, 1}}, "WHOLE",
       "", Outcome::JumpedTo, 1},
      {"ADelEntryIsRefused", nullptr, {basic, part}, {"-FF"}, {E{"GONE", kDel, 1}}, "GONE", "",
       Outcome::StartsOver},
      {"ANameNotOnTheDisk", nullptr, {basic, part}, {"-FF"}, {}, "", "X", Outcome::Error, 0, "?FILE NOT FOUND  ERROR"},
      // The load windows: V1 $0400-$E5FF (its LOADING message prints over
      // screen row 2), V2 from $0800.
      {"V1LoadsAFileAt0400", &kV1, {at0400, part}, {"-FF"}, {}, "", "", Outcome::JumpedTo, 0, "", 0x0450, 0x0478},
      {"V1RefusesAFileAt0300", &kV1, {at0300, part}, {"-FF"}, {}, "", "", Outcome::Error, 0, "?LOAD  ERROR"},
      {"V2LoadsAFileAt0800", &kV2, {at0800, part}, {"-FF"}, {}, "", "", Outcome::JumpedTo, 0},
      {"V2RefusesAFileAt07FF", &kV2, {at07ff, part}, {"-FF"}, {}, "", "", Outcome::Error, 0, "?LOAD  ERROR"},
      // V1 copies a block only while it starts below $E600: its loader lies
      // at $E700. V2 loads up to $FFFF. Both load under the I/O area.
      {"V1LoadsUpToPageE6", &kV1, {basic, markingProgram(0xE400, 0xE400, 0x45, 3 * 254, 9)}, {"-FF"},
       {E{"HIGH", kPrg, 1}}, "HIGH", "", Outcome::Loaded, 1},
      {"V1RefusesABlockFromPageE6", &kV1, {basic, markingProgram(0xE500, 0xE500, 0x46, 3 * 254, 10)}, {"-FF"},
       {E{"TOO HIGH", kPrg, 1}}, "TOO HIGH", "", Outcome::Error, 0, "?LOAD  ERROR"},
      {"LoadsUnderTheIoArea", nullptr, {basic, markingProgram(0xC800, 0xC800, 0x47, 20 * 254, 11)}, {"-FF"},
       {E{"UNDER IO", kPrg, 1}}, "UNDER IO", "", Outcome::JumpedTo, 1},
      {"V2LoadsUpToFFFF", &kV2, {basic, markingProgram(0xF000, 0xF000, 0x48, 0x1000 + 2, 12)}, {"-FF"},
       {E{"TOP", kPrg, 1}}, "TOP", "", Outcome::Loaded, 1},
      {"AnotherInterleave", nullptr, {basic, part}, {"-FF", "-INTERLEAVE", "3"}, {}, "", "", Outcome::RunsBasic, 0},
      // V1 given an entry whose track is beyond the disk stops its drive part
      // and reports a load error.
      {"V1RefusesAnEntryOnTrack40", &kV1, {basic, part}, {"-FF"}, {E{"FAR AWAY", kPrg, 1, 40}}, "FAR AWAY", "",
       Outcome::Error, 0, "?LOAD  ERROR"},
      {"V1RefusesAnEntryOnTrack36", &kV1, {basic, part}, {"-FF"}, {E{"TRACK 36", kPrg, 1, 36}}, "TRACK 36", "",
       Outcome::Error, 0, "?LOAD  ERROR"},
      // The same for a link within the file: its first block leads to track 36.
      {"V1RefusesALinkToTrack36", &kV1, {basic, part}, {"-FF"}, {E{"BAD LINK", kPrg, 1, -1, 36}}, "BAD LINK", "",
       Outcome::Error, 0, "?LOAD  ERROR"},
  };
}

class DirLoaderChoice : public ::testing::TestWithParam<std::tuple<Version, ChoiceCase>> {};

// The help line's first letter in the directory loader's program in RAM, to
// tell a program loaded anew from the one still there.
std::optional<std::uint16_t> helpTextIn(Machine& m) {
  const Bytes ram = m.h().c64Ram(0x0801, 0x0800);
  const std::string needle = "SPACE - PAUSE";
  const auto at = std::search(ram.begin(), ram.end(), needle.begin(), needle.end());
  if (at == ram.end()) return std::nullopt;
  return static_cast<std::uint16_t>(0x0801 + (at - ram.begin()));
}

TEST_P(DirLoaderChoice, LoadsAndStartsWhatTheListingLineNames) {
  const Version& v = std::get<0>(GetParam());
  const ChoiceCase& c = std::get<1>(GetParam());
  ScratchFolder dir;
  Disk disk = buildDisk(dir, v, c.files, c.options);
  ASSERT_FALSE(disk.image.empty());
  int slot = 3;
  for (const auto& e : c.entries) {
    auto [t, sec] = startOf(disk.image, e.file);
    if (e.track >= 0) t = e.track;
    if (e.linkTrack > 0) disk.image.at(offsetOf(t, sec)) = static_cast<std::uint8_t>(e.linkTrack);
    addEntry(disk.image, slot++, e.type, t, sec, e.name, blocksOf(c.files[e.file]));
  }
  Machine m(disk.image);
  ASSERT_TRUE(m.ready());
  ASSERT_TRUE(m.startDirectoryLoader()) << m.h().screenText();
  // Mark the program in RAM: a directory loader loaded anew shows "SPACE" again.
  const auto help = helpTextIn(m);
  ASSERT_TRUE(help.has_value());
  m.h().loadAt(*help, Bytes{'X'});
  // A byte behind the chosen file's end must stay as it is; it is set only
  // above the directory loader's program and the screen, which the load
  // itself changes.
  const bool loads =
      c.outcome == Outcome::JumpedTo || c.outcome == Outcome::RunsBasic || c.outcome == Outcome::Loaded;
  const Bytes* chosen = loads ? &c.files[c.file] : nullptr;
  const std::uint16_t end =
      chosen ? static_cast<std::uint16_t>(((*chosen)[0] | ((*chosen)[1] << 8)) + chosen->size() - 2) : 0;
  const bool sentinel = chosen && end >= kAboveDirLoader && end != 0;
  if (sentinel) m.h().loadAt(end, Bytes{0xE7});
  const std::string target = c.choose.empty() ? std::string(v.demoEntry) : c.choose;
  const int row = m.rowOf("\"" + target);
  ASSERT_GE(row, 0) << target << " not listed:\n" << m.h().screenText();
  for (int n = m.cursorRow() - row; n > 0; --n) m.tap(kCrsrDown, true);
  ASSERT_EQ(m.cursorRow(), row);
  if (!c.overtype.empty()) {
    for (int col = 0; col < 6; ++col) m.tap(kCrsrRight);
    ASSERT_TRUE(m.type(c.overtype));
    if (c.overtype.back() == '*') {  // a pattern ends the name: the rest becomes the closing quote
      ASSERT_TRUE(m.type("\""));
    }
  }
  m.tap(kReturn);

  switch (c.outcome) {
    case Outcome::RunsBasic:
    case Outcome::JumpedTo: {
      const Bytes& f = c.files[c.file];
      const bool looping = m.h().runUntilC64Pc(waitLoopOf(f), kLoadCycles);
      expectLoaded(m, f, "the chosen file", c.skipFrom, c.skipTo);
      ASSERT_TRUE(looping) << m.h().screenText();
      const Bytes marks = m.h().c64Ram(kMarker, 3);
      EXPECT_EQ(marks[2], markOf(f)) << "the file's code ran";
      const Bytes pointer = m.h().c64Ram(0xAE, 2);
      EXPECT_EQ(pointer[0] | (pointer[1] << 8), end) << "the end address";
      if (sentinel) {
        EXPECT_EQ(m.h().c64Ram(end, 1)[0], 0xE7) << "the byte behind the file";
      }
      if (c.outcome == Outcome::JumpedTo) {
        EXPECT_EQ(marks[1], 0xFF) << "entered from direct mode, not by RUN";
      } else {
        EXPECT_EQ(marks[0] | (marks[1] << 8), 10) << "started by RUN: BASIC line 10 was running";
      }
      break;
    }
    case Outcome::Loaded: {
      const Bytes& f = c.files[c.file];
      const Bytes want(f.begin() + 2, f.end());
      bool there = false;
      for (std::uint64_t ran = 0; ran < kLoadCycles && !there; ran += kSlice) {
        there = m.h().c64Ram(static_cast<std::uint16_t>(f[0] | (f[1] << 8)), want.size()) == want;
        if (!there) m.h().run(kSlice);
      }
      expectLoaded(m, f, "the chosen file");
      EXPECT_TRUE(there);
      const Bytes pointer = m.h().c64Ram(0xAE, 2);
      EXPECT_EQ(static_cast<std::uint16_t>(pointer[0] | (pointer[1] << 8)), end) << "the end address";
      break;
    }
    case Outcome::Relisted:
    case Outcome::StartsOver: {
      // The screen is cleared first, then the listing comes again.
      bool cleared = false;
      for (std::uint64_t ran = 0; ran < kLoadCycles && !cleared; ran += kSlice) {
        cleared = m.h().screenText().find(Machine::kPrompt) == std::string::npos;
        if (!cleared) m.h().run(kSlice);
      }
      ASSERT_TRUE(cleared);
      ASSERT_TRUE(m.runUntilScreen(Machine::kPrompt, kLoadCycles)) << m.h().screenText();
      const std::string help = c.outcome == Outcome::Relisted ? "SPACE - PAUSE" : "XPACE - PAUSE";
      EXPECT_EQ(m.rowOf(help), 0) << m.h().screenText();
      break;
    }
    case Outcome::Error: {
      ASSERT_TRUE(m.runUntilScreen(c.error, kLoadCycles)) << m.h().screenText();
      ASSERT_TRUE(m.runUntilScreen("READY.", kListingCycles)) << m.h().screenText();
      EXPECT_EQ(m.h().c64Ram(0x3A, 1)[0], 0xFF) << "direct mode";
      // The drive's part has stopped: the DOS loads the first entry again.
      const Bytes loader = readChain(disk.image, 18, v.lowestLoad == 0x0400 ? 8 : 11);
      const Bytes head(loader.begin() + 2, loader.begin() + 18);
      m.h().loadAt(0x0801, Bytes(16, 0));
      ASSERT_TRUE(m.type("LOAD\"*\",8\n"));
      bool reloaded = false;
      for (std::uint64_t ran = 0; ran < kListingCycles && !reloaded; ran += kSlice) {
        reloaded = m.h().c64Ram(0x0801, 16) == head;
        if (!reloaded) m.h().run(kSlice);
      }
      EXPECT_TRUE(reloaded) << "the drive does not answer after the error\n" << m.h().screenText();
      break;
    }
  }
}

// Each case with each version it is for.
std::vector<std::tuple<Version, ChoiceCase>> versionedCases() {
  std::vector<std::tuple<Version, ChoiceCase>> out;
  for (const Version* v : {&kV1, &kV2})
    for (const ChoiceCase& c : choiceCases())
      if (!c.only || c.only == v) out.emplace_back(*v, c);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, DirLoaderChoice, ::testing::ValuesIn(versionedCases()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Without a drive on the bus: the listing shows "DEVICE NOT PRESENT!" and
// waits for a key, then starts over (here with the drive back).
TEST_P(DirLoaderEmu, WithoutADriveTheListingSaysSoAndStartsOverOnAKey) {
  ScratchFolder dir;
  const Disk disk = buildDisk(dir, GetParam(), basicDemo());
  ASSERT_FALSE(disk.image.empty());
  Machine m(disk.image);
  ASSERT_TRUE(m.ready());
  ASSERT_TRUE(m.loadFirstEntry(kListingCycles)) << m.h().screenText();
  m.h().link().drivePresent = false;
  m.h().pair().driveAttached = false;
  ASSERT_TRUE(m.type("RUN\n"));
  ASSERT_TRUE(m.runUntilScreen("DEVICE NOT PRESENT!", kListingCycles)) << m.h().screenText();
  EXPECT_EQ(m.rowOf("DEVICE NOT PRESENT!"), 0) << "on a cleared screen";
  EXPECT_EQ(m.rowOf(Machine::kPrompt), -1);
  m.h().run(kListingCycles / 8);
  EXPECT_EQ(m.rowOf("DEVICE NOT PRESENT!"), 0) << "it waits for a key";
  m.h().link().drivePresent = true;
  m.h().pair().driveAttached = true;
  ASSERT_TRUE(m.type(" "));
  ASSERT_TRUE(m.runUntilScreen(Machine::kPrompt, kListingCycles)) << m.h().screenText();
  EXPECT_GE(m.rowOf(GetParam().demoEntry), 0);
}

// The drive gone between the listing and the choice: error 5.
TEST_P(DirLoaderEmu, ADriveGoneAtTheChoiceGivesDeviceNotPresent) {
  ScratchFolder dir;
  const Disk disk = buildDisk(dir, GetParam(), basicDemo());
  ASSERT_FALSE(disk.image.empty());
  Machine m(disk.image);
  ASSERT_TRUE(m.ready());
  ASSERT_TRUE(m.startDirectoryLoader()) << m.h().screenText();
  m.h().link().drivePresent = false;
  m.h().pair().driveAttached = false;
  ASSERT_TRUE(m.choose(GetParam().demoEntry));
  ASSERT_TRUE(m.runUntilScreen("?DEVICE NOT PRESENT  ERROR", kLoadCycles)) << m.h().screenText();
  ASSERT_TRUE(m.runUntilScreen("READY.", kListingCycles));
  EXPECT_EQ(m.h().c64Ram(0x3A, 1)[0], 0xFF) << "direct mode";
}

// SPACE held pauses the listing; RUN/STOP ends it, and the drive status and
// the prompt follow at once.
TEST_P(DirLoaderEmu, SpacePausesAndRunStopEndsTheListing) {
  ScratchFolder dir;
  std::vector<Bytes> files = basicDemo();
  const Disk built = buildDisk(dir, GetParam(), files);
  ASSERT_FALSE(built.image.empty());
  Bytes image = built.image;
  // Five more entries, so the listing has lines left when it is stopped.
  for (int slot = 3; slot < 8; ++slot)
    addEntry(image, slot, kPrg, startOf(image, 1).first, startOf(image, 1).second,
             "EXTRA " + std::to_string(slot), blocksOf(files[1]));
  Machine m(image);
  ASSERT_TRUE(m.ready());
  ASSERT_TRUE(m.loadFirstEntry(kListingCycles)) << m.h().screenText();
  ASSERT_TRUE(m.type("RUN"));
  m.hold(kReturn, true);
  m.h().run(kKeyHold / 2);
  m.hold(test::kSpace, true);  // held while the listing begins
  m.h().run(kKeyHold);
  m.hold(kReturn, false);
  ASSERT_TRUE(m.runUntilScreen("PLATTERWRIGHT", kListingCycles)) << m.h().screenText();
  m.h().run(kListingCycles / 8);
  const std::string paused = m.h().screenText();
  EXPECT_EQ(m.rowOf("BLOCKS FREE."), -1) << "not paused\n" << paused;
  m.h().run(kListingCycles / 8);
  EXPECT_EQ(m.h().screenText(), paused) << "the listing goes on while SPACE is held";
  m.hold(test::kSpace, false);
  m.hold(test::kRunStop, true);
  ASSERT_TRUE(m.runUntilScreen(Machine::kPrompt, kListingCycles)) << m.h().screenText();
  m.hold(test::kRunStop, false);
  EXPECT_EQ(m.rowOf("BLOCKS FREE."), -1) << "the listing was ended early\n" << m.h().screenText();
  EXPECT_EQ(m.rowOf("EXTRA 7"), -1);
  EXPECT_GE(m.rowOf("00, OK,00,00"), 0);
}

// A block of the file the drive cannot read (its data checksum is wrong): the
// drive part gives up after its tries, the C64 reports a load error, and the
// drive's status names the read error.
TEST_P(DirLoaderEmu, AnUnreadableBlockGivesALoadErrorAndTheDriveSaysWhy) {
  ScratchFolder dir;
  const Disk disk = buildDisk(dir, GetParam(), basicDemo());
  ASSERT_FALSE(disk.image.empty());
  const auto [t, sec] = startOf(disk.image, 0);
  const auto chain = chainSectors(disk.image, t, sec);
  ASSERT_GT(chain.size(), 3u);
  auto surface = emu::GcrDisk::fromD64(disk.image);
  ASSERT_TRUE(surface.has_value());
  ASSERT_TRUE(surface->damage(chain[3].first, chain[3].second, emu::GcrDisk::Damage::DataChecksum));
  Machine m(std::make_shared<emu::GcrDisk>(std::move(*surface)));
  ASSERT_TRUE(m.ready());
  ASSERT_TRUE(m.startDirectoryLoader()) << m.h().screenText();
  ASSERT_TRUE(m.choose(GetParam().demoEntry));
  ASSERT_TRUE(m.runUntilScreen("?LOAD  ERROR", kLoadCycles)) << m.h().screenText();
  ASSERT_TRUE(m.runUntilScreen("READY.", kListingCycles));
  const std::string status = m.driveStatus();
  EXPECT_EQ(status.substr(0, 3), "23,") << status;
  EXPECT_NE(status.find("READ ERROR"), std::string::npos) << status;
}

// The blocks of a file on each of its tracks moved to other sectors of the
// same track, the links rewritten (the first block stays, the directory names
// it): the drive then meets them in another rotational order than the chain.
enum class Order { Ascending, Descending };
Bytes relinkOnEachTrack(const Bytes& image, int track, int sector, Order order) {
  const auto chain = chainSectors(image, track, sector);
  Bytes out = image;
  std::vector<std::pair<int, int>> placed = chain;
  for (std::size_t i = 1; i < chain.size();) {
    std::size_t j = i;
    while (j < chain.size() && chain[j].first == chain[i].first) ++j;
    std::vector<int> sectors;
    for (std::size_t k = i; k < j; ++k) sectors.push_back(chain[k].second);
    std::sort(sectors.begin(), sectors.end());
    if (order == Order::Descending) std::reverse(sectors.begin(), sectors.end());
    for (std::size_t k = i; k < j; ++k) placed[k].second = sectors[k - i];
    i = j;
  }
  for (std::size_t k = 0; k < chain.size(); ++k) {
    const std::size_t from = offsetOf(chain[k].first, chain[k].second);
    const std::size_t to = offsetOf(placed[k].first, placed[k].second);
    std::copy(image.begin() + static_cast<std::ptrdiff_t>(from + 2),
              image.begin() + static_cast<std::ptrdiff_t>(from + 256), out.begin() + static_cast<std::ptrdiff_t>(to + 2));
    if (k + 1 < chain.size()) {
      out[to] = static_cast<std::uint8_t>(placed[k + 1].first);
      out[to + 1] = static_cast<std::uint8_t>(placed[k + 1].second);
    } else {
      out[to] = image[from];
      out[to + 1] = image[from + 1];
    }
  }
  return out;
}

// Blocks that pass the head in another order than their chain load the same
// bytes: with the chain along the rotation and against it.
TEST_P(DirLoaderEmu, BlocksMetInAnotherRotationalOrderLoadTheSame) {
  ScratchFolder dir;
  const Disk disk = buildDisk(dir, GetParam(), basicDemo());
  ASSERT_FALSE(disk.image.empty());
  const auto [t, sec] = startOf(disk.image, 0);
  for (const Order order : {Order::Ascending, Order::Descending}) {
    SCOPED_TRACE(order == Order::Ascending ? "chain along the rotation" : "chain against the rotation");
    const Bytes image = relinkOnEachTrack(disk.image, t, sec, order);
    const auto chain = chainSectors(image, t, sec);
    ASSERT_EQ(chain.size(), static_cast<std::size_t>(blocksOf(disk.files[0])));
    ASSERT_NE(chain, chainSectors(disk.image, t, sec));
    Machine m(image);
    ASSERT_TRUE(m.ready());
    ASSERT_TRUE(m.startDirectoryLoader()) << m.h().screenText();
    ASSERT_TRUE(m.choose(GetParam().demoEntry));
    ASSERT_TRUE(m.h().runUntilC64Pc(waitLoopOf(disk.files[0]), kLoadCycles)) << m.h().screenText();
    expectLoaded(m, disk.files[0], "the start file");
    const Bytes pointer = m.h().c64Ram(0xAE, 2);
    const auto load = static_cast<int>(disk.files[0][0] | (disk.files[0][1] << 8));
    EXPECT_EQ(pointer[0] | (pointer[1] << 8), load + static_cast<int>(disk.files[0].size()) - 2) << "the end address";
  }
}

// V2 reads only the file's sectors: a sector of another file whose header
// cannot be read, on a track the start file goes through, does not stop it.
TEST(DirLoaderV2Emu, AnUnreadableHeaderOfAnotherFileOnTheTrackDoesNotStopTheLoad) {
  ScratchFolder dir;
  const Disk disk = buildDisk(dir, kV2, basicDemo());
  ASSERT_FALSE(disk.image.empty());
  const auto [t0, s0] = startOf(disk.image, 0);
  const auto [t1, s1] = startOf(disk.image, 1);
  const auto start = chainSectors(disk.image, t0, s0);
  const auto other = chainSectors(disk.image, t1, s1);
  ASSERT_FALSE(other.empty());
  ASSERT_TRUE(std::any_of(start.begin(), start.end(), [&](const auto& ts) { return ts.first == other[0].first; }))
      << "the other file's first block lies on a track of the start file";
  auto surface = emu::GcrDisk::fromD64(disk.image);
  ASSERT_TRUE(surface.has_value());
  ASSERT_TRUE(surface->damage(other[0].first, other[0].second, emu::GcrDisk::Damage::NoHeader));
  Machine m(std::make_shared<emu::GcrDisk>(std::move(*surface)));
  ASSERT_TRUE(m.ready());
  ASSERT_TRUE(m.startDirectoryLoader()) << m.h().screenText();
  ASSERT_TRUE(m.choose(kV2.demoEntry));
  ASSERT_TRUE(m.h().runUntilC64Pc(waitLoopOf(disk.files[0]), kLoadCycles)) << m.h().screenText();
  expectLoaded(m, disk.files[0], "the start file");
}

// Started from a demo's screen: sprites on (all eight, tall, over the bad lines) and another
// fine scroll with the screen on. The directory loader switches the sprites off and blanks
// the screen while it loads, so its listing and the load are the same.
TEST_P(DirLoaderEmu, TheDemoEntryLoadsWithSpritesOnAndAnotherFineScroll) {
  ScratchFolder dir;
  const Disk disk = buildDisk(dir, GetParam(), basicDemo());
  ASSERT_FALSE(disk.image.empty());
  for (std::uint8_t d011 : {0x18, 0x1E}) {
    SCOPED_TRACE(static_cast<int>(d011));
    Machine m(disk.image);
    ASSERT_TRUE(m.ready());
    emu::DemoConditions screen;
    screen.vicOnly = true;
    screen.sprites = 0xFF;
    screen.spritesExpandY = true;
    screen.spriteY = 0x40;
    screen.d011 = d011;
    m.h().setDemoConditions(screen);
    ASSERT_TRUE(m.startDirectoryLoader()) << m.h().screenText();
    ASSERT_TRUE(m.choose(GetParam().demoEntry));
    ASSERT_TRUE(m.h().runUntilC64Pc(waitLoopOf(disk.files[0]), kLoadCycles)) << m.h().screenText();
    expectLoaded(m, disk.files[0], "the start file");
    EXPECT_EQ(m.h().c64().vic.reg(0x15), 0) << "sprites switched off";
  }
}

// A 1571 in its 1541 mode (1 MHz) serves both loaders the same way.
TEST_P(DirLoaderEmu, TheDemoEntryLoadsFromA1571) {
  ScratchFolder dir;
  const Disk disk = buildDisk(dir, GetParam(), basicDemo());
  ASSERT_FALSE(disk.image.empty());
  Machine m(disk.image, emu::Drive1541::Model::D1571);
  ASSERT_TRUE(m.ready());
  ASSERT_TRUE(m.startDirectoryLoader()) << m.h().screenText();
  ASSERT_TRUE(m.choose(GetParam().demoEntry));
  ASSERT_TRUE(m.h().runUntilC64Pc(waitLoopOf(disk.files[0]), kLoadCycles)) << m.h().screenText();
  expectLoaded(m, disk.files[0], "the start file");
}

INSTANTIATE_TEST_SUITE_P(Versions, DirLoaderEmu, ::testing::Values(kV1, kV2),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pw::it
