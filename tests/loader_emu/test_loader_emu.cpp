// The deterministic loader on the emulated C64 + 1541: PROC1 installs the
// drive program, PROC2 loads files of disks built by our disk builder from
// the records of 18/2, with the fast transfer on the serial lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "disk/d64_geometry.h"
#include "loader_session.h"
#include "loader/relocate.h"
#include <array>
#include <memory>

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

// A load that either arrived whole (carry clear, A/X its end, the bytes at
// dest) or failed with carry set and A = $23: never success with wrong data.
void expectWholeOrLoadError(const LoaderSession& s, const LoadResult& r, std::uint16_t dest, const Bytes& data) {
  if (r.carry) {
    EXPECT_EQ(r.a, kLoadErrorCode);
  } else {
    EXPECT_EQ(r.end, dest + data.size());
    EXPECT_EQ(s.ram(dest, data.size()), data) << "success reported with wrong data";
  }
}

struct FileOnDisk {
  std::size_t bytes;       // with the load address
  std::uint16_t address;   // load address (the record's destination)
};

struct LoadCase {
  std::string name;
  DirLoaderMode mode;
  std::string interleave;
  std::vector<FileOnDisk> files;  // all on the disk, in order
  std::vector<int> loads;       // indices of the files loaded, in order
  unsigned installerPage;       // 0: the highest offered below $A000
  unsigned loaderPage;          // 0: the highest offered
  unsigned entry;               // kStartLoad or kLoadMotorOn
  std::uint16_t helperPage = LoaderSession::kDefaultHelperPage;
  Model model = Model::D1541;
  std::uint8_t vicBank = 3;
  std::uint64_t startDelay = 0;  // C64 cycles before the first load (disk rotation)
  bool unmarked = false;         // 18/2 without the interleave marker (an earlier build's disk)
  int markerByte = -1;           // 0-255: byte 255 of 18/2 (after "PWIL=") set to it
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
  auto disk = maker.build(c.interleave, c.mode);
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built) << disk.message;
  if (c.unmarked) disk.image = withoutInterleaveMarker(disk.image);
  if (c.markerByte >= 0)
    disk.image.at(static_cast<std::size_t>(sectorOffset(kDirectoryTrack, kLoaderInfoSector)) + 255) =
        static_cast<std::uint8_t>(c.markerByte);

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
    // The include text's variables give the record; 18/2 gives the same.
    const Bytes record = recordFromIncludeText(disk.includeText, i);
    ASSERT_EQ(record, recordFromInfoBlock(disk.image, i));
    ASSERT_EQ(record[0], blocksOf(c.files[static_cast<std::size_t>(i)].bytes) & 0xFF);
    const Bytes before = s.allRam();
    const std::uint8_t stackBefore = s.callerStack();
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
const std::vector<FileOnDisk> kSmallFiles = {
    {509, 0x2800}, {2, 0x2000}, {254, 0x2100}, {255, 0x2300}, {508, 0x2500}, {100, 0x2B00}};

// A 250-block file (tracks 1-11 and most of 12: 63498 data bytes, from just
// above the loader at $0300 to just below the demo's helper at $FF50), then
// files that cross from track 17 to 19 and that start in the middle of a
// track's order.
constexpr std::uint16_t kBigFileAddress = 0x0740;
constexpr std::uint16_t kHelperAboveBigFile = 0xFF50;
std::vector<FileOnDisk> bigDisk() {
  return {{250 * 254, kBigFileAddress}, {88 * 254 + 17, 0x1000}, {30 * 254, 0x4000}, {509, 0x9000}};
}

