// Interrupt, RDY and SO behaviour of the NMOS 6502: when IRQ and NMI are recognised, how
// the I flag and its latency after CLI/SEI/PLP gate IRQ, the taken-branch delay, the NMI
// edge, BRK taken over by NMI, RDY stalling reads only, SO setting V on its edge.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "emu/cpu/m6502.h"
#include "test_bus.h"

namespace {

using pw::emu::M6502;
using pw::test::RamBus;

constexpr uint16_t kProgram = 0x0200;
constexpr uint16_t kIrqHandler = 0x0400;
constexpr uint16_t kNmiHandler = 0x0480;
constexpr uint8_t kNop = 0xEA;
constexpr uint8_t kRti = 0x40;

struct Rig {
  std::unique_ptr<RamBus> bus = std::make_unique<RamBus>();
  M6502 cpu;

  Rig() {
    for (uint16_t addr = kProgram; addr < 0x0380; ++addr) bus->ram[addr] = kNop;
    bus->ram[0xFFFE] = kIrqHandler & 0xFF;
    bus->ram[0xFFFF] = kIrqHandler >> 8;
    bus->ram[0xFFFA] = kNmiHandler & 0xFF;
    bus->ram[0xFFFB] = kNmiHandler >> 8;
    bus->ram[kIrqHandler] = kRti;
    bus->ram[kNmiHandler] = kRti;
    cpu.s = 0xFF;
    cpu.p = 0x20;  // I clear
  }
  void start(uint16_t origin, const std::vector<uint8_t>& code, uint16_t at = kProgram) {
    bus->load(at, code);
    cpu.jumpTo(origin);
  }
  void run(int ticks) {
    for (int i = 0; i < ticks; ++i) cpu.tick(*bus);
  }
  // Runs until the CPU is about to fetch at addr; false if it does not within the limit.
  bool runUntilFetchAt(uint16_t addr, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      cpu.tick(*bus);
      if (cpu.atFetch() && cpu.pc == addr) return true;
    }
    return false;
  }
  // The return address and status an interrupt sequence pushed last.
  [[nodiscard]] uint16_t pushedReturn() const {
    return static_cast<uint16_t>(bus->ram[0x0100 + uint8_t(cpu.s + 2)] | (bus->ram[0x0100 + uint8_t(cpu.s + 3)] << 8));
  }
  [[nodiscard]] uint8_t pushedStatus() const { return bus->ram[0x0100 + uint8_t(cpu.s + 1)]; }
};

// When an IRQ raised after a number of ticks is taken: the return address it pushes names
// the first instruction that did not run. The line is set between ticks, so "after n ticks"
// means the line went low during cycle n.
struct IrqLatencyCase {
  const char* what;
  std::vector<uint8_t> code;  // at $0200 unless origin says otherwise; NOPs follow
  uint8_t status;             // P at the start
  int ticksBeforeIrq;
  uint16_t expectedReturn;
  uint16_t origin = kProgram;
};

void PrintTo(const IrqLatencyCase& c, std::ostream* os) { *os << c.what; }

const IrqLatencyCase kIrqLatency[] = {
    {"NOP: low from the start, taken after it", {kNop}, 0x20, 0, 0x0201},
    {"NOP: low during its first cycle, still taken after it", {kNop}, 0x20, 1, 0x0201},
    {"NOP: low during its last cycle, taken one instruction later", {kNop}, 0x20, 2, 0x0202},
    {"LDA $1000 (4 cycles): low during cycle 3, taken after it", {0xAD, 0x00, 0x10}, 0x20, 3, 0x0203},
    {"LDA $1000: low during cycle 4, one later", {0xAD, 0x00, 0x10}, 0x20, 4, 0x0204},
    {"BEQ not taken: low during cycle 1, taken after it", {0xF0, 0x10}, 0x20, 1, 0x0202},
    {"BNE taken, same page: low during cycle 1, taken after it", {0xD0, 0x00}, 0x20, 1, 0x0202},
    {"BNE taken, same page: low during cycle 2, the branch delays it one instruction",
     {0xD0, 0x00}, 0x20, 2, 0x0203},
    {"BNE taken into the next page: low during cycle 3, taken after it",
     {0xD0, 0x01}, 0x20, 3, 0x0300, 0x02FD},
    {"CLI with the line low: the next instruction runs first", {0x58}, 0x24, 0, 0x0202},
    {"SEI with the line low: taken right after SEI", {0x78}, 0x20, 0, 0x0201},
    {"PLP clearing I: the next instruction runs first", {0x28}, 0x24, 0, 0x0202},
    {"I set and no CLI: never taken", {kNop}, 0x24, 0, 0x0000},
};

