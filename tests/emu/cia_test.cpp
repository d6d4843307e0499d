// The 6526 timers and interrupt through the C64's own clock and bus: programs run on the
// 6510, and reads and writes from outside the CPU go through the machine's read/write.
#include <gtest/gtest.h>

#include <vector>

#include "emu/machines/c64.h"
#include "emu/machines/machine_pair.h"

namespace pw::emu {
namespace {

using Model = Cia6526::Model;

struct ModelCase {
  Model model;
  const char* name;
};
constexpr ModelCase kModels[] = {{Model::Mos6526, "6526"}, {Model::Mos6526A, "6526A"}};

// A C64 with the screen off (no bad lines), I/O banked in, the IRQ vector at $1100.
class CiaMachine {
 public:
  explicit CiaMachine(Model model) {
    c64.setCiaModel(model);
    c64.reset();
    c64.write(0x0000, 0x2F);
    c64.write(0x0001, 0x35);
    c64.ram[0xFFFE] = 0x00;
    c64.ram[0xFFFF] = 0x11;
  }
  void load(uint16_t addr, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) c64.ram[addr++] = b;
  }
  // Runs until the CPU's next cycle writes `addr`; that cycle's number.
  uint64_t runToWriteOf(uint16_t addr, uint64_t limit = 10000) {
    for (uint64_t i = 0; i < limit; ++i) {
      if (c64.cpu.nextIsWrite() && c64.cpu.nextAddress() == addr) return c64.cycles();
      c64.tick();
    }
    ADD_FAILURE() << "no write of " << addr;
    return 0;
  }
  // Runs until the CPU fetches the opcode at pc; that cycle's number.
  uint64_t runToFetch(uint16_t pc, uint64_t limit = 100000) {
    for (uint64_t i = 0; i < limit; ++i) {
      if (c64.cpu.atFetch() && c64.cpu.pc == pc) return c64.cycles();
      c64.tick();
    }
    ADD_FAILURE() << "no fetch at " << pc;
    return 0;
  }
  C64 c64;
};

// Timer A started in one-shot mode with latch 2 by $19 to CRA: loaded in the clock after the
// write (W + 1), first decrement in W + 3, underflow in W + 4. The 6526A's /IRQ is seen by
// the CPU in W + 5, which is LDA #2's poll; the 6526's in W + 6, LDA #0's poll.
TEST(Cia6526Timing, TimerStartProgramIsInterruptedWhereEachChipTypeSays) {
  struct Case {
    Model model;
    uint8_t aAtEntry;        // the last LDA before the interrupt
    uint64_t entryAfterWrite;  // cycles from the CRA write to the handler's first fetch
  };
  // LDA #2 ends in W + 6, the 7-cycle sequence follows: the handler starts at W + 14;
  // after LDA #0 (ends in W + 8) at W + 16.
  for (const Case& c : {Case{Model::Mos6526A, 2, 14}, Case{Model::Mos6526, 0, 16}}) {
    SCOPED_TRACE(c.model == Model::Mos6526A ? "6526A" : "6526");
    CiaMachine m(c.model);
    m.load(0x1000, {0x78,              // 1000 SEI
                    0xA9, 0x02,        // 1001 LDA #2
                    0x8D, 0x04, 0xDC,  // 1003 STA $DC04
                    0xA9, 0x00,        // 1006 LDA #0
                    0x8D, 0x05, 0xDC,  // 1008 STA $DC05   latch 2 (stopped: loaded too)
                    0xA9, 0x81,        // 100B LDA #$81
                    0x8D, 0x0D, 0xDC,  // 100D STA $DC0D   timer A interrupt on
                    0x58,              // 1010 CLI
                    0xA9, 0x19,        // 1011 LDA #$19
                    0x8D, 0x0E, 0xDC,  // 1013 STA $DC0E   start, one-shot, force load
                    0xBA,              // 1016 TSX
                    0xEA,              // 1017 NOP
                    0xA9, 0x02,        // 1018 LDA #2
                    0xA9, 0x00,        // 101A LDA #0
                    0x4C, 0x1C, 0x10}); // 101C JMP $101C
    m.load(0x1100, {0x85, 0x02,        // 1100 STA $02
                    0xAD, 0x0D, 0xDC,  // 1102 LDA $DC0D
                    0x85, 0x03,        // 1105 STA $03
                    0x4C, 0x07, 0x11}); // 1107 JMP $1107
    m.c64.cpu.jumpTo(0x1000);
    const uint64_t w = m.runToWriteOf(0xDC0E);
    const uint64_t entry = m.runToFetch(0x1100);
    EXPECT_EQ(entry - w, c.entryAfterWrite);
    (void)m.runToFetch(0x1107);
    EXPECT_EQ(m.c64.ram[0x02], c.aAtEntry);
    EXPECT_EQ(m.c64.ram[0x03], 0x81);  // timer A's flag with bit 7
    EXPECT_FALSE(m.c64.cia1.irq());    // the ICR read released /IRQ
    EXPECT_EQ(m.c64.read(0xDC0E) & 0x01, 0);  // one-shot: stopped
  }
}

// What ICR and CRA show to reads from outside the CPU around that underflow (cycle W + 4):
// the flag from W + 5, bit 7 once /IRQ is low (W + 6 on the 6526A, W + 7 on the 6526), and
// a read clears the flags and releases /IRQ.
TEST(Cia6526Timing, IcrAndCraReadFromOutsideSeeTheUnderflowToTheCycle) {
  struct Case {
    Model model;
    uint64_t readAt;  // cycles after the CRA write
    uint8_t icr;
    uint8_t startBit;
  };
  const Case cases[] = {
      {Model::Mos6526, 4, 0x00, 1},  {Model::Mos6526, 5, 0x01, 0},  {Model::Mos6526, 6, 0x01, 0},
      {Model::Mos6526, 7, 0x81, 0},  {Model::Mos6526A, 4, 0x00, 1}, {Model::Mos6526A, 5, 0x01, 0},
      {Model::Mos6526A, 6, 0x81, 0}, {Model::Mos6526A, 9, 0x81, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.model == Model::Mos6526A ? "6526A" : "6526") << " +" << c.readAt);
    CiaMachine m(c.model);
    m.load(0x1000, {0x78, 0x4C, 0x01, 0x10});  // SEI, JMP *
    m.c64.cpu.jumpTo(0x1000);
    m.c64.write(0xDC04, 2);
    m.c64.write(0xDC05, 0);
    m.c64.write(0xDC0D, 0x81);
    for (int i = 0; i < 3; ++i) m.c64.tick();
    const uint64_t w = m.c64.cycles();
    m.c64.write(0xDC0E, 0x19);
    while (m.c64.cycles() < w + c.readAt) m.c64.tick();
    EXPECT_EQ(m.c64.read(0xDC0E) & 0x01, c.startBit);
    EXPECT_EQ(m.c64.cia1.irq(), (c.icr & 0x80) != 0);
    EXPECT_EQ(m.c64.read(0xDC0D), c.icr);
    EXPECT_EQ(m.c64.read(0xDC0D), 0x00);  // cleared by the first read
    EXPECT_FALSE(m.c64.cia1.irq());
    for (int i = 0; i < 10; ++i) m.c64.tick();
    // A read before the underflow cannot stop it; one after it cancels the interrupt not
    // yet out (not just delays it).
    EXPECT_EQ(m.c64.cia1.irq(), c.readAt <= 4);
  }
}

