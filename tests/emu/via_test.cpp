#include <gtest/gtest.h>

#include "emu/chips/via6522.h"

namespace pw::emu {
namespace {

TEST(Via6522, FreeRunningTimer1PeriodIsLatchPlusTwo) {
  Via6522 via;
  via.reset();
  via.write(Via6522::kAcr, 0x40);
  via.write(Via6522::kT1cl, 10);
  via.write(Via6522::kT1ch, 0);
  via.tick();  // the cycle of the write
  EXPECT_EQ(via.timer1(), 10);
  std::vector<int> flags;
  for (int c = 1; c <= 40; ++c) {
    via.tick();
    if (via.read(Via6522::kIfr) & Via6522::kIrqT1) {
      flags.push_back(c);
      (void)via.read(Via6522::kT1cl);  // acknowledge
    }
  }
  ASSERT_GE(flags.size(), 3u);
  EXPECT_EQ(flags[0], 11);  // 10, 9, ... 0, then $FFFF raises the flag
  EXPECT_EQ(flags[1] - flags[0], 12);
  EXPECT_EQ(flags[2] - flags[1], 12);
}

TEST(Via6522, NewLatchOfAFreeRunningTimerCountsFromTheNextReload) {
  // As the job loop's pace is changed: only the latch high byte is written.
  Via6522 via;
  via.reset();
  via.write(Via6522::kAcr, 0x40);
  via.write(Via6522::kT1ll, 0x00);
  via.write(Via6522::kT1ch, 0x3A);  // period $3A02
  std::vector<uint64_t> at;
  uint64_t c = 0;
  auto runTo = [&](std::size_t flags) {
    while (at.size() < flags) {
      via.tick();
      ++c;
      if (via.read(Via6522::kIfr) & Via6522::kIrqT1) {
        at.push_back(c);
        (void)via.read(Via6522::kT1cl);
      }
    }
  };
  runTo(2);
  for (int i = 0; i < 100; ++i, ++c) via.tick();
  via.write(Via6522::kT1lh, 0x10);
  runTo(5);
  EXPECT_EQ(at[1] - at[0], 0x3A02u);
  EXPECT_EQ(at[2] - at[1], 0x3A02u);  // the period already running keeps its length
  EXPECT_EQ(at[3] - at[2], 0x1002u);
  EXPECT_EQ(at[4] - at[3], 0x1002u);
}

TEST(Via6522, OneShotTimer1FlagsOnceAndIrqFollowsEnable) {
  Via6522 via;
  via.reset();
  via.write(Via6522::kT1cl, 5);
  via.write(Via6522::kT1ch, 0);
  int raised = 0;
  for (int c = 0; c < 40; ++c) {
    via.tick();
    if (via.read(Via6522::kIfr) & Via6522::kIrqT1) {
      ++raised;
      via.write(Via6522::kIfr, Via6522::kIrqT1);
    }
  }
  EXPECT_EQ(raised, 1);
  via.write(Via6522::kT1ch, 0);
  for (int c = 0; c < 10; ++c) via.tick();
  EXPECT_FALSE(via.irq());  // flag set but not enabled
  via.write(Via6522::kIer, 0x80 | Via6522::kIrqT1);
  // Enabled in cycle W: the processor's poll of W + 1 sees /IRQ, so the line is low for the
  // machine from W + 2 on.
  EXPECT_FALSE(via.irq());
  via.tick();
  EXPECT_FALSE(via.irq());
  via.tick();
  EXPECT_TRUE(via.irq());
  EXPECT_EQ(via.read(Via6522::kIfr), 0x80 | Via6522::kIrqT1);
  via.write(Via6522::kIer, Via6522::kIrqT1);
  EXPECT_FALSE(via.irq());
}

TEST(Via6522, HighByteOfTimer1CountsDown) {
  Via6522 via;
  via.reset();
  via.write(Via6522::kT1cl, 0xFF);
  via.write(Via6522::kT1ch, 0x20);
  via.tick();
  EXPECT_EQ(via.read(Via6522::kT1ch), 0x20);
  for (int c = 0; c < 0x100; ++c) via.tick();
  EXPECT_EQ(via.read(Via6522::kT1ch), 0x1F);
}

TEST(Via6522, Timer2IsOneShot) {
  Via6522 via;
  via.reset();
  via.write(Via6522::kT2cl, 3);
  via.write(Via6522::kT2ch, 0);
  std::vector<int> at;
  for (int c = 0; c < 100000; ++c) {
    via.tick();
    if (via.read(Via6522::kIfr) & Via6522::kIrqT2) {
      at.push_back(c);
      via.write(Via6522::kIfr, Via6522::kIrqT2);
    }
  }
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], 4);
}

TEST(Via6522, PortsMixOutputsAndInputs) {
  Via6522 via;
  via.reset();
  EXPECT_EQ(via.pbPins(), 0xFF);  // inputs float high
  via.write(Via6522::kDdrb, 0x0F);
  via.write(Via6522::kOrb, 0x05);
  EXPECT_EQ(via.pbPins(), 0xF5);
  via.pbIn = 0x7F;  // the outside pulls bit 7 low
  EXPECT_EQ(via.read(Via6522::kOrb), 0x75);
  via.write(Via6522::kDdra, 0x00);
  via.paIn = 0x5A;
  EXPECT_EQ(via.read(Via6522::kOra), 0x5A);
}

TEST(Via6522, Ca1EdgeSetsFlagAndPortAReadClearsIt) {
  Via6522 via;
  via.reset();
  via.write(Via6522::kPcr, 0x01);  // positive edge
  via.setCa1(false);
  EXPECT_EQ(via.read(Via6522::kIfr) & Via6522::kIrqCa1, 0);
  via.setCa1(true);
  EXPECT_NE(via.read(Via6522::kIfr) & Via6522::kIrqCa1, 0);
  (void)via.read(Via6522::kOraNoHandshake);
  EXPECT_NE(via.read(Via6522::kIfr) & Via6522::kIrqCa1, 0);
  (void)via.read(Via6522::kOra);
  EXPECT_EQ(via.read(Via6522::kIfr) & Via6522::kIrqCa1, 0);
  via.write(Via6522::kPcr, 0xEE);
  EXPECT_TRUE(via.ca2High());
  via.write(Via6522::kPcr, 0xEC);
  EXPECT_FALSE(via.ca2High());
}

}  // namespace
}  // namespace pw::emu
