// MOS 6526 CIA (the two in the C64), stepped one clock cycle at a time.
//
// Modelled:
// - Ports A and B with data direction registers; a pin set as input floats high unless the
//   outside pulls it low: pin = ((PR & DDR) | ~DDR) & in. Reading a port gives the pins.
// - The timers are evaluated lazily from a cycle counter (the machine's, or the chip's own
//   advanced by tick()): nextEvent() gives the cycle of the next interrupt, sync() catches up.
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

#include <algorithm>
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
  static constexpr uint64_t kNever = ~uint64_t{0};

  // Levels the outside world drives onto the pins (1 = not pulled low).
  uint8_t paIn = 0xFF;
  uint8_t pbIn = 0xFF;

  Cia6526() = default;
  Cia6526(const Cia6526&) = delete;
  Cia6526& operator=(const Cia6526&) = delete;

  // The machine's cycle counter; without one the chip counts its own cycles in tick().
  void attachClock(const uint64_t* clock) { clock_ = clock ? clock : &ownClock_; }

  void reset() {
    pra_ = prb_ = ddra_ = ddrb_ = 0;
    a_ = Timer{};
    b_ = Timer{};
    cra_ = crb_ = 0;
    icr_ = mask_ = sdr_ = 0;
  }

  // One clock cycle of a chip on its own clock.
  void tick() {
    ++ownClock_;
    sync();
  }

  // Catches the timers up with the current cycle, raising their flags.
  void sync() {
    const uint64_t t = now();
    syncA(t);
    if ((crb_ & kStart) && !cascade()) syncB(t);
  }

  // The cycle of the next interrupt this chip raises, kNever if none is due.
  [[nodiscard]] uint64_t nextEvent() const {
    uint64_t next = kNever;
    if ((cra_ & kStart) && ((mask_ & kIrqTa) || ((crb_ & kStart) && cascade() && (mask_ & kIrqTb))))
      next = a_.base + a_.value + 1;
    if ((crb_ & kStart) && !cascade() && (mask_ & kIrqTb)) next = std::min(next, b_.base + b_.value + 1);
    return next;
  }

  [[nodiscard]] bool irq() const { return (icr_ & mask_) != 0; }
  [[nodiscard]] uint8_t paPins() const { return static_cast<uint8_t>(((pra_ & ddra_) | ~ddra_) & paIn); }
  [[nodiscard]] uint8_t pbPins() const { return static_cast<uint8_t>(((prb_ & ddrb_) | ~ddrb_) & pbIn); }
  // What this chip itself drives (inputs float high), before the outside pulls anything.
  [[nodiscard]] uint8_t paDriven() const { return static_cast<uint8_t>((pra_ & ddra_) | ~ddra_); }
  [[nodiscard]] uint8_t pbDriven() const { return static_cast<uint8_t>((prb_ & ddrb_) | ~ddrb_); }
  [[nodiscard]] uint16_t timerA() const { return valueOf(a_, (cra_ & kStart) != 0); }
  [[nodiscard]] uint16_t timerB() const { return valueOf(b_, (crb_ & kStart) && !cascade()); }

  void setFlag() { icr_ |= kIrqFlag; }

  [[nodiscard]] uint8_t read(uint8_t reg) {
    switch (reg & 0x0F) {
      case kPra: return paPins();
      case kPrb: return pbPins();
      case kDdra: return ddra_;
      case kDdrb: return ddrb_;
      case kTaLo: sync(); return static_cast<uint8_t>(timerA());
      case kTaHi: sync(); return static_cast<uint8_t>(timerA() >> 8);
      case kTbLo: sync(); return static_cast<uint8_t>(timerB());
      case kTbHi: sync(); return static_cast<uint8_t>(timerB() >> 8);
      case kSdr: return sdr_;
      case kIcr: {
        sync();
        const uint8_t v = static_cast<uint8_t>(icr_ | (irq() ? 0x80 : 0));
        icr_ = 0;
        return v;
      }
      case kCra: return cra_;
      case kCrb: return crb_;
      default: return 0;  // TOD
    }
  }

  void write(uint8_t reg, uint8_t v) {
    sync();
    const uint64_t t = now();
    switch (reg & 0x0F) {
      case kPra: pra_ = v; break;
      case kPrb: prb_ = v; break;
      case kDdra: ddra_ = v; break;
      case kDdrb: ddrb_ = v; break;
      case kTaLo: a_.latch = static_cast<uint16_t>((a_.latch & 0xFF00) | v); break;
      case kTaHi:
        a_.latch = static_cast<uint16_t>((a_.latch & 0x00FF) | (v << 8));
        if (!(cra_ & kStart)) a_.value = a_.latch;
        break;
      case kTbLo: b_.latch = static_cast<uint16_t>((b_.latch & 0xFF00) | v); break;
      case kTbHi:
        b_.latch = static_cast<uint16_t>((b_.latch & 0x00FF) | (v << 8));
        if (!(crb_ & kStart) || cascade()) {
          if (!(crb_ & kStart)) b_.value = b_.latch;
        }
        break;
      case kSdr: sdr_ = v; break;
      case kIcr:
        if (v & 0x80) mask_ |= static_cast<uint8_t>(v & 0x1F);
        else mask_ &= static_cast<uint8_t>(~v);
        break;
      case kCra: control(a_, cra_, v, t, false); break;
      case kCrb: control(b_, crb_, v, t, true); break;
      default: break;  // TOD not modelled
    }
  }

 private:
  static constexpr uint8_t kStart = 0x01;
  static constexpr uint8_t kOneShot = 0x08;
  static constexpr uint8_t kForceLoad = 0x10;

  // A running timer showed `value` at cycle `base` and counts down from there; a stopped
  // one (or timer B counting underflows) holds `value`.
  struct Timer {
    uint64_t base = 0;
    uint16_t value = 0xFFFF;
    uint16_t latch = 0xFFFF;
  };

  [[nodiscard]] uint64_t now() const { return *clock_; }
  [[nodiscard]] bool cascade() const { return (crb_ & 0x60) == 0x40; }
  [[nodiscard]] uint16_t valueOf(const Timer& timer, bool counting) const {
    if (!counting) return timer.value;
    return static_cast<uint16_t>(timer.value - (now() - timer.base));
  }

  void control(Timer& timer, uint8_t& cr, uint8_t v, uint64_t t, bool isB) {
    const bool counting = (cr & kStart) && !(isB && cascade());
    if (counting) timer.value = valueOf(timer, true);  // freeze at this cycle
    cr = static_cast<uint8_t>(v & ~kForceLoad);
    if (v & kForceLoad) timer.value = timer.latch;
    timer.base = t;
  }

  void syncA(uint64_t t) {
    if (!(cra_ & kStart)) return;
    const bool countB = (crb_ & kStart) && cascade();
    for (;;) {
      const uint64_t under = a_.base + a_.value + 1;
      if (t < under) return;
      icr_ |= kIrqTa;
      if (cra_ & kOneShot) {
        cra_ &= static_cast<uint8_t>(~kStart);
        a_.value = a_.latch;
        if (countB) countUnderflowOfA();
        return;
      }
      if (countB) {
        countUnderflowOfA();
        a_.base = under;
        a_.value = a_.latch;
        continue;
      }
      // Whole periods at once: the flag is already up.
      const uint64_t period = uint64_t{a_.latch} + 1;
      a_.base = under + (t - under) / period * period;
      a_.value = a_.latch;
    }
  }

  void countUnderflowOfA() {
    if (b_.value == 0) {
      b_.value = b_.latch;
      icr_ |= kIrqTb;
      if (crb_ & kOneShot) crb_ &= static_cast<uint8_t>(~kStart);
    } else {
      --b_.value;
    }
  }

  void syncB(uint64_t t) {
    for (;;) {
      const uint64_t under = b_.base + b_.value + 1;
      if (t < under) return;
      icr_ |= kIrqTb;
      if (crb_ & kOneShot) {
        crb_ &= static_cast<uint8_t>(~kStart);
        b_.value = b_.latch;
        return;
      }
      const uint64_t period = uint64_t{b_.latch} + 1;
      b_.base = under + (t - under) / period * period;
      b_.value = b_.latch;
    }
  }

  uint64_t ownClock_ = 0;
  const uint64_t* clock_ = &ownClock_;
  Timer a_, b_;
  uint8_t pra_ = 0, prb_ = 0, ddra_ = 0, ddrb_ = 0;
  uint8_t cra_ = 0, crb_ = 0, icr_ = 0, mask_ = 0, sdr_ = 0;
};

}  // namespace pw::emu
