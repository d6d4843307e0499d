// MOS 6522 VIA (the two in the 1541), stepped one clock cycle at a time.
//
// Modelled:
// - Ports A and B with their data direction registers. A pin set as input floats high
//   (internal pull-up) unless the outside pulls it low: pin = (OR & DDR) | (~DDR & in).
//   Reading port B gives ORB for output bits and the pin for input bits; reading port A
//   gives the pins. Reading or writing ORA ($1) clears the CA1/CA2 flags, $F does not.
// - Timer 1: writing T1C-H loads the counter from the latch; a write in cycle W makes reads
//   from W + 1 on show N, N-1, ..., 0, $FFFF, and the counter is then reloaded: the period
//   is N + 2 cycles in both modes. The flag (IFR bit 6) rises in the cycle that shows $FFFF
//   (N + 1.5 cycles after the write): on every underflow while ACR bit 6 selects
//   free-running, and in one-shot mode only on the first underflow after a T1C-H write.
//   ACR may change the mode at any time: a one-shot timer switched to free-running flags
//   its next underflow; one switched back after a flag waits for the next T1C-H write.
//   Reading T1C-L or writing T1C-H/T1L-H clears the flag.
// - Timer 2 in interval mode: one-shot with the same N + 1.5 timing, the counter runs on
//   through $FFFF afterwards. Reading T2C-L or writing T2C-H clears its flag.
// - CA1 edge input (PCR bit 0 selects the edge) setting IFR bit 1. CA2 and CB2 as outputs
//   are read back by the machine from the PCR (the 1541 uses CA2 as the SO enable and CB2 as
//   read/write mode).
// - IFR/IER with the set/clear convention of IER bit 7; IFR bit 7 shows IFR & IER. The /IRQ
//   output: a flag or enable bit that makes IFR & IER non-zero in a cycle where a read
//   would first show it is seen by the processor's interrupt poll of that same cycle (the
//   flag rises in mid-cycle, before the poll), so the machine has the line low from the
//   next cycle on; clearing releases the line at once.
// - Evaluation: lazily from a cycle counter (the machine's, or the chip's own advanced by
//   tick()), so a machine pays nothing per cycle for the chip: nextEvent() gives the cycle
//   of the next change of /IRQ or of a flag, and every register access catches up first.
//   changesByItself() names the registers whose value moves without a write.
//
// Not modelled: the shift register (its register stores the value), PB7 timer output,
// timer 2 pulse counting, CB1 and the handshake pulse modes of CA2/CB2, input latching
// of port B. Port A latching is left to the machine (the 1541 holds the GCR byte steady
// between two byte-ready signals, which is what the DOS's latched port A gives it).
//
// Reference facts: the register map and timer behaviour of the 6522 data sheet (MOS/Rockwell:
// timer 1 one-shot interrupt N + 1.5 cycles after the write, free-running period N + 2).
#pragma once

#include <algorithm>
#include <cstdint>

namespace pw::emu {

class Via6522 {
 public:
  enum Reg : uint8_t {
    kOrb = 0x0, kOra = 0x1, kDdrb = 0x2, kDdra = 0x3, kT1cl = 0x4, kT1ch = 0x5, kT1ll = 0x6,
    kT1lh = 0x7, kT2cl = 0x8, kT2ch = 0x9, kSr = 0xA, kAcr = 0xB, kPcr = 0xC, kIfr = 0xD,
    kIer = 0xE, kOraNoHandshake = 0xF
  };
  enum Irq : uint8_t { kIrqCa2 = 0x01, kIrqCa1 = 0x02, kIrqSr = 0x04, kIrqCb2 = 0x08,
                       kIrqCb1 = 0x10, kIrqT2 = 0x20, kIrqT1 = 0x40 };
  static constexpr uint64_t kNever = ~uint64_t{0};

  // Levels the outside world drives onto the pins (1 = not pulled low).
  uint8_t paIn = 0xFF;
  uint8_t pbIn = 0xFF;

  Via6522() = default;
  Via6522(const Via6522&) = delete;

  // Takes over the other chip's whole state (a snapshot restored); the clock this chip runs
  // from stays its own.
  void copyStateFrom(const Via6522& other) {
    const bool own = clock_ == &ownClock_;
    const uint64_t* clock = clock_;
    *this = other;
    clock_ = own ? &ownClock_ : clock;
  }

  // The machine's cycle counter (the index of the cycle being run); without one the chip
  // counts its own cycles in tick().
  void attachClock(const uint64_t* clock) { clock_ = clock ? clock : &ownClock_; }

  void reset() {
    ora_ = orb_ = ddra_ = ddrb_ = 0;
    acr_ = pcr_ = ifr_ = ier_ = sr_ = 0;
    t1Latch_ = 0xFFFF;
    t2LatchLow_ = 0xFF;
    t1Base_ = t2Base_ = now();
    t1Value_ = 0xFFFF;
    t2Value_ = 0xFFFF;
    t1Armed_ = t2Armed_ = false;
    t1Flagged_ = false;
    ca1_ = true;
    irqAt_ = kNever;
  }

