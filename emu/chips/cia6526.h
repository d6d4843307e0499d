// MOS 6526 CIA (the two in the C64), stepped one clock cycle at a time.
//
// Modelled:
// - Ports A and B with data direction registers; a pin set as input floats high unless the
//   outside pulls it low: pin = ((PR & DDR) | ~DDR) & in. Reading a port gives the pins.
// - Timer A and timer B: 16-bit down counters with a latch. A started timer counts
//   N, N-1, ..., 0 and on the next cycle underflows: it reloads N and raises its flag, so the
//   period is N + 1 cycles. One-shot mode (CR bit 3) stops the timer at the underflow. Force
//   load (CR bit 4) copies the latch at once; writing the high latch of a stopped timer loads
//   it too. Timer B counts cycles or timer A underflows (CRB bits 5-6 = 00 or 10).
// - ICR: flags of both timers and FLAG; writing sets (bit 7 = 1) or clears mask bits; reading
//   returns the flags with bit 7 for a pending interrupt and clears them. /IRQ output.
// Not modelled: the start delay of the real chip's counter pipeline (a timer counts from the
//   cycle after the write), the one-cycle interrupt delay, TOD clock (registers read 0),
//   serial shift register (stored only), PB6/PB7 timer outputs, CNT-driven counting.
//
// Reference facts: the register map and timer behaviour of the 6526 data sheet.
#pragma once

#include <cstdint>

namespace pw::emu {

class Cia6526 {
 public:
  enum Reg : uint8_t {
    kPra = 0x0, kPrb = 0x1, kDdra = 0x2, kDdrb = 0x3, kTaLo = 0x4, kTaHi = 0x5, kTbLo = 0x6,
    kTbHi = 0x7, kTod10 = 0x8, kTodSec = 0x9, kTodMin = 0xA, kTodHr = 0xB, kSdr = 0xC,
    kIcr = 0xD, kCra = 0xE, kCrb = 0xF
  };
  enum Irq : uint8_t { kIrqTa = 0x01, kIrqTb = 0x02, kIrqAlarm = 0x04, kIrqSp = 0x08, kIrqFlag = 0x10 };

  // Levels the outside world drives onto the pins (1 = not pulled low).
  uint8_t paIn = 0xFF;
  uint8_t pbIn = 0xFF;

  void reset() {
    pra_ = prb_ = ddra_ = ddrb_ = 0;
    ta_ = tb_ = taLatch_ = tbLatch_ = 0xFFFF;
    cra_ = crb_ = 0;
    icr_ = mask_ = sdr_ = 0;
  }

  // One clock cycle.
  inline void tick() {
    bool taUnder = false;
    if (cra_ & kStart) {
      if (ta_ == 0) {
        taUnder = true;
        ta_ = taLatch_;
        icr_ |= kIrqTa;
        if (cra_ & kOneShot) cra_ &= static_cast<uint8_t>(~kStart);
      } else {
        --ta_;
      }
    }
    if (crb_ & kStart) {
      const uint8_t source = crb_ & 0x60;
      const bool count = source == 0x00 || (source == 0x40 && taUnder);
      if (count) {
        if (tb_ == 0) {
          tb_ = tbLatch_;
          icr_ |= kIrqTb;
          if (crb_ & kOneShot) crb_ &= static_cast<uint8_t>(~kStart);
        } else {
          --tb_;
        }
      }
    }
  }

  [[nodiscard]] bool irq() const { return (icr_ & mask_) != 0; }
  [[nodiscard]] uint8_t paPins() const { return static_cast<uint8_t>(((pra_ & ddra_) | ~ddra_) & paIn); }
  [[nodiscard]] uint8_t pbPins() const { return static_cast<uint8_t>(((prb_ & ddrb_) | ~ddrb_) & pbIn); }
  // What this chip itself drives (inputs float high), before the outside pulls anything.
  [[nodiscard]] uint8_t paDriven() const { return static_cast<uint8_t>((pra_ & ddra_) | ~ddra_); }
  [[nodiscard]] uint8_t pbDriven() const { return static_cast<uint8_t>((prb_ & ddrb_) | ~ddrb_); }
  [[nodiscard]] uint16_t timerA() const { return ta_; }
  [[nodiscard]] uint16_t timerB() const { return tb_; }

  void setFlag() { icr_ |= kIrqFlag; }

  [[nodiscard]] uint8_t read(uint8_t reg) {
    switch (reg & 0x0F) {
      case kPra: return paPins();
      case kPrb: return pbPins();
      case kDdra: return ddra_;
      case kDdrb: return ddrb_;
      case kTaLo: return static_cast<uint8_t>(ta_);
      case kTaHi: return static_cast<uint8_t>(ta_ >> 8);
      case kTbLo: return static_cast<uint8_t>(tb_);
      case kTbHi: return static_cast<uint8_t>(tb_ >> 8);
      case kSdr: return sdr_;
      case kIcr: {
        const uint8_t v = static_cast<uint8_t>(icr_ | (irq() ? 0x80 : 0));
        icr_ = 0;
        return v;
      }
      case kCra: return cra_ & static_cast<uint8_t>(~kForceLoad);
      case kCrb: return crb_ & static_cast<uint8_t>(~kForceLoad);
      default: return 0;  // TOD
    }
  }

  void write(uint8_t reg, uint8_t v) {
    switch (reg & 0x0F) {
      case kPra: pra_ = v; break;
      case kPrb: prb_ = v; break;
      case kDdra: ddra_ = v; break;
      case kDdrb: ddrb_ = v; break;
      case kTaLo: taLatch_ = static_cast<uint16_t>((taLatch_ & 0xFF00) | v); break;
      case kTaHi:
        taLatch_ = static_cast<uint16_t>((taLatch_ & 0x00FF) | (v << 8));
        if (!(cra_ & kStart)) ta_ = taLatch_;
        break;
      case kTbLo: tbLatch_ = static_cast<uint16_t>((tbLatch_ & 0xFF00) | v); break;
      case kTbHi:
        tbLatch_ = static_cast<uint16_t>((tbLatch_ & 0x00FF) | (v << 8));
        if (!(crb_ & kStart)) tb_ = tbLatch_;
        break;
      case kSdr: sdr_ = v; break;
      case kIcr:
        if (v & 0x80) mask_ |= static_cast<uint8_t>(v & 0x1F);
        else mask_ &= static_cast<uint8_t>(~v);
        break;
      case kCra:
        if (v & kForceLoad) ta_ = taLatch_;
        cra_ = static_cast<uint8_t>(v & ~kForceLoad);
        break;
      case kCrb:
        if (v & kForceLoad) tb_ = tbLatch_;
        crb_ = static_cast<uint8_t>(v & ~kForceLoad);
        break;
      default: break;  // TOD not modelled
    }
  }

 private:
  static constexpr uint8_t kStart = 0x01;
  static constexpr uint8_t kOneShot = 0x08;
  static constexpr uint8_t kForceLoad = 0x10;

  uint16_t ta_ = 0xFFFF, tb_ = 0xFFFF, taLatch_ = 0xFFFF, tbLatch_ = 0xFFFF;
  uint8_t pra_ = 0, prb_ = 0, ddra_ = 0, ddrb_ = 0;
  uint8_t cra_ = 0, crb_ = 0, icr_ = 0, mask_ = 0, sdr_ = 0;
};

}  // namespace pw::emu
