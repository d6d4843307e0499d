// The paced transfer where the timed one cannot go: under a demo's effects
// (sprites on the lines of the transfer, NMIs, a raster interrupt that takes
// half of each frame, the fine scroll changed every frame, the screen on or
// off) and with the drive's clock and the disk's speed off their nominal
// values. Every load must arrive byte for byte with A/X the end address; the
// timed transfer under the same effects arrives whole or fails with carry set.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emu/chips/vic_raster.h"
#include "loader_session.h"

namespace pw::loadertest {
namespace {

using Model = emu::Drive1541::Model;

constexpr int kBlockData = 254;

// Three files over tracks 1-3 at interleave 4: a small one, one that fills
// most of two tracks, one that starts in the middle of a track's order.
struct Loaded {
  DiskMaker maker;
  BuildOutcome disk;
  std::vector<std::uint16_t> addresses{0x2000, 0x3000, 0x9000};
};

void makeDisk(Loaded& d) {
  d.maker.add("A.PRG", 3 * kBlockData, d.addresses[0], 11);
  d.maker.add("B.PRG", 38 * kBlockData + 100, d.addresses[1], 12);
  d.maker.add("C.PRG", 12 * kBlockData + 7, d.addresses[2], 13);
  d.disk = d.maker.build("4", DirLoaderMode::WithoutDirLoader);
}

// Loads every file (the motor left on between them) and checks each.
void loadAll(LoaderSession& s, const Loaded& d) {
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    const Bytes& file = d.maker.file(static_cast<std::size_t>(i));
    const LoadResult r = s.load(recordFromInfoBlock(d.disk.image, i), i < 2 ? kLoadMotorOn : kStartLoad);
    ASSERT_TRUE(r.returned) << "no return within the cycle bound";
    ASSERT_FALSE(r.carry) << "load error, A = " << int(r.a);
    const std::uint16_t at = d.addresses[static_cast<std::size_t>(i)];
    EXPECT_EQ(r.end, static_cast<std::uint16_t>(at + file.size() - 2));
    EXPECT_EQ(s.ram(at, file.size() - 2), Bytes(file.begin() + 2, file.end())) << "the file's data";
  }
}

struct EffectsCase {
  const char* name;
  std::uint8_t spriteY;  // the sprites' band: lines spriteY .. spriteY + 41
  std::uint8_t d011;     // the screen on (bit 4) or off, the starting fine scroll
  Model model = Model::D1541;
};

std::ostream& operator<<(std::ostream& os, const EffectsCase& c) { return os << c.name; }

class DemoEffects : public ::testing::TestWithParam<EffectsCase> {
 protected:
  // The disk in, the loader of `transfer` installed and at $0400, the effects on: eight
  // Y-expanded sprites in one band of lines (the cases put the band over the whole
  // screen, top to bottom), an NMI every 1,000 cycles, a raster interrupt taking half of
  // each frame, the fine scroll stepped every frame.
  void prepare(Transfer transfer) {
    const EffectsCase& c = GetParam();
    makeDisk(d_);
    ASSERT_EQ(d_.disk.status, BuildOutcome::Status::Built) << d_.disk.message;
    s_ = std::make_unique<LoaderSession>(c.model, LoaderSession::kDefaultHelperPage, transfer);
    ASSERT_TRUE(s_->booted());
    ASSERT_TRUE(s_->insert(d_.disk.image));
    const auto installed = s_->install(0x0900);
    ASSERT_TRUE(installed.returned);
    ASSERT_EQ(installed.p & 1, 0);
    ASSERT_TRUE(s_->placeLoader(0x0400));
    emu::DemoConditions demo = s_->promisedConditions();
    demo.irqShare = 0.5;
    demo.sprites = 0xFF;
    demo.spriteY = c.spriteY;
    demo.spritesExpandY = true;
    demo.nmiEvery = 1000;
    demo.d011 = c.d011;
    demo.scrollEveryFrame = true;
    s_->enterDemo(demo);
  }
  Loaded d_;
  std::unique_ptr<LoaderSession> s_;
};

TEST_P(DemoEffects, EveryPacedLoadArrivesWholeWithTheEndAddress) {
  prepare(Transfer::Paced);
  if (HasFatalFailure()) return;
  const std::uint64_t start = s_->harness().c64Cycles();
  loadAll(*s_, d_);
  const std::uint64_t ran = s_->harness().c64Cycles() - start;
  // The effects were there all along: an NMI for (nearly) every 1,000 cycles, an interrupt a frame.
  EXPECT_GE(s_->nmiCount() + 2, static_cast<int>(ran / 1000 * 9 / 10)) << "NMIs during " << ran << " cycles";
  EXPECT_GE(s_->irqCount() + 2, static_cast<int>(ran / emu::VicRaster::kCyclesPerFrame * 9 / 10));
}

// The timed transfer does not promise these conditions: a load either
// arrives whole or ends with carry set, A = $23 and the stack as it was;
// never carry clear with other bytes.
TEST_P(DemoEffects, ATimedLoadArrivesWholeOrFailsWithCarrySet) {
  prepare(Transfer::Timed);
  if (HasFatalFailure()) return;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    const Bytes& file = d_.maker.file(static_cast<std::size_t>(i));
    const std::uint8_t stack = s_->callerStack();
    const LoadResult r = s_->load(recordFromInfoBlock(d_.disk.image, i), kLoadMotorOn);
    ASSERT_TRUE(r.returned) << "no return within the cycle bound";
    EXPECT_EQ(r.stack, stack);
    if (r.carry) {
      EXPECT_EQ(r.a, kLoadErrorCode);
      break;  // the drive program has ended: PROC1 would have to run again
    }
    const std::uint16_t at = d_.addresses[static_cast<std::size_t>(i)];
    EXPECT_EQ(r.end, static_cast<std::uint16_t>(at + file.size() - 2));
    EXPECT_EQ(s_->ram(at, file.size() - 2), Bytes(file.begin() + 2, file.end())) << "carry clear, wrong data";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paced, DemoEffects,
    ::testing::Values(EffectsCase{"SpritesOnTopLinesScreenOn", 0x30, 0x1B}, EffectsCase{"SpritesHigh", 0x5A, 0x18},
                      EffectsCase{"SpritesMiddle", 0x84, 0x1F}, EffectsCase{"SpritesLow", 0xAE, 0x1C},
                      EffectsCase{"SpritesBottom", 0xD8, 0x1B}, EffectsCase{"ScreenOffSpritesMiddle", 0x84, 0x0B},
                      EffectsCase{"SpritesMiddleOn1571", 0x84, 0x1B, Model::D1571}),
    [](const ::testing::TestParamInfo<EffectsCase>& info) { return std::string(info.param.name); });

struct ToleranceCase {
  const char* name;
  int driveClockPpm;  // the drive's crystal off its 16 MHz
  double rpm;         // the disk's speed
  Model model = Model::D1541;
};

std::ostream& operator<<(std::ostream& os, const ToleranceCase& c) { return os << c.name; }

class Tolerances : public ::testing::TestWithParam<ToleranceCase> {};

// The paced transfer does not depend on the two clocks: with the drive 2 %
// slow or fast and the disk at 285 or 315 rpm every load arrives whole.
TEST_P(Tolerances, EveryLoadArrivesWholeWithTheEndAddress) {
  const ToleranceCase& c = GetParam();
  Loaded d;
  makeDisk(d);
  ASSERT_EQ(d.disk.status, BuildOutcome::Status::Built) << d.disk.message;
  LoaderSession s(c.model, LoaderSession::kDefaultHelperPage, Transfer::Paced);
  ASSERT_TRUE(s.booted());
  s.setDriveClockAndDiskSpeed(c.driveClockPpm, c.rpm);
  ASSERT_TRUE(s.insert(d.disk.image));
  const auto installed = s.install(0x0900);
  ASSERT_TRUE(installed.returned);
  ASSERT_EQ(installed.p & 1, 0);
  ASSERT_TRUE(s.placeLoader(0xC000));
  emu::DemoConditions demo = s.promisedConditions();
  demo.nmiEvery = 1000;
  demo.sprites = 0xFF;
  demo.spriteY = 0x84;
  demo.spritesExpandY = true;
  s.enterDemo(demo);
  loadAll(s, d);
}

INSTANTIATE_TEST_SUITE_P(
    Paced, Tolerances,
    ::testing::Values(ToleranceCase{"DriveClockMinus2Percent", -20'000, 300.0},
                      ToleranceCase{"DriveClockPlus2Percent", 20'000, 300.0},
                      ToleranceCase{"Disk285Rpm", 0, 285.0}, ToleranceCase{"Disk315Rpm", 0, 315.0},
                      ToleranceCase{"SlowDriveFastDisk", -20'000, 315.0},
                      ToleranceCase{"FastDriveSlowDisk", 20'000, 285.0},
                      ToleranceCase{"FastDriveFastDiskOn1571", 20'000, 315.0, Model::D1571}),
    [](const ::testing::TestParamInfo<ToleranceCase>& info) { return std::string(info.param.name); });

// The reference lane's driver (tests/reference/loader_driver.asm, built with
// its effects) on our pair: eight sprites moved down the screen in six bands
// so that they stand on every line from 30 to 281, six raster interrupts a
// frame taking half of it, the fine scroll changed every frame and an NMI
// every 1,000 cycles, while it installs the paced loader and loads the files;
// then it gives the bus back (PROC2+3) and returns to BASIC.
TEST(PacedUnderMultiplexedSprites, EveryLoadArrivesWholeWithTheEndAddress) {
  constexpr std::uint16_t kDriver = 0x0810, kRecords = 0x0F00, kResults = 0x0E00, kInstalled = 0x0DFC;
  constexpr std::uint16_t kDone = 0x0DFF;
  Loaded d;
  makeDisk(d);
  ASSERT_EQ(d.disk.status, BuildOutcome::Status::Built) << d.disk.message;
  LoaderSession s(Model::D1541, LoaderSession::kDefaultHelperPage, Transfer::Paced);
  ASSERT_TRUE(s.booted());
  ASSERT_TRUE(s.insert(d.disk.image));
  std::ifstream in(PW_REFERENCE_DRIVER_PACED, std::ios::binary);
  const Bytes driver((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto& h = s.harness();
  ASSERT_TRUE(h.loadProgram(driver));
  ASSERT_TRUE(h.loadProgram(installerAt(0x1000, Transfer::Paced)));
  ASSERT_TRUE(s.placeLoader(0xC100));
  Bytes records{3};
  for (int i = 0; i < 3; ++i) {
    const Bytes r = recordFromInfoBlock(d.disk.image, i);
    records.insert(records.end(), r.begin(), r.end());
  }
  h.loadAt(kRecords, records);
  h.c64().cpu.jumpTo(kDriver);
  std::uint64_t ran = 0;
  int slicesWithSprites = 0;  // (the driver switches them off after the loads)
  while (h.c64Ram(kDone, 1)[0] != 1 && ran < 300'000'000) {
    h.run(200'000);
    ran += 200'000;
    if (h.c64().vic.reg(0x15) == 0xFF) ++slicesWithSprites;
  }
  ASSERT_EQ(h.c64Ram(kDone, 1)[0], 1) << "the loads did not end";
  EXPECT_EQ(h.c64Ram(kInstalled, 1)[0] & 1, 0) << "PROC1 found no drive";
  EXPECT_GT(slicesWithSprites, 0) << "the sprites were on during the loads";
  const Bytes results = h.c64Ram(kResults, 9);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    const Bytes& file = d.maker.file(static_cast<std::size_t>(i));
    const std::uint16_t at = d.addresses[static_cast<std::size_t>(i)];
    EXPECT_EQ(results[3 * i] & 1, 0) << "carry set, A = " << int(results[3 * i + 1]);
    EXPECT_EQ(results[3 * i + 1] | (results[3 * i + 2] << 8), at + file.size() - 2);
    EXPECT_EQ(h.c64Ram(at, file.size() - 2), Bytes(file.begin() + 2, file.end()));
  }
}

}  // namespace
}  // namespace pw::loadertest
