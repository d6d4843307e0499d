// Disks built by the platterwright binary, loaded on the emulated C64 and
// 1541 through the drive's own DOS: the KERNAL's SETNAM / SETLFS / LOAD
// over the serial bus, as a demo's first LOAD"..",8,1 would do it.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "emu/harness/harness.h"
#include "tool_run.h"

namespace pw::it {
namespace {

constexpr std::uint16_t kSetnam = 0xFFBD;
constexpr std::uint16_t kSetlfs = 0xFFBA;
constexpr std::uint16_t kLoad = 0xFFD5;
constexpr std::uint16_t kBasicMain = 0xA480;  // BASIC's direct-mode loop
constexpr std::uint16_t kNameBuffer = 0xC000;
constexpr std::uint16_t kBasicStart = 0x0801;
constexpr std::uint16_t kStatus = 0x90;
constexpr std::uint8_t kDevice = 8;
constexpr std::uint8_t kCarry = 0x01;
constexpr std::uint64_t kBootCycles = 5'000'000;
// A few KB through the DOS and the serial bus: far below this; a load that
// hangs stops here instead of running the suite into its time-out.
constexpr std::uint64_t kLoadCycles = 60'000'000;
constexpr int kBlocksOnDisk = 664;  // every track but the directory track

struct Loaded {
  bool returned = false;
  bool carry = true;  // the KERNAL's error flag
  std::uint8_t status = 0xFF;
  std::uint16_t end = 0;  // X/Y after LOAD: the address behind the last byte
  std::uint64_t cycles = 0;
};

// The C64 + 1541 pair, booted to BASIC, with a disk in the drive.
class EmulatedPair {
 public:
  explicit EmulatedPair(const Bytes& d64) {
    if (!h_.ready()) return;
    if (!h_.runUntilC64Pc(kBasicMain, kBootCycles)) return;
    ready_ = h_.insertDisk(d64, &error_);
  }
  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] emu::Harness& harness() { return h_; }

