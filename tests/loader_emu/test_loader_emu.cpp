// The deterministic loader on the emulated C64 + 1541: PROC1 installs the
// drive program, PROC2 loads files of disks built by our disk builder from
// the records of 18/2, with the fast transfer on the serial lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "disk/d64_geometry.h"
#include "loader_session.h"

namespace pw::loadertest {
namespace {

using Model = emu::Drive1541::Model;

constexpr std::uint64_t kInstallCycles = 20'000'000;
constexpr int kBlockData = 254;

// Pages by name: the first offered, the highest offered below a limit.
unsigned highestBelow(const std::vector<unsigned>& pages, unsigned limit) {
  unsigned best = 0;
  for (unsigned p : pages)
    if (p < limit) best = std::max(best, p);
  return best;
}

struct FileSpec {
  std::size_t bytes;       // with the load address
  std::uint16_t address;   // load address (the record's destination)
};

struct LoadCase {
  std::string name;
  DirLoaderMode mode;
  std::string interleave;
  std::vector<FileSpec> files;  // all on the disk, in order
  std::vector<int> loads;       // indices of the files loaded, in order
  unsigned installerPage;       // 0: the highest offered below $A000
  unsigned loaderPage;          // 0: the highest offered
  unsigned entry;               // kStartLoad or kLoadMotorOn
  std::uint16_t helperPage = LoaderSession::kDefaultHelperPage;
  Model model = Model::D1541;
  std::uint8_t vicBank = 3;
  std::uint64_t startDelay = 0;  // C64 cycles before the first load (disk rotation)
};

std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.name; }

// Blocks a file of `bytes` bytes takes.
std::size_t blocksOf(std::size_t bytes) { return (bytes + kBlockData - 1) / kBlockData; }

class Loads : public ::testing::TestWithParam<LoadCase> {};

// Every listed file loads byte for byte at its destination; nothing else in
// memory changes but BUFER1, the loader's own code area, the stack page and
// the demo's helper page; A/X give the end address; the stack is restored.
TEST_P(Loads, EveryFileArrivesByteForByteAndNothingElseChanges) {
  const LoadCase& c = GetParam();
  DiskMaker maker;
  for (std::size_t i = 0; i < c.files.size(); ++i)
    maker.add("F" + std::to_string(i) + ".PRG", c.files[i].bytes, c.files[i].address, static_cast<unsigned>(i) + 7);
  const auto disk = maker.build(c.interleave, c.mode);
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built) << disk.message;

  LoaderSession s(c.model, c.helperPage);
  ASSERT_TRUE(s.booted());
  ASSERT_TRUE(s.insert(disk.image));
  const unsigned inst = c.installerPage ? c.installerPage : highestBelow(offeredInstallerPages(), 0xA000);
  const unsigned ldr = c.loaderPage ? c.loaderPage : highestBelow(offeredLoaderPages(), 0x10000);
  ASSERT_NE(inst, 0u);
  ASSERT_NE(ldr, 0u);
  const auto installed = s.install(inst, kInstallCycles);
  ASSERT_TRUE(installed.returned);
  ASSERT_EQ(installed.p & 1, 0) << "PROC1 reports no drive";
  ASSERT_TRUE(s.placeLoader(ldr));
  const std::size_t loaderLength = loaderAt(ldr).size() - 2;
  s.enterDemo(c.vicBank);
  s.watchBank(c.vicBank);
  if (c.startDelay) s.harness().run(c.startDelay);

