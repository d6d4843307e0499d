// The change-disk engines and the silent directory reader end to end on the emulated
// C64 + 1541: our installer and loader (moved as the export moves them), disks made by our
// disk builder, SECONDSIDETEST called from a small demo loop while disks are taken out and
// put in, GET_SILENT_DIR reading 18/2 through the loader, and loads from the new disk.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "changedisk_fixture.h"
#include "loader/carried_builds.h"
#include "loader/engine_export.h"
#include "disk/d64_geometry.h"
#include "loader_session.h"

namespace pw::changedisktest {
namespace {

using loadertest::LoaderSession;

constexpr std::uint64_t kSecond = 985'248;  // C64 cycles
constexpr std::uint64_t kInstallCycles = 20'000'000;
constexpr std::uint64_t kLoadCycles = 30'000'000;
constexpr unsigned kInstallerPage = 0x2000;
constexpr std::uint16_t kDriver = 0xC800;     // JSR routine / JMP to itself
constexpr std::uint16_t kDriverDone = kDriver + 3;
constexpr std::uint16_t kIdle = kDriver + 0x10;
constexpr std::uint16_t kTable = 0xC900;      // GET_SILENT_DIR's target table
constexpr std::uint16_t kTableGuard = kTable + 250;

Bytes recordOf(const Bytes& image, int i) {
  const Bytes info = sectorOf(image, kDirectoryTrack, kLoaderInfoSector);
  return {info.at(100 + i), info.at(150 + i), info.at(200 + i), info.at(static_cast<std::size_t>(i)),
          info.at(50 + i)};
}

// A demo on the emulated pair: the loader installed and placed, an engine and a silent
// directory reader in memory, ROMs out and a raster interrupt through the RAM vectors.
class Demo {
 public:
  Demo(unsigned loaderPage, const std::string& engine, const std::string& silentDir, const Bytes& firstDisk,
       emu::Drive1541::Model model = emu::Drive1541::Model::D1541)
      : Demo(loaderPage, builtFile(engine), builtFile(silentDir), firstDisk, model) {}
  // The engine and the silent directory reader as program files.
  Demo(unsigned loaderPage, const Bytes& engine, const Bytes& dir, const Bytes& firstDisk,
       emu::Drive1541::Model model = emu::Drive1541::Model::D1541)
      : s_(model), loaderPage_(loaderPage) {
    if (!s_.booted() || !s_.insert(firstDisk)) return;
    const auto inst = s_.install(kInstallerPage, kInstallCycles);
    if (!inst.returned || (inst.p & 1)) return;
    if (!s_.placeLoader(loaderPage)) return;
    engine_ = engineOf(engine);
    if (!engine_.ok() || dir.size() < 2) return;
    if (!h().loadProgram(engine_.prg) || !h().loadProgram(dir)) return;
    silentDir_ = static_cast<std::uint16_t>(dir[0] | (dir[1] << 8));
    s_.enterDemo();
    park();
    ready_ = true;
  }
  // A music interrupt of about 3900 cycles (60 raster lines) per frame in place of the
  // session's short one.
  void heavyInterrupt() {
    emu::DemoConditions heavy = s_.promisedConditions();
    heavy.irqShare = 3900.0 / emu::VicRaster::kCyclesPerFrame;
    s_.enterDemo(heavy);
    park();
  }
  [[nodiscard]] int irqCount() { return s_.irqCount(); }

  // The demo's main loop while nothing is called: a JMP to itself (calls come back here).
  void park() {
    h().loadAt(kIdle, Bytes{0x4C, kIdle & 0xFF, kIdle >> 8});
    (void)h().runUntilC64Pc(h().c64().cpu.pc, 200);
    h().c64().cpu.jumpTo(kIdle);
  }
  [[nodiscard]] bool ready() const { return ready_; }
  emu::Harness& h() { return s_.harness(); }
  LoaderSession& session() { return s_; }