class M6502IrqLatency : public ::testing::TestWithParam<IrqLatencyCase> {};

TEST_P(M6502IrqLatency, IrqIsTakenAtTheRightInstruction) {
  const IrqLatencyCase& t = GetParam();
  Rig rig;
  rig.bus->ram[0x01FF] = 0x20;  // what PLP pulls: I clear
  rig.cpu.s = 0xFE;
  rig.cpu.p = t.status;
  rig.start(t.origin, t.code, t.origin);
  rig.run(t.ticksBeforeIrq);
  rig.cpu.setIrq(true);
  const bool taken = rig.runUntilFetchAt(kIrqHandler, 60);
  if (t.expectedReturn == 0) {
    EXPECT_FALSE(taken) << t.what;
    return;
  }
  ASSERT_TRUE(taken) << t.what;
  EXPECT_EQ(rig.pushedReturn(), t.expectedReturn) << t.what;
  EXPECT_EQ(rig.pushedStatus() & M6502::B, 0) << "an IRQ pushes B clear";
  EXPECT_TRUE(rig.cpu.p & M6502::I);
}

INSTANTIATE_TEST_SUITE_P(Table, M6502IrqLatency, ::testing::ValuesIn(kIrqLatency));

TEST(M6502Irq, SeiPushesIsetWhenTheIrqSlipsThrough) {
  Rig rig;
  rig.start(kProgram, {0x78});  // SEI
  rig.cpu.setIrq(true);
  ASSERT_TRUE(rig.runUntilFetchAt(kIrqHandler));
  EXPECT_TRUE(rig.pushedStatus() & M6502::I);
}

TEST(M6502Irq, LevelHeldLowReentersAfterEveryRtiAndStopsWhenReleased) {
  Rig rig;
  rig.start(kProgram, {kNop});
  rig.cpu.setIrq(true);
  rig.run(2);
  EXPECT_TRUE(rig.cpu.atFetch());
  EXPECT_TRUE(rig.cpu.startsInterrupt()) << "the fetch at $0201 turns into the IRQ sequence";
  for (int entry = 0; entry < 3; ++entry) {
    ASSERT_TRUE(rig.runUntilFetchAt(kIrqHandler)) << "entry " << entry;
    EXPECT_EQ(rig.pushedReturn(), 0x0201) << "RTI restores I clear at once: no main instruction in between";
  }
  rig.cpu.setIrq(false);
  ASSERT_TRUE(rig.runUntilFetchAt(0x0201));
  EXPECT_FALSE(rig.runUntilFetchAt(kIrqHandler, 100));
}

TEST(M6502Irq, PulseWhileIsetIsForgotten) {
  Rig rig;
  rig.cpu.p = 0x24;
  rig.start(kProgram, {kNop, 0x58});  // NOP, CLI
  rig.cpu.setIrq(true);
  rig.run(1);
  rig.cpu.setIrq(false);  // gone before I clears: a level input keeps no memory
  EXPECT_FALSE(rig.runUntilFetchAt(kIrqHandler, 100));
}

TEST(M6502Nmi, EdgeInTheLastCycleWaitsOneInstruction) {
  for (const auto& [ticksBefore, expectedReturn] : {std::pair{1, 0x0201}, std::pair{2, 0x0202}}) {
    Rig rig;
    rig.start(kProgram, {kNop});
    rig.run(ticksBefore);
    rig.cpu.setNmi(true);
    ASSERT_TRUE(rig.runUntilFetchAt(kNmiHandler)) << ticksBefore;
    EXPECT_EQ(rig.pushedReturn(), expectedReturn) << "edge after " << ticksBefore << " ticks of a NOP";
  }
}

TEST(M6502Nmi, HeldLowFiresOnceAndAgainOnlyAfterANewEdge) {
  Rig rig;
  rig.cpu.p = 0x24;  // I set does not mask NMI
  rig.start(kProgram, {kNop});
  rig.cpu.setNmi(true);
  ASSERT_TRUE(rig.runUntilFetchAt(kNmiHandler));
  EXPECT_EQ(rig.pushedReturn(), 0x0201);
  EXPECT_FALSE(rig.runUntilFetchAt(kNmiHandler, 100)) << "held low: no second NMI";
  rig.cpu.setNmi(false);
  rig.run(4);
  EXPECT_FALSE(rig.runUntilFetchAt(kNmiHandler, 50)) << "the rising edge does nothing";
  rig.cpu.setNmi(true);
  EXPECT_TRUE(rig.runUntilFetchAt(kNmiHandler));
}