// The counter as the CPU reads it: after $11 to CRA in cycle W with latch 4 it holds 4 in
// clocks W + 1 and W + 2, then 3, 2, 1, and in the clock it would reach 0 it underflows
// and shows 4 again, twice: period 5, and 0 is never read. Reads in W + 4 + 7k see the
// clock before: 3 1 4 2 4 3.
TEST(Cia6526Timing, CounterValuesReadByTheCpu) {
  for (const ModelCase& mc : kModels) {
    SCOPED_TRACE(mc.name);
    CiaMachine m(mc.model);
    m.load(0x1000, {0x78,              // 1000 SEI
                    0xA9, 0x04,        // 1001 LDA #4
                    0x8D, 0x04, 0xDC,  // 1003 STA $DC04
                    0xA9, 0x00,        // 1006 LDA #0
                    0x8D, 0x05, 0xDC,  // 1008 STA $DC05
                    0xA9, 0x11,        // 100B LDA #$11
                    0x8D, 0x0E, 0xDC,  // 100D STA $DC0E   start, continuous, force load
                    0xAE, 0x04, 0xDC, 0x86, 0x10,  // 1010 LDX $DC04 : STX $10  (4 + 3)
                    0xAE, 0x04, 0xDC, 0x86, 0x11,
                    0xAE, 0x04, 0xDC, 0x86, 0x12,
                    0xAE, 0x04, 0xDC, 0x86, 0x13,
                    0xAE, 0x04, 0xDC, 0x86, 0x14,
                    0xAE, 0x04, 0xDC, 0x86, 0x15,
                    0x4C, 0x2E, 0x10});  // 102E JMP $102E
    m.c64.cpu.jumpTo(0x1000);
    (void)m.runToFetch(0x102E);
    const std::vector<uint8_t> got(m.c64.ram.begin() + 0x10, m.c64.ram.begin() + 0x16);
    EXPECT_EQ(got, (std::vector<uint8_t>{3, 1, 4, 2, 4, 3}));
  }
}

