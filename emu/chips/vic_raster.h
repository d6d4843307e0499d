// The raster unit of the VIC-II 6569 (PAL C64): raster counter, raster interrupt and the bad
// lines that take the bus from the 6510. No picture is drawn.
//
// Modelled:
// - PAL timing: 63 cycles per line (numbered 1-63), 312 lines (0-311), 19656 cycles per
//   frame at 985248 Hz. The raster counter steps at cycle 1 of each line.
// - $D011 (YSCROLL bits 0-2, DEN bit 4, raster compare bit 8 in bit 7) and $D012: reads give
//   the raster line, writes the compare line. The raster interrupt latch ($D019 bit 0) is set
//   when the line starts that equals the compare line (line 0 one cycle later, at cycle 2),
//   and when a write makes the compare line equal the current line. $D01A bit 0 enables it;
//   writing 1s to $D019 clears latch bits; $D019 bit 7 shows an enabled pending interrupt.
// - Bad lines: lines $30-$F7 whose low three bits equal YSCROLL, in a frame where DEN was set
//   at some cycle of line $30. BA goes low at cycle 12; the CPU may finish up to three write
//   cycles (cycles 12-14) and stops at its first read from cycle 12 on; from cycle 15 to 54
//   the VIC owns the bus; the CPU runs again from cycle 55: 40 to 43 cycles lost. A write to
//   $D011 that makes a line bad after cycle 12 lowers BA at once (at most up to cycle 54).
// - Event driven from a cycle counter (the machine's, or the chip's own advanced by tick()):
//   the raster line and cycle are worked out from the cycle of the frame's start; nextEvent()
//   gives the next cycle where something changes (frame start, line $30, the compare line,
//   cycle 2 of line 0, BA falling at cycle 12 and rising after cycle 54 of a bad line), and
//   sync() catches up. With the screen off a frame has only three or four events.
// - Sprite enable $D015 is stored; a sprite switched on is recorded (spriteSeen) but its DMA
//   is not modelled. All other registers read back what was written.
// Not modelled: the picture, sprites' bus cycles, light pen, sprite collisions and their
//   interrupts, the idle/display state machine beyond the bad-line rule, NTSC, a line made
//   not bad again in mid-line (BA stays low to cycle 54).
//
// Reference facts: Christian Bauer's article on the VIC-II (cycle numbering, BA timing,
// bad-line condition).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace pw::emu {

class VicRaster {
 public:
  static constexpr uint32_t kCyclesPerLine = 63;
  static constexpr uint32_t kLines = 312;
  static constexpr uint32_t kCyclesPerFrame = kCyclesPerLine * kLines;
  static constexpr uint32_t kClockHz = 985248;
  static constexpr uint32_t kFirstBadLine = 0x30, kLastBadLine = 0xF7;
  static constexpr uint32_t kBaLowCycle = 12, kDmaFirstCycle = 15, kDmaLastCycle = 54;

  enum class Bus : uint8_t {
    Cpu,        // the CPU has the bus
    WritesOnly, // BA low, the CPU may still write (the first three cycles)
    Vic,        // the VIC has the bus (cycles 15-54 of a bad line)
  };

  VicRaster() = default;
  VicRaster(const VicRaster&) = delete;
  VicRaster& operator=(const VicRaster&) = delete;

  // The machine's cycle counter; without one the chip counts its own cycles in tick().
  void attachClock(const uint64_t* clock) { clock_ = clock ? clock : &ownClock_; }

  void reset() {
    regs_.fill(0);
    frameStart_ = now();
    compare_ = 0;
    latch_ = enable_ = 0;
    denSeen_ = false;
    badLine_ = false;
    baStart_ = kBaLowCycle;
    spriteSeen = false;
    nextEvent_ = nextEventAfter(frameStart_);
  }

  // One clock cycle of a chip on its own clock.
  void tick() {
    ++ownClock_;
    sync();
  }

  // Handles every event up to the current cycle.
  void sync() {
    while (now() >= nextEvent_) {
      const uint64_t at = nextEvent_;
      event(at);
      nextEvent_ = nextEventAfter(at);
    }
  }
  [[nodiscard]] uint64_t nextEvent() const { return nextEvent_; }

  // True while BA is low on a bad line; bus() tells what the CPU may do in this cycle.
  [[nodiscard]] bool baLow() const { return badLine_; }
  [[nodiscard]] Bus bus() const {
    const uint32_t c = cycle();
    if (!badLine_ || c < baStart_ || c > kDmaLastCycle) return Bus::Cpu;
    return c < baStart_ + 3 ? Bus::WritesOnly : Bus::Vic;
  }

  [[nodiscard]] bool irq() const { return (latch_ & enable_ & 0x0F) != 0; }
  [[nodiscard]] uint32_t line() const { return static_cast<uint32_t>((now() - frameStart_) / kCyclesPerLine); }
  [[nodiscard]] uint32_t cycle() const {  // 1-63
    return static_cast<uint32_t>((now() - frameStart_) % kCyclesPerLine) + 1;
  }
  [[nodiscard]] bool badLine() const { return badLine_; }
  [[nodiscard]] uint8_t reg(uint8_t r) const { return regs_[r & 0x3F]; }

  bool spriteSeen = false;

  // Registers whose value can change with no write: the raster line ($11 bit 7, $12) and
  // the interrupt latch ($19).
  [[nodiscard]] static constexpr bool changesByItself(uint8_t r) {
    r &= 0x3F;
    return r == 0x11 || r == 0x12 || r == 0x19;
  }

