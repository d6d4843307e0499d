// Skipping a processor's idle loop, exactly.
//
// A CPU that spins in a loop which writes nothing and reads only what cannot change before
// the machine's next event (RAM, ROM, registers that change only at events) goes through
// the same bus cycles in every pass until that event. The probe waits for a branch or jump
// that goes backwards, notes the registers at the opcode fetch it lands on (the loop head)
// and watches one pass, up to the next fetch at the same address. If the
// registers are the same, nothing was written (or only the values already there, as a JSR
// pushing the same return address), no event came and no read was of a register
// that changes by itself (a timer counter, the SYNC bit, ...), every following pass is the
// same too, and the machine moves its clock on by whole passes, up to the cycle before its
// next event. The chips run from that clock, so they are where they would have been; only
// M6502::cycles(), which counts executed cycles, does not see the skipped ones.
#pragma once

#include <algorithm>
#include <cstdint>

#include "emu/cpu/m6502.h"

namespace pw::emu {

class IdleLoopProbe {
 public:
  static constexpr uint64_t kMaxPassCycles = 64;
  static constexpr uint64_t kFirstBackoff = 256, kMaxBackoff = 8192;

  [[nodiscard]] bool active() const { return active_; }
  [[nodiscard]] uint64_t nextProbe() const { return nextProbe_; }
  [[nodiscard]] uint64_t skipped() const { return skipped_; }
  [[nodiscard]] uint64_t passesSeen() const { return passes_; }
  [[nodiscard]] uint64_t probesFailed() const { return failed_; }

  void begin(uint64_t clock) {
    active_ = true;
    started_ = false;
    dirty_ = false;
    jumped_ = false;
    begun_ = clock;
  }
  // Something happened that the pass depends on (a write, an event, a changing register).
  void spoil() {
    if (started_) dirty_ = true;
  }
  // The machine stops skipping: the probe ends without a result.
  void abandon() { active_ = false; }

  // A write while active: one that stores the value already there (a JSR's return address
  // pushed again) changes nothing; the machine calls spoil() for any other.
  // Per cycle of the CPU while active, before its tick.
  void onCycle(const M6502& cpu, uint64_t clock) {
    if (!started_) {
      if (clock - begun_ > 2 * kMaxPassCycles) fail(clock);  // no backward jump in sight
      return;
    }
    (void)cpu;
    if (dirty_ || clock - start_ > kMaxPassCycles) fail(clock);
  }

  // At an opcode fetch while active (opcode: the byte at PC): the cycles to skip (whole
  // passes, ending at or before lastCycle), 0 if none.
  [[nodiscard]] uint64_t onFetch(const M6502& cpu, uint8_t opcode, uint64_t clock, uint64_t lastCycle) {
    if (!started_) {
      const bool landed = (jumped_ && cpu.pc <= jumpFrom_) || (haveHead_ && cpu.pc == lastHead_);
      jumped_ = isBranchOrJump(opcode);
      jumpFrom_ = cpu.pc;
      if (!landed) return 0;
      started_ = true;
      start_ = clock;
      pc_ = cpu.pc;
      a_ = cpu.a;
      x_ = cpu.x;
      y_ = cpu.y;
      p_ = cpu.p;
      s_ = cpu.s;
      return 0;
    }
    if (cpu.pc != pc_) return 0;
    // An interrupt already due (its line changed before the pass began, so no event spoiled
    // the pass) starts at this fetch or after the next poll: the passes are not the same.
    if (dirty_ || cpu.interruptDue() || cpu.a != a_ || cpu.x != x_ || cpu.y != y_ || cpu.p != p_ || cpu.s != s_) {
      fail(clock);
      return 0;
    }
    const uint64_t pass = clock - start_;
    lastHead_ = pc_;  // after the next event, a pass from here is tried first
    haveHead_ = true;
    const uint64_t skip = lastCycle > clock ? (lastCycle - clock) / pass * pass : 0;
    active_ = false;
    skipped_ += skip;
    ++passes_;
    backoff_ = kFirstBackoff;
    nextProbe_ = lastCycle + 2;  // just after the event that ends the skip
    return skip;
  }

 private:
  [[nodiscard]] static bool isBranchOrJump(uint8_t op) {
    return (op & 0x1F) == 0x10 || op == 0x4C || op == 0x6C;  // Bxx, JMP abs, JMP (ind)
  }
  void fail(uint64_t clock) {
    ++failed_;
    active_ = false;
    nextProbe_ = clock + backoff_;
    backoff_ = std::min(backoff_ * 2, kMaxBackoff);
  }

  uint64_t skipped_ = 0, passes_ = 0, failed_ = 0;
  uint64_t start_ = 0;
  uint64_t begun_ = 0;
  uint16_t jumpFrom_ = 0;
  uint16_t lastHead_ = 0;
  bool jumped_ = false;
  bool haveHead_ = false;
  uint64_t nextProbe_ = 0;
  uint64_t backoff_ = kFirstBackoff;
  uint16_t pc_ = 0;
  uint8_t a_ = 0, x_ = 0, y_ = 0, p_ = 0, s_ = 0;
  bool active_ = false, started_ = false, dirty_ = false;
};

}  // namespace pw::emu
