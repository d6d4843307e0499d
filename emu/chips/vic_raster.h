// The raster unit of the VIC-II 6569 (PAL C64): raster counter, raster interrupt, and the
// bus cycles the VIC takes from the 6510 for bad lines and sprites. No picture is drawn.
//
// Modelled:
// - PAL timing: 63 cycles per line (numbered 1-63), 312 lines (0-311), 19656 cycles per
//   frame at 985248 Hz. The raster counter steps at cycle 1 of each line.
// - $D011 (YSCROLL bits 0-2, DEN bit 4, raster compare bit 8 in bit 7) and $D012: reads give
//   the raster line, writes the compare line. The raster interrupt latch ($D019 bit 0) is set
//   when the line starts that equals the compare line (line 0 one cycle later, at cycle 2),
//   and when a write makes the compare line equal the current line. $D01A bit 0 enables it;
//   writing 1s to $D019 clears latch bits; $D019 bit 7 shows an enabled pending interrupt.
// - BA and the bus: while BA is low the CPU may finish up to three write cycles (the first
//   three cycles after BA fell) and stops at its first read; from the third cycle on the VIC
//   owns the bus. BA low windows that meet or overlap form one window: the CPU gets its
//   three write cycles only where BA really falls.
// - Bad lines: lines $30-$F7 whose low three bits equal YSCROLL, in a frame where DEN was set
//   at some cycle of line $30. BA goes low at cycle 12 and stays low to cycle 54 (the VIC's
//   c-accesses in 15-54): 40 to 43 cycles lost. The condition is evaluated at cycle 12 with
//   $D011 as it is then, so a write before cycle 12 makes or unmakes the line's bad line; a
//   write that makes a line bad between cycles 12 and 53 lowers BA from the next cycle on
//   (to cycle 54). With DEN clear during all of line $30 no bad line comes that frame.
// - Sprite DMA (the rules of C. Bauer's article, 3.8.1): in cycle 55 each sprite's Y
//   expansion flip-flop toggles where $D017 has its bit set (it is held set where the bit is
//   clear); then each sprite enabled in $D015 whose Y register equals the raster line's low
//   8 bits and whose DMA is off gets its DMA switched on (MCBASE = 0, flip-flop cleared where
//   $D017 expands it). The same turn-on check is made again in cycle 56, so a $D015 or Y
//   write in cycle 55 still counts (sprite 0 then lowers BA one cycle late, from cycle 56).
//   In cycle 16 MCBASE goes up by 3 where the flip-flop is set; at 63 the DMA ends: 21 lines
//   (42 with $D017). Writing $D015 or a Y register while the DMA runs changes nothing until
//   it ends. For each sprite n with DMA on, its pointer (phi1) and three data accesses (phi2
//   of its p-cycle, phi1 and phi2 of the next) come in cycles 58+2n and 59+2n of the line
//   that switched it on counted on across the line end (sprite 3 in cycles 1-2 of the next
//   line, ..., sprite 7 in cycles 9-10), with BA low from three cycles before: cycles
//   55+2n to 59+2n. So one sprite alone takes 5 cycles from a read-only loop, each further
//   sprite next to it 2 more (8 sprites: 19), and a gap of one switched-off sprite keeps BA
//   low (sprites 0 and 2 cost what 0, 1 and 2 cost); a bad line's window (12-54) and sprite
//   0's (55-59) join into one.
// - Event driven from a cycle counter (the machine's, or the chip's own advanced by tick()):
//   the raster line and cycle are worked out from the cycle of the frame's start; nextEvent()
//   gives the next cycle where something changes (frame start, line $30, the compare line,
//   cycle 2 of line 0, BA falling and rising, the sprite checks of cycles 16 and 55 while a
//   sprite's DMA runs or can start on that line), and sync() catches up. With the screen off
//   and no sprite on a frame has only three or four events.
// - All other registers read back what was written; spriteSeen records that a sprite was
//   ever switched on.
// Not modelled: the picture, light pen, sprite collisions and their interrupts, the
//   idle/display state machine beyond the bad-line rule, NTSC, a line made not bad again in
//   mid-line (BA stays low to cycle 54), the c-accesses of a bad line started late (FLI/VSP
//   shifts), $D017 tricks inside a line (sprite crunch: MCBASE counts by 3 at cycle 16 in one
//   step), sprite X positions and the display of sprites, and $D015 cleared during a
//   sprite's DMA stopping it (the DMA runs its 21 or 42 lines).
//
// Reference facts: Christian Bauer's article on the VIC-II (cycle numbering, BA timing,
// bad-line condition, sprite access cycles and the sprite DMA rules).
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
  // Sprites: the cycle of the DMA checks and of MCBASE's step; sprite 0's pointer access.
  static constexpr uint32_t kSpriteCheckCycle = 55, kSpriteCountCycle = 16, kSprite0Cycle = 58;
  static constexpr uint32_t kBaLead = 3;  // BA falls this many cycles before the VIC's access
  static constexpr uint8_t kSpriteRowsEnd = 63;  // MCBASE at the end of a sprite's 21 rows

  enum class Bus : uint8_t {
    Cpu,        // the CPU has the bus
    WritesOnly, // BA low, the CPU may still write (the first three cycles)
    Vic,        // the VIC has the bus
  };

  VicRaster() = default;
  VicRaster(const VicRaster&) = delete;

  // Takes over the other chip's whole state (a snapshot restored); the clock this chip runs
  // from stays its own.
  void copyStateFrom(const VicRaster& other) {
    const bool own = clock_ == &ownClock_;
    const uint64_t* clock = clock_;
    *this = other;
    clock_ = own ? &ownClock_ : clock;
  }

  // The machine's cycle counter; without one the chip counts its own cycles in tick().
  void attachClock(const uint64_t* clock) { clock_ = clock ? clock : &ownClock_; }

  void reset() {
    regs_.fill(0);
    frameStart_ = now();
    compare_ = 0;
    latch_ = enable_ = 0;
    denSeen_ = false;
    badLine_ = false;
    badFrom_ = badTo_ = 0;
    baLow_ = false;
    baFrom_ = 0;
    dma_ = expand_ = 0;
    mcbase_.fill(0);
    windows_ = 0;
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

  // True while BA is low (bad line or sprite DMA); bus() tells what the CPU may do in this
  // cycle.
  [[nodiscard]] bool baLow() const { return baLow_; }
  [[nodiscard]] Bus bus() const {
    if (!baLow_) return Bus::Cpu;
    return now() < baFrom_ + kBaLead ? Bus::WritesOnly : Bus::Vic;
  }

  [[nodiscard]] bool irq() const { return (latch_ & enable_ & 0x0F) != 0; }
  [[nodiscard]] uint32_t line() const { return static_cast<uint32_t>((now() - frameStart_) / kCyclesPerLine); }
  [[nodiscard]] uint32_t cycle() const {  // 1-63
    return static_cast<uint32_t>((now() - frameStart_) % kCyclesPerLine) + 1;
  }
  // True from cycle 12 (or the write that made it bad) to cycle 54 of a bad line.
  [[nodiscard]] bool badLine() const { return badLine_ && now() >= badFrom_ && now() <= badTo_; }
  // The sprites whose DMA is on.
  [[nodiscard]] uint8_t spriteDma() const { return dma_; }
  [[nodiscard]] uint8_t reg(uint8_t r) const { return regs_[r & 0x3F]; }

  bool spriteSeen = false;

  // Registers whose value can change with no write: the raster line ($11 bit 7, $12) and
  // the interrupt latch ($19).
  [[nodiscard]] static constexpr bool changesByItself(uint8_t r) {
    r &= 0x3F;
    return r == 0x11 || r == 0x12 || r == 0x19;
  }
  // Registers whose writes can move the chip's next event: the raster and bad-line
  // registers, the interrupt latch and enable, the sprites' enable, Y expansion and Y
  // positions.
  [[nodiscard]] static constexpr bool writeMovesEvents(uint8_t r) {
    r &= 0x3F;
    return r == 0x11 || r == 0x12 || r == 0x19 || r == 0x1A || r == 0x15 || r == 0x17 ||
           (r < 0x10 && (r & 1));
  }

  [[nodiscard]] uint8_t read(uint8_t r) const {
    r &= 0x3F;
    switch (r) {
      case 0x11: return static_cast<uint8_t>((regs_[0x11] & 0x7F) | ((rasterCounter() & 0x100) ? 0x80 : 0));
      case 0x12: return static_cast<uint8_t>(rasterCounter());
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
          const bool thisLine = badLine_ && badTo_ == at(current, kDmaLastCycle);
          if (!thisLine && c >= kBaLowCycle && c < kDmaLastCycle && isBadLine(current)) {
            badLine_ = true;
            badFrom_ = now() + 1;
            badTo_ = at(current, kDmaLastCycle);
          }
        }
        nextEvent_ = nextEventAfter(now());
        break;
      }
      case 0x15:
        if (v) spriteSeen = true;
        [[fallthrough]];
      case 0x17:
      case 0x01: case 0x03: case 0x05: case 0x07: case 0x09: case 0x0B: case 0x0D: case 0x0F:
        // A write in cycle 55 is seen by the second turn-on check, in cycle 56.
        if (cycle() == kSpriteCheckCycle) spriteTurnOn(line(), now() + 1);
        nextEvent_ = nextEventAfter(now());
        break;
      case 0x19: latch_ &= static_cast<uint8_t>(~v & 0x0F); break;
      case 0x1A: enable_ = v & 0x0F; break;
      default: break;
    }
  }

 private:
  VicRaster& operator=(const VicRaster&) = default;  // for copyStateFrom only
  struct Window {
    uint64_t from, to;  // BA low in cycles from..to
  };

  [[nodiscard]] uint64_t now() const { return *clock_; }
  // The raster counter as $D011/$D012 read it: it steps to the next line in cycle 1, but
  // goes back to 0 only in cycle 2 of line 0 (it still reads 311 in cycle 1), the same cycle
  // late as line 0's raster interrupt.
  [[nodiscard]] uint32_t rasterCounter() const {
    const uint32_t l = line();
    return l == 0 && cycle() == 1 ? kLines - 1 : l;
  }
  [[nodiscard]] uint8_t yscroll() const { return regs_[0x11] & 7; }
  [[nodiscard]] bool isBadLine(uint32_t line) const {
    return denSeen_ && line >= kFirstBadLine && line <= kLastBadLine && (line & 7) == yscroll();
  }
  // Cycle c (1-63, counting on past 63 into the next line) of line l of the current frame.
  [[nodiscard]] uint64_t at(uint32_t l, uint32_t c) const {
    return frameStart_ + uint64_t{l} * kCyclesPerLine + (c - 1);
  }
  // Sprites enabled, with DMA off, whose Y the line's low 8 bits match.
  [[nodiscard]] uint8_t spritesStartingOn(uint32_t l) const {
    const uint8_t candidates = static_cast<uint8_t>(regs_[0x15] & ~dma_);
    uint8_t on = 0;
    for (unsigned n = 0; n < 8; ++n)
      if ((candidates >> n & 1) && regs_[1 + 2 * n] == (l & 0xFF)) on = static_cast<uint8_t>(on | (1u << n));
    return on;
  }

  // The turn-on check of cycles 55 and 56 of line l; BA for the new sprites falls no
  // earlier than `from`.
  void spriteTurnOn(uint32_t l, uint64_t from) {
    const uint8_t on = spritesStartingOn(l);
    if (!on) return;
    for (unsigned n = 0; n < 8; ++n)
      if (on >> n & 1) mcbase_[n] = 0;
    dma_ = static_cast<uint8_t>(dma_ | on);
    expand_ = static_cast<uint8_t>(expand_ & ~(on & regs_[0x17]));
    buildWindows(l, on, from);
  }

  // The BA windows of the sprites' accesses after cycle 55 of line l, from the DMA mask;
  // the sprites in `late` lower BA no earlier than `from`.
  void buildWindows(uint32_t l, uint8_t late, uint64_t from) {
    const uint64_t first = at(l, kSprite0Cycle);
    windows_ = 0;
    for (unsigned n = 0; n < 8; ++n) {
      if (!(dma_ >> n & 1)) continue;
      uint64_t f = first + 2 * n - kBaLead;
      const uint64_t t = first + 2 * n + 1;
      if (late >> n & 1) f = std::max(f, from);
      if (windows_ > 0 && f <= window_[windows_ - 1].to + 1) {
        window_[windows_ - 1].to = std::max(window_[windows_ - 1].to, t);
      } else {
        window_[windows_++] = Window{f, t};
      }
    }
  }

  // Where BA is at cycle t; notes the cycle it fell.
  void updateBa(uint64_t t) {
    if (badLine_ && t > badTo_) badLine_ = false;
    bool low = badLine_ && t >= badFrom_;
    for (unsigned i = 0; i < windows_ && !low; ++i) low = t >= window_[i].from && t <= window_[i].to;
    if (low && !baLow_) baFrom_ = t;
    baLow_ = low;
  }

  // What happens at cycle `t` (several things may fall on one cycle).
  void event(uint64_t t) {
    if (t >= frameStart_ + kCyclesPerFrame) {
      frameStart_ += kCyclesPerFrame;
      denSeen_ = false;
    }
    const uint32_t l = static_cast<uint32_t>((t - frameStart_) / kCyclesPerLine);
    const uint32_t c = static_cast<uint32_t>((t - frameStart_) % kCyclesPerLine) + 1;
    if (c == 1) {
      if (l == kFirstBadLine && (regs_[0x11] & 0x10)) denSeen_ = true;
      if (l != 0 && l == compare_) latch_ |= 0x01;
    } else if (c == 2) {
      if (l == 0 && compare_ == 0) latch_ |= 0x01;  // line 0 matches one cycle late
    } else if (c == kBaLowCycle) {
      if (isBadLine(l)) {
        badLine_ = true;
        badFrom_ = t;
        badTo_ = at(l, kDmaLastCycle);
      }
    } else if (c == kSpriteCountCycle) {
      if (dma_) countSpriteRows();
    } else if (c == kSpriteCheckCycle) {
      // The Y expansion flip-flops toggle where $D017 is set and are held set where not.
      const uint8_t yexp = regs_[0x17];
      expand_ = static_cast<uint8_t>((expand_ ^ yexp) | ~yexp);
      const uint8_t on = spritesStartingOn(l);
      for (unsigned n = 0; n < 8; ++n)
        if (on >> n & 1) mcbase_[n] = 0;
      dma_ = static_cast<uint8_t>(dma_ | on);
      expand_ = static_cast<uint8_t>(expand_ & ~(on & yexp));
      buildWindows(l, 0, t);
    }
    updateBa(t);
  }

  // Cycle 16: MCBASE steps by a row of 3 bytes where the flip-flop is set (or $D017 clear);
  // a sprite whose 21 rows are done stops its DMA.
  void countSpriteRows() {
    const uint8_t step = static_cast<uint8_t>(expand_ | ~regs_[0x17]);
    for (unsigned n = 0; n < 8; ++n) {
      if (!(dma_ >> n & 1) || !(step >> n & 1)) continue;
      mcbase_[n] = static_cast<uint8_t>(mcbase_[n] + 3);
      if (mcbase_[n] >= kSpriteRowsEnd) dma_ = static_cast<uint8_t>(dma_ & ~(1u << n));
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
    const uint32_t lineOfT = t >= frameStart_ ? static_cast<uint32_t>((t - frameStart_) / kCyclesPerLine) : 0;
    if (badLine_) {
      consider(badFrom_);
      consider(badTo_ + 1);
    }
    // The next line whose low bits match YSCROLL, at cycle 12, while the screen counts.
    if (denSeen_ || (t < at(kFirstBadLine, 1) && (regs_[0x11] & 0x10))) {
      uint32_t l = std::max(lineOfT, kFirstBadLine);
      l += (yscroll() - (l & 7)) & 7;
      if (at(l, kBaLowCycle) <= t) l += 8;
      if (l <= kLastBadLine) consider(at(l, kBaLowCycle));
    }
    for (unsigned i = 0; i < windows_; ++i) {
      consider(window_[i].from);
      consider(window_[i].to + 1);
    }
    // Sprites: the checks of cycles 16 and 55 while a DMA runs, else the cycle 55 of the
    // next line whose low 8 bits match an enabled sprite's Y.
    if (dma_) {
      consider(at(lineOfT, kSpriteCountCycle));
      consider(at(lineOfT + 1, kSpriteCountCycle));
      consider(at(lineOfT, kSpriteCheckCycle));
      consider(at(lineOfT + 1, kSpriteCheckCycle));
    } else if (regs_[0x15]) {
      for (unsigned n = 0; n < 8; ++n) {
        if (!(regs_[0x15] >> n & 1)) continue;
        for (uint32_t l = regs_[1 + 2 * n]; l < kLines; l += 256) consider(at(l, kSpriteCheckCycle));
      }
    }
    return next;
  }

  uint64_t ownClock_ = 0;
  const uint64_t* clock_ = &ownClock_;
  uint64_t frameStart_ = 0;  // the cycle that is cycle 1 of line 0 of this frame
  uint64_t nextEvent_ = 1;
  std::array<uint8_t, 0x40> regs_{};
  uint32_t compare_ = 0;
  uint64_t badFrom_ = 0, badTo_ = 0;  // the bad line's BA window
  uint64_t baFrom_ = 0;               // the cycle BA last fell
  std::array<Window, 8> window_{};    // the sprites' BA windows, merged, in order
  unsigned windows_ = 0;
  std::array<uint8_t, 8> mcbase_{};
  uint8_t dma_ = 0;     // sprites with DMA on
  uint8_t expand_ = 0;  // the sprites' Y expansion flip-flops
  uint8_t latch_ = 0, enable_ = 0;
  bool denSeen_ = false;
  bool badLine_ = false;  // badFrom_..badTo_ is this line's bad-line window
  bool baLow_ = false;    // BA at the last cycle evaluated
};

}  // namespace pw::emu
