#include <gtest/gtest.h>

#include <vector>

#include "emu/machines/c64.h"
#include "test_images.h"

namespace pw::emu {
namespace {

class C64Test : public ::testing::Test {
 protected:
  void SetUp() override { c64.reset(); }
  void load(uint16_t addr, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) c64.ram[addr++] = b;
  }
  void start(uint16_t addr) { c64.cpu.jumpTo(addr); }
  void run(uint64_t cycles) {
    for (uint64_t i = 0; i < cycles; ++i) c64.tick();
  }
  // Runs to the first cycle of the next frame (line 0, cycle 1).
  void toFrameStart() {
    run(1);
    while (!(c64.vic.line() == 0 && c64.vic.cycle() == 1)) c64.tick();
  }
  C64 c64;
};

// Common start: I/O only ($35), IRQ vector in RAM pointing to $1100.
#define PW_PROLOGUE                                      \
  0x78,             /* 1000 SEI */                       \
  0xA9, 0x2F,       /* 1001 LDA #$2F */                  \
  0x85, 0x00,       /* 1003 STA $00 */                   \
  0xA9, 0x35,       /* 1005 LDA #$35 */                  \
  0x85, 0x01,       /* 1007 STA $01 */                   \
  0xA9, 0x00,       /* 1009 LDA #$00 */                  \
  0x8D, 0xFE, 0xFF, /* 100B STA $FFFE */                 \
  0xA9, 0x11,       /* 100E LDA #$11 */                  \
  0x8D, 0xFF, 0xFF  /* 1010 STA $FFFF */

TEST_F(C64Test, ProcessorPortBanksRomsAndIo) {
  std::vector<uint8_t> basic(C64::kBasicSize, 0xBA), kernal(C64::kKernalSize, 0xCE),
      chars(C64::kCharSize, 0xC4);
  ASSERT_TRUE(c64.loadRom(basic, kernal, chars));
  EXPECT_FALSE(c64.loadRom(std::vector<uint8_t>(10), kernal));
  c64.ram[0xA000] = c64.ram[0xE000] = c64.ram[0xD000 + 0x20] = 0x11;
  c64.write(0x0000, 0x2F);
  c64.vic.write(0x20, 0x0E);
  struct Case {
    uint8_t port, a000, e000, d020;
  };
  for (Case c : {Case{0x37, 0xBA, 0xCE, 0x0E}, Case{0x36, 0x11, 0xCE, 0x0E}, Case{0x35, 0x11, 0x11, 0x0E},
                 Case{0x34, 0x11, 0x11, 0x11}, Case{0x33, 0xBA, 0xCE, 0xC4}}) {
    c64.write(0x0001, c.port);
    EXPECT_EQ(c64.read(0xA000), c.a000) << std::hex << int(c.port);
    EXPECT_EQ(c64.read(0xE000), c.e000) << std::hex << int(c.port);
    EXPECT_EQ(c64.read(0xD020), c.d020) << std::hex << int(c.port);
    EXPECT_EQ(c64.read(0x0001) & 0x07, c.port & 0x07);
  }
  // Writes under ROM reach the RAM.
  c64.write(0x0001, 0x37);
  c64.write(0xE123, 0x99);
  EXPECT_EQ(c64.ram[0xE123], 0x99);
  EXPECT_EQ(c64.read(0xE123), 0xCE);
}

// $D012 and bit 7 of $D011 step to the next line in cycle 1, except that the counter goes
// from 311 back to 0 only in cycle 2 of line 0 (a wait for line 0 ends a cycle later).
TEST(VicRasterCounter, ReadsTheNewLineFromCycle1AndLine0FromCycle2) {
  struct Case {
    uint32_t line, cycle, raster;
  };
  VicRaster vic;
  vic.reset();
  for (const Case c : {Case{310, 63, 310}, Case{311, 1, 311}, Case{311, 63, 311}, Case{0, 1, 311}, Case{0, 2, 0},
                       Case{0, 63, 0}, Case{1, 1, 1}, Case{0xFF, 63, 0xFF}, Case{0x100, 1, 0x100}}) {
    while (!(vic.line() == c.line && vic.cycle() == c.cycle)) vic.tick();
    const uint32_t read = vic.read(0x12) | ((vic.read(0x11) & 0x80u) << 1);
    EXPECT_EQ(read, c.raster) << "line " << c.line << " cycle " << c.cycle;
  }
}

TEST_F(C64Test, RasterIrqFiresOnItsLine) {
  for (uint32_t line : {0x000u, 0x030u, 0x033u, 0x080u, 0x0FFu, 0x100u, 0x137u}) {
    c64.reset();
    c64.ram.fill(0);
    load(0x1000, {PW_PROLOGUE,
                  0xA9, static_cast<uint8_t>(line),  // 1013 LDA #line
                  0x8D, 0x12, 0xD0,                  // 1015 STA $D012
                  0xA9, static_cast<uint8_t>(0x1B | (line & 0x100 ? 0x80 : 0)),  // 1018 screen on, YSCROLL 3
                  0x8D, 0x11, 0xD0,                  // 101A STA $D011
                  0xA9, 0x01,                        // 101D LDA #1
                  0x8D, 0x1A, 0xD0,                  // 101F STA $D01A
                  0x8D, 0x19, 0xD0,                  // 1022 STA $D019
                  0x58,                              // 1025 CLI
                  0x4C, 0x26, 0x10});                // 1026 JMP $1026
    load(0x1100, {0xA9, 0x01,                        // 1100 LDA #1
                  0x8D, 0x19, 0xD0,                  // 1102 STA $D019
                  0xE6, 0x04,                        // 1105 INC $04
                  0x40});                            // 1107 RTI
    struct Seen {
      std::vector<std::pair<uint32_t, uint32_t>> at;
    } seen;
    c64.setTrap(0x1100, [](void* ctx, C64& m) {
      static_cast<Seen*>(ctx)->at.emplace_back(m.vic.line(), m.vic.cycle());
      return false;
    }, &seen);
    start(0x1000);
    run(3 * VicRaster::kCyclesPerFrame);
    ASSERT_GE(seen.at.size(), 2u) << "line " << line;
    for (auto [l, cycle] : seen.at) {
      EXPECT_EQ(l, line);
      EXPECT_LE(cycle, 1u + 7 + 7 + 43);  // IRQ sequence after the instruction, a bad line at most
    }
    EXPECT_EQ(c64.ram[0x04], seen.at.size());
  }
}

TEST_F(C64Test, BadLinesLeaveTheCpuTheRestOfTheFrame) {
  // 200 NOPs and a JMP: every cycle a read, so each bad line takes 43 cycles.
  for (uint16_t a = 0x1000; a < 0x10C8; ++a) c64.ram[a] = 0xEA;
  load(0x10C8, {0x4C, 0x00, 0x10});
  struct Case {
    uint8_t d011;
    uint64_t cpuCycles;
  };
  for (Case c : {Case{0x0B, 19656}, Case{0x1B, 19656 - 25 * 43}, Case{0x18, 19656 - 25 * 43},
                 Case{0x1F, 19656 - 25 * 43}}) {
    c64.write(0xD011, c.d011);
    start(0x1000);
    toFrameStart();
    const uint64_t before = c64.cpu.cycles();
    run(VicRaster::kCyclesPerFrame);
    EXPECT_EQ(c64.cpu.cycles() - before, c.cpuCycles) << std::hex << int(c.d011);
  }
}

TEST_F(C64Test, WritesGoOnWhileBaIsLow) {
  // INC abs ends in two writes: some bad lines catch the CPU there and take fewer cycles.
  for (uint16_t a = 0x1000; a < 0x1000 + 3 * 60; a += 3) load(a, {0xEE, 0x00, 0x20});
  load(0x1000 + 3 * 60, {0x4C, 0x00, 0x10});
  c64.write(0xD011, 0x1B);
  start(0x1000);
  toFrameStart();
  const uint64_t before = c64.cpu.cycles();
  run(VicRaster::kCyclesPerFrame);
  const uint64_t had = c64.cpu.cycles() - before;
  EXPECT_GE(had, 19656u - 25 * 43);
  EXPECT_LE(had, 19656u - 25 * 40);
  EXPECT_GT(had, 19656u - 25 * 43);  // at least one line caught a write
}

TEST_F(C64Test, ScreenOffAtLine30MeansNoBadLinesThatFrame) {
  for (uint16_t a = 0x1000; a < 0x10C8; ++a) c64.ram[a] = 0xEA;
  load(0x10C8, {0x4C, 0x00, 0x10});
  c64.write(0xD011, 0x0B);
  start(0x1000);
  toFrameStart();
  const uint64_t before = c64.cpu.cycles();
  run(0x31 * 63);  // past line $30 with DEN off
  c64.write(0xD011, 0x1B);
  run(VicRaster::kCyclesPerFrame - 0x31 * 63);
  EXPECT_EQ(c64.cpu.cycles() - before, 19656u);
}

TEST_F(C64Test, CiaTimerAPacesTheIrq) {
  // Latch 999 started with $11 in cycle W: underflows in W + 1001 + 1000 k; /IRQ reaches the
  // CPU's poll one clock later on the 6526A, two on the 6526 (the machine sees the line from
  // the next cycle on). The main loop is JMP *: the interrupt starts after the first JMP
  // whose last cycle is at or after that, and the handler's first fetch is 7 cycles later.
  for (Cia6526::Model model : {Cia6526::Model::Mos6526, Cia6526::Model::Mos6526A}) {
    SCOPED_TRACE(model == Cia6526::Model::Mos6526A ? "6526A" : "6526");
    c64.cia1.setModel(model);
    c64.reset();
    load(0x1000, {PW_PROLOGUE,
                  0xA9, 0xE7,        // 1013 LDA #$E7
                  0x8D, 0x04, 0xDC,  // 1015 STA $DC04
                  0xA9, 0x03,        // 1018 LDA #$03   latch 999: period 1000
                  0x8D, 0x05, 0xDC,  // 101A STA $DC05
                  0xA9, 0x81,        // 101D LDA #$81
                  0x8D, 0x0D, 0xDC,  // 101F STA $DC0D   timer A interrupt on
                  0xA9, 0x11,        // 1022 LDA #$11
                  0x8D, 0x0E, 0xDC,  // 1024 STA $DC0E   start, continuous, force load
                  0x58,              // 1027 CLI
                  0x4C, 0x28, 0x10}); // 1028 JMP $1028
    load(0x1100, {0xAD, 0x0D, 0xDC,  // 1100 LDA $DC0D   acknowledge
                  0xE6, 0x04,        // 1103 INC $04
                  0x40});            // 1105 RTI
    start(0x1000);
    uint64_t w = 0;
    while (!(c64.cpu.nextIsWrite() && c64.cpu.nextAddress() == 0xDC0E)) c64.tick();
    w = c64.cycles();
    const uint64_t delay = model == Cia6526::Model::Mos6526A ? 1 : 2;
    std::vector<uint64_t> jmpStarts, entries;
    while (entries.size() < 6 && c64.cycles() < w + 10000) {
      if (c64.cpu.atFetch() && c64.cpu.pc == 0x1028) jmpStarts.push_back(c64.cycles());
      if (c64.cpu.atFetch() && c64.cpu.pc == 0x1100) entries.push_back(c64.cycles());
      c64.tick();
    }
    ASSERT_EQ(entries.size(), 6u);
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const uint64_t line = w + 1001 + 1000 * k + delay + 1;  // the machine sees /IRQ low
      uint64_t expected = 0;
      for (uint64_t s : jmpStarts)
        if (s + 2 >= line) {
          expected = s + 3 + 7;
          break;
        }
      EXPECT_EQ(entries[k], expected) << "interrupt " << k;
    }
    while (!(c64.cpu.atFetch() && c64.cpu.pc == 0x1103)) c64.tick();
    EXPECT_FALSE(c64.cia1.irq());  // the handler's ICR read released it
  }
}