  for (int i : c.loads) {
    SCOPED_TRACE("file " + std::to_string(i));
    const Bytes record = recordFromInfoBlock(disk.image, i);
    ASSERT_EQ(record[0], blocksOf(c.files[static_cast<std::size_t>(i)].bytes) & 0xFF);
    const Bytes before = s.allRam();
    const std::uint8_t stackBefore = s.harness().c64().cpu.s;
    const LoadResult r = s.load(record, c.entry);
    ASSERT_TRUE(r.returned) << "no return within the cycle bound";
    ASSERT_FALSE(r.carry) << "load error, A = " << int(r.a);
    EXPECT_EQ(r.stack, stackBefore);
    const Bytes& file = maker.file(static_cast<std::size_t>(i));
    const std::uint16_t dest = c.files[static_cast<std::size_t>(i)].address;
    const std::size_t dataBytes = file.size() - 2;
    EXPECT_EQ(r.end, static_cast<std::uint16_t>(dest + dataBytes));
    const Bytes after = s.allRam();
    EXPECT_TRUE(std::equal(file.begin() + 2, file.end(), after.begin() + dest)) << "the file's data";
    int changed = 0;
    for (std::size_t a = 0; a < after.size(); ++a) {
      if (a >= dest && a < dest + dataBytes) continue;
      if (a >= ldr - 0x100 && a < ldr + loaderLength) continue;  // BUFER1 and the loader
      if (a >= 0x0100 && a < 0x0200) continue;                   // stack page
      if (a >= s.helperPage() && a < s.helperPage() + LoaderSession::kHelperSize) continue;
      if (after[a] != before[a] && changed++ < 5) ADD_FAILURE() << "changed: $" << std::hex << a;
    }
    EXPECT_EQ(changed, 0);
  }
  EXPECT_EQ(s.bankViolations(), 0) << "a $DD00 access saw other VIC bank bits";
  EXPECT_GT(s.irqCount(), 0) << "the raster interrupt ran during the loads";
  std::size_t blocks = 0;
  for (int i : c.loads) blocks += blocksOf(c.files[static_cast<std::size_t>(i)].bytes);
  if (blocks >= 100) EXPECT_GT(s.irqAllRamCount(), 0) << "no interrupt came during a copy with all RAM in";
}

// File sizes: 2 (the load address alone: one block whose link sector byte is
// 3), 254 and 255 (one block full / one byte over), 508 and 509, a 1-block
// file. The first file has two blocks: the drive learns the interleave from
// the link of 1/0.
const std::vector<FileSpec> kSmallFiles = {
    {509, 0x2800}, {2, 0x2000}, {254, 0x2100}, {255, 0x2300}, {508, 0x2500}, {100, 0x2B00}};

// A 250-block file (tracks 1-11 and most of 12: 63498 data bytes, from just
// above the loader at $0300 to just below the demo's helper at $FF50), then
// files that cross from track 17 to 19 and that start in the middle of a
// track's order.
constexpr std::uint16_t kBigFileAddress = 0x0740;
constexpr std::uint16_t kHelperAboveBigFile = 0xFF50;
std::vector<FileSpec> bigDisk() {
  return {{250 * 254, kBigFileAddress}, {88 * 254 + 17, 0x1000}, {30 * 254, 0x4000}, {509, 0x9000}};
}

const LoadCase kCases[] = {
    {"SmallFilesInterleave10", DirLoaderMode::WithoutDirLoader, "$0a", kSmallFiles, {0, 1, 2, 3, 4, 5}, 0x0900, 0x0300, kStartLoad},
    {"SmallFilesInterleave4MotorOnLoaderHigh", DirLoaderMode::DirLoaderV1, "4", kSmallFiles, {5, 4, 3, 2, 1, 0}, 0, 0, kLoadMotorOn, 0xC000},
    {"SmallFilesInterleave0InstallerC000LoaderE100", DirLoaderMode::DirLoaderV2, "0", kSmallFiles, {0, 1, 2, 3, 4, 5}, 0xC000, 0xE100, kStartLoad, 0xC800},
    {"SmallFilesInterleave21VicBank3", DirLoaderMode::WithoutDirLoader, "21", kSmallFiles, {3, 4, 1}, 0x0900, 0x0300, kLoadMotorOn, LoaderSession::kDefaultHelperPage, Model::D1541, 0},
    {"BigFileAndTrack17To19Interleave10", DirLoaderMode::WithoutDirLoader, "$0a", bigDisk(), {0, 2, 3}, 0x0900, 0x0300, kLoadMotorOn, kHelperAboveBigFile},
    {"Track17To19Interleave1", DirLoaderMode::DirLoaderV1, "1", bigDisk(), {1, 2}, 0, 0xE100, kStartLoad, 0xC800},
    {"Track17To19Interleave4On1571", DirLoaderMode::DirLoaderV2, "4", bigDisk(), {2, 3}, 0xC000, 0x0300, kLoadMotorOn, LoaderSession::kDefaultHelperPage, Model::D1571},
    {"SmallFilesFromOtherRotations", DirLoaderMode::WithoutDirLoader, "$0a", kSmallFiles, {4, 3}, 0x0900, 0x0300, kStartLoad, LoaderSession::kDefaultHelperPage, Model::D1541, 3, 77'777},
};

INSTANTIATE_TEST_SUITE_P(Disks, Loads, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace pw::loadertest