TEST(M6502Nmi, ShortPulseBetweenTicksIsStillTaken) {
  Rig rig;
  rig.start(kProgram, {kNop});
  rig.cpu.setNmi(true);
  rig.cpu.setNmi(false);
  EXPECT_TRUE(rig.runUntilFetchAt(kNmiHandler));
}

TEST(M6502Nmi, EdgeDuringBrkTakesOverItsVector) {
  Rig rig;
  rig.start(kProgram, {0x00, 0x00});  // BRK
  rig.run(3);                          // fetch, padding, push PCH
  rig.cpu.setNmi(true);
  ASSERT_TRUE(rig.runUntilFetchAt(kNmiHandler, 10));
  EXPECT_EQ(rig.pushedReturn(), 0x0202);
  EXPECT_TRUE(rig.pushedStatus() & M6502::B) << "the pushed status still says BRK";
  EXPECT_FALSE(rig.runUntilFetchAt(kIrqHandler, 40)) << "the NMI was used up";
}

TEST(M6502Nmi, OneHandlerInstructionRunsBeforeTheNextInterrupt) {
  Rig rig;
  rig.bus->ram[kIrqHandler] = kNop;
  rig.bus->ram[kIrqHandler + 1] = kRti;
  rig.start(kProgram, {kNop});
  rig.cpu.setIrq(true);
  ASSERT_TRUE(rig.runUntilFetchAt(kIrqHandler));
  rig.cpu.setNmi(true);  // arrives as the IRQ handler starts
  ASSERT_TRUE(rig.runUntilFetchAt(kNmiHandler, 20));
  EXPECT_EQ(rig.pushedReturn(), kIrqHandler + 1);
}

TEST(M6502Rdy, StallsOnReadCyclesButLetsWritesGoOn) {
  Rig rig;
  rig.cpu.s = 0xFF;
  rig.start(kProgram, {0x20, 0x00, 0x03});  // JSR $0300: reads, two pushes, a read
  rig.run(3);                                // fetch, low byte, stack read
  rig.bus->logging = true;
  rig.cpu.setRdy(false);
  rig.run(5);
  ASSERT_EQ(rig.bus->log.size(), 5u);
  EXPECT_TRUE(rig.bus->log[0].write);
  EXPECT_EQ(rig.bus->log[0].addr, 0x01FF);
  EXPECT_TRUE(rig.bus->log[1].write);
  EXPECT_EQ(rig.bus->log[1].addr, 0x01FE);
  for (int i = 2; i < 5; ++i) {
    EXPECT_FALSE(rig.bus->log[i].write);
    EXPECT_EQ(rig.bus->log[i].addr, 0x0202) << "the stalled read repeats its address";
  }
  EXPECT_FALSE(rig.cpu.atFetch());
  EXPECT_EQ(rig.cpu.cycles(), 8u);
  rig.cpu.setRdy(true);
  rig.run(1);  // the high byte read completes the JSR
  EXPECT_TRUE(rig.cpu.atFetch());
  EXPECT_EQ(rig.cpu.pc, 0x0300);
}

TEST(M6502Rdy, StalledCpuStillLatchesAnNmiEdge) {
  Rig rig;
  rig.start(kProgram, {kNop});
  rig.cpu.setRdy(false);
  rig.run(3);
  rig.cpu.setNmi(true);
  rig.cpu.setNmi(false);
  rig.run(3);
  rig.cpu.setRdy(true);
  EXPECT_TRUE(rig.runUntilFetchAt(kNmiHandler, 20));
}

TEST(M6502So, FallingEdgeSetsVOnlyOnce) {
  Rig rig;
  // BVC * loop as the drive waits for a byte: 50 FE
  rig.start(kProgram, {0x50, 0xFE});
  rig.run(20);
  EXPECT_EQ(rig.cpu.pc & 0xFFF0, 0x0200) << "waiting";
  rig.cpu.setSo(true);
  EXPECT_TRUE(rig.cpu.p & M6502::V);
  EXPECT_TRUE(rig.runUntilFetchAt(0x0202, 10)) << "BVC falls through";
  rig.cpu.p &= static_cast<uint8_t>(~M6502::V);  // CLV
  rig.cpu.setSo(true);                            // still held low
  EXPECT_FALSE(rig.cpu.p & M6502::V);
  rig.cpu.setSo(false);
  EXPECT_FALSE(rig.cpu.p & M6502::V) << "the rising edge does nothing";
  rig.cpu.setSo(true);
  EXPECT_TRUE(rig.cpu.p & M6502::V);
}

}  // namespace