  // Starts `JSR addr` from the driver loop; the registers A and Y as given.
  void startCall(std::uint16_t addr, std::uint8_t a = 0, std::uint8_t y = 0) {
    const Bytes driver = {0x20, static_cast<std::uint8_t>(addr & 0xFF), static_cast<std::uint8_t>(addr >> 8),
                          0x4C, kDriverDone & 0xFF, kDriverDone >> 8};
    h().loadAt(kDriver, driver);
    auto& c64 = h().c64();
    (void)h().runUntilC64Pc(c64.cpu.pc, 200);  // an instruction boundary
    c64.cpu.a = a;
    c64.cpu.y = y;
    c64.cpu.jumpTo(kDriver);
  }
  // Runs up to `cycles` or until the call has returned to the driver.
  bool runCall(std::uint64_t cycles) { return h().runUntilC64Pc(kDriverDone, cycles); }
  [[nodiscard]] bool callReturned() {
    const auto pc = h().c64().cpu.pc;
    return pc >= kDriverDone && pc < kDriverDone + 3;
  }

  // SECONDSIDETEST started; each step runs, checks the engine still waits, changes the disk.
  struct Step {
    double seconds;
    const Bytes* disk;  // nullptr: take the disk out
  };
  void startChangeDisk() { startCall(engine_.load); }
  void put(const Bytes* disk) {
    if (disk) (void)h().insertDisk(*disk);
    else h().removeDisk();
  }

  // GET_SILENT_DIR into kTable: carry and Y, or nothing when it did not return.
  struct DirResult {
    bool carry;
    int files;
  };
  std::optional<DirResult> silentDir() {
    h().loadAt(kTable, Bytes(256, 0xEE));
    const auto r = h().call(silentDir_, kTable & 0xFF, 0, kTable >> 8, kLoadCycles);
    if (!r.returned) return std::nullopt;
    return DirResult{(r.p & 1) != 0, r.y};
  }
  [[nodiscard]] Bytes table(std::size_t n) { return h().c64Ram(kTable, n); }

  loadertest::LoadResult load(const Bytes& record, unsigned entry) { return s_.load(record, entry, kLoadCycles); }

