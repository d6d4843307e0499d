// Cycle counts of single instructions, with the page-crossing and branch extras, and the
// reset sequence.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "emu/cpu/m6502.h"
#include "test_bus.h"

namespace {

using pw::emu::M6502;

struct TimedInstruction {
  const char* mnemonic;
  std::vector<uint8_t> bytes;
  uint8_t x, y;
  int cycles;
  uint16_t origin = 0x0200;
};

void PrintTo(const TimedInstruction& t, std::ostream* os) { *os << t.mnemonic; }

// Zero page $80/$81 holds the pointer $10FF, so (zp),y with y >= 1 crosses a page.
const TimedInstruction kTimings[] = {
    {"LDA #$01", {0xA9, 0x01}, 0, 0, 2},
    {"LDA $80", {0xA5, 0x80}, 0, 0, 3},
    {"LDA $80,X", {0xB5, 0x80}, 1, 0, 4},
    {"LDA $1000", {0xAD, 0x00, 0x10}, 0, 0, 4},
    {"LDA $10FF,X  same page", {0xBD, 0xFF, 0x10}, 0, 0, 4},
    {"LDA $10FF,X  page crossed", {0xBD, 0xFF, 0x10}, 1, 0, 5},
    {"LDA $10FF,Y  page crossed", {0xB9, 0xFF, 0x10}, 0, 1, 5},
    {"STA $10FF,X  same page, still 5", {0x9D, 0xFF, 0x10}, 0, 0, 5},
    {"LDA ($80,X)", {0xA1, 0x80}, 0, 0, 6},
    {"LDA ($80),Y  same page", {0xB1, 0x80}, 0, 0, 5},
    {"LDA ($80),Y  page crossed", {0xB1, 0x80}, 0, 1, 6},
    {"STA ($80),Y  same page, still 6", {0x91, 0x80}, 0, 0, 6},
    {"ASL A", {0x0A}, 0, 0, 2},
    {"INC $80", {0xE6, 0x80}, 0, 0, 5},
    {"INC $80,X", {0xF6, 0x80}, 0, 0, 6},
    {"INC $1000", {0xEE, 0x00, 0x10}, 0, 0, 6},
    {"INC $1000,X  same page, still 7", {0xFE, 0x00, 0x10}, 0, 0, 7},
    {"PHA", {0x48}, 0, 0, 3},
    {"PHP", {0x08}, 0, 0, 3},
    {"PLA", {0x68}, 0, 0, 4},
    {"PLP", {0x28}, 0, 0, 4},
    {"JSR $1000", {0x20, 0x00, 0x10}, 0, 0, 6},
    {"RTS", {0x60}, 0, 0, 6},
    {"RTI", {0x40}, 0, 0, 6},
    {"JMP $1000", {0x4C, 0x00, 0x10}, 0, 0, 3},
    {"JMP ($0080)", {0x6C, 0x80, 0x00}, 0, 0, 5},
    {"BRK", {0x00, 0x00}, 0, 0, 7},
    {"BEQ *+2  not taken (Z clear)", {0xF0, 0x00}, 0, 0, 2},
    {"BNE *+2  taken, same page", {0xD0, 0x00}, 0, 0, 3},
    {"BNE *+3  taken into the next page", {0xD0, 0x01}, 0, 0, 4, 0x02FD},
    {"BNE *-2  taken into the previous page", {0xD0, 0xFC}, 0, 0, 4, 0x0300},
    {"NOP", {0xEA}, 0, 0, 2},
    {"SED", {0xF8}, 0, 0, 2},
};

class M6502Timing : public ::testing::TestWithParam<TimedInstruction> {};

TEST_P(M6502Timing, InstructionTakesItsCycleCount) {
  const TimedInstruction& t = GetParam();
  auto bus = std::make_unique<pw::test::RamBus>();
  bus->ram[0x80] = 0xFF;
  bus->ram[0x81] = 0x10;
  bus->load(t.origin, t.bytes);
  M6502 cpu;
  cpu.x = t.x;
  cpu.y = t.y;
  cpu.p = 0x24;  // I set, Z and the others clear
  cpu.jumpTo(t.origin);
  int ticks = 0;
  do {
    cpu.tick(*bus);
    ++ticks;
  } while (!cpu.atFetch() && ticks < 20);
  EXPECT_EQ(ticks, t.cycles) << t.mnemonic;
}

INSTANTIATE_TEST_SUITE_P(Table, M6502Timing, ::testing::ValuesIn(kTimings));

TEST(M6502Reset, SevenCyclesThenTheResetVectorWithIsetAndStackDownByThree) {
  auto bus = std::make_unique<pw::test::RamBus>();
  bus->ram[0xFFFC] = 0x34;
  bus->ram[0xFFFD] = 0x12;
  M6502 cpu;
  cpu.s = 0x00;
  cpu.p = 0x20;
  cpu.reset();
  bus->logging = true;
  for (int i = 0; i < 7; ++i) {
    EXPECT_FALSE(cpu.atFetch()) << "tick " << i;
    cpu.tick(*bus);
  }
  EXPECT_TRUE(cpu.atFetch());
  EXPECT_EQ(cpu.pc, 0x1234);
  EXPECT_EQ(cpu.s, 0xFD);
  EXPECT_TRUE(cpu.p & M6502::I);
  for (const auto& c : bus->log) EXPECT_FALSE(c.write) << "reset writes nothing, at " << c.addr;
  EXPECT_EQ(bus->log[5].addr, 0xFFFC);
  EXPECT_EQ(bus->log[6].addr, 0xFFFD);
}

TEST(M6502Jam, JamOpcodeStopsTheCpuUntilReset) {
  auto bus = std::make_unique<pw::test::RamBus>();
  bus->load(0x0200, {0x02});  // JAM
  bus->ram[0xFFFC] = 0x00;
  bus->ram[0xFFFD] = 0x02;
  M6502 cpu;
  cpu.jumpTo(0x0200);
  for (int i = 0; i < 10; ++i) cpu.tick(*bus);
  EXPECT_TRUE(cpu.jammed());
  EXPECT_FALSE(cpu.atFetch());
  cpu.reset();
  for (int i = 0; i < 7; ++i) cpu.tick(*bus);
  EXPECT_FALSE(cpu.jammed());
  EXPECT_TRUE(cpu.atFetch());
  EXPECT_EQ(cpu.pc, 0x0200);
}

}  // namespace
