// MOS 6526 CIA (the two in the C64): the old 6526 and the later 6526A.
//
// Modelled:
// - Ports A and B with data direction registers; a pin set as input floats high unless the
//   outside pulls it low: pin = ((PR & DDR) | ~DDR) & in. Reading a port gives the pins.
// - Timer A and timer B, 16-bit down counters with a latch, through the chip's pipeline,
//   clock by clock. "Clock c" is one phi2 cycle; a register read in cycle c sees the state
//   after clock c - 1, a write in cycle c acts from clock c on:
//   - Count pipeline: a started timer in phi2 mode feeds one count per clock into a delay
//     line of three stages; the counter is decremented when a count leaves the third.
//     Starting the timer (CR bit 0) in cycle W gives its first decrement in clock W + 2,
//     stopping it in cycle W lets the counts of clocks W and W + 1 through.
//   - Underflow: when the counter is 0 with a count in the second stage (one due next
//     clock), the timer underflows in that clock: its flag rises, the counter is reloaded
//     from the latch and the count due next clock is dropped. A latch of N gives an
//     underflow every N + 1 clocks; 0 is never read from a timer counting phi2.
//   - One-shot (CR bit 3): the underflow also clears the start bit and empties the count
//     pipeline.
//   - Loads: force load (CR bit 4, reads back 0) or a write of the high latch byte of a
//     stopped timer loads the counter from the latch one clock later (clock W + 1), which
//     drops the count due in the clock after. So $19 written to CRA with latch 2 in cycle W
//     loads 2 in clock W + 1 and underflows in clock W + 4.
//   - Timer B counts phi2 (CRB bits 5-6 = 00) or timer A's underflows (10, and 11 since
//     the C64's CNT lines are held high): an underflow of A in clock U puts a count into
//     B's second stage, so B is decremented in clock U + 1, and a B of 0 underflows in
//     clock U itself (B reads 2 2 2 1 1 1 0 0 2 with A's latch at 2).
// - ICR: the flags of both timers and FLAG; writing sets (bit 7 = 1) or clears mask bits.
//   The /IRQ output is a latch: it is set when a flag rises whose mask bit is set (or a
//   mask bit is set for a raised flag) and released only by reading ICR. On the 6526A it
//   goes low one clock after the flag (the CPU sees it in clock U + 1 of an underflow in
//   clock U), on the old 6526 one clock later still. ICR bit 7 reads 1 once the output is
//   low. Reading ICR returns the flags, clears them, releases /IRQ at once and cancels an
//   interrupt not yet out.
// - Evaluation: the chip runs from a cycle counter (the machine's, or its own advanced by
//   tick()). Every register read and write first catches the chip up with that counter
//   (sync()), whoever reads: CPU, harness or test. Clocks in which nothing but counting
//   happens are passed over in one step; the clocks around a write, a load and an
//   underflow are evaluated one by one. nextEvent() gives the cycle at which /IRQ changes
//   by itself; changesByItself() names the registers whose value moves without a write.
// Not modelled: TOD clock (registers read 0), serial shift register (stored only), PB6/PB7
//   timer outputs, CNT-driven counting (CNT stands still: such a timer does not count), the
//   old 6526's lost timer B interrupt when ICR is read in the cycle of its underflow, the
//   one-shot bit's own pipeline (the mode is taken as written).
//
// Reference facts: the register map and timer behaviour of the 6526 data sheet; the count,
// load and interrupt pipelines and the one-clock difference of the 6526A's interrupt as
// described in emulator documentation (W. Lorenz's description of the 6526, VICE's notes).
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
  // The old 6526 (the first C64s) and the 6526A, whose /IRQ comes one clock earlier.
  enum class Model : uint8_t { Mos6526, Mos6526A };
  static constexpr uint64_t kNever = ~uint64_t{0};

  // Levels the outside world drives onto the pins (1 = not pulled low).
  uint8_t paIn = 0xFF;
  uint8_t pbIn = 0xFF;

  Cia6526() = default;
  Cia6526(const Cia6526&) = delete;

  // Takes over the other chip's whole state (a snapshot restored); the clock this chip runs
  // from stays its own.
  void copyStateFrom(const Cia6526& other) {
    const bool own = clock_ == &ownClock_;
    const uint64_t* clock = clock_;
    *this = other;
    clock_ = own ? &ownClock_ : clock;
  }

  // The machine's cycle counter; without one the chip counts its own cycles in tick().
  void attachClock(const uint64_t* clock) {
    clock_ = clock ? clock : &ownClock_;
    done_ = now() - 1;
  }

  void setModel(Model m) { model_ = m; }
  [[nodiscard]] Model model() const { return model_; }

  void reset() {
    pra_ = prb_ = ddra_ = ddrb_ = 0;
    a_ = Timer{};
    b_ = Timer{};
    icr_ = mask_ = sdr_ = 0;
    irqAt_ = kNever;
    done_ = now() - 1;  // the current cycle's clock is still to come
  }

  // One clock cycle of a chip on its own clock.
  void tick() {
    ++ownClock_;
    sync();
  }

  // Catches the chip up: every clock before the current cycle is evaluated.
  void sync() {
    const uint64_t t = now();
    while (done_ + 1 < t) {
      const uint64_t n = std::min(quietClocks(), t - 1 - done_);
      if (n == 0) {
        clockOnce();
      } else {
        if (a_.pipe == kSteady) a_.counter = static_cast<uint16_t>(a_.counter - n);
        if (b_.pipe == kSteady) b_.counter = static_cast<uint16_t>(b_.counter - n);
        done_ += n;
      }
    }
  }

  // The cycle from which /IRQ is low without a register access, kNever if none is coming.
  // (The machine calls sync() then and looks again.)
  [[nodiscard]] uint64_t nextEvent() const {
    if (irqAt_ != kNever) return irqAt_ > now() ? irqAt_ : kNever;
    if (!(mask_ & (kIrqTa | kIrqTb))) return kNever;
    const uint64_t next = done_ + 1;  // the next clock to evaluate
    const bool aMatters = (mask_ & kIrqTa) || ((mask_ & kIrqTb) && cascade());
    const bool bMatters = (mask_ & kIrqTb) && !cascade();
    uint64_t at = kNever;
    if (aMatters) at = std::min(at, underflowClock(a_, next));
    if (bMatters) at = std::min(at, underflowClock(b_, next));
    // The clock is evaluated when the counter has passed it.
    return at == kNever ? kNever : at + 1;
  }

  // /IRQ low (as the machine's clock stands).
  [[nodiscard]] bool irq() const { return irqAt_ <= now(); }
  [[nodiscard]] uint8_t paPins() const { return static_cast<uint8_t>(((pra_ & ddra_) | ~ddra_) & paIn); }
  [[nodiscard]] uint8_t pbPins() const { return static_cast<uint8_t>(((prb_ & ddrb_) | ~ddrb_) & pbIn); }
  // What this chip itself drives (inputs float high), before the outside pulls anything.
  [[nodiscard]] uint8_t paDriven() const { return static_cast<uint8_t>((pra_ & ddra_) | ~ddra_); }
  [[nodiscard]] uint8_t pbDriven() const { return static_cast<uint8_t>((prb_ & ddrb_) | ~ddrb_); }
  // The counters as a read now would give them.
  [[nodiscard]] uint16_t timerA() {
    sync();
    return a_.counter;
  }
  [[nodiscard]] uint16_t timerB() {
    sync();
    return b_.counter;
  }

  // Registers whose value can change with no write to the chip: the timers, ICR and the
  // control registers (a one-shot underflow clears the start bit). The ports follow the
  // pins, which the machine's wiring declares.
  [[nodiscard]] static constexpr bool changesByItself(uint8_t reg) {
    reg &= 0x0F;
    return (reg >= kTaLo && reg <= kTbHi) || reg == kIcr || reg == kCra || reg == kCrb;
  }

  void setFlag() {
    sync();
    raise(kIrqFlag, now());
  }

  [[nodiscard]] uint8_t read(uint8_t reg) {
    sync();
    switch (reg & 0x0F) {
      case kPra: return paPins();
      case kPrb: return pbPins();
      case kDdra: return ddra_;
      case kDdrb: return ddrb_;
      case kTaLo: return static_cast<uint8_t>(a_.counter);
      case kTaHi: return static_cast<uint8_t>(a_.counter >> 8);
      case kTbLo: return static_cast<uint8_t>(b_.counter);
      case kTbHi: return static_cast<uint8_t>(b_.counter >> 8);
      case kSdr: return sdr_;
      case kIcr: {
        const uint8_t v = static_cast<uint8_t>(icr_ | (irq() ? 0x80 : 0));
        icr_ = 0;
        irqAt_ = kNever;  // released, and an interrupt on its way is cancelled
        return v;
      }
      case kCra: return a_.cr;
      case kCrb: return b_.cr;
      default: return 0;  // TOD
    }
  }

  void write(uint8_t reg, uint8_t v) {
    sync();
    switch (reg & 0x0F) {
      case kPra: pra_ = v; break;
      case kPrb: prb_ = v; break;
      case kDdra: ddra_ = v; break;
      case kDdrb: ddrb_ = v; break;
      case kTaLo: a_.latch = static_cast<uint16_t>((a_.latch & 0xFF00) | v); break;
      case kTaHi: writeHighLatch(a_, v); break;
      case kTbLo: b_.latch = static_cast<uint16_t>((b_.latch & 0xFF00) | v); break;
      case kTbHi: writeHighLatch(b_, v); break;
      case kSdr: sdr_ = v; break;
      case kIcr:
        if (v & 0x80) {
          mask_ |= static_cast<uint8_t>(v & 0x1F);
          if (icr_ & mask_) assertIrq(now());
        } else {
          mask_ &= static_cast<uint8_t>(~v);
        }
        break;
      case kCra: writeControl(a_, v, (v & kInputMode) == 0); break;
      case kCrb: writeControl(b_, v, (v & kInputModeB) == 0); break;
      default: break;  // TOD not modelled
    }
  }

 private:
  Cia6526& operator=(const Cia6526&) = default;  // for copyStateFrom only
  static constexpr uint8_t kStart = 0x01;
  static constexpr uint8_t kOneShot = 0x08;
  static constexpr uint8_t kForceLoad = 0x10;
  static constexpr uint8_t kInputMode = 0x20;   // CRA: count CNT instead of phi2
  static constexpr uint8_t kInputModeB = 0x60;  // CRB: 00 phi2, 01 CNT, 1x timer A
  // Pipeline stages: counts on their way to the counter, and a load on its way.
  static constexpr uint8_t kCount1 = 0x01, kCount2 = 0x02, kCount3 = 0x04;
  static constexpr uint8_t kLoad0 = 0x08, kLoad1 = 0x10;
  static constexpr uint8_t kSteady = kCount1 | kCount2 | kCount3;  // counting every clock

  struct Timer {
    uint16_t counter = 0xFFFF;
    uint16_t latch = 0xFFFF;
    uint8_t cr = 0;
    uint8_t pipe = 0;
    bool feed = false;  // started and counting phi2: a count enters each clock
  };

  [[nodiscard]] uint64_t now() const { return *clock_; }
  [[nodiscard]] bool cascade() const { return (b_.cr & 0x40) != 0; }
  [[nodiscard]] uint8_t irqDelay() const { return model_ == Model::Mos6526A ? 1 : 2; }

  // /IRQ for a flag raised (or unmasked) in clock c: low from the CPU's view of clock
  // c + delay, so the machine sees it when its counter reaches c + delay + 1.
  void assertIrq(uint64_t c) {
    if (irqAt_ == kNever) irqAt_ = c + irqDelay() + 1;
  }
  void raise(uint8_t bits, uint64_t c) {
    icr_ |= bits;
    if (icr_ & mask_ & bits) assertIrq(c);
  }

  // Clocks from done_ + 1 on in which both timers only count (or stand still).
  [[nodiscard]] uint64_t quietClocks() const {
    return std::min(quietClocks(a_, false), quietClocks(b_, cascade()));
  }
  [[nodiscard]] static uint64_t quietClocks(const Timer& t, bool countsA) {
    if (t.pipe == 0 && (!t.feed || countsA)) return kNever;  // stands still (B: moves with A)
    if (t.pipe == kSteady && t.feed && t.counter > 1) return t.counter - 1u;
    return 0;
  }

  // The clock (>= from) of the timer's next underflow, kNever if it is stopped; for a
  // pipeline not yet steady, `from` (look again after that clock).
  [[nodiscard]] static uint64_t underflowClock(const Timer& t, uint64_t from) {
    if (t.pipe == 0 && !t.feed) return kNever;
    if (t.pipe == kSteady && t.feed && t.counter >= 1) return from + t.counter - 1;
    return from;
  }

  // One clock of both timers.
  void clockOnce() {
    const uint64_t c = ++done_;
    const bool aUnder = clockTimer(a_, false);
    if (aUnder) raise(kIrqTa, c);
    const bool bCountsA = cascade() && (b_.cr & kStart) && aUnder;
    if (clockTimer(b_, bCountsA)) raise(kIrqTb, c);
  }

  // Count, underflow, load and shift of one timer in one clock; true on an underflow.
  static bool clockTimer(Timer& t, bool countIn) {
    uint8_t pipe = t.pipe;
    if (countIn) pipe |= kCount2;
    if (pipe & kCount3) t.counter = static_cast<uint16_t>(t.counter - 1);
    bool under = false;
    if (t.counter == 0 && (pipe & kCount2)) {
      under = true;
      pipe |= kLoad1;
      if (t.cr & kOneShot) {
        t.cr &= static_cast<uint8_t>(~kStart);
        t.feed = false;
        pipe &= static_cast<uint8_t>(~kCount1);
      }
    }
    if (pipe & kLoad1) {
      t.counter = t.latch;
      pipe &= static_cast<uint8_t>(~kCount2);  // the count due next clock is dropped
    }
    t.pipe = static_cast<uint8_t>(((pipe & kCount2) ? kCount3 : 0) | ((pipe & kCount1) ? kCount2 : 0) |
                                  (t.feed ? kCount1 : 0) | ((pipe & kLoad0) ? kLoad1 : 0));
    return under;
  }

  void writeHighLatch(Timer& t, uint8_t v) {
    t.latch = static_cast<uint16_t>((t.latch & 0x00FF) | (v << 8));
    if (!(t.cr & kStart)) t.pipe |= kLoad0;
  }

  void writeControl(Timer& t, uint8_t v, bool phi2) {
    t.cr = static_cast<uint8_t>(v & ~kForceLoad);
    const bool counting = (v & kStart) && phi2;
    // Timer B counting A's underflows gets its counts from A, not from the clock.
    const bool isB = &t == &b_;
    t.feed = counting && !(isB && cascade());
    if (t.feed) t.pipe |= kCount1;
    else t.pipe &= static_cast<uint8_t>(~kCount1);
    if (v & kForceLoad) t.pipe |= kLoad0;
  }

  uint64_t ownClock_ = 0;
  const uint64_t* clock_ = &ownClock_;
  uint64_t done_ = 0;         // the last clock evaluated
  uint64_t irqAt_ = kNever;   // the machine cycle from which /IRQ is low
  Timer a_, b_;
  Model model_ = Model::Mos6526;
  uint8_t pra_ = 0, prb_ = 0, ddra_ = 0, ddrb_ = 0;
  uint8_t icr_ = 0, mask_ = 0, sdr_ = 0;
};

}  // namespace pw::emu