  [[nodiscard]] uint8_t read(uint8_t r) const {
    r &= 0x3F;
    switch (r) {
      case 0x11: return static_cast<uint8_t>((regs_[0x11] & 0x7F) | ((line() & 0x100) ? 0x80 : 0));
      case 0x12: return static_cast<uint8_t>(line());
      case 0x19: return static_cast<uint8_t>(latch_ | 0x70 | (irq() ? 0x80 : 0));
      case 0x1A: return static_cast<uint8_t>(enable_ | 0xF0);
      default: return r < 0x2F ? regs_[r] : 0xFF;
    }
  }

  void write(uint8_t r, uint8_t v) {
    r &= 0x3F;
    if (r >= 0x2F) return;
    regs_[r] = v;
    switch (r) {
      case 0x11:
      case 0x12: {
        const uint32_t current = line();
        const uint32_t compare = static_cast<uint32_t>(regs_[0x12]) | ((regs_[0x11] & 0x80u) << 1);
        if (compare != compare_ && compare == current) latch_ |= 0x01;
        compare_ = compare;
        if (r == 0x11) {
          if (current == kFirstBadLine && (v & 0x10)) denSeen_ = true;
          // A line made bad after cycle 12 lowers BA from the next cycle on; before it, BA
          // falls at cycle 12.
          const uint32_t c = cycle();
          if (!badLine_ && c >= kBaLowCycle && c < kDmaLastCycle && isBadLine(current)) {
            badLine_ = true;
            baStart_ = c + 1;
          }
        }
        nextEvent_ = nextEventAfter(now());
        break;
      }
      case 0x15:
        if (v) spriteSeen = true;
        break;
      case 0x19: latch_ &= static_cast<uint8_t>(~v & 0x0F); break;
      case 0x1A: enable_ = v & 0x0F; break;
      default: break;
    }
  }

 private:
  [[nodiscard]] uint64_t now() const { return *clock_; }
  [[nodiscard]] uint8_t yscroll() const { return regs_[0x11] & 7; }
  [[nodiscard]] bool isBadLine(uint32_t line) const {
    return denSeen_ && line >= kFirstBadLine && line <= kLastBadLine && (line & 7) == yscroll();
  }
  // Cycle c (1-63) of line l of the current frame.
  [[nodiscard]] uint64_t at(uint32_t l, uint32_t c) const {
    return frameStart_ + uint64_t{l} * kCyclesPerLine + (c - 1);
  }

  // What happens at cycle `t` (several things may fall on one cycle).
  void event(uint64_t t) {
    if (t >= frameStart_ + kCyclesPerFrame) {
      frameStart_ += kCyclesPerFrame;
      denSeen_ = false;
      badLine_ = false;
    }
    const uint32_t l = static_cast<uint32_t>((t - frameStart_) / kCyclesPerLine);
    const uint32_t c = static_cast<uint32_t>((t - frameStart_) % kCyclesPerLine) + 1;
    if (c == 1) {
      if (l == kFirstBadLine && (regs_[0x11] & 0x10)) denSeen_ = true;
      if (l != 0 && l == compare_) latch_ |= 0x01;
    } else if (c == 2) {
      if (l == 0 && compare_ == 0) latch_ |= 0x01;  // line 0 matches one cycle late
    } else if (c == kBaLowCycle) {
      badLine_ = isBadLine(l);
      baStart_ = kBaLowCycle;
    } else if (c == kDmaLastCycle + 1) {
      badLine_ = false;
    }
  }

  // The first cycle after t where something may happen.
  [[nodiscard]] uint64_t nextEventAfter(uint64_t t) const {
    uint64_t next = frameStart_ + kCyclesPerFrame;  // the next frame
    auto consider = [&](uint64_t e) {
      if (e > t && e < next) next = e;
    };
    if (compare_ == 0) consider(at(0, 2));
    else if (compare_ < kLines) consider(at(compare_, 1));
    consider(at(kFirstBadLine, 1));
    if (badLine_) {
      const uint32_t l = static_cast<uint32_t>((t - frameStart_) / kCyclesPerLine);
      consider(at(l, kDmaLastCycle + 1));
    }
    // The next line whose low bits match YSCROLL, at cycle 12, while the screen counts.
    if (denSeen_ || (t < at(kFirstBadLine, 1) && (regs_[0x11] & 0x10))) {
      const uint32_t from = t >= frameStart_ ? static_cast<uint32_t>((t - frameStart_) / kCyclesPerLine) : 0;
      uint32_t l = std::max(from, kFirstBadLine);
      l += (yscroll() - (l & 7)) & 7;
      if (at(l, kBaLowCycle) <= t) l += 8;
      if (l <= kLastBadLine) consider(at(l, kBaLowCycle));
    }
    return next;
  }

  uint64_t ownClock_ = 0;
  const uint64_t* clock_ = &ownClock_;
  uint64_t frameStart_ = 0;  // the cycle that is cycle 1 of line 0 of this frame
  uint64_t nextEvent_ = 1;
  std::array<uint8_t, 0x40> regs_{};
  uint32_t compare_ = 0;
  uint32_t baStart_ = kBaLowCycle;
  uint8_t latch_ = 0, enable_ = 0;
  bool denSeen_ = false;
  bool badLine_ = false;
};

}  // namespace pw::emu