// A program waiting for a one-shot timer by polling CRA's start bit, with the interrupt
// masked, through the pair's run() (idle loops may be skipped there). Latch 256, started
// with $19 in W: underflow in W + 258, so the first read seeing bit 0 clear is the one in
// W + 259 or later. The loop reads in W + 4 + 9k: k = 29 reads in W + 265; LSR and the
// BCS not taken follow, the next instruction is fetched in W + 270.
TEST(Cia6526Timing, OneShotWaitLoopEnds) {
  for (const ModelCase& mc : kModels) {
    SCOPED_TRACE(mc.name);
    MachinePair pair;
    pair.driveAttached = false;
    pair.c64.setCiaModel(mc.model);
    pair.reset();
    C64& c = pair.c64;
    const std::vector<uint8_t> code = {
        0x78,              // 1000 SEI
        0xA9, 0x2F, 0x85, 0x00, 0xA9, 0x35, 0x85, 0x01,  // 1001 I/O only
        0xA9, 0x00,        // 1009 LDA #0
        0x8D, 0x04, 0xDC,  // 100B STA $DC04
        0xA9, 0x01,        // 100E LDA #1
        0x8D, 0x05, 0xDC,  // 1010 STA $DC05   latch $0100
        0xA9, 0x19,        // 1013 LDA #$19
        0x8D, 0x0E, 0xDC,  // 1015 STA $DC0E
        0xAD, 0x0E, 0xDC,  // 1018 LDA $DC0E   (4)
        0x4A,              // 101B LSR A       (2)
        0xB0, 0xFA,        // 101C BCS $1018   (3 taken)
        0xE6, 0x02,        // 101E INC $02
        0x4C, 0x20, 0x10,  // 1020 JMP $1020
    };
    for (std::size_t i = 0; i < code.size(); ++i) c.ram[0x1000 + i] = code[i];
    c.cpu.jumpTo(0x1000);
    uint64_t w = 0;
    for (int i = 0; i < 200 && w == 0; ++i) {
      if (c.cpu.nextIsWrite() && c.cpu.nextAddress() == 0xDC0E) w = c.cycles();
      else pair.step();
    }
    ASSERT_NE(w, 0u);
    pair.run(200);  // skipping allowed
    while (!(c.cpu.atFetch() && c.cpu.pc == 0x101E) && c.cycles() < w + 1000) pair.step();
    EXPECT_EQ(c.cycles() - w, 270u);
    pair.run(1000);
    EXPECT_EQ(c.ram[0x02], 1);
    EXPECT_EQ(c.read(0xDC0E) & 0x01, 0);
    EXPECT_EQ(c.read(0xDC04), 0x00);  // reloaded with the latch and stopped
    EXPECT_EQ(c.read(0xDC05), 0x01);
  }
}

// Timer B counting timer A's underflows: A (latch 2, period 3) underflows in clock U, B is
// decremented in U + 1, and a B of 0 underflows in A's underflow clock and is reloaded.
// A underflows in W + 4, W + 7, W + 10, ...; B (latch 2) reaches 0 in W + 8 and is reloaded
// in W + 10: reads from W + 12 on give 2 2 2 1 1 1 0 0 2.
TEST(Cia6526Timing, TimerBCountsUnderflowsOfTimerA) {
  CiaMachine m(Model::Mos6526);
  m.load(0x1000, {0x78, 0x4C, 0x01, 0x10});
  m.c64.cpu.jumpTo(0x1000);
  m.c64.write(0xDC04, 2);
  m.c64.write(0xDC05, 0);
  m.c64.write(0xDC06, 2);
  m.c64.write(0xDC07, 0);
  m.c64.write(0xDC0F, 0x51);  // B: count A, force load, start
  m.c64.tick();
  const uint64_t w = m.c64.cycles();
  m.c64.write(0xDC0E, 0x11);  // A: force load, start: underflows in W + 4, W + 7, ...
  while (m.c64.cycles() < w + 12) m.c64.tick();
  std::vector<uint8_t> b;
  for (int i = 0; i < 9; ++i) {
    b.push_back(m.c64.read(0xDC06));
    m.c64.tick();
  }
  EXPECT_EQ(b, (std::vector<uint8_t>{2, 2, 2, 1, 1, 1, 0, 0, 2}));
  EXPECT_EQ(m.c64.read(0xDC0D) & 0x03, 0x03);
}

// Starting and stopping: started in W, the counter moves from W + 2 (a read in W + 3 sees
// one decrement); stopped in W, the counts of W and W + 1 still arrive.
TEST(Cia6526Timing, StartAndStopTakeTwoClocks) {
  CiaMachine m(Model::Mos6526);
  m.load(0x1000, {0x78, 0x4C, 0x01, 0x10});
  m.c64.cpu.jumpTo(0x1000);
  m.c64.write(0xDC04, 0x00);
  m.c64.write(0xDC05, 0x10);  // stopped: $1000 loaded in the next clock
  for (int i = 0; i < 3; ++i) m.c64.tick();
  const uint64_t w = m.c64.cycles();
  m.c64.write(0xDC0E, 0x01);
  std::vector<uint8_t> low;
  for (int i = 0; i < 5; ++i) {
    m.c64.tick();
    low.push_back(m.c64.read(0xDC04));
  }
  EXPECT_EQ(low, (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xFE, 0xFD}));  // reads in W+1 .. W+5
  ASSERT_EQ(m.c64.cycles(), w + 5);
  m.c64.write(0xDC0E, 0x00);  // stop in W + 5: counts of W + 5 and W + 6 arrive
  for (int i = 0; i < 10; ++i) m.c64.tick();
  EXPECT_EQ(m.c64.read(0xDC04), 0xFB);
  EXPECT_EQ(m.c64.read(0xDC05), 0x0F);
}

}  // namespace
}  // namespace pw::emu
