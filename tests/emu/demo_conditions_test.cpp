// The harness's demo conditions: the raster handler's share of the frame, sprites, the NMI
// from CIA 2, $D011 and its soft scroll, and a program running beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "emu/harness/harness.h"

namespace pw::emu {
namespace {

constexpr uint16_t kDelay = 0xC000;
constexpr uint32_t kFrame = VicRaster::kCyclesPerFrame;

// $C000: a delay of `outer` x 1286 cycles of CPU work (LDY #outer / LDX #0 / DEX / BNE / DEY
// / BNE), then LDA $01 / RTS: A gives $01 as the routine left it. $C00D: the same with
// $01 = $34 (all RAM) during the delay.
void loadDelay(Harness& h) {
  h.loadAt(kDelay, std::vector<uint8_t>{
                       0xA0, 0x00,        // C000 LDY #outer (patched)
                       0xA2, 0x00,        // C002 LDX #0
                       0xCA,              // C004 DEX
                       0xD0, 0xFD,        // C005 BNE C004
                       0x88,              // C007 DEY
                       0xD0, 0xF8,        // C008 BNE C002
                       0xA5, 0x01,        // C00A LDA $01
                       0x60,              // C00C RTS
                       0xA9, 0x34,        // C00D LDA #$34
                       0x85, 0x01,        // C00F STA $01
                       0x20, 0x00, 0xC0,  // C011 JSR C000
                       0xA2, 0x35,        // C014 LDX #$35
                       0x86, 0x01,        // C016 STX $01
                       0x60,              // C018 RTS
                   });
}

CallResult delay(Harness& h, uint8_t outer, bool allRam = false) {
  h.loadAt(kDelay + 1, std::vector<uint8_t>{outer});
  return h.call(allRam ? kDelay + 0x0D : kDelay, 0, 0, 0, 50 * kFrame);
}

class DemoConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.ready());
    h.run(2'000'000);  // the KERNAL's start-up
    loadDelay(h);
  }
  Harness h;
};

TEST_F(DemoConditionsTest, TheRasterHandlerTakesItsShareOfEachFrame) {
  for (double share : {0.0, 0.1, 0.3, 0.6}) {
    SCOPED_TRACE(share);
    DemoConditions demo;
    demo.irqShare = share;
    demo.d011 = 0x0B;  // screen off: no bad lines
    h.setDemoConditions(demo);
    h.run(kFrame);  // the frame that began with the screen on ends
    EXPECT_NEAR(h.demoCode().irqCycles, std::max(60.0, share * kFrame), share > 0 ? 6 : 60);
    const unsigned irqsBefore = h.demoCounts().irqs;
    const CallResult r = delay(h, 120);  // 154 k cycles of work, about 8 frames
    ASSERT_TRUE(r.returned);
    const double work = 120.0 * 1286;
    const double frames = static_cast<double>(r.cycles) / kFrame;
    const unsigned irqs = h.demoCounts().irqs - irqsBefore;
    EXPECT_NEAR(irqs, frames, 1.0);
    EXPECT_NEAR(static_cast<double>(r.cycles), work + irqs * h.demoCode().irqCycles, 40.0);
  }
}

TEST_F(DemoConditionsTest, SpritesTakeTheirCyclesEveryFrame) {
  DemoConditions demo;
  demo.rasterIrq = false;
  demo.d011 = 0x0B;
  h.setDemoConditions(demo);
  h.run(kFrame);
  const CallResult plain = delay(h, 150);
  demo.sprites = 0xFF;
  demo.spriteY = 0x60;
  h.setDemoConditions(demo);
  EXPECT_EQ(h.c64().vic.reg(0x15), 0xFF);
  const CallResult eight = delay(h, 150);
  const double frames = static_cast<double>(eight.cycles) / kFrame;
  // A read-only loop: 19 cycles on each of the 21 lines.
  EXPECT_NEAR(static_cast<double>(eight.cycles - plain.cycles), frames * 21 * 19, 21 * 19);
  demo.spritesExpandY = true;
  h.setDemoConditions(demo);
  EXPECT_EQ(h.c64().vic.reg(0x17), 0xFF);
  const CallResult tall = delay(h, 150);
  EXPECT_NEAR(static_cast<double>(tall.cycles - plain.cycles), frames * 42 * 19, 2 * 42 * 19);
}

