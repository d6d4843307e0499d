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

// A drive clock set off its nominal frequency: per second of C64 time the drive runs that
// many more or fewer cycles, at 1 and 2 MHz, through run() and through step() alike.
TEST(MachinePair, ADriveClockOffNominalRunsThatMuchFasterOrSlower) {
  struct Case {
    Drive1541::Model model;
    int ppm;
  };
  for (Case c : {Case{Drive1541::Model::D1541, -25'000}, Case{Drive1541::Model::D1541, 30'000},
                 Case{Drive1541::Model::D1571, -25'000}, Case{Drive1541::Model::D1541, 0}}) {
    SCOPED_TRACE(c.ppm);
    const bool fast = c.model == Drive1541::Model::D1571;
    const double expected = (fast ? 2e6 : 1e6) * (1.0 + c.ppm / 1e6);
    for (bool stepped : {false, true}) {
      MachinePair pair(c.model);
      ASSERT_TRUE(pair.drive.loadRom(driveRom({0xA9, 0x20, 0x8D, 0x01, 0x18, 0x4C, 0x05, 0xC0})));
      pair.reset();
      pair.run(100);
      pair.setDriveClockPpm(c.ppm);
      EXPECT_EQ(pair.driveClockPpm(), c.ppm);
      const uint64_t d0 = pair.drive.cycles();
      const uint64_t quarterSecond = 985248 / 4;
      if (stepped) {
        for (uint64_t i = 0; i < quarterSecond; ++i) pair.step();
      } else {
        pair.run(quarterSecond);
      }
      EXPECT_NEAR(static_cast<double>(pair.drive.cycles() - d0) * 4, expected, 8.0);
    }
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

// Both machines spend most of their time in loops that wait: the C64 for its CIA timer
// interrupt to count (with bad lines on the screen), the drive for byte-ready (with a VIA
// timer interrupt). run() skips those loops; the end state must be the lock-step one.
void setUpWaiters(MachinePair& pair) {
  std::vector<uint8_t> rom(Drive1541::kRomSize, 0xEA);
  test::place(rom, 0xC000, 0xC000, {
      0x78,                          // C000 SEI
      0xA9, 0x4F, 0x8D, 0x00, 0x1C,  // C001 motor, LED, zone 2
      0xA9, 0x6F, 0x8D, 0x02, 0x1C,  // C006 DDRB
      0xA9, 0xEE, 0x8D, 0x0C, 0x1C,  // C00B byte-ready on SO
      0xA9, 0x40, 0x8D, 0x0B, 0x1C,  // C010 T1 free-running
      0xA9, 0x00, 0x8D, 0x04, 0x1C,  // C015
      0xA9, 0x30, 0x8D, 0x05, 0x1C,  // C01A period $3002
      0xA9, 0xC0, 0x8D, 0x0E, 0x1C,  // C01F IER
      0xA9, 0x1A, 0x8D, 0x02, 0x18,  // C024 DDR of VIA 1
      0x58,                          // C029 CLI
      0xA2, 0x00,                    // C02A LDX #0
      0x50, 0xFE,                    // C02C BVC C02C
      0xB8,                          // C02E CLV
      0xAD, 0x01, 0x1C,              // C02F LDA $1C01
      0x9D, 0x00, 0x03,              // C032 STA $0300,X
      0x29, 0x0A,                    // C035 AND #$0A
      0x8D, 0x00, 0x18,              // C037 STA $1800
      0xE8,                          // C03A INX
      0x4C, 0x2C, 0xC0});            // C03B JMP C02C
  test::place(rom, 0xC000, 0xC100, {0xAD, 0x04, 0x1C, 0xE6, 0x10, 0x40});  // LDA $1C04, INC $10, RTI
  test::place(rom, 0xC000, 0xFFFC, {0x00, 0xC0, 0x00, 0xC1});
  ASSERT_TRUE(pair.drive.loadRom(rom));
  pair.reset();
  pair.drive.insertDisk(test::makeDisk());
  const std::vector<uint8_t> c64Code = {
      0x78,                          // 1000 SEI
      0xA9, 0x2F, 0x85, 0x00,        // 1001 DDR of the processor port
      0xA9, 0x35, 0x85, 0x01,        // 1005 I/O only
      0xA9, 0x00, 0x8D, 0xFE, 0xFF,  // 1009 IRQ vector $1100
      0xA9, 0x11, 0x8D, 0xFF, 0xFF,  // 100E
      0xA9, 0x3F, 0x8D, 0x02, 0xDD,  // 1013 DDR of CIA 2
      0xA9, 0x1B, 0x8D, 0x11, 0xD0,  // 1018 screen on
      0xA9, 0xD2, 0x8D, 0x04, 0xDC,  // 101D timer A 1234
      0xA9, 0x04, 0x8D, 0x05, 0xDC,  // 1022
      0xA9, 0x81, 0x8D, 0x0D, 0xDC,  // 1027 its interrupt
      0xA9, 0x11, 0x8D, 0x0E, 0xDC,  // 102C start
      0x58,                          // 1031 CLI
      0xAD, 0x01, 0x20,              // 1032 LDA $2001  counted by the timer interrupt
      0xCD, 0x03, 0x20,              // 1035 CMP $2003
      0xF0, 0xF8,                    // 1038 BEQ 1032   wait in RAM for the next one
      0x8D, 0x03, 0x20,              // 103A STA $2003
      0xEE, 0x00, 0x20,              // 103D INC $2000
      0xAD, 0x00, 0xDD,              // 1040 LDA $DD00  the drive's lines
      0xAE, 0x00, 0x20,              // 1043 LDX $2000
      0x9D, 0x00, 0x21,              // 1046 STA $2100,X
      0x4C, 0x32, 0x10};             // 1049 JMP 1032
  std::copy(c64Code.begin(), c64Code.end(), pair.c64.ram.begin() + 0x1000);
  const std::vector<uint8_t> irq = {0xEE, 0x01, 0x20, 0xAD, 0x0D, 0xDC, 0x40};  // INC $2001, LDA $DC0D, RTI
  std::copy(irq.begin(), irq.end(), pair.c64.ram.begin() + 0x1100);
  pair.c64.cpu.jumpTo(0x1000);
}

TEST(MachinePair, SkippedIdleLoopsEndAsLockStepDoes) {
  MachinePair lockStep, skipping;
  setUpWaiters(lockStep);
  setUpWaiters(skipping);
  constexpr uint64_t kCycles = 500'000;  // about half a second: disk in, bytes read
  for (uint64_t i = 0; i < kCycles; ++i) lockStep.step();
  skipping.run(kCycles);
  EXPECT_GT(skipping.c64.idleProbe().skipped(), 10'000u);
  EXPECT_GT(skipping.drive.idleProbe().skipped(), 10'000u);
  EXPECT_LT(skipping.drive.cpu.cycles(), lockStep.drive.cpu.cycles());
  EXPECT_EQ(skipping.c64.cycles(), lockStep.c64.cycles());
  EXPECT_EQ(skipping.drive.cycles(), lockStep.drive.cycles());
  EXPECT_TRUE(skipping.c64.ram == lockStep.c64.ram);
  EXPECT_TRUE(skipping.drive.ram == lockStep.drive.ram);
  EXPECT_EQ(skipping.c64.cpu.pc, lockStep.c64.cpu.pc);
  EXPECT_EQ(skipping.c64.cpu.a, lockStep.c64.cpu.a);
  EXPECT_EQ(skipping.c64.cpu.p, lockStep.c64.cpu.p);
  EXPECT_EQ(skipping.drive.cpu.pc, lockStep.drive.cpu.pc);
  EXPECT_EQ(skipping.drive.cpu.x, lockStep.drive.cpu.x);
  EXPECT_EQ(skipping.drive.cpu.p, lockStep.drive.cpu.p);
  EXPECT_EQ(skipping.drive.via2.timer1(), lockStep.drive.via2.timer1());
  // The programs did their work: frames counted, timer interrupts on both sides, bytes read.
  EXPECT_NE(lockStep.c64.ram[0x2000], 0);
  EXPECT_NE(lockStep.c64.ram[0x2001], 0);  // about 400 timer interrupts (counted mod 256)
  EXPECT_GE(lockStep.drive.ram[0x10], 30);
  EXPECT_NE(lockStep.drive.cpu.x, 0);
}

TEST(MachinePair, LoopsThatCountInMemoryAreNotSkipped) {
  // INC leaves the registers as they were on most passes; its writes must keep the loop
  // from counting as idle. A JSR/RTS pair writes the same bytes each pass and does not.
  auto setUp = [](MachinePair& pair) {
    ASSERT_TRUE(pair.drive.loadRom(driveRom({0xE6, 0x20,          // C000 INC $20
                                             0x20, 0x08, 0xC0,    // C002 JSR C008
                                             0x4C, 0x00, 0xC0,    // C005 JMP C000
                                             0x60})));            // C008 RTS
    pair.reset();
    const std::vector<uint8_t> code = {0xEE, 0x00, 0x20,  // 1000 INC $2000
                                       0xEE, 0x01, 0x20,  // 1003 INC $2001
                                       0x4C, 0x00, 0x10}; // 1006 JMP 1000
    std::copy(code.begin(), code.end(), pair.c64.ram.begin() + 0x1000);
    pair.c64.cpu.jumpTo(0x1000);
  };
  MachinePair lockStep, skipping;
  setUp(lockStep);
  setUp(skipping);
  for (int i = 0; i < 50'000; ++i) lockStep.step();
  skipping.run(50'000);
  EXPECT_TRUE(skipping.c64.ram == lockStep.c64.ram);
  EXPECT_TRUE(skipping.drive.ram == lockStep.drive.ram);
  EXPECT_EQ(skipping.c64.idleProbe().skipped(), 0u);
  EXPECT_EQ(skipping.drive.idleProbe().skipped(), 0u);
}

TEST(MachinePair, ARasterWaitIsNotSkippedPastItsLine) {
  // The C64 waits for raster line $80 in a loop on $D012 and notes a free-running CIA
  // timer's low byte each frame; the raster line changes without an event of its own.
  auto setUp = [](MachinePair& pair) {
    ASSERT_TRUE(pair.drive.loadRom(driveRom({0x4C, 0x00, 0xC0})));
    pair.reset();
    const std::vector<uint8_t> code = {
        0x78,                          // 1000 SEI
        0xA9, 0x11, 0x8D, 0x0E, 0xDC,  // 1001 CIA 1 timer A free-running
        0xA2, 0x00,                    // 1006 LDX #0
        0xAD, 0x12, 0xD0,              // 1008 LDA $D012
        0xC9, 0x80,                    // 100B CMP #$80
        0xD0, 0xF9,                    // 100D BNE 1008
        0xAD, 0x04, 0xDC,              // 100F LDA $DC04
        0x9D, 0x00, 0x21,              // 1012 STA $2100,X
        0xE8,                          // 1015 INX
        0xAD, 0x12, 0xD0,              // 1016 LDA $D012
        0xC9, 0x80,                    // 1019 CMP #$80
        0xF0, 0xF9,                    // 101B BEQ 1016
        0x4C, 0x08, 0x10};             // 101D JMP 1008
    std::copy(code.begin(), code.end(), pair.c64.ram.begin() + 0x1000);
    pair.c64.cpu.jumpTo(0x1000);
  };
  MachinePair lockStep, skipping;
  setUp(lockStep);
  setUp(skipping);
  for (int i = 0; i < 200'000; ++i) lockStep.step();
  skipping.run(200'000);
  EXPECT_GE(lockStep.c64.cpu.x, 9);
  EXPECT_TRUE(skipping.c64.ram == lockStep.c64.ram);
}

TEST(MachinePair, OnlySteadyTrapsLetAnIdleLoopBeSkipped) {
  // The drive spins through a trap that has nothing to do (as a DOS loop polling the byte
  // link does); the C64 stays away from the serial port.
  for (bool steady : {false, true}) {
    MachinePair pair;
    ASSERT_TRUE(pair.drive.loadRom(driveRom({0x4C, 0x00, 0xC0})));  // C000 JMP C000
    pair.reset();
    pair.c64.ram[0x1000] = 0x4C;  // 1000 JMP 1000
    pair.c64.ram[0x1001] = 0x00;
    pair.c64.ram[0x1002] = 0x10;
    pair.c64.cpu.jumpTo(0x1000);
    int calls = 0;
    pair.drive.setTrap(0xC000, [](void* ctx, Drive1541&) {
      ++*static_cast<int*>(ctx);
      return false;
    }, &calls, steady);
    pair.run(100'000);
    EXPECT_EQ(pair.drive.cycles(), 101'498u);  // every drive cycle that starts within 100000 C64 cycles
    if (steady) {
      EXPECT_GT(pair.drive.idleProbe().skipped(), 50'000u);
      EXPECT_LT(calls, 100'000 / 3);
    } else {
      EXPECT_EQ(pair.drive.idleProbe().skipped(), 0u);
      EXPECT_NEAR(calls, 101'498 / 3, 2);
    }
  }
}

TEST(MachinePair, AC64WaitingForALineIsNotSkippedPastTheChange) {
  // The drive toggles CLK about every 1000 cycles; the C64 waits for each edge in a loop on
  // $DD00 and notes the low byte of a free-running CIA timer at each.
  auto setUp = [](MachinePair& pair) {
    ASSERT_TRUE(pair.drive.loadRom(driveRom({
        0xA9, 0x1A, 0x8D, 0x02, 0x18,  // C000 DDR of VIA 1
        0xA9, 0x08,                    // C005 LDA #$08
        0x8D, 0x00, 0x18,              // C007 STA $1800
        0xA2, 0xC8,                    // C00A LDX #200
        0xCA,                          // C00C DEX
        0xD0, 0xFD,                    // C00D BNE C00C
        0x49, 0x08,                    // C00F EOR #$08
        0x4C, 0x07, 0xC0})));          // C011 JMP C007
    pair.reset();
    const std::vector<uint8_t> code = {
        0x78,                          // 1000 SEI
        0xA9, 0x3F, 0x8D, 0x02, 0xDD,  // 1001 DDR of CIA 2
        0xA9, 0x03, 0x8D, 0x00, 0xDD,  // 1006 lines released
        0xA9, 0x11, 0x8D, 0x0E, 0xDC,  // 100B CIA 1 timer A free-running
        0xA2, 0x00,                    // 1010 LDX #0
        0xAD, 0x00, 0xDD,              // 1012 LDA $DD00
        0x29, 0x40,                    // 1015 AND #$40
        0xD0, 0xF9,                    // 1017 BNE 1012   wait for CLK low
        0xAD, 0x04, 0xDC,              // 1019 LDA $DC04
        0x9D, 0x00, 0x21,              // 101C STA $2100,X
        0xE8,                          // 101F INX
        0xAD, 0x00, 0xDD,              // 1020 LDA $DD00
        0x29, 0x40,                    // 1023 AND #$40
        0xF0, 0xF9,                    // 1025 BEQ 1020   wait for CLK high
        0xAD, 0x04, 0xDC,              // 1027 LDA $DC04
        0x9D, 0x00, 0x21,              // 102A STA $2100,X
        0xE8,                          // 102D INX
        0x4C, 0x12, 0x10};             // 102E JMP 1012
    std::copy(code.begin(), code.end(), pair.c64.ram.begin() + 0x1000);
    pair.c64.cpu.jumpTo(0x1000);
  };
  MachinePair lockStep, skipping;
  setUp(lockStep);
  setUp(skipping);
  for (int i = 0; i < 200'000; ++i) lockStep.step();
  skipping.run(200'000);
  EXPECT_GT(lockStep.c64.cpu.x, 100);  // edges seen
  EXPECT_EQ(skipping.c64.cpu.x, lockStep.c64.cpu.x);
  EXPECT_TRUE(skipping.c64.ram == lockStep.c64.ram);
}

// A loader's byte loop in drive RAM: BVC * waits for byte-ready, the byte goes out on
// CLK/DATA, a VIA 2 timer interrupt breaks into the wait now and then. The C64 polls $DD00
// every 40 cycles or so (the drive catches up each time) and folds every sample into a
// sum. run() skips the passes of the branch to itself up to each byte-ready; every sample,
// both memories, registers and chips must end as in lock-step.
void setUpByteLoop(MachinePair& pair) {
  ASSERT_TRUE(pair.drive.loadRom(driveRom({
      0x78,                          // C000 SEI
      0xA9, 0x4F, 0x8D, 0x00, 0x1C,  // C001 motor, LED, zone 2
      0xA9, 0x6F, 0x8D, 0x02, 0x1C,  // C006 DDRB
      0xA9, 0xEE, 0x8D, 0x0C, 0x1C,  // C00B byte-ready on SO
      0xA9, 0x40, 0x8D, 0x0B, 0x1C,  // C010 T1 free-running
      0xA9, 0x37, 0x8D, 0x04, 0x1C,  // C015
      0xA9, 0x21, 0x8D, 0x05, 0x1C,  // C01A period $2137
      0xA9, 0xC0, 0x8D, 0x0E, 0x1C,  // C01F IER
      0xA9, 0x1A, 0x8D, 0x02, 0x18,  // C024 DDR of VIA 1
      0x58,                          // C029 CLI
      0xA2, 0x00,                    // C02A LDX #0
      0x4C, 0x00, 0x05})));          // C02C JMP $0500
  std::vector<uint8_t> rom(pair.drive.rom.begin(), pair.drive.rom.end());
  test::place(rom, 0xC000, 0xC100, {0xAD, 0x04, 0x1C, 0xE6, 0x10, 0x40});  // LDA $1C04, INC $10, RTI
  test::place(rom, 0xC000, 0xFFFE, {0x00, 0xC1});
  ASSERT_TRUE(pair.drive.loadRom(rom));
  const uint8_t loop[] = {0x50, 0xFE,        // 0500 BVC 0500
                          0xB8,              // 0502 CLV
                          0xAD, 0x01, 0x1C,  // 0503 LDA $1C01
                          0x29, 0x0A,        // 0506 AND #$0A
                          0x8D, 0x00, 0x18,  // 0508 STA $1800
                          0xE8,              // 050B INX
                          0x4C, 0x00, 0x05}; // 050C JMP 0500
  std::copy(std::begin(loop), std::end(loop), pair.drive.ram.begin() + 0x500);
  pair.reset();
  pair.drive.insertDisk(test::makeDisk());
  const std::vector<uint8_t> code = {
      0x78,                          // 1000 SEI
      0xA9, 0x3F, 0x8D, 0x02, 0xDD,  // 1001 DDR of CIA 2
      0xA9, 0x1B, 0x8D, 0x11, 0xD0,  // 1006 screen on (bad lines)
      0xA0, 0x00,                    // 100B LDY #0
      0xAD, 0x00, 0xDD,              // 100D LDA $DD00
      0x99, 0x00, 0x21,              // 1010 STA $2100,Y
      0x65, 0x20,                    // 1013 ADC $20
      0x85, 0x20,                    // 1015 STA $20    a sum over all samples
      0xC8,                          // 1017 INY
      0xA2, 0x05,                    // 1018 LDX #5
      0xCA,                          // 101A DEX
      0xD0, 0xFD,                    // 101B BNE 101A   (samples some 40 cycles apart)
      0x4C, 0x0D, 0x10};             // 101D JMP 100D
  std::copy(code.begin(), code.end(), pair.c64.ram.begin() + 0x1000);
  pair.c64.cpu.jumpTo(0x1000);
}

TEST(MachinePair, ByteReadyWaitsSkippedEndAsLockStepDoes) {
  MachinePair lockStep, skipping;
  setUpByteLoop(lockStep);
  setUpByteLoop(skipping);
  constexpr uint64_t kCycles = 400'000;  // the disk slides in, then some 9000 bytes
  for (uint64_t i = 0; i < kCycles; ++i) lockStep.step();
  skipping.run(kCycles);
  EXPECT_GT(skipping.drive.selfLoopSkipped(), 2'000u);
  EXPECT_EQ(lockStep.drive.selfLoopSkipped(), 0u);
  EXPECT_EQ(skipping.c64.cycles(), lockStep.c64.cycles());
  EXPECT_EQ(skipping.drive.cycles(), lockStep.drive.cycles());
  EXPECT_TRUE(skipping.c64.ram == lockStep.c64.ram);
  EXPECT_TRUE(skipping.drive.ram == lockStep.drive.ram);
  const M6502* cpus[][2] = {{&skipping.c64.cpu, &lockStep.c64.cpu}, {&skipping.drive.cpu, &lockStep.drive.cpu}};
  for (const auto& c : cpus) {
    EXPECT_EQ(c[0]->pc, c[1]->pc);
    EXPECT_EQ(c[0]->a, c[1]->a);
    EXPECT_EQ(c[0]->x, c[1]->x);
    EXPECT_EQ(c[0]->y, c[1]->y);
    EXPECT_EQ(c[0]->s, c[1]->s);
    EXPECT_EQ(c[0]->p, c[1]->p);
    EXPECT_EQ(c[0]->atFetch(), c[1]->atFetch());
  }
  EXPECT_EQ(skipping.drive.via2.timer1(), lockStep.drive.via2.timer1());
  EXPECT_EQ(skipping.drive.via2.read(Via6522::kIfr), lockStep.drive.via2.read(Via6522::kIfr));
  EXPECT_EQ(skipping.drive.via1.read(Via6522::kIfr), lockStep.drive.via1.read(Via6522::kIfr));
  EXPECT_EQ(skipping.drive.mechanism.rotation(skipping.drive.time()),
            lockStep.drive.mechanism.rotation(lockStep.drive.time()));
  EXPECT_EQ(skipping.bus.clkLow(), lockStep.bus.clkLow());
  EXPECT_EQ(skipping.bus.dataLow(), lockStep.bus.dataLow());
  // The programs did their work: bytes read and sent, timer interrupts, samples that moved.
  EXPECT_GE(lockStep.drive.ram[0x10], 20);
  int changes = 0;
  for (uint16_t i = 1; i < 256; ++i) changes += lockStep.c64.ram[0x2100 + i] != lockStep.c64.ram[0x2100 + i - 1];
  EXPECT_GT(changes, 20);
}

// The C64 waiting in a branch to itself (BNE *) for its raster and CIA timer interrupts,
// with bad lines on the screen; the handlers note the raster line, the timer and the
// cycle-exact order of events. run() skips the branch's passes up to each event; every
// byte and register must end as in lock-step, and the skip must have been taken.
void setUpC64BranchWait(MachinePair& pair) {
  pair.driveAttached = false;
  pair.reset();
  const std::vector<uint8_t> code = {
      0x78,                          // 1000 SEI
      0xA9, 0x2F, 0x85, 0x00,        // 1001 DDR of the processor port
      0xA9, 0x35, 0x85, 0x01,        // 1005 I/O only
      0xA9, 0x00, 0x8D, 0xFE, 0xFF,  // 1009 IRQ vector $1100
      0xA9, 0x11, 0x8D, 0xFF, 0xFF,  // 100E
      0xA9, 0x1B, 0x8D, 0x11, 0xD0,  // 1013 screen on
      0xA9, 0x33, 0x8D, 0x12, 0xD0,  // 1018 raster line $33
      0xA9, 0x01, 0x8D, 0x1A, 0xD0,  // 101D raster interrupt on
      0xA9, 0x35, 0x8D, 0x04, 0xDC,  // 1022 timer A $0D35
      0xA9, 0x0D, 0x8D, 0x05, 0xDC,  // 1027
      0xA9, 0x81, 0x8D, 0x0D, 0xDC,  // 102C its interrupt
      0xA9, 0x11, 0x8D, 0x0E, 0xDC,  // 1031 start
      0xA2, 0x00,                    // 1036 LDX #0
      0xA9, 0x01,                    // 1038 LDA #1    Z clear
      0x58,                          // 103A CLI
      0xD0, 0xFE,                    // 103B BNE 103B
  };
  std::copy(code.begin(), code.end(), pair.c64.ram.begin() + 0x1000);
  const std::vector<uint8_t> irq = {
      0xAD, 0x12, 0xD0, 0x9D, 0x00, 0x20,  // 1100 LDA $D012 : STA $2000,X
      0xAD, 0x04, 0xDC, 0x9D, 0x00, 0x21,  // 1106 LDA $DC04 : STA $2100,X
      0xAD, 0x0D, 0xDC, 0x9D, 0x00, 0x22,  // 110C LDA $DC0D : STA $2200,X   which one
      0xA9, 0x01, 0x8D, 0x19, 0xD0,        // 1112 acknowledge the raster
      0xE8,                                // 1117 INX
      0xA9, 0x01,                          // 1118 LDA #1   back to BNE with Z clear
      0x40,                                // 111A RTI
  };
  std::copy(irq.begin(), irq.end(), pair.c64.ram.begin() + 0x1100);
  pair.c64.cpu.jumpTo(0x1000);
}

TEST(MachinePair, C64BranchToItselfSkippedEndsAsLockStepDoes) {
  MachinePair lockStep, skipping;
  setUpC64BranchWait(lockStep);
  setUpC64BranchWait(skipping);
  constexpr uint64_t kCycles = 300'000;
  for (uint64_t i = 0; i < kCycles; ++i) lockStep.step();
  skipping.run(kCycles);
  EXPECT_EQ(lockStep.c64.selfLoopSkipped(), 0u);
  EXPECT_GT(skipping.c64.selfLoopSkipped(), kCycles / 10);
  EXPECT_EQ(skipping.c64.cycles(), lockStep.c64.cycles());
  EXPECT_TRUE(skipping.c64.ram == lockStep.c64.ram);
  EXPECT_EQ(skipping.c64.cpu.pc, lockStep.c64.cpu.pc);
  EXPECT_EQ(skipping.c64.cpu.x, lockStep.c64.cpu.x);
  EXPECT_EQ(skipping.c64.cpu.p, lockStep.c64.cpu.p);
  EXPECT_GT(lockStep.c64.cpu.x, 60);  // both interrupts came many times
  bool raster = false, timer = false;
  for (int i = 0; i < lockStep.c64.cpu.x; ++i) {
    raster |= (lockStep.c64.ram[0x2200 + i] & 0x01) == 0;
    timer |= (lockStep.c64.ram[0x2200 + i] & 0x01) != 0;
  }
  EXPECT_TRUE(raster && timer);
}

}  // namespace
}  // namespace pw::emu
