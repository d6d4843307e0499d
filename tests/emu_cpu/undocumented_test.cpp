// The undocumented NMOS opcodes: a cycle count for every one of the 256 opcodes, and what
// the stable combinations (LAX, SAX, DCP, ISC, SLO, RLA, SRE, RRA, ANC, ALR, ARR, SBX and
// the SHx stores) do.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "emu/cpu/m6502.h"
#include "test_bus.h"

namespace {

using pw::emu::M6502;

constexpr int J = 0;  // jams the CPU

// Cycles with all memory 0 (operands 0, no page crossed), X = Y = 0 and P = $24, so every
// branch with a clear flag is taken (3) and every branch on a set flag is not (2).
constexpr int kCycles[256] = {
    // 0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F
    7, 6, J, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,  // 0x: BRK ORA JAM SLO NOP ORA ASL SLO PHP ORA ASL ANC NOP ORA ASL SLO
    3, 5, J, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 1x: BPL ORA JAM SLO NOP ORA ASL SLO CLC ORA NOP SLO NOP ORA ASL SLO
    6, 6, J, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // 2x: JSR AND JAM RLA BIT AND ROL RLA PLP AND ROL ANC BIT AND ROL RLA
    2, 5, J, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 3x: BMI AND JAM RLA NOP AND ROL RLA SEC AND NOP RLA NOP AND ROL RLA
    6, 6, J, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,  // 4x: RTI EOR JAM SRE NOP EOR LSR SRE PHA EOR LSR ALR JMP EOR LSR SRE
    3, 5, J, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 5x: BVC EOR JAM SRE NOP EOR LSR SRE CLI EOR NOP SRE NOP EOR LSR SRE
    6, 6, J, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,  // 6x: RTS ADC JAM RRA NOP ADC ROR RRA PLA ADC ROR ARR JMP ADC ROR RRA
    2, 5, J, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 7x: BVS ADC JAM RRA NOP ADC ROR RRA SEI ADC NOP RRA NOP ADC ROR RRA
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // 8x: NOP STA NOP SAX STY STA STX SAX DEY NOP TXA XAA STY STA STX SAX
    3, 6, J, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,  // 9x: BCC STA JAM SHA STY STA STX SAX TYA STA TXS TAS SHY STA SHX SHA
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // Ax: LDY LDA LDX LAX LDY LDA LDX LAX TAY LDA TAX LXA LDY LDA LDX LAX
    2, 5, J, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,  // Bx: BCS LDA JAM LAX LDY LDA LDX LAX CLV LDA TSX LAS LDY LDA LDX LAX
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // Cx: CPY CMP NOP DCP CPY CMP DEC DCP INY CMP DEX SBX CPY CMP DEC DCP
    3, 5, J, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // Dx: BNE CMP JAM DCP NOP CMP DEC DCP CLD CMP NOP DCP NOP CMP DEC DCP
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // Ex: CPX SBC NOP ISC CPX SBC INC ISC INX SBC NOP SBC CPX SBC INC ISC
    2, 5, J, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // Fx: BEQ SBC JAM ISC NOP SBC INC ISC SED SBC NOP ISC NOP SBC INC ISC
};

TEST(M6502AllOpcodes, EveryOpcodeTakesItsCyclesOrJams) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    auto bus = std::make_unique<pw::test::RamBus>();
    bus->ram[0x0200] = static_cast<uint8_t>(opcode);
    M6502 cpu;
    cpu.p = 0x24;
    cpu.jumpTo(0x0200);
    int ticks = 0;
    do {
      cpu.tick(*bus);
      ++ticks;
    } while (!cpu.atFetch() && !cpu.jammed() && ticks < 20);
    if (kCycles[opcode] == J) {
      EXPECT_TRUE(cpu.jammed()) << "opcode $" << std::hex << opcode;
    } else {
      EXPECT_FALSE(cpu.jammed()) << "opcode $" << std::hex << opcode;
      EXPECT_EQ(ticks, kCycles[opcode]) << "opcode $" << std::hex << opcode;
    }
  }
}

struct UndocumentedCase {
  const char* what;
  std::vector<uint8_t> code;  // at $0200
  uint8_t a, x, y, p;
  uint8_t memoryIn;  // at $10 (and at $10FF for the SHx stores)
  uint8_t wantA, wantX, wantP, wantMemory;
  uint16_t memoryAt = 0x0010;
};

void PrintTo(const UndocumentedCase& c, std::ostream* os) { *os << c.what; }