const LoadCase kCases[] = {
    {"SmallFilesInterleave10", DirLoaderMode::WithoutDirLoader, "$0a", kSmallFiles, {0, 1, 2, 3, 4, 5}, 0x0900, 0x0300, kStartLoad},
    {"SmallFilesInterleave4MotorOnLoaderHigh", DirLoaderMode::DirLoaderV1, "4", kSmallFiles, {5, 4, 3, 2, 1, 0}, 0, 0, kLoadMotorOn, 0xC000},
    {"SmallFilesInterleave0InstallerC000LoaderE100", DirLoaderMode::DirLoaderV2, "0", kSmallFiles, {0, 1, 2, 3, 4, 5}, 0xC000, 0xE100, kStartLoad, 0xC800},
    {"SmallFilesInterleave21VicBank3", DirLoaderMode::WithoutDirLoader, "21", kSmallFiles, {3, 4, 1}, 0x0900, 0x0300, kLoadMotorOn, LoaderSession::kDefaultHelperPage, Model::D1541, 0},
    // One-block files copied onto BUFER1 itself (the loader at $0900, its buffer at $0800):
    // each load's only sector is the buffer's last, and its copy must be what stays there.
    {"OneBlockFilesOnTheSectorBuffer", DirLoaderMode::WithoutDirLoader, "$0a", {{254, 0x0800}, {200, 0x0780}, {40, 0x08D0}},
     {0, 1, 2}, 0xC000, 0x0900, kStartLoad},
    {"BigFileAndTrack17To19Interleave10", DirLoaderMode::WithoutDirLoader, "$0a", bigDisk(), {0, 2, 3}, 0x0900, 0x0300, kLoadMotorOn, kHelperAboveBigFile},
    {"Track17To19Interleave1", DirLoaderMode::DirLoaderV1, "1", bigDisk(), {1, 2}, 0, 0xE100, kStartLoad, 0xC800},
    {"Track17To19Interleave4On1571", DirLoaderMode::DirLoaderV2, "4", bigDisk(), {2, 3}, 0xC000, 0x0300, kLoadMotorOn, LoaderSession::kDefaultHelperPage, Model::D1571},
    {"Track17To19Interleave21", DirLoaderMode::DirLoaderV1, "$15", bigDisk(), {2, 3}, 0x0900, 0x0300, kLoadMotorOn},
    // Interleave 21 on a disk whose 19/0 ends a file (357 blocks fill tracks 1-17): the drive
    // cannot tell 21 from 1 by 19/0 and reads on to 20/0, which the third file holds.
    {"Interleave21FileEndingAt19_0", DirLoaderMode::WithoutDirLoader, "21",
     {{200 * 254, 0x0800}, {158 * 254, 0x0800}, {30 * 254, 0x4000}, {509, 0x9000}}, {2, 3}, 0x0900, 0x0300, kStartLoad},
    {"Track17To19Interleave19", DirLoaderMode::WithoutDirLoader, "19", bigDisk(), {2, 3}, 0x0900, 0x0300, kStartLoad},
    {"Track17To19Interleave20", DirLoaderMode::WithoutDirLoader, "$14", bigDisk(), {2, 3}, 0x0900, 0x0300, kStartLoad},
    {"SmallFilesFromOtherRotations", DirLoaderMode::WithoutDirLoader, "$0a", kSmallFiles, {4, 3}, 0x0900, 0x0300, kStartLoad, LoaderSession::kDefaultHelperPage, Model::D1541, 3, 77'777},
    // The first file has one block and nothing reaches track 2: no link of 1/0-6/0 shows the
    // interleave, 18/2's marker does.
    {"FirstFileOfOneBlockInterleave4", DirLoaderMode::DirLoaderV2, "4", {{100, 0x2000}, {12 * 254 + 7, 0x3000}, {509, 0x7000}},
     {1, 2, 0}, 0x0900, 0x0300, kStartLoad},
    {"FirstFileOfOneBlockInterleave21", DirLoaderMode::WithoutDirLoader, "21", {{2, 0x2000}, {15 * 254, 0x3000}}, {1}, 0x0900, 0x0300, kLoadMotorOn},
    // Disks without the marker: the links tell, as before.
    {"Interleave21FileEndingAt19_0Unmarked", DirLoaderMode::WithoutDirLoader, "21",
     {{200 * 254, 0x0800}, {158 * 254, 0x0800}, {30 * 254, 0x4000}, {509, 0x9000}}, {2, 3}, 0x0900, 0x0300, kStartLoad,
     LoaderSession::kDefaultHelperPage, Model::D1541, 3, 0, true},
    {"SmallFilesInterleave4Unmarked", DirLoaderMode::DirLoaderV1, "4", kSmallFiles, {5, 0}, 0x0900, 0x0300, kStartLoad,
     LoaderSession::kDefaultHelperPage, Model::D1571, 3, 0, true},
    // "PWIL=" followed by an interleave no disk has (0, 22, 255): taken as no marker, the links
    // tell (taken as it is, 0 would read as 1 and 22 as 1 on tracks 1-17).
    {"MarkerByte0Interleave4", DirLoaderMode::WithoutDirLoader, "4", kSmallFiles, {5, 0, 4}, 0x0900, 0x0300, kStartLoad,
     LoaderSession::kDefaultHelperPage, Model::D1541, 3, 0, false, 0},
    {"MarkerByte22Interleave4", DirLoaderMode::WithoutDirLoader, "4", kSmallFiles, {5, 0, 4}, 0x0900, 0x0300,
     kLoadMotorOn, LoaderSession::kDefaultHelperPage, Model::D1541, 3, 0, false, 22},
    {"MarkerByte255Interleave10", DirLoaderMode::DirLoaderV1, "$0a", bigDisk(), {2, 3}, 0x0900, 0x0300, kStartLoad,
     LoaderSession::kDefaultHelperPage, Model::D1571, 3, 0, false, 255},
};

INSTANTIATE_TEST_SUITE_P(Disks, Loads, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace pw::loadertest

namespace pw::loadertest {
namespace {

using Model = emu::Drive1541::Model;

// A disk of three files with the default interleave, the loader installed
// from $0900 and resident at `loaderPage`, the demo environment entered.
class Installed : public ::testing::Test {
 protected:
  static constexpr std::uint16_t kFileA = 0x2800;  // 509 bytes: 3 blocks, 1/0 1/10 1/20
  static constexpr std::uint16_t kFileB = 0x3000;  // 4 blocks from 1/9
  static constexpr std::uint16_t kFileC = 0x4000;  // 254 bytes, one block

  void SetUp() override { prepare(0x0300); }

  void prepare(unsigned loaderPage, Model model = Model::D1541, Bytes installer = {}) {
    maker_ = std::make_unique<DiskMaker>();
    maker_->add("A.PRG", 509, kFileA, 1);
    maker_->add("B.PRG", 4 * 254, kFileB, 2);
    maker_->add("C.PRG", 254, kFileC, 3);
    disk_ = maker_->build("$0a", DirLoaderMode::WithoutDirLoader);
    ASSERT_EQ(disk_.status, BuildOutcome::Status::Built);
    if (installer.empty()) {
      // The same disk and pages in many tests: one installation, each test on a copy of it.
      const LoaderSession* installed = installedSession(disk_.image, 0x0900, loaderPage, model);
      ASSERT_NE(installed, nullptr);
      s_ = std::make_unique<LoaderSession>(*installed);
    } else {
      s_ = std::make_unique<LoaderSession>(model);
      ASSERT_TRUE(s_->booted());
      ASSERT_TRUE(s_->insert(disk_.image));
      const auto r = s_->install(installer, 0x0900);
      ASSERT_TRUE(r.returned);
      ASSERT_EQ(r.p & 1, 0);
      ASSERT_TRUE(s_->placeLoader(loaderPage));
    }
    s_->enterDemo();
  }

  Bytes data(int i) const {
    const Bytes& f = maker_->file(static_cast<std::size_t>(i));
    return Bytes(f.begin() + 2, f.end());
  }
  Bytes record(int i) const { return recordFromInfoBlock(disk_.image, i); }
  Bytes sector(int track, int sector) const {
    const auto at = disk_.image.begin() + sectorOffset(track, sector);
    return Bytes(at, at + kSectorSize);
  }
  LoaderSession& s() { return *s_; }

  std::unique_ptr<DiskMaker> maker_;
  BuildOutcome disk_;
  std::unique_ptr<LoaderSession> s_;
};

TEST_F(Installed, ARecordWithAnotherDestinationLandsThere) {
  Bytes rec = record(1);
  rec[1] = 0x00;
  rec[2] = 0x70;
  const Bytes before = s().ram(kFileB, data(1).size());
  const LoadResult r = s().load(rec);
  ASSERT_TRUE(r.returned);
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(s().ram(0x7000, data(1).size()), data(1));
  EXPECT_EQ(r.end, 0x7000 + data(1).size());
  EXPECT_EQ(s().ram(kFileB, data(1).size()), before) << "the file's own load address stays untouched";
}

TEST_F(Installed, TheLoaderInfoBlockStores252BytesAndStaysWholeInTheBuffer) {
  const LoadResult r = s().load(infoBlockRecord(0x6000));
  ASSERT_TRUE(r.returned);
  ASSERT_FALSE(r.carry);
  const Bytes info = sector(kDirectoryTrack, kLoaderInfoSector);
  ASSERT_NE(info[0], 0) << "the block's first byte is a start track, not a link end";
  EXPECT_EQ(s().ram(0x6000, 252), Bytes(info.begin() + 4, info.end()));
  EXPECT_EQ(r.end, 0x6000 + 252);
  EXPECT_EQ(s().ram(0x0200, kSectorSize), info) << "BUFER1 holds the whole sector";
  // The records it holds (read from BUFER1, as a demo does) load the files.
  Bytes rec(5);
  const Bytes table = s().ram(0x0200, kSectorSize);
  for (std::size_t k = 0; k < 5; ++k) rec[k] = table[std::array<std::size_t, 5>{100, 150, 200, 0, 50}[k] + 2];
  const LoadResult c = s().load(rec);
  ASSERT_FALSE(c.carry);
  EXPECT_EQ(s().ram(kFileC, data(2).size()), data(2));
}

TEST_F(Installed, StopMotorStopsTheMotorAfterALoadThatLeftItRunning) {
  ASSERT_FALSE(s().load(record(0), kLoadMotorOn).carry);
  s().harness().run(200'000);
  EXPECT_TRUE(s().harness().drive().mechanism.motorOn()) << "PROC2+6 leaves the motor on";
  ASSERT_TRUE(s().callEntry(kStopMotor).returned);
  s().harness().run(200'000);
  EXPECT_FALSE(s().harness().drive().mechanism.motorOn());
  // A load after it works (the drive starts its motor again).
  const LoadResult r = s().load(record(1));
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(s().ram(kFileB, data(1).size()), data(1));
}

// Command codes from $80 up stop the motor like $FF; $01 keeps it running.
TEST_F(Installed, CommandCodesFrom80StopTheMotorAnd01KeepsItRunning) {
  struct Step {
    std::uint8_t code;
    bool running;
  };
  for (const Step& step : {Step{0x01, true}, Step{0x80, false}, Step{0xC3, false}}) {
    ASSERT_FALSE(s().load(record(2), kLoadMotorOn).carry);
    for (std::uint8_t b : {std::uint8_t{0}, std::uint8_t{0}, step.code})
      ASSERT_TRUE(s().callEntry(kSendDrive, b).returned);
    s().harness().run(200'000);
    EXPECT_EQ(s().harness().drive().mechanism.motorOn(), step.running) << "code $" << std::hex << int(step.code);
  }
  const LoadResult r = s().load(record(1));
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(s().ram(kFileB, data(1).size()), data(1));
}

// GET_TO_RAM: 256 bytes (count 0) into drive $0700; the code at its start
// marks its last byte and returns; the loader goes on loading afterwards.
TEST_F(Installed, SendDriveRunsCodeInTheDriveWithACountOfZeroMeaning256) {
  // After a load: the drive's stack never reached the receiver at $0100.
  ASSERT_FALSE(s().load(record(0)).carry);
  Bytes code(256);
  for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<std::uint8_t>(i * 13 + 5);
  const Bytes run = {0xA9, 0xA5, 0x8D, 0xFF, 0x07, 0x60};  // lda #$A5 / sta $07FF / rts
  std::copy(run.begin(), run.end(), code.begin());
  const Bytes header = {0x00, 0x07, 0x04, 0x00, 0x07, 0x00};
  for (std::uint8_t b : header) ASSERT_TRUE(s().callEntry(kSendDrive, b).returned);
  for (std::uint8_t b : code) ASSERT_TRUE(s().callEntry(kSendDrive, b).returned);
  s().harness().run(100'000);
  Bytes expected = code;
  expected[255] = 0xA5;
  EXPECT_EQ(s().harness().driveRam(0x0700, 256), expected);
  const LoadResult r = s().load(record(1));
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(s().ram(kFileB, data(1).size()), data(1));
}

// GET_TO_RAM with a count below 256 to a target off a page boundary, run at
// another address than the target: exactly the bytes sent land from the
// target on (the bytes around them stay), and the code runs.
TEST_F(Installed, SendDriveStoresExactlyTheCountFromTheTargetAndRunsTheRunAddress) {
  ASSERT_FALSE(s().load(record(0)).carry);
  const Bytes around = s().harness().driveRam(0x0600, 0x100);
  // At $0614 (target $0610 + 4): lda #$5A / sta $06F0 / rts.
  const Bytes code = {0x11, 0x22, 0x33, 0x44, 0xA9, 0x5A, 0x8D, 0xF0, 0x06, 0x60, 0x77, 0x88};
  const Bytes header = {0x10, 0x06, 0x04, 0x14, 0x06, static_cast<std::uint8_t>(code.size())};
  for (std::uint8_t b : header) ASSERT_TRUE(s().callEntry(kSendDrive, b).returned);
  for (std::uint8_t b : code) ASSERT_TRUE(s().callEntry(kSendDrive, b).returned);
  s().harness().run(100'000);
  Bytes expected = around;
  std::copy(code.begin(), code.end(), expected.begin() + 0x10);
  expected[0xF0] = 0x5A;
  EXPECT_EQ(s().harness().driveRam(0x0600, 0x100), expected);
  const LoadResult r = s().load(record(1));
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(s().ram(kFileB, data(1).size()), data(1));
}

// A drive that answers a load with a sector count the C64 cannot be in step
// with (GET_TO_RAM code in its place: it takes the four bytes of the load
// command and sends the count): the load ends with carry set, as for a
// checksum error, and the stack restored; nothing is stored.
struct StepCase {
  std::uint8_t count;   // what the drive sends
  std::uint8_t blocks;  // what the record asks for
};
class OutOfStep : public Installed, public ::testing::WithParamInterface<StepCase> {};

TEST_P(OutOfStep, ASectorCountTheTrackCannotHoldEndsTheLoadWithCarrySet) {
  const auto getOne = installerLabel("GETONE");
  const auto sendOne = installerLabel("SENDONE");
  ASSERT_TRUE(getOne && sendOne);
  const auto lo = [](unsigned a) { return static_cast<std::uint8_t>(a & 0xFF); };
  const auto hi = [](unsigned a) { return static_cast<std::uint8_t>(a >> 8); };
  Bytes code;
  for (int i = 0; i < 4; ++i) code.insert(code.end(), {0x20, lo(*getOne), hi(*getOne)});  // jsr GETONE
  code.insert(code.end(), {0xA9, GetParam().count, 0x20, lo(*sendOne), hi(*sendOne), 0x60});  // lda #n, jsr SENDONE, rts
  const Bytes header = {0x00, 0x07, 0x04, 0x00, 0x07, static_cast<std::uint8_t>(code.size())};
  for (std::uint8_t b : header) ASSERT_TRUE(s().callEntry(kSendDrive, b).returned);
  for (std::uint8_t b : code) ASSERT_TRUE(s().callEntry(kSendDrive, b).returned);
  const Bytes before = s().ram(kFileB, data(1).size());
  const std::uint8_t stack = s().callerStack();
  Bytes rec = record(1);
  rec[0] = GetParam().blocks;
  const LoadResult r = s().load(rec, kStartLoad, 5'000'000);
  ASSERT_TRUE(r.returned);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.a, kLoadErrorCode);
  EXPECT_EQ(r.stack, stack);
  EXPECT_EQ(s().ram(kFileB, data(1).size()), before);
}

// 22 and 255 are above any track's sectors (the record asks for more blocks
// than that); 5 is more than the four blocks asked for; 0 sectors for a file
// of blocks.
INSTANTIATE_TEST_SUITE_P(Counts, OutOfStep,
                         ::testing::Values(StepCase{22, 40}, StepCase{0xFF, 0xFF}, StepCase{5, 4}, StepCase{0, 4}));

// A drive whose last quarter of every group comes 7 cycles late, so the C64
// reads each of its eight pairs one pair early, in every group alike (GET_TO_RAM
// code in the drive's place answers the load). The block holds one byte
// value throughout, so the wrong bytes are the same in all 32 groups and their
// XOR cancels: the checksum fits. The load must fail all the same, carry set,
// A = $23, the stack restored and nothing stored.
TEST_F(Installed, ABlockWhoseLastQuartersAreReadEarlyFailsAlthoughItsChecksumFits) {
  if (defaultTransfer() == Transfer::Paced) GTEST_SKIP() << "the timed transfer's quarters";
  const auto getOne = installerLabel("GETONE");
  const auto sendOne = installerLabel("SENDONE");
  ASSERT_TRUE(getOne && sendOne);
  const auto lo = [](unsigned a) { return static_cast<std::uint8_t>(a & 0xFF); };
  const auto hi = [](unsigned a) { return static_cast<std::uint8_t>(a >> 8); };
  // The drive's line patterns of the byte $1B: (CLK, DATA) = bits 0/1, 2/3 of
  // each nybble, a 1 bit leaving its line released.
  const auto pattern = [](unsigned n) {
    return static_cast<std::uint8_t>(0x0F ^ ((n & 1) * 8 + ((n >> 1) & 1) * 2 + ((n >> 2) & 1) * 4 + ((n >> 3) & 1)));
  };
  constexpr unsigned kValue = 0x1B;
  const std::uint8_t p1 = pattern(kValue & 0x0F), p2 = static_cast<std::uint8_t>((p1 << 1) & 0x0A);
  const std::uint8_t p3 = pattern(kValue >> 4), p4 = static_cast<std::uint8_t>((p3 << 1) & 0x0A);
  constexpr std::uint16_t kCode = 0x0600, kGroups = 0x06F0;
  Bytes code;
  const auto put = [&code](std::initializer_list<std::uint8_t> bytes) { code.insert(code.end(), bytes); };
  for (int i = 0; i < 4; ++i) put({0x20, lo(*getOne), hi(*getOne)});           // the load command
  put({0xA9, 0x01, 0x20, lo(*sendOne), hi(*sendOne)});                          // one sector on the track
  put({0xA9, 0x20, 0x8D, lo(kGroups), hi(kGroups)});                            // 32 groups
  const std::size_t group = code.size();
  // The group's start, as the drive program makes it.
  put({0xA0, 0x03, 0xA9, 0x01, 0x2C, 0x00, 0x18, 0xF0, 0xFB, 0xA2, 0x00, 0x8E, 0x00, 0x18, 0xA2, 0x08,
       0x2C, 0x00, 0x18, 0xD0, 0xFB, 0x8E, 0x00, 0x18, 0xA2, 0x00, 0xEA, 0x2C, 0x00, 0x18, 0xF0, 0xFB,
       0x8E, 0x00, 0x18});
  // A quarter: the pairs written at its cycles 11, 19, 31, 39, 51, 59, 71, 79,
  // CLK inverted at 91.
  const auto quarter = [&] {
    put({0xEA, 0xEA, 0xEA, 0xA9, p1, 0x8D, 0x00, 0x18, 0xEA, 0xA9, p2, 0x8D, 0x00, 0x18});
    put({0xEA, 0xEA, 0xEA, 0xA9, p3, 0x8D, 0x00, 0x18, 0xEA, 0xA9, p4, 0x8D, 0x00, 0x18});
    put({0xEA, 0xEA, 0xEA, 0xA9, p1, 0x8D, 0x00, 0x18, 0xEA, 0xA9, p2, 0x8D, 0x00, 0x18});
    put({0xEA, 0xEA, 0xEA, 0xA9, p3, 0x8D, 0x00, 0x18, 0xEA, 0xA9, p4, 0x8D, 0x00, 0x18});
    put({0x49, 0x08, 0xEA, 0xEA, 0xEA, 0x8D, 0x00, 0x18});
  };
  const std::size_t loop = code.size();
  quarter();
  put({0x88, 0xD0, static_cast<std::uint8_t>(0x100 - (code.size() + 3 - loop))});  // dey / bne: 97 cycles
  put({0xEA, 0xEA, 0xEA, 0xEA});  // after the third quarter 96 + 8: the fourth 7 cycles late
  quarter();
  put({0xA9, 0x08, 0x8D, 0x00, 0x18});  // group done: CLK low
  put({0xCE, lo(kGroups), hi(kGroups), 0xF0, 0x03, 0x4C, lo(kCode + group), hi(kCode + group)});
  put({0xA9, 0x00, 0x20, lo(*sendOne), hi(*sendOne)});  // the checksum: the XOR of 256 x $1B
  put({0xA9, 0x00, 0x20, lo(*sendOne), hi(*sendOne)});  // position 0
  put({0x60});
  ASSERT_LE(code.size(), 0xF0u);
  const Bytes header = {lo(kCode), hi(kCode), 0x04, lo(kCode), hi(kCode), static_cast<std::uint8_t>(code.size())};
  for (std::uint8_t b : header) ASSERT_TRUE(s().callEntry(kSendDrive, b).returned);
  for (std::uint8_t b : code) ASSERT_TRUE(s().callEntry(kSendDrive, b).returned);
  const Bytes record = {1, 0x00, 0x70, 1, 0};
  const Bytes before = s().ram(0x7000, 254);
  const std::uint8_t stack = s().harness().c64().cpu.s;
  const LoadResult r = s().load(record, kStartLoad, 5'000'000);
  ASSERT_TRUE(r.returned);
  EXPECT_TRUE(r.carry) << "a block read one pair early in every last quarter was taken";
  EXPECT_EQ(r.a, kLoadErrorCode);
  EXPECT_EQ(r.stack, stack);
  EXPECT_EQ(s().ram(0x7000, 254), before) << "nothing of the block is stored";
  // The loader's buffer holds what arrived: the first three quarters right,
  // the fourth's bytes wrong alike in every group, so their XOR cancels.
  const Bytes block = s().ram(0x0200, 256);
  int wrong = 0;
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < block.size(); ++i) {
    const std::uint8_t b = static_cast<std::uint8_t>(block[i] ^ 3);  // the VIC bank bits of the demo's $DD00
    wrong += b != kValue;
    sum ^= b;
  }
  EXPECT_EQ(wrong, 64) << "the bytes 4g+3 and 4g+131 of every group";
  EXPECT_EQ(sum, 0) << "the XOR of the block fits its checksum";
}

// After LOADEROFF the drive's DOS answers the KERNAL again.
class InstalledHigh : public Installed {
 protected:
  void SetUp() override { prepare(0xC000); }
};

TEST_F(InstalledHigh, LoaderOffGivesTheBusBackToTheKernal) {
  ASSERT_FALSE(s().load(record(0)).carry);
  ASSERT_TRUE(s().callEntry(kLoaderOff).returned);
  // The KERNAL back in, its interrupt as at start, the raster interrupt off.
  const Bytes back = {0x78, 0xA9, 0x00, 0x8D, 0x1A, 0xD0, 0xA9, 0x37, 0x85, 0x01, 0x58, 0x60};
  s().harness().loadAt(0x0110, back);
  ASSERT_TRUE(s().harness().call(0x0110, 0, 0, 0, 10'000).returned);
  s().harness().run(500'000);
  // LOAD"$",8 through the KERNAL and the drive's DOS: the directory.
  const std::string name = "$";
  s().harness().loadAt(0xC800, Bytes(name.begin(), name.end()));
  ASSERT_TRUE(s().harness().call(0xFFBD, 1, 0x00, 0xC8, 10'000).returned);
  ASSERT_TRUE(s().harness().call(0xFFBA, 1, 8, 0, 10'000).returned);
  s().harness().loadAt(0x0801, Bytes(64, 0));
  const auto r = s().harness().call(0xFFD5, 0, 0x01, 0x08, 60'000'000);
  ASSERT_TRUE(r.returned);
  EXPECT_EQ(r.p & 1, 0) << "KERNAL LOAD failed";
  const std::uint16_t end = static_cast<std::uint16_t>(r.x | (r.y << 8));
  EXPECT_GT(end, 0x0801 + 32) << "a directory listing arrived";
  const Bytes listing = s().ram(0x0801, 40);
  const std::string text(listing.begin(), listing.end());
  EXPECT_NE(text.find("PLATTERWRIGHT"), std::string::npos) << "the disk name heads the listing";
}

// LOADEROFF after a load that left the motor running stops it: the drive's
// DOS takes the drive back as idle, motor off, and starts the motor itself
// for its next job (no DOS counts down a motor it thinks idle).
TEST_F(InstalledHigh, LoaderOffAfterALoadWithTheMotorOnStopsTheMotor) {
  ASSERT_FALSE(s().load(record(0), kLoadMotorOn).carry);
  auto& drive = s().harness().drive();
  ASSERT_TRUE(drive.mechanism.motorOn()) << "PROC2+6 leaves the motor running";
  ASSERT_TRUE(s().callEntry(kLoaderOff).returned);
  s().harness().run(200'000);
  EXPECT_FALSE(drive.mechanism.motorOn());
}

// The paced drive clears the ATN flag its transfer left on the way back to
// its DOS and only then turns the DOS's ATN interrupt on: an ATN before that
// would be lost. LOADEROFF returns once the drive is past that point, so the
// KERNAL's first ATN after it always reaches the DOS.
TEST_F(InstalledHigh, PacedLoaderOffReturnsWithTheDosTakingAtnAgain) {
  if (defaultTransfer() != Transfer::Paced) GTEST_SKIP() << "the timed drive leaves the ATN flag alone";
  ASSERT_FALSE(s().load(record(0)).carry);
  ASSERT_TRUE(s().callEntry(kLoaderOff).returned);
  auto& via1 = s().harness().drive().via1;
  EXPECT_NE(via1.read(emu::Via6522::kIer) & 0x02, 0) << "LOADEROFF returned before the drive's ATN interrupt was on";
  EXPECT_EQ(via1.read(emu::Via6522::kIfr) & 0x02, 0) << "an ATN flag from the transfer left behind";
}

// Faults.
TEST(LoaderFaults, ACorruptedDataBlockFailsTheLoadWithTheStackRestored) {
  DiskMaker maker;
  maker.add("A.PRG", 509, 0x2800, 1);
  maker.add("B.PRG", 6 * 254, 0x3000, 2);
  auto disk = maker.build("$0a", DirLoaderMode::WithoutDirLoader);
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built);
  auto surface = emu::GcrDisk::fromD64(disk.image);
  ASSERT_TRUE(surface);
  const Bytes rec = recordFromInfoBlock(disk.image, 1);
  ASSERT_TRUE(surface->damage(rec[3], 19, emu::GcrDisk::Damage::DataChecksum));  // B's third block
  LoaderSession s;
  ASSERT_TRUE(s.booted());
  s.harness().insertDisk(std::make_shared<emu::GcrDisk>(std::move(*surface)));
  ASSERT_TRUE(s.install(0x0900).returned);
  ASSERT_TRUE(s.placeLoader(0x0300));
  s.enterDemo();
  const std::uint8_t stack = s.callerStack();
  const LoadResult r = s.load(rec);
  ASSERT_TRUE(r.returned) << "the error exit returns to the caller";
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.a, kLoadErrorCode);
  EXPECT_EQ(r.stack, stack);
  EXPECT_EQ(s.harness().c64().cia2.paDriven() & 0x30, 0) << "the lines are released";
  // The drive program has ended; a new PROC1 brings it back.
  s.harness().run(3'000'000);
  const Bytes back = {0x78, 0xA9, 0x00, 0x8D, 0x1A, 0xD0, 0xA9, 0x37, 0x85, 0x01, 0x58, 0x60};
  s.harness().loadAt(0x0110, back);
  ASSERT_TRUE(s.harness().call(0x0110, 0, 0, 0, 10'000).returned);
  ASSERT_TRUE(s.placeLoader(0xC000));
  const auto again = s.install(0x0900);
  ASSERT_TRUE(again.returned);
  EXPECT_EQ(again.p & 1, 0);
  s.enterDemo();
  const LoadResult a = s.load(recordFromInfoBlock(disk.image, 0));
  ASSERT_FALSE(a.carry);
  const Bytes& f = maker.file(0);
  EXPECT_EQ(s.ram(0x2800, f.size() - 2), Bytes(f.begin() + 2, f.end()));
}

TEST(LoaderFaults, AMissingSectorHeaderMakesTheDriveGiveUpAndTheLoadFail) {
  DiskMaker maker;
  maker.add("A.PRG", 4 * 254, 0x2800, 1);
  auto disk = maker.build("$0a", DirLoaderMode::WithoutDirLoader);
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built);
  auto surface = emu::GcrDisk::fromD64(disk.image);
  ASSERT_TRUE(surface);
  ASSERT_TRUE(surface->damage(1, 20, emu::GcrDisk::Damage::NoHeader));  // the file's third block
  LoaderSession s;
  ASSERT_TRUE(s.booted());
  s.harness().insertDisk(std::make_shared<emu::GcrDisk>(std::move(*surface)));
  ASSERT_TRUE(s.install(0x0900).returned);
  ASSERT_TRUE(s.placeLoader(0x0300));
  s.enterDemo();
  const LoadResult r = s.load(recordFromInfoBlock(disk.image, 0), kStartLoad, 40'000'000);
  ASSERT_TRUE(r.returned);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.a, kLoadErrorCode);
}

// A disk whose sector `t/sec` has no header: the drive's start-up gives up on it
// after the DOS's retries, and file 1 still loads byte for byte.
void expectFile1LoadsWithAnUnreadableSector(const DiskMaker& maker, const BuildOutcome& disk, const Bytes& image,
                                            int t, int sec) {
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built);
  auto surface = emu::GcrDisk::fromD64(image);
  ASSERT_TRUE(surface);
  ASSERT_TRUE(surface->damage(t, sec, emu::GcrDisk::Damage::NoHeader));
  LoaderSession s;
  ASSERT_TRUE(s.booted());
  s.harness().insertDisk(std::make_shared<emu::GcrDisk>(std::move(*surface)));
  const auto installed = s.install(0x0900);
  ASSERT_TRUE(installed.returned);
  ASSERT_EQ(installed.p & 1, 0);
  ASSERT_TRUE(s.placeLoader(0x0300));
  s.enterDemo();
  const LoadResult r = s.load(recordFromInfoBlock(disk.image, 1), kStartLoad, 80'000'000);
  ASSERT_TRUE(r.returned) << "the drive never finished its start-up";
  ASSERT_FALSE(r.carry);
  const Bytes& f = maker.file(1);
  EXPECT_EQ(s.ram(0x3000, f.size() - 2), Bytes(f.begin() + 2, f.end()));
}

// On a disk without the interleave marker the drive's start-up cannot read
// 1/0 (no header): it gives up after the DOS's retries and goes on to sector
// 0 of track 2, whose link gives the interleave.
TEST(LoaderFaults, AnUnreadableFirstBlockStillLetsTheDriveLearnTheInterleave) {
  DiskMaker maker;
  maker.add("A.PRG", 100, 0x2000, 1);       // 1/0
  maker.add("B.PRG", 30 * 254, 0x3000, 2);  // 1/4 ... through 2/0 -> 2/4
  const auto disk = maker.build("4", DirLoaderMode::WithoutDirLoader);
  expectFile1LoadsWithAnUnreadableSector(maker, disk, withoutInterleaveMarker(disk.image), 1, 0);
}

// Without the interleave marker, sector 0 of tracks 1-6 holds the end of a
// file or nothing: the drive reads with the interleave $0A.
TEST(LoaderFaults, WithoutALinkInTracks1To6TheDriveReadsWithInterleave10) {
  DiskMaker maker;
  maker.add("A.PRG", 100, 0x2000, 1);      // 1/0, one block: no link
  maker.add("B.PRG", 5 * 254, 0x3000, 2);  // 1/10 1/20 1/9 1/19 1/8
  auto disk = maker.build("$0a", DirLoaderMode::WithoutDirLoader);
  LoaderSession s;
  ASSERT_TRUE(s.booted());
  ASSERT_TRUE(s.insert(withoutInterleaveMarker(disk.image)));
  ASSERT_EQ(s.install(0x0900).p & 1, 0);
  ASSERT_TRUE(s.placeLoader(0x0300));
  s.enterDemo();
  const LoadResult r = s.load(recordFromInfoBlock(disk.image, 1));
  ASSERT_FALSE(r.carry);
  const Bytes& f = maker.file(1);
  EXPECT_EQ(s.ram(0x3000, f.size() - 2), Bytes(f.begin() + 2, f.end()));
}

// The start-up cannot read 18/2 (no header there): the interleave stays the
// one the links of the first blocks gave.
TEST(LoaderFaults, AnUnreadable18_2LeavesTheInterleaveOfTheLinks) {
  DiskMaker maker;
  maker.add("A.PRG", 3 * 254, 0x2000, 1);   // 1/0 -> 1/4 -> 1/8: its link shows 4
  maker.add("B.PRG", 12 * 254, 0x3000, 2);  // 1/12 ... on to track 2
  const auto disk = maker.build("4", DirLoaderMode::WithoutDirLoader);
  expectFile1LoadsWithAnUnreadableSector(maker, disk, disk.image, kDirectoryTrack, kLoaderInfoSector);
}

TEST(LoaderFaults, ADeviceNumberOutsideEightToElevenMeansDevice8) {
  DiskMaker maker;
  maker.add("A.PRG", 509, 0x2800, 1);
  auto disk = maker.build("$0a", DirLoaderMode::WithoutDirLoader);
  for (std::uint8_t device : {std::uint8_t{12}, std::uint8_t{0}}) {
    LoaderSession s;
    ASSERT_TRUE(s.booted());
    ASSERT_TRUE(s.insert(disk.image));
    s.harness().loadAt(0xBA, Bytes{device});
    const auto r = s.install(0x0900);
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.p & 1, 0) << int(device);
    EXPECT_EQ(s.ram(0xBA, 1)[0], 8);
    ASSERT_TRUE(s.placeLoader(0x0300));
    s.enterDemo();
    EXPECT_FALSE(s.load(recordFromInfoBlock(disk.image, 0)).carry);
  }
}

TEST(LoaderFaults, NoDriveGivesCarrySetAndA80) {
  LoaderSession s;
  ASSERT_TRUE(s.booted());
  s.harness().pair().driveAttached = false;
  const std::uint8_t stack = s.callerStack();
  const auto r = s.install(0x0900);
  ASSERT_TRUE(r.returned);
  EXPECT_EQ(r.p & 1, 1);
  EXPECT_EQ(r.a, kNoDeviceCode);
  EXPECT_EQ(s.harness().c64().cpu.s, stack);
}

// The 1570/1571 fast clock: the default installer switches it on for the
// reads (and off for every transfer); the one exported without it never does.
// Both load on the 1541 as well.
struct ClockCase {
  const char* name;
  Model model;
  bool patched;
  bool expectFast;
};

class DriveClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(DriveClock, TheInstallerLoadsAndSwitchesTheFastClockOnlyWhenItShould) {
  const ClockCase& c = GetParam();
  Bytes installer = installerAt(0x0900);
  if (c.patched) ASSERT_EQ(disableTwoMhz(installer), 1u);
  DiskMaker maker;
  maker.add("A.PRG", 20 * 254, 0x2000, 1);
  const auto disk = maker.build("4", DirLoaderMode::WithoutDirLoader);
  LoaderSession s(c.model);
  ASSERT_TRUE(s.booted());
  ASSERT_TRUE(s.insert(disk.image));
  ASSERT_EQ(s.install(installer, 0x0900).p & 1, 0);
  ASSERT_TRUE(s.placeLoader(0x0300));
  s.enterDemo();
  s.watchSerial();
  const LoadResult r = s.load(recordFromInfoBlock(disk.image, 0));
  ASSERT_TRUE(r.returned);
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(s.sawFastClock(), c.expectFast);
  const Bytes& f = maker.file(0);
  EXPECT_EQ(s.ram(0x2000, f.size() - 2), Bytes(f.begin() + 2, f.end()));
}

// The transfer's timing windows: the same file from many start phases of the
// C64 against the drive (raster line, disk rotation, poll loops), on both
// drives; every sector must arrive intact.
class StartPhases : public ::testing::TestWithParam<Model> {};

TEST_P(StartPhases, EverySectorArrivesIntactFromEveryStartPhase) {
  DiskMaker maker;
  maker.add("A.PRG", 7 * 254 + 100, 0x2000, 5);
  const auto disk = maker.build("$0a", DirLoaderMode::WithoutDirLoader);
  LoaderSession s(GetParam());
  ASSERT_TRUE(s.booted());
  ASSERT_TRUE(s.insert(disk.image));
  ASSERT_EQ(s.install(0x0900).p & 1, 0);
  ASSERT_TRUE(s.placeLoader(0x0300));
  s.enterDemo();
  const Bytes& f = maker.file(0);
  const Bytes data(f.begin() + 2, f.end());
  constexpr int kPhases = 40;
  for (int k = 0; k < kPhases; ++k) {
    s.harness().run(static_cast<std::uint64_t>(k) * 1237 + 11);  // prime to the line, frame and poll periods
    s.harness().loadAt(0x2000, Bytes(data.size(), 0));
    const LoadResult r = s.load(recordFromInfoBlock(disk.image, 0), k % 2 ? kLoadMotorOn : kStartLoad);
    ASSERT_TRUE(r.returned) << "phase " << k;
    ASSERT_FALSE(r.carry) << "phase " << k;
    ASSERT_EQ(s.ram(0x2000, data.size()), data) << "phase " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, StartPhases, ::testing::Values(Model::D1541, Model::D1571));

INSTANTIATE_TEST_SUITE_P(Models, DriveClock,
                         ::testing::Values(ClockCase{"Default1571", Model::D1571, false, true},
                                           ClockCase{"Patched1571", Model::D1571, true, false},
                                           ClockCase{"Default1541", Model::D1541, false, false},
                                           ClockCase{"Patched1541", Model::D1541, true, false}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

}  // namespace
}  // namespace pw::loadertest

namespace pw::loadertest {
namespace {

// The C64's transfer routines keep clear of the bad lines of vertical fine
// scroll 3 (the screen's usual $D011 = $1B); with the screen off there are
// none. With the screen on at another fine scroll a group can be stalled by
// a bad line: the load must then fail with carry set, A = $23 and the stack
// restored, never return success with wrong data in memory.
struct ScrollCase {
  const char* name;
  std::uint8_t d011;
  bool mustLoad;
};

class ScreenModes : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScreenModes, ALoadEitherArrivesWholeOrFailsWithCarrySet) {
  const ScrollCase& c = GetParam();
  DiskMaker maker;
  maker.add("A.PRG", 20 * 254, 0x2000, 9);
  const auto disk = maker.build("4", DirLoaderMode::WithoutDirLoader);
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built) << disk.message;
  const Bytes& f = maker.file(0);
  const Bytes data(f.begin() + 2, f.end());
  const LoaderSession* installed = installedSession(disk.image, 0x0900, 0x0300);
  ASSERT_NE(installed, nullptr);
  for (std::uint64_t phase : {11u, 1248u, 2485u}) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    LoaderSession s(*installed);
    s.enterDemo();
    s.harness().loadAt(0xC000, Bytes{0xA9, c.d011, 0x8D, 0x11, 0xD0, 0x60});  // lda #d011 / sta $D011 / rts
    ASSERT_TRUE(s.harness().call(0xC000, 0, 0, 0, 1000).returned);
    s.harness().run(phase);
    const std::uint8_t stack = s.callerStack();
    const LoadResult r = s.load(recordFromInfoBlock(disk.image, 0));
    ASSERT_TRUE(r.returned) << "no return within the cycle bound";
    EXPECT_EQ(r.stack, stack);
    if (c.mustLoad) {
      ASSERT_FALSE(r.carry) << "load error, A = " << int(r.a);
    }
    expectWholeOrLoadError(s, r, 0x2000, data);
  }
}

INSTANTIATE_TEST_SUITE_P(D011, ScreenModes,
                         ::testing::Values(ScrollCase{"ScreenOnFineScroll3", 0x1B, true},
                                           ScrollCase{"ScreenOffFineScroll3", 0x0B, true},
                                           ScrollCase{"ScreenOffFineScroll0", 0x08, true},
                                           ScrollCase{"ScreenOffFineScroll6", 0x0E, true},
                                           ScrollCase{"ScreenOnFineScroll0", 0x18, false},
                                           ScrollCase{"ScreenOnFineScroll4", 0x1C, false},
                                           ScrollCase{"ScreenOnFineScroll7", 0x1F, false}),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) { return info.param.name; });

}  // namespace
}  // namespace pw::loadertest

namespace pw::loadertest {
namespace {

using Model = emu::Drive1541::Model;

// The block check under faults that make the C64 sample the bit pairs wrong
// in the same way group after group: the drive's clock off its nominal
// frequency (the transfer is timed in both machines' cycles), and a loader
// whose quarters run a cycle long or short; and a data block with a flipped
// bit. Every load either arrives whole or fails with carry set, A = $23 and
// the stack restored: never success with wrong data.
struct TimingFault {
  const char* name;
  int drivePpm;       // the drive's clock against nominal, parts per million
  int quarterCycles;  // cycles added to each quarter of the loader's groups (-1, 0, +1)
  bool flippedBit;    // a data block of the file with one bit flipped
  enum { MayLoad, MustFail, MustLoad } expect;
};

std::ostream& operator<<(std::ostream& os, const TimingFault& c) { return os << c.name; }

// The loader with the three 3-cycle fillers between its quarters (BIT $01
// before the next quarter's LDA $DD00) made one cycle longer (two NOPs) or
// shorter (LDA #0: A is free there). 0 if the pattern was not found thrice.
int skewQuarters(Bytes& prg, int cycles) {
  const Bytes filler = {0x24, 0x01, 0xAD, 0x00, 0xDD};
  int found = 0;
  for (std::size_t i = 2; i + filler.size() <= prg.size(); ++i) {
    if (!std::equal(filler.begin(), filler.end(), prg.begin() + static_cast<std::ptrdiff_t>(i))) continue;
    prg[i] = cycles > 0 ? 0xEA : 0xA9;
    prg[i + 1] = cycles > 0 ? 0xEA : 0x00;
    ++found;
  }
  return found == 3 ? found : 0;
}

class BlockCheck : public ::testing::TestWithParam<TimingFault> {};

TEST_P(BlockCheck, ALoadArrivesWholeOrFailsWithCarrySetNeverWithWrongData) {
  TimingFault c = GetParam();
  if (defaultTransfer() == Transfer::Paced && !c.flippedBit) {
    // The paced transfer waits for the C64 at every pair and has no quarters
    // to skew. Its pairs do not depend on the drive's clock: within 2 % of
    // nominal every load arrives; beyond, whole or carry set. A flipped bit
    // must fail it as well.
    if (c.quarterCycles) GTEST_SKIP() << "a fault of the timed transfer";
    c.expect = std::abs(c.drivePpm) <= 20'000 ? TimingFault::MustLoad : TimingFault::MayLoad;
  }
  DiskMaker maker;
  maker.add("A.PRG", 12 * 254 + 31, 0x2000, 11);
  const auto disk = maker.build("4", DirLoaderMode::WithoutDirLoader);
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built) << disk.message;
  const Bytes& f = maker.file(0);
  const Bytes data(f.begin() + 2, f.end());
  const Bytes record = recordFromInfoBlock(disk.image, 0);
  Bytes loader = loaderAt(0x0300);
  if (c.quarterCycles) {
    ASSERT_EQ(skewQuarters(loader, c.quarterCycles), 3);
  }
  for (std::uint64_t phase : {11u, 1930u, 4127u}) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    LoaderSession s;
    ASSERT_TRUE(s.booted());
    auto surface = emu::GcrDisk::fromD64(disk.image);
    ASSERT_TRUE(surface);
    if (c.flippedBit) {
      ASSERT_TRUE(surface->damage(1, 8, emu::GcrDisk::Damage::DataChecksum));  // its third block
    }
    s.harness().insertDisk(std::make_shared<emu::GcrDisk>(std::move(*surface)));
    s.harness().pair().setDriveClockPpm(c.drivePpm);
    const auto installed = s.install(0x0900);
    ASSERT_TRUE(installed.returned);
    ASSERT_EQ(installed.p & 1, 0);
    ASSERT_TRUE(s.placeLoader(0x0300));
    ASSERT_TRUE(s.harness().loadProgram(loader));
    s.enterDemo();
    s.harness().run(phase);
    s.harness().loadAt(0x2000, Bytes(data.size(), 0));
    const std::uint8_t stack = s.callerStack();
    const LoadResult r = s.load(record);
    ASSERT_TRUE(r.returned) << "no return within the cycle bound";
    EXPECT_EQ(r.stack, stack) << "carry " << r.carry << " A $" << std::hex << int(r.a);
    if (c.expect == TimingFault::MustFail) {
      EXPECT_TRUE(r.carry) << "loaded although the fault breaks the transfer";
    }
    if (c.expect == TimingFault::MustLoad) {
      ASSERT_FALSE(r.carry) << "load error, A = " << int(r.a);
    }
    expectWholeOrLoadError(s, r, 0x2000, data);
  }
}

// The drive's clock from -3.5 % to +3.5 %: the transfer stays in step only
// within a few tenths of a percent; beyond 2 % every load must fail. Near
// the edges only some groups slip (the bytes then differ in a few places,
// where an XOR of the bytes is most easily fooled).
std::vector<TimingFault> driveClockSweep() {
  static std::vector<std::string> names;
  std::vector<TimingFault> cases;
  for (int ppm = -35'000; ppm <= 35'000; ppm += 2'500) {
    names.push_back("DriveClock" + std::string(ppm < 0 ? "Minus" : "Plus") + std::to_string(std::abs(ppm)) + "ppm");
    const auto expect = std::abs(ppm) >= 20'000 ? TimingFault::MustFail
                        : std::abs(ppm) <= 2'500 ? TimingFault::MustLoad
                                                 : TimingFault::MayLoad;
    cases.push_back({nullptr, ppm, 0, false, expect});
  }
  for (int ppm : {-9'000, -8'000, -7'500, 3'500, 4'000, 9'000}) {
    names.push_back("DriveClockEdge" + std::string(ppm < 0 ? "Minus" : "Plus") + std::to_string(std::abs(ppm)) + "ppm");
    cases.push_back({nullptr, ppm, 0, false, TimingFault::MayLoad});
  }
  for (std::size_t i = 0; i < cases.size(); ++i) cases[i].name = names[i].c_str();
  return cases;
}

INSTANTIATE_TEST_SUITE_P(DriveClock, BlockCheck, ::testing::ValuesIn(driveClockSweep()),
                         [](const ::testing::TestParamInfo<TimingFault>& info) { return std::string(info.param.name); });

// Where in the frame a load starts (inside the raster handler, on a bad
// line, between them) against the drive's clock anywhere in -2 % .. +2 %
// and the disk at 285, 300 or 315 rpm: a load that returns with carry clear
// carries its file byte for byte and the end address; one that fails has
// A = $23. The paced transfer must load every time; the timed one within
// its few tenths of a percent of clock (its disk speed is not its limit).
TEST(StartPhaseSweep, EveryLoadArrivesWholeOrFailsWithCarrySetAndTheStackRestored) {
  DiskMaker maker;
  maker.add("A.PRG", 12 * 254 + 31, 0x2000, 11);
  const auto disk = maker.build("4", DirLoaderMode::WithoutDirLoader);
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built) << disk.message;
  const Bytes& f = maker.file(0);
  const Bytes data(f.begin() + 2, f.end());
  const Bytes record = recordFromInfoBlock(disk.image, 0);
  const LoaderSession* installed = installedSession(disk.image, 0x0900, 0x0300);
  ASSERT_NE(installed, nullptr);
  const bool paced = defaultTransfer() == Transfer::Paced;
  int loaded = 0;
  for (int ppm : {-20'000, -14'500, -9'000, -4'500, -1'000, 0, 2'500, 6'000, 11'000, 16'500, 20'000}) {
    // Start phases a little over a raster line apart from the previous
    // clock's, seven per clock, spread over a frame.
    for (std::uint64_t k = 0; k < 7; ++k) {
      const std::uint64_t phase = (static_cast<std::uint64_t>(ppm + 20'000) / 500 * 67 + k * 2'911) % 19'656;
      const double rpm = 285.0 + 15.0 * static_cast<double>(k % 3);
      SCOPED_TRACE("drive clock " + std::to_string(ppm) + " ppm, disk " + std::to_string(rpm) + " rpm, phase " +
                   std::to_string(phase));
      LoaderSession s(*installed);
      s.setDriveClockAndDiskSpeed(ppm, rpm);
      s.enterDemo();
      s.harness().run(phase);
      s.harness().loadAt(0x2000, Bytes(data.size(), 0));
      const std::uint8_t stack = s.callerStack();
      const LoadResult r = s.load(record);
      ASSERT_TRUE(r.returned) << "no return within the cycle bound";
      EXPECT_EQ(r.stack, stack);
      if (paced || std::abs(ppm) <= 1'000) {
        EXPECT_FALSE(r.carry) << "load error, A = " << int(r.a);
      }
      if (!r.carry) ++loaded;
      expectWholeOrLoadError(s, r, 0x2000, data);
    }
  }
  EXPECT_GT(loaded, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BlockCheck,
    ::testing::Values(TimingFault{"FlippedBitInADataBlock", 0, 0, true, TimingFault::MustFail},
                      TimingFault{"FlippedBitWithTheDriveClockOff", -6'000, 0, true, TimingFault::MustFail},
                      TimingFault{"QuartersOneCycleLong", 0, 1, false, TimingFault::MustFail},
                      TimingFault{"QuartersOneCycleShort", 0, -1, false, TimingFault::MustFail},
                      TimingFault{"QuartersOneCycleLongDriveFast", 3'000, 1, false, TimingFault::MustFail},
                      TimingFault{"QuartersOneCycleShortDriveSlow", -6'000, -1, false, TimingFault::MustFail}),
    [](const ::testing::TestParamInfo<TimingFault>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pw::loadertest