  // One clock cycle of a chip on its own clock.
  void tick() {
    ++ownClock_;
    sync();
  }

  // Raises the flags of every timer underflow up to the current cycle.
  void sync() {
    const uint64_t t = now();
    for (;;) {
      const uint64_t under = t1Base_ + t1Value_ + 1;  // the cycle showing $FFFF
      if (t < under) break;
      if (!t1Flagged_ && t1Flags()) {
        raise(kIrqT1, under);
        t1Armed_ = false;
      }
      t1Flagged_ = true;
      if (t < under + 1) break;
      // Reloaded from the latch; whole periods at once when their underflows change nothing.
      t1Base_ = under + 1;
      t1Value_ = t1Latch_;
      t1Flagged_ = false;
      if (!t1Flags() || (ifr_ & kIrqT1)) {
        const uint64_t period = uint64_t{t1Value_} + 2;
        t1Base_ += (t - t1Base_) / period * period;
      }
    }
    if (t2Armed_ && t >= t2Base_ + t2Value_ + 1) {
      raise(kIrqT2, t2Base_ + t2Value_ + 1);
      t2Armed_ = false;
    }
  }

  // The cycle at which /IRQ or a timer flag next changes by itself, kNever if none.
  [[nodiscard]] uint64_t nextEvent() const {
    uint64_t next = irqAt_ != kNever && irqAt_ > now() ? irqAt_ : kNever;
    if (t1Flags() && !(ifr_ & kIrqT1)) {
      const uint64_t under = t1Base_ + t1Value_ + 1;
      next = std::min(next, (t1Flagged_ ? under + 1 + t1Latch_ + 1 : under) + 1);
    }
    if (t2Armed_) next = std::min(next, t2Base_ + t2Value_ + 2);
    return next;
  }

  // Registers whose value can change with no write: the counters and IFR. (Port inputs
  // follow the pins, which the machine's wiring declares.)
  [[nodiscard]] static constexpr bool changesByItself(uint8_t reg) {
    reg &= 0x0F;
    return reg == kT1cl || reg == kT1ch || reg == kT2cl || reg == kT2ch || reg == kIfr;
  }

  // /IRQ low (as the machine's clock stands).
  [[nodiscard]] bool irq() const { return irqAt_ <= now(); }

  // Pin levels of the ports as driven by this chip (inputs float high).
  [[nodiscard]] uint8_t paPins() const { return static_cast<uint8_t>((ora_ & ddra_) | ~ddra_); }
  [[nodiscard]] uint8_t pbPins() const { return static_cast<uint8_t>((orb_ & ddrb_) | ~ddrb_); }
  [[nodiscard]] uint8_t ora() const { return ora_; }
  [[nodiscard]] uint8_t orb() const { return orb_; }
  [[nodiscard]] uint8_t ddrb() const { return ddrb_; }
  [[nodiscard]] uint8_t ddra() const { return ddra_; }
  [[nodiscard]] uint8_t pcr() const { return pcr_; }
  [[nodiscard]] uint8_t acr() const { return acr_; }
  [[nodiscard]] uint16_t timer1() const {
    const uint64_t d = now() - t1Base_;
    return d <= t1Value_ ? static_cast<uint16_t>(t1Value_ - d) : uint16_t{0xFFFF};
  }
  [[nodiscard]] uint16_t timer2() const {
    return static_cast<uint16_t>(t2Value_ - (now() - t2Base_));
  }
  [[nodiscard]] uint16_t timer1Latch() const { return t1Latch_; }
  // CA2 as a manual output (PCR bits 3-1 = 11x): its level.
  [[nodiscard]] bool ca2High() const { return (pcr_ & 0x0E) == 0x0E; }

  // CA1 input level; the selected edge sets the CA1 flag.
  void setCa1(bool high) {
    const bool rising = (pcr_ & 0x01) != 0;
    if (high != ca1_ && high == rising) raise(kIrqCa1, now());
    ca1_ = high;
  }
  // The CA1 level at power-on, without an edge.
  void initCa1(bool high) { ca1_ = high; }
  // A short pulse on CA1 (active edge and back), as the 1541's byte-ready gives.
  void pulseCa1() { raise(kIrqCa1, now()); }