TEST(Cia6526, TimerBCountsTimerAUnderflowsAndOneShotStops) {
  // Written in clock 0: A (latch 9) is loaded in clock 1 and underflows in 11, 21, ...;
  // B (latch 4) counts them and underflows with A's fifth in clock 51. /IRQ follows two
  // clocks later on the 6526, one on the 6526A; irq() turns true in the cycle after.
  struct Case {
    Cia6526::Model model;
    int firstIrq;
  };
  for (const Case& c : {Case{Cia6526::Model::Mos6526, 54}, Case{Cia6526::Model::Mos6526A, 53}}) {
    Cia6526 cia;
    cia.setModel(c.model);
    cia.reset();
    cia.write(Cia6526::kTaLo, 9);
    cia.write(Cia6526::kTaHi, 0);  // period 10
    cia.write(Cia6526::kTbLo, 4);
    cia.write(Cia6526::kTbHi, 0);  // 5 underflows of A
    cia.write(Cia6526::kCrb, 0x41 | 0x08);  // count A, one-shot
    cia.write(Cia6526::kCra, 0x01);
    cia.write(Cia6526::kIcr, 0x82);
    int firstB = -1;
    for (int cycle = 1; cycle <= 200; ++cycle) {
      cia.tick();
      if (cia.irq() && firstB < 0) firstB = cycle;
    }
    EXPECT_EQ(firstB, c.firstIrq);
    EXPECT_EQ(cia.read(Cia6526::kIcr), 0x80 | Cia6526::kIrqTa | Cia6526::kIrqTb);
    EXPECT_EQ(cia.read(Cia6526::kIcr), 0x00);  // reading cleared it
    EXPECT_EQ(cia.read(Cia6526::kCrb) & 0x01, 0);  // one-shot B stopped
  }
}

