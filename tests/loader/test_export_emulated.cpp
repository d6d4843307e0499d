// Exported loader programs on the emulated C64 and drive: the installer and
// the resident loader, written by the export at pages across the offered
// lists, install the drive code and load files of a disk built by our builder
// byte for byte; with and without the 2 MHz switch on a 1541, and on a 1571
// (whose fast clock only the switch turns on, counted from the drive's cycles).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/window_plan.h"
#include "disk/disk_image.h"
#include "disk/loader_info_block.h"
#include "emu/harness/harness.h"
#include "base/hex.h"
#include "loader/carried_builds.h"
#include "loader/export.h"
#include "loader/pages.h"
#include "test_folder.h"

namespace pw {
namespace {

using Bytes = std::vector<std::uint8_t>;
using emu::Drive1541;

constexpr std::uint16_t kBasicMain = 0xA480;  // BASIC's direct-mode loop: the KERNAL is set up
constexpr std::uint64_t kBootCycles = 5'000'000;
constexpr std::uint64_t kInstallCycles = 20'000'000;  // the upload of the drive code over the KERNAL bus
constexpr std::uint64_t kLoadCycles = 30'000'000;     // a few blocks: far below this
constexpr std::uint16_t kDeviceNumber = 0xBA;
constexpr std::uint8_t kCarry = 0x01;
// The caller's side, in RAM that no tested page of the loader or its buffer
// takes: a routine that banks the ROMs out (the loader may lie under the
// KERNAL), calls the loader and banks them in again; the record; an interrupt
// handler behind the RAM vectors, as a demo under the KERNAL has them.
constexpr std::uint16_t kCaller = 0x9000;
constexpr std::uint16_t kRecord = 0x9030;
constexpr std::uint16_t kIrqHandler = 0x9040;

Bytes callerRoutine(unsigned loader) {
  const auto lo = static_cast<std::uint8_t>(loader & 0xFF);
  const auto hi = static_cast<std::uint8_t>(loader >> 8);
  return {
      0x78,              // SEI
      0x48,              // PHA
      0xA9, 0x35,        // LDA #$35     RAM at $A000-$BFFF and $E000-$FFFF, I/O in
      0x85, 0x01,        // STA $01
      0x68,              // PLA
      0x20, lo, hi,      // JSR loader   A/Y = record
      0x08,              // PHP          keep the carry
      0x48,              // PHA
      0xA9, 0x37,        // LDA #$37
      0x85, 0x01,        // STA $01
      0x68,              // PLA
      0x28,              // PLP
      0x60,              // RTS
  };
}

// The loader copies with $01 = $34 and interrupts enabled, so the handler
// banks I/O in itself before it acknowledges CIA 1's timer.
const Bytes kIrqRoutine = {
    0x48,              // PHA
    0xA5, 0x01,        // LDA $01
    0x48,              // PHA
    0xA9, 0x35,        // LDA #$35
    0x85, 0x01,        // STA $01
    0xAD, 0x0D, 0xDC,  // LDA $DC0D    acknowledge CIA 1
    0x68,              // PLA
    0x85, 0x01,        // STA $01
    0x68,              // PLA
    0x40,              // RTI
};

// A demo that takes the loader to $0300 overwrites the KERNAL's RAM vectors
// at $0314-$0319, so it must not let the KERNAL's timer interrupt run any
// more: an interrupt can still be taken just after an SEI. CIA 1's interrupts
// are switched off once the drive code runs.
constexpr std::uint16_t kQuietRoutine = 0x9080;
const Bytes kQuietTimer = {
    0x78,              // SEI
    0xA9, 0x7F,        // LDA #$7F
    0x8D, 0x0D, 0xDC,  // STA $DC0D    CIA 1: no interrupt sources
    0xAD, 0x0D, 0xDC,  // LDA $DC0D    and none pending
    0x58,              // CLI
    0x60,              // RTS
};

bool quietTimer(emu::Harness& h) {
  h.loadAt(kQuietRoutine, kQuietTimer);
  return h.call(kQuietRoutine, 0, 0, 0, 10'000).returned;
}

struct FileOnDisk {
  Bytes program;         // load address first
  std::uint8_t record[5];  // blocks, destination low, high, track, sector
};

// A disk without a directory loader, interleave 4, holding three files, and
// the records 18/2 gives for them.
struct TestDisk {
  Bytes image;
  std::vector<FileOnDisk> files;
};

TestDisk buildTestDisk(test::TestFolder& folder) {
  const std::vector<std::pair<long long, unsigned>> sizes = {{2 + 300, 0x4000}, {254, 0x5000}, {2 + 1500, 0x6000}};
  FileList list;
  TestDisk disk;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    std::string name = std::to_string(i);
    name += ".prg";
    list.paths.push_back(folder.program(name, sizes[i].first, sizes[i].second));
    FileOnDisk f{};
    f.program = test::TestFolder::read(list.paths.back());
    disk.files.push_back(f);
  }
  DiskSettings settings;
  settings.dirLoaderMode = DirLoaderMode::WithoutDirLoader;
  settings.interleave = "4";
  const BuildOutcome built = buildDisk(list, settings);
  if (built.status != BuildOutcome::Status::Built) return disk;
  disk.image = built.image;
  const int info = sectorOffset(18, 2);
  for (std::size_t i = 0; i < disk.files.size(); ++i) {
    auto& r = disk.files[i].record;
    r[0] = disk.image[info + kInfoBlocksTable + i];
    r[1] = disk.image[info + kInfoLoadLowTable + i];
    r[2] = disk.image[info + kInfoLoadHighTable + i];
    r[3] = disk.image[info + kInfoStartTrackTable + i];
    r[4] = disk.image[info + kInfoStartSectorTable + i];
  }
  return disk;
}

struct Case {
  unsigned installer;
  unsigned loader;
  bool twoMhz;
  Drive1541::Model model;
};

std::string describe(const Case& c) {
  std::string text = "installer ";
  text += addressText(c.installer);
  text += ", loader ";
  text += addressText(c.loader);
  text += c.twoMhz ? ", 2 MHz switch" : ", no 2 MHz switch";
  text += c.model == Drive1541::Model::D1571 ? ", 1571" : ", 1541";
  return text;
}

// Installs the exported installer, then loads every file through the
// exported loader and compares C64 memory with the file's data.
void installAndLoad(const TestDisk& disk, const Case& c) {
  SCOPED_TRACE(describe(c));
  const LoaderExport exported = prepareLoaderExport(*carriedLoaderPairs(), {c.installer, c.loader, c.twoMhz});
  ASSERT_EQ(exported.status, LoaderExport::Status::Ready) << exported.message;

  emu::Harness h(c.model);
  ASSERT_TRUE(h.ready());
  ASSERT_TRUE(h.runUntilC64Pc(kBasicMain, kBootCycles));
  ASSERT_TRUE(h.insertDisk(disk.image));
  h.loadAt(kDeviceNumber, Bytes{8});
  ASSERT_EQ(h.loadProgram(exported.installer), c.installer);
  const emu::CallResult installed = h.call(static_cast<std::uint16_t>(c.installer), 0, 0, 0, kInstallCycles);
  ASSERT_TRUE(installed.returned);
  ASSERT_EQ(installed.p & kCarry, 0) << "the installer found no drive";
  ASSERT_TRUE(quietTimer(h));
  EXPECT_FALSE(h.drive().fastClock()) << "the drive waits for commands at 1 MHz";

  ASSERT_EQ(h.loadProgram(exported.loader), c.loader);
  h.loadAt(kCaller, callerRoutine(c.loader));
  h.loadAt(kIrqHandler, kIrqRoutine);
  const Bytes vectors = {kIrqHandler & 0xFF, kIrqHandler >> 8, kIrqHandler & 0xFF, kIrqHandler >> 8,
                         kIrqHandler & 0xFF, kIrqHandler >> 8};
  h.loadAt(0xFFFA, vectors);  // NMI, reset, IRQ in the RAM under the KERNAL
  // The drive counts time in half microseconds: two per cycle at 1 MHz, one at
  // 2 MHz. So 2 x cycles - time is the number of cycles it ran at 2 MHz.
  const std::uint64_t cyclesBefore = h.drive().cycles();
  const std::uint64_t timeBefore = h.drive().time();
  for (const FileOnDisk& f : disk.files) {
    h.loadAt(kRecord, Bytes(std::begin(f.record), std::end(f.record)));
    const emu::CallResult loaded = h.call(kCaller, kRecord & 0xFF, 0, kRecord >> 8, kLoadCycles);
    ASSERT_TRUE(loaded.returned) << std::hex << "stopped at C64 $" << h.c64().cpu.pc << ", drive $" << h.drive().cpu.pc;
    ASSERT_EQ(loaded.p & kCarry, 0) << "load error " << int(loaded.a);
    const std::uint16_t destination = static_cast<std::uint16_t>(f.record[1] | (f.record[2] << 8));
    const std::size_t length = f.program.size() - 2;
    EXPECT_EQ(loaded.a | (loaded.x << 8), destination + length) << "end address";
    EXPECT_EQ(h.c64Ram(destination, length), Bytes(f.program.begin() + 2, f.program.end()));
  }
  const std::uint64_t fastCycles = 2 * (h.drive().cycles() - cyclesBefore) - (h.drive().time() - timeBefore);
  if (c.twoMhz && c.model == Drive1541::Model::D1571)
    EXPECT_GT(fastCycles, 0u) << "the 1571 read at 2 MHz";
  else
    EXPECT_EQ(fastCycles, 0u) << "the drive stayed at 1 MHz";
  EXPECT_FALSE(h.drive().fastClock()) << "back at 1 MHz after the load";
}

class ExportedLoaderOnTheEmulatedMachines : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test::TestFolder("pw_export_emu_");
    disk_ = new TestDisk(buildTestDisk(*folder_));
  }
  static void TearDownTestSuite() {
    delete disk_;
    delete folder_;
  }
  static test::TestFolder* folder_;
  static TestDisk* disk_;
};
test::TestFolder* ExportedLoaderOnTheEmulatedMachines::folder_ = nullptr;
TestDisk* ExportedLoaderOnTheEmulatedMachines::disk_ = nullptr;