  [[nodiscard]] uint8_t read(uint8_t reg) {
    sync();
    switch (reg & 0x0F) {
      case kOrb: return static_cast<uint8_t>((orb_ & ddrb_) | (pbIn & pbPins() & ~ddrb_));
      case kOra: clear(kIrqCa1 | kIrqCa2); return paRead();
      case kDdrb: return ddrb_;
      case kDdra: return ddra_;
      case kT1cl: clear(kIrqT1); return static_cast<uint8_t>(timer1());
      case kT1ch: return static_cast<uint8_t>(timer1() >> 8);
      case kT1ll: return static_cast<uint8_t>(t1Latch_);
      case kT1lh: return static_cast<uint8_t>(t1Latch_ >> 8);
      case kT2cl: clear(kIrqT2); return static_cast<uint8_t>(timer2());
      case kT2ch: return static_cast<uint8_t>(timer2() >> 8);
      case kSr: return sr_;
      case kAcr: return acr_;
      case kPcr: return pcr_;
      case kIfr: return static_cast<uint8_t>(ifr_ | (pending() ? 0x80 : 0));
      case kIer: return static_cast<uint8_t>(ier_ | 0x80);
      default: return paRead();  // kOraNoHandshake
    }
  }

  void write(uint8_t reg, uint8_t v) {
    sync();
    switch (reg & 0x0F) {
      case kOrb: orb_ = v; break;
      case kOra: clear(kIrqCa1 | kIrqCa2); ora_ = v; break;
      case kDdrb: ddrb_ = v; break;
      case kDdra: ddra_ = v; break;
      case kT1cl:
      case kT1ll: t1Latch_ = static_cast<uint16_t>((t1Latch_ & 0xFF00) | v); break;
      case kT1ch:
        t1Latch_ = static_cast<uint16_t>((t1Latch_ & 0x00FF) | (v << 8));
        clear(kIrqT1);
        t1Base_ = now() + 1;  // the counter shows the latch from the next cycle on
        t1Value_ = t1Latch_;
        t1Flagged_ = false;
        t1Armed_ = true;
        break;
      case kT1lh:
        t1Latch_ = static_cast<uint16_t>((t1Latch_ & 0x00FF) | (v << 8));
        clear(kIrqT1);
        break;
      case kT2cl: t2LatchLow_ = v; break;
      case kT2ch:
        t2Base_ = now() + 1;
        t2Value_ = static_cast<uint16_t>((v << 8) | t2LatchLow_);
        clear(kIrqT2);
        t2Armed_ = true;
        break;
      case kSr: sr_ = v; break;
      case kAcr: acr_ = v; break;
      case kPcr: pcr_ = v; break;
      case kIfr: clear(static_cast<uint8_t>(v & 0x7F)); break;
      case kIer:
        if (v & 0x80) {
          ier_ |= static_cast<uint8_t>(v & 0x7F);
          settle(now() + 1);  // the processor's poll sees it from the next cycle
        } else {
          ier_ &= static_cast<uint8_t>(~v);
          settle(now() + 1);
        }
        break;
      default: ora_ = v; break;  // kOraNoHandshake
    }
  }

 private:
  Via6522& operator=(const Via6522&) = default;  // for copyStateFrom only
  [[nodiscard]] uint64_t now() const { return *clock_; }
  [[nodiscard]] uint8_t paRead() const { return static_cast<uint8_t>(paIn & paPins()); }
  [[nodiscard]] bool pending() const { return (ifr_ & ier_ & 0x7F) != 0; }
  // Timer 1's underflows raise its flag: free-running, or one-shot armed by T1C-H.
  [[nodiscard]] bool t1Flags() const { return t1Armed_ || (acr_ & 0x40) != 0; }

  // /IRQ after IFR or IER changed; `firstSeen` is the first cycle a read shows the change.
  void settle(uint64_t firstSeen) {
    if (!pending()) irqAt_ = kNever;
    else if (irqAt_ == kNever) irqAt_ = firstSeen + 1;
  }
  void raise(uint8_t bits, uint64_t firstSeen) {
    ifr_ |= bits;
    settle(firstSeen);
  }
  void clear(uint8_t bits) {
    ifr_ &= static_cast<uint8_t>(~bits);
    settle(now());
  }

  uint64_t ownClock_ = 0;
  const uint64_t* clock_ = &ownClock_;
  uint64_t t1Base_ = 0, t2Base_ = 0;  // the cycles at which the counters showed t1Value_/t2Value_
  uint16_t t1Value_ = 0xFFFF, t2Value_ = 0xFFFF, t1Latch_ = 0xFFFF;
  uint8_t t2LatchLow_ = 0xFF;
  uint8_t ora_ = 0, orb_ = 0, ddra_ = 0, ddrb_ = 0;
  uint8_t acr_ = 0, pcr_ = 0, ifr_ = 0, ier_ = 0, sr_ = 0;
  bool t1Armed_ = false, t2Armed_ = false;
  bool t1Flagged_ = false;  // the underflow of the current period has been handled
  bool ca1_ = true;
  uint64_t irqAt_ = kNever;  // the machine cycle from which /IRQ is low
};

}  // namespace pw::emu