TEST_F(C64Test, KeyboardMatrixReadsBothWays) {
  c64.write(0xDC02, 0xFF);  // port A out: columns
  c64.write(0xDC03, 0x00);
  c64.setKey(1, 2, true);  // the key between PA1 and PB2 ("A")
  c64.write(0xDC00, static_cast<uint8_t>(~0x02));
  EXPECT_EQ(c64.read(0xDC01), static_cast<uint8_t>(~0x04));
  c64.write(0xDC00, static_cast<uint8_t>(~0x01));
  EXPECT_EQ(c64.read(0xDC01), 0xFF);
  c64.write(0xDC00, 0x00);  // all columns: any key
  EXPECT_EQ(c64.read(0xDC01), static_cast<uint8_t>(~0x04));
  // Reversed: rows driven, columns read.
  c64.write(0xDC02, 0x00);
  c64.write(0xDC03, 0xFF);
  c64.write(0xDC01, static_cast<uint8_t>(~0x04));
  EXPECT_EQ(c64.read(0xDC00), static_cast<uint8_t>(~0x02));
  c64.setKey(1, 2, false);
  EXPECT_EQ(c64.read(0xDC00), 0xFF);
}

TEST_F(C64Test, Cia2PortADrivesTheSerialLinesAndTheVicBank) {
  SerialBus& bus = c64.bus();
  c64.write(0xDD02, 0x3F);
  c64.write(0xDD00, 0x03);
  EXPECT_FALSE(bus.atnLow() || bus.clkLow() || bus.dataLow());
  EXPECT_EQ(c64.read(0xDD00) & 0xC0, 0xC0);  // both lines high
  EXPECT_EQ(c64.vicBankBase(), 0x0000);
  c64.write(0xDD00, 0x03 | 0x20);  // DATA out
  EXPECT_TRUE(bus.dataLow());
  EXPECT_EQ(c64.read(0xDD00) & 0xC0, 0x40);
  c64.write(0xDD00, 0x00 | 0x10);  // CLK out, bank 3
  EXPECT_TRUE(bus.clkLow());
  EXPECT_FALSE(bus.dataLow());
  EXPECT_EQ(c64.read(0xDD00) & 0xC0, 0x80);
  EXPECT_EQ(c64.vicBankBase(), 0xC000);
  c64.write(0xD018, 0x14);
  EXPECT_EQ(c64.screenBase(), 0xC400);
  c64.write(0xDD00, 0x08);  // ATN
  EXPECT_TRUE(bus.atnLow());
}

TEST_F(C64Test, SpriteSwitchedOnIsReported) {
  EXPECT_FALSE(c64.vic.spriteSeen);
  c64.write(0xD015, 0x00);
  EXPECT_FALSE(c64.vic.spriteSeen);
  c64.write(0xD015, 0x01);
  EXPECT_TRUE(c64.vic.spriteSeen);
}

}  // namespace
}  // namespace pw::emu
