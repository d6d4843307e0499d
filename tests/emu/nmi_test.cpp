// CIA 2's timer interrupts reach the 6510 as NMIs: an edge, taken once per falling /NMI,
// through the vector at $FFFA as the banking shows it.
#include <gtest/gtest.h>

#include <vector>

#include "emu/machines/c64.h"

namespace pw::emu {
namespace {

constexpr uint16_t kMain = 0x1000, kRamHandler = 0x1200, kRomHandler = 0x1300;

struct NmiRun {
  std::vector<uint64_t> entries;  // cycles of the handler's first fetch
  std::vector<uint64_t> loopFetches;  // cycles of the main loop's JMP fetches
  uint64_t start = 0;  // the cycle of the write that started the timer
};

// Main program: $01 = port, CIA 2 timer A latch `latch`, its interrupt on, started in
// continuous mode; then JMP *. The handlers count in $04 and acknowledge (read $DD0D) when
// `acknowledge`, else they leave CIA 2's /NMI low.
NmiRun runNmi(Cia6526::Model model, uint8_t port, uint16_t latch, bool acknowledge, uint64_t cycles) {
  C64 c64;
  std::vector<uint8_t> basic(C64::kBasicSize, 0), kernal(C64::kKernalSize, 0);
  // The KERNAL's NMI vector points at the ROM handler.
  kernal[0x1FFA] = kRomHandler & 0xFF;
  kernal[0x1FFB] = kRomHandler >> 8;
  EXPECT_TRUE(c64.loadRom(basic, kernal));
  c64.setCiaModel(model);
  c64.reset();
  const std::vector<uint8_t> main = {
      0x78,                    // SEI (NMIs come anyway)
      0xA9, 0x2F, 0x85, 0x00,  // LDA #$2F : STA $00
      0xA9, port, 0x85, 0x01,  // LDA #port : STA $01
      0xA9, static_cast<uint8_t>(latch & 0xFF), 0x8D, 0x04, 0xDD,  // latch low
      0xA9, static_cast<uint8_t>(latch >> 8), 0x8D, 0x05, 0xDD,    // latch high
      0xA9, 0x81, 0x8D, 0x0D, 0xDD,  // timer A interrupt on
      0xA9, 0x11, 0x8D, 0x0E, 0xDD,  // start, continuous, force load
      0x4C, 0x1D, 0x10,              // 101D JMP $101D
  };
  std::copy(main.begin(), main.end(), c64.ram.begin() + kMain);
  for (uint16_t h : {kRamHandler, kRomHandler}) {
    std::vector<uint8_t> handler = {0xE6, 0x04};  // INC $04
    if (acknowledge) handler.insert(handler.end(), {0xAD, 0x0D, 0xDD});  // LDA $DD0D
    handler.push_back(0x40);  // RTI
    std::copy(handler.begin(), handler.end(), c64.ram.begin() + h);
  }
  c64.ram[0xFFFA] = kRamHandler & 0xFF;
  c64.ram[0xFFFB] = kRamHandler >> 8;
  c64.cpu.jumpTo(kMain);
  NmiRun out;
  while (!(c64.cpu.nextIsWrite() && c64.cpu.nextAddress() == 0xDD0E)) c64.tick();
  out.start = c64.cycles();
  for (uint64_t i = 0; i < cycles; ++i) {
    if (c64.cpu.atFetch()) {
      if (c64.cpu.pc == 0x101D) out.loopFetches.push_back(c64.cycles());
      if (c64.cpu.pc == kRamHandler || c64.cpu.pc == kRomHandler) out.entries.push_back(c64.cycles());
    }
    c64.tick();
  }
  EXPECT_EQ(c64.ram[0x04], out.entries.size());
  return out;
}

// Latch 999: underflows at start + 1001 + 1000 k. /NMI follows two clocks later on the 6526,
// one on the 6526A, and the machine sees it from the cycle after; the NMI starts after the
// first JMP whose last cycle is at or after that, its handler's first fetch 7 cycles later.
TEST(Nmi, EntersSevenCyclesAfterTheInstructionThatSawCia2sUnderflow) {
  for (Cia6526::Model model : {Cia6526::Model::Mos6526, Cia6526::Model::Mos6526A}) {
    SCOPED_TRACE(model == Cia6526::Model::Mos6526A ? "6526A" : "6526");
    const NmiRun r = runNmi(model, 0x35, 999, true, 6500);
    ASSERT_EQ(r.entries.size(), 6u);
    const uint64_t delay = model == Cia6526::Model::Mos6526A ? 1 : 2;
    for (std::size_t k = 0; k < r.entries.size(); ++k) {
      const uint64_t low = r.start + 1001 + 1000 * k + delay + 1;
      uint64_t expected = 0;
      for (uint64_t s : r.loopFetches)
        if (s + 2 >= low) {
          expected = s + 3 + 7;
          break;
        }
      EXPECT_EQ(r.entries[k], expected) << "NMI " << k;
    }
  }
}

TEST(Nmi, NoSecondNmiWhileCia2HoldsTheLineUnacknowledged) {
  // Twenty underflows, the first NMI never acknowledged: /NMI stays low, no new edge.
  const NmiRun held = runNmi(Cia6526::Model::Mos6526, 0x35, 999, false, 20'500);
  EXPECT_EQ(held.entries.size(), 1u);
  const NmiRun acked = runNmi(Cia6526::Model::Mos6526, 0x35, 999, true, 20'500);
  EXPECT_EQ(acked.entries.size(), 20u);
}

TEST(Nmi, TheVectorIsReadThroughTheBanking) {
  struct Case {
    uint8_t port;
    uint16_t handler;
  };
  for (Case c : {Case{0x35, kRamHandler}, Case{0x34, kRamHandler}, Case{0x36, kRomHandler}, Case{0x37, kRomHandler}}) {
    SCOPED_TRACE(static_cast<int>(c.port));
    C64 c64;
    std::vector<uint8_t> basic(C64::kBasicSize, 0), kernal(C64::kKernalSize, 0);
    kernal[0x1FFA] = kRomHandler & 0xFF;
    kernal[0x1FFB] = kRomHandler >> 8;
    ASSERT_TRUE(c64.loadRom(basic, kernal));
    c64.reset();
    const std::vector<uint8_t> main = {
        0xA9, 0x2F, 0x85, 0x00, 0xA9, 0x35, 0x85, 0x01,  // I/O in
        0xA9, 0x10, 0x8D, 0x04, 0xDD, 0xA9, 0x00, 0x8D, 0x05, 0xDD,  // latch 16
        0xA9, 0x81, 0x8D, 0x0D, 0xDD, 0xA9, 0x19, 0x8D, 0x0E, 0xDD,  // one-shot, force load
        0xA9, c.port, 0x85, 0x01,  // the banking under test
        0x4C, 0x20, 0x10,  // 1020 JMP $1020
    };
    std::copy(main.begin(), main.end(), c64.ram.begin() + kMain);
    c64.ram[0xFFFA] = kRamHandler & 0xFF;
    c64.ram[0xFFFB] = kRamHandler >> 8;
    c64.ram[kRamHandler] = c64.ram[kRomHandler] = 0x4C;  // JMP * in each handler
    c64.ram[kRamHandler + 1] = kRamHandler & 0xFF;
    c64.ram[kRamHandler + 2] = kRamHandler >> 8;
    c64.ram[kRomHandler + 1] = kRomHandler & 0xFF;
    c64.ram[kRomHandler + 2] = kRomHandler >> 8;
    c64.cpu.jumpTo(kMain);
    for (int i = 0; i < 400; ++i) c64.tick();
    EXPECT_EQ(c64.cpu.pc & 0xFF00, c.handler & 0xFF00);
  }
}

}  // namespace
}  // namespace pw::emu
