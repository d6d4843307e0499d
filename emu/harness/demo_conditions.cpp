#include "emu/harness/demo_conditions.h"

#include <algorithm>
#include <cmath>

namespace pw::emu {

namespace {

constexpr uint32_t kCyclesPerFrame = 63 * 312;
constexpr uint32_t kInterruptEntry = 7;      // the IRQ/NMI sequence
constexpr uint32_t kOuterPass = 2 + 256 * 5 - 1 + 2 + 3;  // LDX #0, 256 x DEX/BNE, DEY, BNE

// Emits 6502 code and counts the cycles of the path it usually takes.
struct Emitter {
  std::vector<uint8_t> bytes;
  uint16_t base = 0;
  uint32_t cycles = 0;

  [[nodiscard]] uint16_t here() const { return static_cast<uint16_t>(base + bytes.size()); }
  void op(std::initializer_list<uint8_t> b, uint32_t c) {
    bytes.insert(bytes.end(), b);
    cycles += c;
  }
  void abs(uint8_t opcode, uint16_t addr, uint32_t c) {
    op({opcode, static_cast<uint8_t>(addr & 0xFF), static_cast<uint8_t>(addr >> 8)}, c);
  }
  // A 16-bit counter: INC lo, BNE +3, INC hi.
  void count16(uint16_t addr) {
    abs(0xEE, addr, 6);
    op({0xD0, 0x03}, 3);
    abs(0xEE, static_cast<uint16_t>(addr + 1), 0);
  }
  // About `n` cycles of delay loops (X and Y are free).
  void burn(uint32_t n) {
    if (n >= kOuterPass + 200) {
      const uint32_t outer = std::min<uint32_t>(255, (n - 100) / kOuterPass);
      const uint16_t loop = static_cast<uint16_t>(here() + 2);
      op({0xA0, static_cast<uint8_t>(outer)}, 0);  // LDY #outer
      op({0xA2, 0x00}, 2);                         // LDX #0
      op({0xCA}, 0);                               // DEX
      op({0xD0, 0xFD}, 0);                         // BNE DEX
      op({0x88}, 0);                               // DEY
      const auto back = static_cast<uint8_t>(loop - (here() + 2));
      op({0xD0, back}, 0);                         // BNE LDX
      const uint32_t spent = 2 + outer * kOuterPass - 1;
      cycles += spent;
      n = n > spent ? n - spent : 0;
    }
    if (n >= 6) {
      const uint32_t r = std::clamp<uint32_t>((n - 1) / 5, 1, 255);
      op({0xA2, static_cast<uint8_t>(r)}, 2);  // LDX #r
      op({0xCA}, 0);                           // DEX
      op({0xD0, 0xFD}, 0);                     // BNE DEX
      cycles += 5 * r - 1;
    }
  }
  void saveXY() { op({0x8A, 0x48, 0x98, 0x48}, 2 + 3 + 2 + 3); }     // TXA PHA TYA PHA
  void restoreXY() { op({0x68, 0xA8, 0x68, 0xAA}, 4 + 2 + 4 + 2); }  // PLA TAY PLA TAX
};

}  // namespace

DemoCode demoCode(const DemoConditions& c) {
  DemoCode out;
  const uint16_t base = c.codeAddress;
  out.address = base;
  out.irqCount = base;
  out.irqAllRamCount = static_cast<uint16_t>(base + 2);
  out.nmiCount = static_cast<uint16_t>(base + 3);
  const auto scrollIndex = static_cast<uint16_t>(base + 5);
  Emitter e;
  e.base = base;
  e.bytes = {0, 0, 0, 0, 0, static_cast<uint8_t>(c.d011 & 7), 0, 0};
  out.parkLoop = e.here();
  e.abs(0x4C, out.parkLoop, 0);  // JMP *

  // The raster interrupt.
  out.irqHandler = e.here();
  e.cycles = kInterruptEntry;
  e.op({0x48}, 3);                          // PHA
  e.op({0xA5, 0x01}, 3);                    // LDA $01
  e.op({0x48}, 3);                          // PHA
  e.op({0xC9, 0x34}, 2);                    // CMP #$34
  e.op({0xD0, 0x03}, 3);                    // BNE +3
  e.abs(0xEE, out.irqAllRamCount, 0);       // INC all-RAM count
  e.op({0xA9, 0x35, 0x85, 0x01}, 2 + 3);    // LDA #$35 : STA $01
  e.count16(out.irqCount);
  e.op({0xA9, 0xFF}, 2);                    // LDA #$FF
  e.abs(0x8D, 0xD019, 4);                   // STA $D019
  e.saveXY();
  if (c.scrollEveryFrame) {
    const auto keep = static_cast<uint8_t>((c.d011 & 0x78) | ((c.rasterLine & 0x100) ? 0x80 : 0));
    e.abs(0xAE, scrollIndex, 4);            // LDX index
    e.op({0xE8, 0x8A, 0x29, 0x07}, 2 + 2 + 2);  // INX : TXA : AND #7
    e.abs(0x8D, scrollIndex, 4);            // STA index
    e.op({0x09, keep}, 2);                  // ORA #other bits
    e.abs(0x8D, 0xD011, 4);                 // STA $D011
  }
  constexpr uint32_t kIrqTail = 12 + 4 + 3 + 4 + 6;  // restore X Y, PLA STA $01 PLA RTI
  const double share = std::clamp(c.irqShare, 0.0, 0.9);
  const auto target = static_cast<uint32_t>(std::lround(share * kCyclesPerFrame));
  if (target > e.cycles + kIrqTail) e.burn(target - e.cycles - kIrqTail);
  e.restoreXY();
  e.op({0x68, 0x85, 0x01, 0x68, 0x40}, 4 + 3 + 4 + 6);  // PLA : STA $01 : PLA : RTI
  out.irqCycles = static_cast<uint16_t>(e.cycles);

  // The NMI of CIA 2's timer.
  out.nmiHandler = e.here();
  e.cycles = kInterruptEntry;
  e.op({0x48, 0xA5, 0x01, 0x48}, 3 + 3 + 3);  // PHA : LDA $01 : PHA
  e.op({0xA9, 0x35, 0x85, 0x01}, 2 + 3);      // LDA #$35 : STA $01
  e.abs(0xAD, 0xDD0D, 4);                     // LDA $DD0D: acknowledge
  e.count16(out.nmiCount);
  e.saveXY();
  constexpr uint32_t kNmiTail = 12 + 4 + 3 + 4 + 6;
  if (c.nmiCycles > e.cycles + kNmiTail) e.burn(c.nmiCycles - e.cycles - kNmiTail);
  e.restoreXY();
  e.op({0x68, 0x85, 0x01, 0x68, 0x40}, 4 + 3 + 4 + 6);
  out.nmiHandlerCycles = static_cast<uint16_t>(e.cycles);

  out.bytes = std::move(e.bytes);
  return out;
}

}  // namespace pw::emu