TEST_F(DemoConditionsTest, AnNmiComesEveryNCyclesWithItsOwnHandler) {
  for (uint32_t every : {997u, 4000u, 20000u}) {
    SCOPED_TRACE(every);
    DemoConditions demo;
    demo.rasterIrq = false;
    demo.d011 = 0x0B;
    demo.nmiEvery = every;
    demo.nmiCycles = 120;
    h.setDemoConditions(demo);
    h.run(kFrame);
    EXPECT_NEAR(h.demoCode().nmiHandlerCycles, 120, 5);
    const unsigned before = h.demoCounts().nmis;
    const CallResult r = delay(h, 100);
    ASSERT_TRUE(r.returned);
    const unsigned nmis = h.demoCounts().nmis - before;
    EXPECT_NEAR(nmis, static_cast<double>(r.cycles) / every, 1.0);
    EXPECT_NEAR(static_cast<double>(r.cycles), 100.0 * 1286 + nmis * h.demoCode().nmiHandlerCycles, 20.0);
  }
}

TEST_F(DemoConditionsTest, HandlersBankIoInAndGiveTheProgramItsBankingBack) {
  DemoConditions demo;
  demo.nmiEvery = 3000;
  demo.irqShare = 0.2;
  h.setDemoConditions(demo);
  const CallResult r = delay(h, 200, true);  // all RAM during the delay
  ASSERT_TRUE(r.returned);
  EXPECT_EQ(r.a, 0x34) << "$01 restored after every interrupt";
  EXPECT_GT(h.demoCounts().irqsAllRam, 5u);
  EXPECT_GT(h.demoCounts().nmis, 50u);
  EXPECT_EQ(h.c64().processorPort(), 0x05);  // the routine's own $35 at its end
}

TEST_F(DemoConditionsTest, D011AndTheSoftScrollEveryFrame) {
  for (uint8_t d011 : {0x18, 0x1B, 0x1F, 0x0B}) {
    SCOPED_TRACE(static_cast<int>(d011));
    DemoConditions demo;
    demo.d011 = d011;
    h.setDemoConditions(demo);
    EXPECT_EQ(h.c64().vic.reg(0x11) & 0x7F, d011);
    h.run(3 * kFrame);
    EXPECT_EQ(h.c64().vic.reg(0x11) & 0x7F, d011) << "no scroll asked for";
    demo.scrollEveryFrame = true;
    h.setDemoConditions(demo);
    std::vector<int> seen;
    for (int f = 0; f < 9; ++f) {
      h.run(kFrame);
      seen.push_back(h.c64().vic.reg(0x11) & 7);
      EXPECT_EQ(h.c64().vic.reg(0x11) & 0x78, d011 & 0x78) << "the other bits stay";
    }
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], (seen[i - 1] + 1) & 7);
  }
}

}  // namespace
}  // namespace pw::emu

namespace pw::emu {
namespace {

// A harness copied in the middle of a frame (the CPU stopped by the sprites' DMA, an NMI
// timer running) goes on cycle for cycle as the original.
TEST(HarnessCopy, ACopyMadeWhileTheVicHoldsTheBusRunsOnAsTheOriginal) {
  Harness h;
  ASSERT_TRUE(h.ready());
  h.run(2'000'000);
  loadDelay(h);
  DemoConditions demo;
  demo.sprites = 0xFF;
  demo.nmiEvery = 1234;
  demo.irqShare = 0.1;
  demo.scrollEveryFrame = true;
  h.setDemoConditions(demo);
  while (!(h.c64().vic.baLow() && h.c64().vic.line() == 0x81)) h.run(1);
  Harness copy(h);
  ASSERT_TRUE(copy.ready());
  for (Harness* x : {&h, &copy}) {
    const CallResult r = delay(*x, 60);
    ASSERT_TRUE(r.returned);
    x->run(3 * kFrame + 17);
  }
  EXPECT_EQ(copy.c64Cycles(), h.c64Cycles());
  EXPECT_EQ(copy.driveCycles(), h.driveCycles());
  EXPECT_EQ(copy.c64().cpu.cycles(), h.c64().cpu.cycles()) << "the cycles the CPU had";
  EXPECT_EQ(copy.c64().cpu.pc, h.c64().cpu.pc);
  EXPECT_EQ(copy.c64().vic.reg(0x11), h.c64().vic.reg(0x11));
  EXPECT_TRUE(copy.c64Ram(0, 0xFFFF) == h.c64Ram(0, 0xFFFF));
  EXPECT_TRUE(copy.driveRam(0, 0x800) == h.driveRam(0, 0x800));
  EXPECT_EQ(copy.demoCounts().nmis, h.demoCounts().nmis);
  EXPECT_EQ(copy.demoCounts().irqs, h.demoCounts().irqs);
  EXPECT_GT(h.demoCounts().nmis, 0u);
  // Apart: a write to one is not in the other.
  copy.loadAt(0x2000, std::vector<uint8_t>{0x42});
  EXPECT_NE(h.c64Ram(0x2000, 1)[0], 0x42);
}

}  // namespace
}  // namespace pw::emu