TEST_F(ExportedLoaderOnTheEmulatedMachines, APairAtPagesAcrossTheOfferedListsInstallsAndLoads) {
  ASSERT_FALSE(disk_->image.empty());
  const auto pairs = carriedLoaderPairs();
  ASSERT_TRUE(pairs.has_value());
  const auto inst = installerPages(pairs->installer.first.size());
  const auto ldr = loaderPages(pairs->loader.first.size());
  // First, last of the first run, inside, first and last of the second run.
  std::size_t instGap = 0;
  while (inst[instGap + 1] == inst[instGap] + 0x100) ++instGap;
  std::size_t ldrGap = 0;
  while (ldr[ldrGap + 1] == ldr[ldrGap] + 0x100) ++ldrGap;
  const std::vector<std::pair<unsigned, unsigned>> pages = {
      {inst.front(), ldr.front()},
      {inst[instGap], ldr[ldrGap]},
      {inst[instGap + 1], ldr[ldrGap + 1]},
      {inst.back(), ldr.back()},
      {0x2000, 0x7F00},
  };
  for (const auto& [i, l] : pages) installAndLoad(*disk_, {i, l, true, Drive1541::Model::D1541});
}

TEST_F(ExportedLoaderOnTheEmulatedMachines, WithAndWithoutTheTwoMhzSwitchOnA1541AndWithoutItOnA1571) {
  ASSERT_FALSE(disk_->image.empty());
  const std::vector<Case> cases = {
      {0x0900, 0x0300, true, Drive1541::Model::D1541},
      {0x0900, 0x0300, false, Drive1541::Model::D1541},
      {0xC000, 0xE100, false, Drive1541::Model::D1541},
      {0x0900, 0x0300, false, Drive1541::Model::D1571},
  };
  for (const Case& c : cases) installAndLoad(*disk_, c);
}

