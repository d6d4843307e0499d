#include <gtest/gtest.h>

#include <vector>

#include "emu/machines/machine_pair.h"
#include "test_images.h"

namespace pw::emu {
namespace {

// A drive ROM with code at $C000 (reset vector).
std::vector<uint8_t> driveRom(std::initializer_list<uint8_t> code) {
  std::vector<uint8_t> image(Drive1541::kRomSize, 0xEA);
  test::place(image, 0xC000, 0xC000, code);
  test::place(image, 0xC000, 0xFFFC, {0x00, 0xC0, 0x00, 0xC0});
  return image;
}

TEST(MachinePair, BothClocksShareOneTimeline) {
  struct Case {
    Drive1541::Model model;
    bool fast;
  };
  for (Case c : {Case{Drive1541::Model::D1541, false}, Case{Drive1541::Model::D1571, true}}) {
    MachinePair pair(c.model);
    ASSERT_TRUE(pair.drive.loadRom(driveRom({0xA9, 0x20,         // C000 LDA #$20
                                             0x8D, 0x01, 0x18,   // C002 STA $1801
                                             0x4C, 0x05, 0xC0})));  // C005 JMP C005
    pair.reset();
    pair.run(100);
    ASSERT_EQ(pair.drive.fastClock(), c.fast);
    const uint64_t c0 = pair.c64.cycles(), d0 = pair.drive.cycles();
    pair.run(985248);  // one second of C64 time
    const uint64_t perSecond = c.fast ? 2'000'000 : 1'000'000;
    EXPECT_NEAR(static_cast<double>(pair.drive.cycles() - d0), static_cast<double>(perSecond), 2.0);
    EXPECT_EQ(pair.c64.cycles() - c0, 985248u);
    // Never ahead of the C64's time by a whole drive cycle.
    EXPECT_GE(pair.driveTime(), pair.c64Time());
    EXPECT_LT(pair.driveTime() - pair.c64Time(), 2 * MachinePair::kUnitsPerDriveTick);
  }
}

TEST(MachinePair, LineChangesCrossAtTheRightTime) {
  // The drive toggles CLK every 100 drive cycles; the C64 side sees the edges 98.5248 of
  // its own cycles apart on average.
  MachinePair pair;
  ASSERT_TRUE(pair.drive.loadRom(driveRom({
      0xA9, 0x1A,        // C000 LDA #$1A
      0x8D, 0x02, 0x18,  // C002 STA $1802
      0xA9, 0x08,        // C005 LDA #$08   CLK low
      0x8D, 0x00, 0x18,  // C007 STA $1800   (4)
      0xA2, 0x12,        // C00A LDX #18    (2)
      0xCA,              // C00C DEX        (2)
      0xD0, 0xFD,        // C00D BNE C00C   (3, 2 at the end): 18 x 5 - 1 = 89
      0x49, 0x08,        // C00F EOR #$08   (2)
      0x4C, 0x07, 0xC0}))); // C011 JMP C007 (3): 4 + 2 + 89 + 2 + 3 = 100 cycles
  pair.reset();
  pair.c64.write(0xDD02, 0x3F);  // the C64 releases its lines
  pair.c64.write(0xDD00, 0x03);
  std::vector<uint64_t> edges;
  bool last = pair.bus.clkLow();
  for (int i = 0; i < 200000 && edges.size() < 1002; ++i) {
    pair.step();
    const bool now = (pair.c64.read(0xDD00) & 0x40) == 0;  // CLK in through CIA 2
    if (now != last) edges.push_back(pair.c64.cycles());
    last = now;
  }
  ASSERT_GE(edges.size(), 1002u);
  const double span = static_cast<double>(edges[1001] - edges[1]);
  EXPECT_NEAR(span / 1000.0, 98.5248, 0.01);
  for (std::size_t i = 2; i < edges.size(); ++i) {
    const uint64_t gap = edges[i] - edges[i - 1];
    EXPECT_TRUE(gap == 98 || gap == 99) << gap;
  }
}

TEST(MachinePair, AtnFromTheC64IsAnsweredByTheDrivesGate) {
  MachinePair pair;
  ASSERT_TRUE(pair.drive.loadRom(driveRom({0xA9, 0x1A,         // C000 LDA #$1A
                                           0x8D, 0x02, 0x18,   // C002 STA $1802
                                           0xA9, 0x00,         // C005 LDA #0
                                           0x8D, 0x00, 0x18,   // C007 STA $1800
                                           0xAD, 0x00, 0x18,   // C00A LDA $1800
                                           0x29, 0x80,         // C00D AND #$80
                                           0x4A, 0x4A, 0x4A,   // C00F LSR LSR LSR: ATN in -> ATNA
                                           0x8D, 0x00, 0x18,   // C012 STA $1800
                                           0x4C, 0x0A, 0xC0})));  // C015 JMP C00A
  pair.reset();
  pair.c64.write(0xDD02, 0x3F);
  pair.c64.write(0xDD00, 0x03);
  pair.run(100);
  EXPECT_EQ(pair.c64.read(0xDD00) & 0x80, 0x80);  // DATA high
  pair.c64.write(0xDD00, 0x0B);                   // ATN
  EXPECT_EQ(pair.c64.read(0xDD00) & 0x80, 0x00);  // the gate pulls DATA at once
  pair.run(30);
  EXPECT_EQ(pair.c64.read(0xDD00) & 0x80, 0x80);  // the drive acknowledged
  EXPECT_NE(pair.drive.via1.read(Via6522::kIfr) & Via6522::kIrqCa1, 0);
  pair.c64.write(0xDD00, 0x03);
  EXPECT_EQ(pair.c64.read(0xDD00) & 0x80, 0x00);  // ATNA still set: pulled again
  pair.run(30);
  EXPECT_EQ(pair.c64.read(0xDD00) & 0x80, 0x80);
}

// Both sides talk over the lines with no handshake at all: the C64 samples $DD00 in a loop
// while the drive changes CLK and DATA on its own timing and samples the C64's DATA.
// Running the drive behind the C64 (run) must give every sample exactly as lock-step does.
void setUpChatter(MachinePair& pair) {
  ASSERT_TRUE(pair.drive.loadRom(driveRom({
      0xA9, 0x1A,        // C000 LDA #$1A
      0x8D, 0x02, 0x18,  // C002 STA $1802
      0xA0, 0x00,        // C005 LDY #0
      0x98,              // C007 TYA
      0x29, 0x0A,        // C008 AND #$0A   CLK/DATA out from the counter
      0x8D, 0x00, 0x18,  // C00A STA $1800
      0xAD, 0x00, 0x18,  // C00D LDA $1800
      0x99, 0x00, 0x04,  // C010 STA $0400,Y  (drive RAM $0400-$04FF)
      0xC8,              // C013 INY
      0x98,              // C014 TYA
      0x29, 0x07,        // C015 AND #7
      0xAA,              // C017 TAX
      0xCA,              // C018 DEX        a delay of 0-7 loops
      0x10, 0xFD,        // C019 BPL C018
      0xC0, 0x00,        // C01B CPY #0
      0xD0, 0xE8,        // C01D BNE C007
      0x4C, 0x1F, 0xC0}))); // C01F JMP C01F
  pair.reset();
  const std::vector<uint8_t> c64Code = {
      0xA9, 0x3F, 0x8D, 0x02, 0xDD,  // 1000 LDA #$3F : STA $DD02
      0xA2, 0x00,                    // 1005 LDX #0
      0x8A,                          // 1007 TXA
      0x29, 0x20,                    // 1008 AND #$20   DATA out from the counter
      0x09, 0x03,                    // 100A ORA #$03
      0x8D, 0x00, 0xDD,              // 100C STA $DD00
      0xAD, 0x00, 0xDD,              // 100F LDA $DD00
      0x9D, 0x00, 0x20,              // 1012 STA $2000,X
      0xE8,                          // 1015 INX
      0xD0, 0xEF,                    // 1016 BNE 1007
      0x4C, 0x18, 0x10};             // 1018 JMP 1018
  std::copy(c64Code.begin(), c64Code.end(), pair.c64.ram.begin() + 0x1000);
  pair.c64.cpu.jumpTo(0x1000);
}

TEST(MachinePair, DriveRunningBehindSeesTheSameLinesAsLockStep) {
  MachinePair lockStep, behind;
  setUpChatter(lockStep);
  setUpChatter(behind);
  for (int i = 0; i < 20000; ++i) lockStep.step();
  behind.run(20000);
  EXPECT_EQ(behind.drive.cycles(), lockStep.drive.cycles());
  for (uint16_t i = 0; i < 256; ++i) {
    ASSERT_EQ(behind.c64.ram[0x2000 + i], lockStep.c64.ram[0x2000 + i]) << i;
    ASSERT_EQ(behind.drive.ram[0x400 + i], lockStep.drive.ram[0x400 + i]) << i;
  }
  // The samples did see the other side move.
  int c64Changes = 0, driveChanges = 0;
  for (uint16_t i = 1; i < 256; ++i) {
    c64Changes += lockStep.c64.ram[0x2000 + i] != lockStep.c64.ram[0x2000 + i - 1];
    driveChanges += lockStep.drive.ram[0x400 + i] != lockStep.drive.ram[0x400 + i - 1];
  }
  EXPECT_GT(c64Changes, 20);
  EXPECT_GT(driveChanges, 20);
}

}  // namespace
}  // namespace pw::emu