 private:
  LoaderSession s_;
  unsigned loaderPage_;
  Engine engine_;
  std::uint16_t silentDir_ = 0;
  bool ready_ = false;
};

// Disk sides of a two-side demo: the indicator first on each awaited side, then parts.
struct Sides {
  std::vector<Bytes> side1Files, side2Files;
  Bytes side1, side2, wrong;
};

// What side 2's 18/2 says of its interleave.
enum class Side2Marker {
  AsBuilt,    // "PWIL=" and the interleave
  Cleared,    // bytes 250-255 zero: a disk of an earlier build
  Byte0,      // "PWIL=" and 0, 22: a marker no disk can be built with
  Byte22,
};

Sides makeSides(const std::string& interleave, const Bytes& indicator = builtFile("indicator.prg"),
                const std::string& side2Interleave = "", Side2Marker marker = Side2Marker::AsBuilt) {
  Sides s;
  Bytes otherText = indicator;
  otherText.at(2) ^= 0x01;
  {
    DiskMaker m;
    m.add("intro.prg", otherText);  // side 1 is not awaited: another text
    m.add("music.prg", 2000, 0x1000, 11);
    m.add("part1.prg", 9000, 0x3000, 12);
    s.side1 = m.trackmoImage(interleave, "S1");
    s.side1Files = m.files();
  }
  {
    DiskMaker m;
    m.add("indicator.prg", indicator);
    m.add("part2.prg", 8000, 0x4000, 21);   // 32 blocks: past track 1
    m.add("part3.prg", 12000, 0x6000, 22);  // on tracks 2-3
    m.add("end.prg", 600, 0x8000, 23);
    s.side2 = m.trackmoImage(side2Interleave.empty() ? interleave : side2Interleave, "S2");
    s.side2Files = m.files();
    if (marker == Side2Marker::Cleared) s.side2 = loadertest::withoutInterleaveMarker(s.side2);
    if ((marker == Side2Marker::Byte0 || marker == Side2Marker::Byte22) && !s.side2.empty())
      s.side2.at(static_cast<std::size_t>(sectorOffset(kDirectoryTrack, kLoaderInfoSector)) + 255) =
          marker == Side2Marker::Byte0 ? 0 : 22;
  }
  {
    DiskMaker m;
    m.add("indicator.prg", otherText);
    m.add("other.prg", 5000, 0x4000, 31);
    s.wrong = m.trackmoImage(interleave, "WR");
  }
  return s;
}

Bytes dataOf(const Bytes& prg) { return Bytes(prg.begin() + 2, prg.end()); }

struct ChangeCase {
  std::string name;
  unsigned loaderPage;
  const char* engine;
  const char* silentDir;
  bool sameDiskAgain;  // the awaited disk is in already: out and in again
  emu::Drive1541::Model model = emu::Drive1541::Model::D1541;
  bool heavyIrq = false;  // a long music interrupt every frame
  // Set: the engine (of the kind `engine` names) and GET_SILENT_DIR come from
  // export-engine at these pages instead of the build, the indicator too.
  unsigned exportedEngineAt = 0, exportedSilentDirAt = 0;
  const char* exportedText = "";  // the engine's own text ("": the sources')
  // The sides' interleaves (side 1 loads first, the drive learns its interleave at start-up)
  // and side 2's marker.
  const char* side1Interleave = "4";
  const char* side2Interleave = "4";
  Side2Marker side2Marker = Side2Marker::AsBuilt;
};

// What export-engine writes for that routine at `at`, for a loader at `loader`.
EngineExport exported(EngineRoutine routine, unsigned at, unsigned loader, const char* text = "") {
  const auto builds = carriedEngineBuilds(routine);
  if (!builds) return {};
  return prepareEngineExport(routine, *builds, {at, loader, text}, carriedLoaderPairs()->loader.first.size());
}

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangeDisk : public ::testing::TestWithParam<ChangeCase> {};

// Side 1 loads; at the change a wrong disk keeps the engine waiting (and the music
// playing); side 2 makes SECONDSIDETEST return, and its files, found through
// GET_SILENT_DIR, load with the interleave its 18/2 marks (or, where it marks none,
// with the one the drive had).
TEST_P(ChangeDisk, WaitsForTheNextSideAndLoadsFromIt) {
  const ChangeCase& c = GetParam();
  Bytes indicator = builtFile("indicator.prg");
  Bytes engine = builtFile(c.engine), silentDir = builtFile(c.silentDir);
  if (c.exportedEngineAt != 0) {
    const auto routine = std::string(c.engine) == "changedisk_wp.prg" ? EngineRoutine::WriteProtect : EngineRoutine::Sync;
    const EngineExport e = exported(routine, c.exportedEngineAt, c.loaderPage, c.exportedText);
    const EngineExport dir = exported(EngineRoutine::SilentDir, c.exportedSilentDirAt, c.loaderPage);
    ASSERT_EQ(e.status, EngineExport::Status::Ready) << e.message;
    ASSERT_EQ(dir.status, EngineExport::Status::Ready) << dir.message;
    ASSERT_NE(e.program, engine) << "an exported placement other than the build's";
    engine = e.program;
    silentDir = dir.program;
    indicator = e.indicator;
  }
  const Sides sides = makeSides(c.side1Interleave, indicator, c.side2Interleave, c.side2Marker);
  ASSERT_FALSE(sides.side1.empty());
  ASSERT_FALSE(sides.side2.empty());
  // The same-disk case starts on side 2, whose text the engine awaits.
  const Bytes& startDisk = c.sameDiskAgain ? sides.side2 : sides.side1;
  const Bytes& startPart = c.sameDiskAgain ? sides.side2Files[2] : sides.side1Files[2];
  const auto startAddr = static_cast<std::uint16_t>(startPart[0] | (startPart[1] << 8));
  Demo d(c.loaderPage, engine, silentDir, startDisk, c.model);
  ASSERT_TRUE(d.ready());
  if (c.exportedEngineAt != 0) ASSERT_EQ(d.h().c64Ram(static_cast<std::uint16_t>(c.exportedEngineAt), 1)[0], engine[2]);
  if (c.heavyIrq) d.heavyInterrupt();

  // A part of the first disk with PROC2 (the drive stops its motor and waits).
  const auto first = d.load(recordOf(startDisk, 2), loadertest::kStartLoad);
  ASSERT_TRUE(first.returned);
  ASSERT_FALSE(first.carry);
  ASSERT_EQ(d.h().c64Ram(startAddr, startPart.size() - 2), dataOf(startPart));

  d.startChangeDisk();
  const int irqBefore = d.irqCount();
  const Bytes* right = &sides.side2;
  std::vector<Demo::Step> steps = {{0.5, nullptr}, {0.5, &sides.wrong}, {3.0, nullptr}, {0.5, right}};
  if (c.sameDiskAgain) steps = {{0.5, nullptr}, {0.5, right}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_FALSE(d.runCall(static_cast<std::uint64_t>(steps[i].seconds * kSecond))) << "returned before step " << i;
    if (i == 0) {
      EXPECT_NE(d.irqCount(), irqBefore) << "the music stopped while the engine waits";
    }
    d.put(steps[i].disk);
  }
  ASSERT_TRUE(d.runCall(6 * kSecond)) << "SECONDSIDETEST did not return for the right disk";
  d.park();
  if (c.sameDiskAgain) {
    // The disk is back: its part loads again.
    d.h().loadAt(startAddr, Bytes(startPart.size() - 2, 0));
    const auto again = d.load(recordOf(startDisk, 2), loadertest::kStartLoad);
    ASSERT_TRUE(again.returned);
    EXPECT_FALSE(again.carry);
    EXPECT_EQ(d.h().c64Ram(startAddr, startPart.size() - 2), dataOf(startPart));
    return;
  }

  // Side 2: its records from 18/2, then every file but the indicator, with the motor on.
  const auto dir = d.silentDir();
  ASSERT_TRUE(dir);
  ASSERT_FALSE(dir->carry);
  ASSERT_EQ(dir->files, 4);
  for (int i = 1; i < 4; ++i) {
    const Bytes rec = d.table(20);
    const Bytes record(rec.begin() + 5 * i, rec.begin() + 5 * i + 5);
    EXPECT_EQ(record, recordOf(sides.side2, i));
    const Bytes& prg = sides.side2Files[static_cast<std::size_t>(i)];
    const auto addr = static_cast<std::uint16_t>(prg[0] | (prg[1] << 8));
    const auto r = d.load(record, loadertest::kLoadMotorOn);
    ASSERT_TRUE(r.returned) << "file " << i;
    ASSERT_FALSE(r.carry) << "file " << i;
    EXPECT_EQ(r.end, addr + prg.size() - 2);
    EXPECT_EQ(d.h().c64Ram(addr, prg.size() - 2), dataOf(prg)) << "file " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, ChangeDisk,
    ::testing::Values(// The sample demo's layout: loader $1B00, the engine as built at $1F00, installer $2000.
                      ChangeCase{"Sync_SampleDemoLayout", 0x1B00, "changedisk_sync.prg", "silent_dir_1b00.prg", false},
                      ChangeCase{"Sync_0900", 0x0900, "changedisk_sync_0900.prg", "silent_dir.prg", false},
                      ChangeCase{"WriteProtect_0900", 0x0900, "changedisk_wp.prg", "silent_dir.prg", false},
                      ChangeCase{"Sync_SameDiskOutAndIn", 0x0900, "changedisk_sync_0900.prg", "silent_dir.prg", true},
                      ChangeCase{"WriteProtect_SameDiskOutAndIn", 0x0900, "changedisk_wp.prg", "silent_dir.prg", true},
                      // A 1571 in 1541 mode: the loader reads at 2 MHz, the engine's timing runs at 1 MHz.
                      ChangeCase{"Sync_1571", 0x0900, "changedisk_sync_0900.prg", "silent_dir.prg", false,
                                 emu::Drive1541::Model::D1571},
                      ChangeCase{"WriteProtect_1571", 0x0900, "changedisk_wp.prg", "silent_dir.prg", false,
                                 emu::Drive1541::Model::D1571},
                      ChangeCase{"Sync_LongInterrupt", 0x0900, "changedisk_sync_0900.prg", "silent_dir.prg", false,
                                 emu::Drive1541::Model::D1541, true},
                      ChangeCase{"WriteProtect_LongInterrupt", 0x0900, "changedisk_wp.prg", "silent_dir.prg", false,
                                 emu::Drive1541::Model::D1541, true},
                      // export-engine's program files for a loader under the KERNAL, the routines
                      // under the BASIC ROM (both banked out by the demo); the SYNC engine with a
                      // text of its own in it and in the sides' indicator files.
                      ChangeCase{"Sync_Exported_E100", 0xE100, "changedisk_sync.prg", "silent_dir.prg", false,
                                 emu::Drive1541::Model::D1541, false, 0x9400, 0x9E00, "SIDE2OF2"},
                      ChangeCase{"WriteProtect_Exported_E100", 0xE100, "changedisk_wp.prg", "silent_dir.prg", false,
                                 emu::Drive1541::Model::D1541, true, 0xA700, 0xBE00},
                      // Sides of different interleaves: side 2's parts cross from track 1 to
                      // track 3, so read with side 1's interleave they would arrive in the
                      // wrong order.
                      ChangeCase{"Sync_SidesOfInterleave4And10", 0x1B00, "changedisk_sync.prg", "silent_dir_1b00.prg",
                                 false, emu::Drive1541::Model::D1541, false, 0, 0, "", "4", "$0a"},
                      ChangeCase{"WriteProtect_SidesOfInterleave10And4", 0x0900, "changedisk_wp.prg", "silent_dir.prg",
                                 false, emu::Drive1541::Model::D1541, false, 0, 0, "", "$0a", "4"},
                      ChangeCase{"Sync_SidesOfInterleave21And3On1571", 0x0900, "changedisk_sync_0900.prg",
                                 "silent_dir.prg", false, emu::Drive1541::Model::D1571, false, 0, 0, "", "21", "3"},
                      ChangeCase{"WriteProtect_Exported_SidesOfInterleave1And7", 0xE100, "changedisk_wp.prg",
                                 "silent_dir.prg", false, emu::Drive1541::Model::D1541, false, 0xA700, 0xBE00, "",
                                 "1", "7"},
                      // Side 2 without a marker it can use: the drive keeps side 1's interleave,
                      // which side 2 was built with.
                      ChangeCase{"Sync_UnmarkedSide2", 0x0900, "changedisk_sync_0900.prg", "silent_dir.prg", false,
                                 emu::Drive1541::Model::D1541, false, 0, 0, "", "7", "7", Side2Marker::Cleared},
                      ChangeCase{"WriteProtect_Side2MarkerByte0", 0x0900, "changedisk_wp.prg", "silent_dir.prg", false,
                                 emu::Drive1541::Model::D1541, false, 0, 0, "", "$0a", "$0a", Side2Marker::Byte0},
                      ChangeCase{"Sync_Side2MarkerByte22", 0x0900, "changedisk_sync_0900.prg", "silent_dir.prg", false,
                                 emu::Drive1541::Model::D1541, false, 0, 0, "", "$0a", "$0a", Side2Marker::Byte22}),
    [](const auto& info) { return info.param.name; });

// GET_SILENT_DIR on disks of 0, 3 and 50 files, on one whose info block has a block count
// of 0 in the middle (the table ends there), and on one whose 18/2 cannot be read.
enum class InfoPatch { None, ZeroCountAtFile1, DamagedInfoBlock };

struct DirCase {
  std::string name;
  int files;
  InfoPatch patch;
  int expectedFiles;  // -1: the load fails (carry set)
};

void PrintTo(const DirCase& c, std::ostream* os) { *os << c.name; }

class SilentDir : public ::testing::TestWithParam<DirCase> {};

TEST_P(SilentDir, ReturnsTheRecordsOfTheInfoBlock) {
  const DirCase& c = GetParam();
  DiskMaker m;
  for (int i = 0; i < c.files; ++i)
    m.add(std::to_string(i).append(".prg"), 100 + 37 * static_cast<std::size_t>(i),
                 static_cast<std::uint16_t>(0x0800 + 0x0123 * i), static_cast<unsigned>(i));
  Bytes image = m.trackmoImage("$0a");
  ASSERT_FALSE(image.empty());
  if (c.patch == InfoPatch::ZeroCountAtFile1)
    image.at(static_cast<std::size_t>(sectorOffset(kDirectoryTrack, kLoaderInfoSector)) + 100 + 1) = 0;

  // The loader is installed from a good disk; the disk to read is put in afterwards.
  Demo d(0x0900, "changedisk_wp.prg", "silent_dir.prg", image);
  ASSERT_TRUE(d.ready());
  if (c.patch == InfoPatch::DamagedInfoBlock) {
    auto bad = surface(image);
    ASSERT_TRUE(bad);
    ASSERT_TRUE(bad->damage(kDirectoryTrack, kLoaderInfoSector, emu::GcrDisk::Damage::DataChecksum));
    d.h().insertDisk(bad);
    d.h().run(kSecond / 2);
  }

  const auto r = d.silentDir();
  ASSERT_TRUE(r) << "GET_SILENT_DIR did not return";
  const Bytes table = d.table(256);
  if (c.expectedFiles < 0) {
    EXPECT_TRUE(r->carry);
    EXPECT_EQ(r->files, 0);
    EXPECT_EQ(table, Bytes(256, 0xEE)) << "the table was written";
    return;
  }
  EXPECT_FALSE(r->carry);
  ASSERT_EQ(r->files, c.expectedFiles);
  for (int i = 0; i < c.expectedFiles; ++i) {
    const Bytes record(table.begin() + 5 * i, table.begin() + 5 * i + 5);
    EXPECT_EQ(record, recordOf(image, i)) << "file " << i;
  }
  // Nothing written past the records.
  for (std::size_t i = static_cast<std::size_t>(5 * c.expectedFiles); i < table.size(); ++i)
    ASSERT_EQ(table[i], 0xEE) << "byte " << i;

  // Each record loads its file through PROC2+6.
  for (int i = 0; i < c.expectedFiles; i += 7) {
    const Bytes record(table.begin() + 5 * i, table.begin() + 5 * i + 5);
    const Bytes& prg = m.files()[static_cast<std::size_t>(i)];
    const auto addr = static_cast<std::uint16_t>(prg[0] | (prg[1] << 8));
    const auto l = d.load(record, loadertest::kLoadMotorOn);
    ASSERT_TRUE(l.returned);
    ASSERT_FALSE(l.carry) << "file " << i;
    EXPECT_EQ(d.h().c64Ram(addr, prg.size() - 2), dataOf(prg)) << "file " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, SilentDir,
                         ::testing::Values(DirCase{"NoFiles", 0, InfoPatch::None, 0},
                                           DirCase{"ThreeFiles", 3, InfoPatch::None, 3},
                                           DirCase{"FiftyFiles", 50, InfoPatch::None, 50},
                                           DirCase{"ZeroBlockCountEndsTheTable", 5, InfoPatch::ZeroCountAtFile1, 1},
                                           DirCase{"UnreadableInfoBlock", 3, InfoPatch::DamagedInfoBlock, -1}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pw::changedisktest
