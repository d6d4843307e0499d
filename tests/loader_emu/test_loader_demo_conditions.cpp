// The timed loader under demo conditions: sprites, NMIs, raster interrupts of any length,
// other fine scrolls and a soft scroll. Under the conditions it is built for (no sprites or
// sprites only inside the raster handler, fine scroll 3 or the screen off, a raster
// interrupt) every load arrives whole; under any other it either arrives whole or fails with
// carry set and A = $23, the stack restored, and never reports wrong data as loaded.
#include <gtest/gtest.h>

#include <string>

#include "loader_session.h"

namespace pw::loadertest {
namespace {

struct DemoCase {
  const char* name;
  emu::DemoConditions demo;
  bool promised;  // conditions the loader is built for: every load must arrive
};

std::ostream& operator<<(std::ostream& os, const DemoCase& c) { return os << c.name; }

class TimedLoaderUnderDemoConditions : public ::testing::TestWithParam<DemoCase> {};

// The table's disk, made once.
struct TableDisk {
  DiskMaker maker;
  BuildOutcome disk;
  TableDisk() {
    maker.add("A.PRG", 24 * 254, 0x2000, 11);
    disk = maker.build("4", DirLoaderMode::WithoutDirLoader);
  }
};
const TableDisk& tableDisk() {
  static const TableDisk once;
  return once;
}

TEST_P(TimedLoaderUnderDemoConditions, EachLoadArrivesWholeOrFailsWithCarrySetAndA23) {
  if (defaultTransfer() != Transfer::Timed) GTEST_SKIP() << "the timed transfer's table runs in the timed suite";
  const DemoCase& c = GetParam();
  const TableDisk& table = tableDisk();
  const auto& disk = table.disk;
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built) << disk.message;
  // Booted, the disk in, the loader installed at $0900 and placed at $0300: every run
  // starts from a copy of that one set-up.
  const LoaderSession* installed =
      installedSession(disk.image, 0x0900, 0x0300, emu::Drive1541::Model::D1541, Transfer::Timed);
  ASSERT_NE(installed, nullptr);
  const Bytes& f = table.maker.file(0);
  const Bytes data(f.begin() + 2, f.end());
  int whole = 0;
  for (std::uint64_t phase : {11u, 3001u, 7777u}) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    LoaderSession s(*installed);
    s.enterDemo(c.demo);
    s.harness().run(phase);
    // The stack as the demo's main loop has it (not inside an interrupt handler).
    ASSERT_TRUE(s.harness().runUntilC64Pc(s.harness().demoCode().parkLoop, 50'000));
    const std::uint8_t stack = s.callerStack();
    const auto before = s.harness().demoCounts();
    const LoadResult r = s.load(recordFromInfoBlock(disk.image, 0));
    ASSERT_TRUE(r.returned) << "no return within the cycle bound";
    EXPECT_EQ(r.stack, stack);
    const auto after = s.harness().demoCounts();
    if (c.demo.rasterIrq) EXPECT_GT(after.irqs, before.irqs) << "the raster interrupt went on during the load";
    if (c.demo.nmiEvery) EXPECT_GT(after.nmis, before.nmis) << "NMIs came during the load";
    if (c.promised) {
      ASSERT_FALSE(r.carry) << "load error, A = " << int(r.a);
    }
    if (r.carry) {
      EXPECT_EQ(r.a, kLoadErrorCode);
    } else {
      ++whole;
      EXPECT_EQ(r.end, 0x2000 + data.size());
      EXPECT_EQ(s.ram(0x2000, data.size()), data) << "success reported with wrong data";
    }
  }
  RecordProperty("whole_loads", whole);
}

emu::DemoConditions conditions(std::uint8_t d011, double share, std::uint8_t sprites = 0, std::uint8_t spriteY = 0x80,
                               std::uint32_t nmiEvery = 0) {
  emu::DemoConditions d;
  d.d011 = d011;
  d.irqShare = share;
  d.rasterLine = 0x80;
  d.sprites = sprites;
  d.spriteY = spriteY;
  d.nmiEvery = nmiEvery;
  d.nmiCycles = nmiEvery ? 150 : 0;
  return d;
}

emu::DemoConditions withScroll(emu::DemoConditions d) {
  d.scrollEveryFrame = true;
  return d;
}

emu::DemoConditions expanded(emu::DemoConditions d) {
  d.spritesExpandY = true;
  return d;
}

const DemoCase kCases[] = {
    // What the loader promises to bear.
    {"ShortRasterIrqFineScroll3", conditions(0x1B, 0.0), true},
    {"QuarterFrameRasterIrqFineScroll3", conditions(0x1B, 0.25), true},
    {"HalfFrameRasterIrqScreenOff", conditions(0x0B, 0.5), true},
    {"ScreenOffFineScroll5", conditions(0x0D, 0.1), true},
    // Sprites only inside the raster handler: it starts at line $80 and takes about 90
    // lines; the sprites' DMA covers $84-$98.
    {"EightSpritesInsideTheHandler", conditions(0x1B, 0.3, 0xFF, 0x84), true},
    {"EightTallSpritesInsideTheHandler", expanded(conditions(0x1B, 0.3, 0xFF, 0x84)), true},
    // Anything else: whole or a clean failure.
    {"OneSpriteOnTheScreen", conditions(0x1B, 0.0, 0x01, 0x40), false},
    {"EightSpritesOnTheScreen", conditions(0x1B, 0.0, 0xFF, 0xB0), false},
    {"EightTallSpritesOverTheBadLines", expanded(conditions(0x1B, 0.1, 0xFF, 0x30)), false},
    {"EightSpritesScreenOff", conditions(0x0B, 0.0, 0xFF, 0x20), false},
    {"NmiEvery5000Cycles", conditions(0x1B, 0.0, 0, 0x80, 5000), false},
    {"NmiEvery997Cycles", conditions(0x0B, 0.0, 0, 0x80, 997), false},
    {"FineScroll0", conditions(0x18, 0.1), false},
    {"FineScroll5", conditions(0x1D, 0.1), false},
    {"SoftScrollEveryFrame", withScroll(conditions(0x1B, 0.1)), false},
    {"EverythingAtOnce", withScroll(expanded(conditions(0x1E, 0.2, 0xFF, 0x60, 3001))), false},
};

INSTANTIATE_TEST_SUITE_P(Demo, TimedLoaderUnderDemoConditions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DemoCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pw::loadertest

namespace pw::loadertest {
namespace {

// A session copied after the installation goes on exactly as the original: the same load
// in both gives the same memory of both machines, the same cycles and the same drive state;
// what one copy does to its disk and memory does not reach the other.
TEST(LoaderSessionCopy, ACopyLoadsExactlyAsTheOriginalAndStaysApart) {
  DiskMaker maker;
  maker.add("A.PRG", 12 * 254, 0x3000, 5);
  const auto disk = maker.build("4", DirLoaderMode::WithoutDirLoader);
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built) << disk.message;
  LoaderSession original;
  ASSERT_TRUE(original.booted());
  ASSERT_TRUE(original.insert(disk.image));
  ASSERT_EQ(original.install(0x0900).p & 1, 0);
  ASSERT_TRUE(original.placeLoader(0x0300));
  original.enterDemo();
  original.harness().run(12'345);
  LoaderSession copy(original);
  const Bytes record = recordFromInfoBlock(disk.image, 0);
  const LoadResult a = original.load(record);
  const LoadResult b = copy.load(record);
  ASSERT_TRUE(a.returned && !a.carry);
  EXPECT_EQ(b.returned, a.returned);
  EXPECT_EQ(b.carry, a.carry);
  EXPECT_EQ(b.cycles, a.cycles);
  EXPECT_EQ(copy.harness().c64Cycles(), original.harness().c64Cycles());
  EXPECT_EQ(copy.harness().driveCycles(), original.harness().driveCycles());
  EXPECT_TRUE(copy.allRam() == original.allRam()) << "C64 memory";
  EXPECT_TRUE(copy.harness().driveRam(0, 0x800) == original.harness().driveRam(0, 0x800)) << "drive memory";
  EXPECT_EQ(copy.irqCount(), original.irqCount());
  const Bytes& f = maker.file(0);
  EXPECT_EQ(copy.ram(0x3000, f.size() - 2), Bytes(f.begin() + 2, f.end()));
  // Apart: the copy's disk and memory are its own.
  ASSERT_NE(copy.harness().disk(), original.harness().disk());
  ASSERT_TRUE(copy.harness().disk()->damage(record[3], record[4], emu::GcrDisk::Damage::DataChecksum));
  copy.harness().loadAt(0x3000, Bytes(f.size() - 2, 0));
  const LoadResult again = original.load(record);
  EXPECT_FALSE(again.carry) << "the original's disk is undamaged";
  EXPECT_EQ(copy.ram(0x3000, 4), Bytes(4, 0));
}

}  // namespace
}  // namespace pw::loadertest