TEST_F(ExportedLoaderOnTheEmulatedMachines, TheDefaultInstallerLoadsOnA1571ReadingAtItsFastClock) {
  ASSERT_FALSE(disk_->image.empty());
  const std::vector<Case> cases = {
      {0x0900, 0x0300, true, Drive1541::Model::D1571},
      {0xC000, 0xE100, true, Drive1541::Model::D1571},
  };
  for (const Case& c : cases) installAndLoad(*disk_, c);
}

// One emulated pair with the disk inserted, for many loads: the exported
// loader placed at page after page, each tested with a load of the first file
// to a destination clear of the loader, its buffer and the caller.
class Session {
 public:
  explicit Session(const TestDisk& disk) : disk_(disk) {}

  ::testing::AssertionResult boot() {
    if (!h_.ready()) return ::testing::AssertionFailure() << "no ROM layers";
    if (!h_.runUntilC64Pc(kBasicMain, kBootCycles)) return ::testing::AssertionFailure() << "BASIC did not start";
    if (!h_.insertDisk(disk_.image)) return ::testing::AssertionFailure() << "the disk was refused";
    h_.loadAt(kDeviceNumber, Bytes{8});
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult install(const Bytes& installer, unsigned page) {
    if (h_.loadProgram(installer) != page) return ::testing::AssertionFailure() << "installer not at its page";
    const emu::CallResult r = h_.call(static_cast<std::uint16_t>(page), 0, 0, 0, kInstallCycles);
    if (!r.returned) return ::testing::AssertionFailure() << "the installer did not return";
    if ((r.p & kCarry) != 0) return ::testing::AssertionFailure() << "the installer found no drive";
    if (!quietTimer(h_)) return ::testing::AssertionFailure() << "CIA 1 not quietened";
    return ::testing::AssertionSuccess();
  }

  // The first file through the loader at `page`, to a destination and with a
  // caller (routine, record, interrupt handler) in one of two places, the
  // one that the loader and its buffer page leave free.
  ::testing::AssertionResult loadFirstFile(const Bytes& loader, unsigned page) {
    struct Layout {
      std::uint16_t helper;
      std::uint16_t destination;
    };
    const Layout layouts[] = {{0x9000, 0x4000}, {0x2000, 0x6000}};
    const FileOnDisk& f = disk_.files.front();
    const std::size_t length = f.program.size() - 2;
    const unsigned low = page - 0x100;
    const unsigned high = page + static_cast<unsigned>(loader.size()) - 2;
    auto clear = [&](unsigned from, std::size_t n) { return from + n <= low || from >= high; };
    const Layout* use = nullptr;
    for (const Layout& l : layouts)
      if (use == nullptr && clear(l.helper, 0x100) && clear(l.destination, length)) use = &l;
    if (use == nullptr) return ::testing::AssertionFailure() << "no free layout";

    if (h_.loadProgram(loader) != page) return ::testing::AssertionFailure() << "loader not at its page";
    const std::uint16_t caller = use->helper;
    const std::uint16_t record = static_cast<std::uint16_t>(use->helper + 0x30);
    const std::uint16_t irq = static_cast<std::uint16_t>(use->helper + 0x40);
    h_.loadAt(caller, callerRoutine(page));
    h_.loadAt(irq, kIrqRoutine);
    const auto lo = static_cast<std::uint8_t>(irq & 0xFF);
    const auto hi = static_cast<std::uint8_t>(irq >> 8);
    h_.loadAt(0xFFFA, Bytes{lo, hi, lo, hi, lo, hi});
    Bytes r(std::begin(f.record), std::end(f.record));
    r[1] = static_cast<std::uint8_t>(use->destination & 0xFF);
    r[2] = static_cast<std::uint8_t>(use->destination >> 8);
    h_.loadAt(record, r);
    h_.loadAt(use->destination, Bytes(length, 0x00));
    const emu::CallResult loaded = h_.call(caller, record & 0xFF, 0, record >> 8, kLoadCycles);
    if (!loaded.returned)
      return ::testing::AssertionFailure() << "the load did not return (C64 at " << addressText(h_.c64().cpu.pc)
                                           << ", drive at " << addressText(h_.drive().cpu.pc) << ", C64 cycle "
                                           << h_.c64Cycles() << ")";
    if ((loaded.p & kCarry) != 0) return ::testing::AssertionFailure() << "load error " << int(loaded.a);
    if (static_cast<std::size_t>(loaded.a | (loaded.x << 8)) != use->destination + length)
      return ::testing::AssertionFailure() << "end address " << addressText(loaded.a | (loaded.x << 8));
    if (h_.c64Ram(use->destination, length) != Bytes(f.program.begin() + 2, f.program.end()))
      return ::testing::AssertionFailure() << "the data differs";
    return ::testing::AssertionSuccess();
  }

 private:
  const TestDisk& disk_;
  emu::Harness h_;
};

// Every page of both lists, each pair on a freshly started machine: the
// installer's pages and the loader's pages taken side by side, the shorter
// list wrapping round, so each offered page of each program is exported,
// installed or placed, and loads.
TEST_F(ExportedLoaderOnTheEmulatedMachines, EveryOfferedPageOfBothProgramsInstallsAndLoads) {
  ASSERT_FALSE(disk_->image.empty());
  const auto pairs = carriedLoaderPairs();
  ASSERT_TRUE(pairs.has_value());
  const auto inst = installerPages(pairs->installer.first.size());
  const auto ldr = loaderPages(pairs->loader.first.size());
  const std::size_t n = std::max(inst.size(), ldr.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned instPage = inst[i % inst.size()];
    const unsigned ldrPage = ldr[i % ldr.size()];
    const LoaderExport e = prepareLoaderExport(*pairs, {instPage, ldrPage, true});
    ASSERT_EQ(e.status, LoaderExport::Status::Ready) << e.message;
    Session s(*disk_);
    ASSERT_TRUE(s.boot());
    ASSERT_TRUE(s.install(e.installer, instPage)) << "installer at " << addressText(instPage);
    EXPECT_TRUE(s.loadFirstFile(e.loader, ldrPage))
        << "installer at " << addressText(instPage) << ", loader at " << addressText(ldrPage);
  }
}

// One installed drive program serves the loader exported at every page
// offered, moved there page after page in one session (so each load starts at
// another rotational position of the disk).
TEST_F(ExportedLoaderOnTheEmulatedMachines, TheLoaderExportedAtEveryOfferedPageLoads) {
  ASSERT_FALSE(disk_->image.empty());
  const auto pairs = carriedLoaderPairs();
  ASSERT_TRUE(pairs.has_value());
  Session s(*disk_);
  ASSERT_TRUE(s.boot());
  ASSERT_TRUE(s.install(prepareLoaderExport(*pairs, {}).installer, 0x0900));
  for (unsigned page : loaderPages(pairs->loader.first.size())) {
    const LoaderExport e = prepareLoaderExport(*pairs, {0x0900, page, true});
    ASSERT_EQ(e.status, LoaderExport::Status::Ready) << e.message;
    EXPECT_TRUE(s.loadFirstFile(e.loader, page)) << "loader at " << addressText(page);
  }
}

}  // namespace
}  // namespace pw