  // LOAD name,8,secondary; with secondary 0 the bytes go to `to`.
  Loaded load(const std::string& name, std::uint8_t secondary, std::uint16_t to = kBasicStart) {
    h_.loadAt(kNameBuffer, Bytes(name.begin(), name.end()));
    Loaded out;
    const auto nameSet = h_.call(kSetnam, static_cast<std::uint8_t>(name.size()), kNameBuffer & 0xFF,
                                 kNameBuffer >> 8, 10'000);
    const auto lfsSet = h_.call(kSetlfs, 1, kDevice, secondary, 10'000);
    if (!nameSet.returned || !lfsSet.returned) return out;
    const auto r = h_.call(kLoad, 0, to & 0xFF, to >> 8, kLoadCycles);
    out.returned = r.returned;
    out.carry = (r.p & kCarry) != 0;
    out.status = h_.c64Ram(kStatus, 1)[0];
    out.end = static_cast<std::uint16_t>(r.x | (r.y << 8));
    out.cycles = r.cycles;
    return out;
  }

 private:
  emu::Harness h_;
  bool ready_ = false;
  std::string error_;
};

struct ListingLine {
  int number = 0;  // the block count of a file line
  std::string text;
};

// The "$" listing as loaded to the BASIC start: line links are the DOS's
// (for $0401), so the lines are walked by their ends, not by the links.
std::vector<ListingLine> listingAt(emu::Harness& h, std::uint16_t start, std::uint16_t end) {
  const Bytes ram = h.c64Ram(start, static_cast<std::size_t>(end - start));
  std::vector<ListingLine> lines;
  std::size_t p = 0;
  while (p + 4 <= ram.size() && (ram[p] | ram[p + 1]) != 0) {
    ListingLine line;
    line.number = ram[p + 2] | (ram[p + 3] << 8);
    p += 4;
    while (p < ram.size() && ram[p] != 0) line.text += static_cast<char>(ram[p++]);
    ++p;
    lines.push_back(std::move(line));
  }
  return lines;
}

struct DemoFile {
  std::string listName;  // the file name in the project
  std::string dosName;   // its directory name: upper case, at most 16 characters
  unsigned loadAddress;
  std::size_t dataBytes;
};

// Three parts: a small one, one whose name is cut to 16 characters, and one
// of 30 blocks that runs from track 1 onto track 2 (21 sectors on track 1).
const std::vector<DemoFile> kDemo = {
    {"intro.prg", "INTRO.PRG", 0x1000, 400},
    {"longer-name-than-16.prg", "LONGER-NAME-THAN", 0x1800, 1500},
    {"main part.prg", "MAIN PART.PRG", 0x3000, 30 * 254 - 2},
};

struct BuiltDisk {
  Bytes image;
  std::vector<Bytes> files;
};

BuiltDisk buildDisk(ScratchFolder& dir, const std::vector<std::string>& options) {
  std::vector<std::string> paths;
  BuiltDisk disk;
  unsigned seed = 7;
  for (const auto& f : kDemo) {
    paths.push_back(dir.program(f.listName, f.loadAddress, f.dataBytes, seed++));
    disk.files.push_back(readBytes(paths.back()));
  }
  const std::string image = dir.path("demo.d64");
  std::vector<std::string> args{dir.project("demo.C64LINK", paths)};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-D64", image});
  const RunResult build = run(PW_PLATTERWRIGHT, args);
  EXPECT_EQ(build.exitCode, 0) << build.output;
  if (build.exitCode == 0) disk.image = readBytes(image);
  return disk;
}

void expectInRam(emu::Harness& h, const Bytes& prg, const std::string& what) {
  const auto at = static_cast<std::uint16_t>(prg[0] | (prg[1] << 8));
  const Bytes want(prg.begin() + 2, prg.end());
  EXPECT_EQ(h.c64Ram(at, want.size()), want) << what << " at $" << std::hex << at;
}

TEST(IntegrationEmulatedLoad, TheStartEntryLoadsTheLastFileWithoutDirLoader) {
  ScratchFolder dir;
  const BuiltDisk disk = buildDisk(dir, {"-L0", "-LF"});
  ASSERT_EQ(disk.image.size(), 174848u);
  // The start entry's link (18/1, entry 1) leads to a chain over two tracks.
  const auto entries = sectorOf(disk.image, 18, 1);
  const auto chain = chainSectors(disk.image, entries[0x23], entries[0x24]);
  ASSERT_FALSE(chain.empty());
  EXPECT_NE(chain.front().first, chain.back().first) << "the last file crosses a track";
  EmulatedPair pair(disk.image);
  ASSERT_TRUE(pair.ready()) << pair.error();

  const Loaded r = pair.load(".. RUN TRACKMO..", 1);
  ASSERT_TRUE(r.returned) << "LOAD still running after " << r.cycles << " cycles";
  EXPECT_FALSE(r.carry) << "LOAD reported an error, status $" << std::hex << int{r.status};
  EXPECT_EQ(r.status & 0xBF, 0) << "only EOI in the status";
  const Bytes& last = disk.files.back();
  expectInRam(pair.harness(), last, "the last listed file");
  EXPECT_EQ(r.end, kDemo.back().loadAddress + last.size() - 2) << "end address";
  // The entry links to the last file only: the first file's area stays clear.
  EXPECT_NE(pair.harness().c64Ram(kDemo.front().loadAddress, 16),
            Bytes(disk.files.front().begin() + 2, disk.files.front().begin() + 18));
  std::cout << "[ emulated ] start entry: " << last.size() << " bytes in " << r.cycles << " C64 cycles\n";
}

TEST(IntegrationEmulatedLoad, EveryDirectoryEntryLoadsByNameAndIsListed) {
  ScratchFolder dir;
  const BuiltDisk disk = buildDisk(dir, {"-DIRENT"});
  ASSERT_EQ(disk.image.size(), 174848u);
  EmulatedPair pair(disk.image);
  ASSERT_TRUE(pair.ready()) << pair.error();

  for (std::size_t i = 0; i < kDemo.size(); ++i) {
    const Loaded r = pair.load(kDemo[i].dosName, 1);
    ASSERT_TRUE(r.returned) << kDemo[i].dosName << ": LOAD still running after " << r.cycles << " cycles";
    EXPECT_FALSE(r.carry) << kDemo[i].dosName << ": error, status $" << std::hex << int{r.status};
    expectInRam(pair.harness(), disk.files[i], kDemo[i].dosName);
    EXPECT_EQ(r.end, kDemo[i].loadAddress + disk.files[i].size() - 2) << kDemo[i].dosName;
    std::cout << "[ emulated ] " << kDemo[i].dosName << ": " << disk.files[i].size() << " bytes in " << r.cycles
              << " C64 cycles\n";
  }

  // The files sit above $0801 .. the listing's end, so LOAD"$",8 leaves them.
  const Loaded dollar = pair.load("$", 0, kBasicStart);
  ASSERT_TRUE(dollar.returned);
  ASSERT_FALSE(dollar.carry);
  const auto lines = listingAt(pair.harness(), kBasicStart, dollar.end);
  ASSERT_GE(lines.size(), kDemo.size() + 2) << "header, the files, blocks free";
  int used = 0;
  for (std::size_t i = 0; i < kDemo.size(); ++i) {
    const int blocks = static_cast<int>((disk.files[i].size() + 253) / 254);
    used += blocks;
    const std::string quoted = "\"" + kDemo[i].dosName + "\"";
    bool found = false;
    for (const auto& line : lines) {
      if (line.text.find(quoted) == std::string::npos) continue;
      found = true;
      EXPECT_EQ(line.number, blocks) << quoted;
      EXPECT_NE(line.text.find("PRG"), std::string::npos) << line.text;
    }
    EXPECT_TRUE(found) << quoted << " not in the listing";
  }
  EXPECT_NE(lines.back().text.find("BLOCKS FREE"), std::string::npos) << lines.back().text;
  EXPECT_EQ(lines.back().number, kBlocksOnDisk - used) << "the BAM holds exactly the files' blocks";
}

}  // namespace
}  // namespace pw::it