// P: $20 = nothing set; C $01, Z $02, D $08, V $40, N $80.
const UndocumentedCase kUndocumented[] = {
    {"LAX $10 loads A and X", {0xA7, 0x10}, 0x00, 0x00, 0, 0x20, 0x85, 0x85, 0x85, 0xA0, 0x85},
    {"SAX $10 stores A AND X", {0x87, 0x10}, 0xF0, 0x3C, 0, 0x20, 0x00, 0xF0, 0x3C, 0x20, 0x30},
    {"DCP $10 decrements, then compares", {0xC7, 0x10}, 0x40, 0, 0, 0x20, 0x41, 0x40, 0, 0x23, 0x40},
    {"ISC $10 increments, then subtracts", {0xE7, 0x10}, 0x20, 0, 0, 0x21, 0x0F, 0x10, 0, 0x21, 0x10},
    {"ISC $10 in decimal mode", {0xE7, 0x10}, 0x20, 0, 0, 0x29, 0x08, 0x11, 0, 0x29, 0x09},
    {"SLO $10 shifts left, then ORs", {0x07, 0x10}, 0x01, 0, 0, 0x20, 0x81, 0x03, 0, 0x21, 0x02},
    {"RLA $10 rotates left, then ANDs", {0x27, 0x10}, 0x0F, 0, 0, 0x21, 0x41, 0x03, 0, 0x20, 0x83},
    {"SRE $10 shifts right, then EORs", {0x47, 0x10}, 0xFF, 0, 0, 0x20, 0x03, 0xFE, 0, 0xA1, 0x01},
    {"RRA $10 rotates right, then adds the carry out", {0x67, 0x10}, 0x10, 0, 0, 0x20, 0x03, 0x12, 0, 0x20, 0x01},
    {"ANC #$80 copies N into C", {0x0B, 0x80}, 0xFF, 0, 0, 0x20, 0, 0x80, 0, 0xA1, 0},
    {"ALR #$03 ANDs, then shifts right", {0x4B, 0x03}, 0xFF, 0, 0, 0x20, 0, 0x01, 0, 0x21, 0},
    {"ARR #$FF rotates the AND result, C = bit 6, V = bit 6 ^ bit 5", {0x6B, 0xFF}, 0xC0, 0, 0, 0x21, 0,
     0xE0, 0, 0xA1, 0},
    {"ARR #$FF with bit 6 != bit 5 sets V", {0x6B, 0xFF}, 0x40, 0, 0, 0x20, 0, 0x20, 0, 0x60, 0},
    {"SBX #$05: X = (A AND X) - 5", {0xCB, 0x05}, 0x0F, 0x07, 0, 0x20, 0, 0x0F, 0x02, 0x21, 0},
    {"SBC #$01 twin at $EB", {0xEB, 0x01}, 0x05, 0, 0, 0x21, 0, 0x04, 0, 0x21, 0},
    {"SHX $10FF,Y stores X AND (high byte + 1)", {0x9E, 0xFF, 0x10}, 0, 0xFF, 0, 0x20, 0x00, 0, 0xFF, 0x20,
     0x11, 0x10FF},
    {"NOP $10 reads and changes nothing", {0x04, 0x10}, 0x12, 0x34, 0, 0x20, 0x99, 0x12, 0x34, 0x20, 0x99},
};

class M6502Undocumented : public ::testing::TestWithParam<UndocumentedCase> {};

TEST_P(M6502Undocumented, ResultMatchesTheNmosChip) {
  const UndocumentedCase& t = GetParam();
  auto bus = std::make_unique<pw::test::RamBus>();
  bus->load(0x0200, t.code);
  bus->ram[t.memoryAt] = t.memoryIn;
  M6502 cpu;
  cpu.a = t.a;
  cpu.x = t.x;
  cpu.y = t.y;
  cpu.p = t.p;
  cpu.jumpTo(0x0200);
  do cpu.tick(*bus);
  while (!cpu.atFetch() && cpu.cycles() < 20);
  EXPECT_EQ(cpu.a, t.wantA) << t.what;
  EXPECT_EQ(cpu.x, t.wantX) << t.what;
  EXPECT_EQ(cpu.p, t.wantP) << t.what;
  EXPECT_EQ(bus->ram[t.memoryAt], t.wantMemory) << t.what;
}

INSTANTIATE_TEST_SUITE_P(Table, M6502Undocumented, ::testing::ValuesIn(kUndocumented));

}  // namespace
