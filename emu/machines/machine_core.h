// What the C64 and the drive share: the processor with its traps, the idle-loop probe and
// the branch-to-self skip, and the event clock that the chips are evaluated from.
//
// Each machine derives from MachineCore<itself> and supplies its own bus and chips:
//   uint8_t read(uint16_t) / void write(uint16_t, uint8_t)   the processor's bus
//   uint8_t peek(uint16_t) const                              memory without side effects
//   bool trapLive(uint16_t addr) const                        a trap at addr applies now
//   bool plainMemory(uint16_t pc) const                       pc..pc+2 read RAM or ROM only
//   static bool readChangesByItself(uint16_t addr)            from its chips' declarations
// and calls, on its bus: noteRamWrite() for memory writes, noteIoAccess() for a chip write,
// noteIoRead(addr) for a chip read; at each event (its clock reached nextEvent_) atEvent().
//
// The machine's clock_ counts cycles (including those the processor stands still in); the
// chips run from it. nextEvent_ is the first cycle at which a chip changes something by
// itself; the machine looks at its chips only then and at register accesses.
//
// Idle loops (idle_loop.h) and taken branches to themselves may be skipped exactly while
// skipping is allowed (allowIdleSkip): every skipped pass reads only memory that cannot
// change and registers their chips declare steady, and ends before the next event.
#pragma once

#include <algorithm>
#include <cstdint>

#include "emu/cpu/m6502.h"
#include "emu/machines/force_inline.h"
#include "emu/machines/idle_loop.h"
#include "emu/machines/trap_table.h"

namespace pw::emu {

template <class Machine>
class MachineCore {
 public:
  using TrapFn = bool (*)(void* ctx, Machine& m);

  M6502 cpu;

  // Traps at opcode fetches (Machine::trapLive says where they apply).
  // steady: see TrapTable::set (lets idle loops through the trap be skipped).
  void setTrap(uint16_t addr, TrapFn fn, void* ctx, bool steady = false) {
    traps_.set(addr, fn, ctx, steady);
    trapsArmed_ = traps_.any();
  }
  void clearTrap(uint16_t addr) {
    traps_.clear(addr);
    trapsArmed_ = traps_.any();
  }
  // The idle-loop probe, for figures (cycles skipped so far).
  [[nodiscard]] const IdleLoopProbe& idleProbe() const { return probe_; }
  // Cycles skipped in taken branches to themselves.
  [[nodiscard]] uint64_t selfLoopSkipped() const { return selfLoopSkipped_; }

  // For a trap handler: the processor stands still for n cycles (the chips go on).
  void spendCycles(uint32_t n) {
    idle_ += n;
    updateSpecial();
  }

  // Idle loops may be skipped until the cycle before `endCycle`.
  void allowIdleSkip(uint64_t endCycle) {
    skipEnabled_ = true;
    skipEnd_ = endCycle;
    nextEvent_ = std::min(nextEvent_, probe_.nextProbe());
  }
  void forbidIdleSkip() {
    skipEnabled_ = false;
    probe_.abandon();
    updateSpecial();
  }

  [[nodiscard]] uint64_t cycles() const { return clock_; }

  // Called by the CPU when a taken branch to itself is back at its fetch. Its passes read
  // only the branch's two bytes and the byte after them, so while skipping is allowed each
  // pass is the same until the next event (byte-ready setting V for BVC *, a chip flag, an
  // interrupt): the clock moves on by whole passes up to that event, as the probe would.
  inline void branchToSelf() {
    if (!skipEnabled_ || special_) return;
    const uint16_t pc = cpu.pc;
    if (!self().plainMemory(pc)) return;
    if (cpu.interruptDue()) return;
    if (trapsArmed_ && traps_.hit(pc)) return;
    constexpr uint64_t kPass = 3;
    const uint64_t next = clock_ + 1;  // the cycle of the next fetch
    const uint64_t limit = std::min(nextEvent_, skipEnd_);
    if (limit < next + kPass) return;
    const uint64_t skip = (limit - next) / kPass * kPass;
    clock_ += skip;
    selfLoopSkipped_ += skip;
  }

 protected:
  MachineCore() = default;

  [[nodiscard]] Machine& self() { return static_cast<Machine&>(*this); }
  [[nodiscard]] const Machine& self() const { return static_cast<const Machine&>(*this); }

  // One processor cycle: traps at a fetch, cycles a trap spends, the probe's watch.
  PW_FORCE_INLINE void runCpu() {
    if (special_) [[unlikely]] {
      specialCycle();
      return;
    }
    if (trapsArmed_ && cpu.atFetch() && traps_.hit(cpu.pc)) [[unlikely]] {
      runTraps();
      if (idle_) {
        --idle_;
        updateSpecial();
        return;
      }
    }
    cpu.tick(self());
  }

  // The probe's part of an event: a pass under watch is spoilt; a probe is due or not.
  void atEvent() {
    if (!skipEnabled_) return;
    if (probe_.active()) {
      probe_.spoil();
    } else if (clock_ >= probe_.nextProbe()) {
      probe_.begin(clock_);
      updateSpecial();
    } else {
      nextEvent_ = std::min(nextEvent_, probe_.nextProbe());
    }
  }

  // Bus notes for the probe.
  PW_FORCE_INLINE void noteRamWrite(uint8_t old, uint8_t v) {
    if (special_ && old != v) [[unlikely]]
      probe_.spoil();
  }
  PW_FORCE_INLINE void noteIoAccess() {
    if (special_) probe_.spoil();
  }
  PW_FORCE_INLINE void noteIoRead(uint16_t addr) {
    if (probe_.active() && Machine::readChangesByItself(addr)) probe_.spoil();
  }

  // The processor, clock, idle-loop state of another machine of the same kind (a snapshot
  // restored); the traps stay this machine's own.
  void copyCoreFrom(const MachineCore& other) {
    cpu = other.cpu;
    clock_ = other.clock_;
    nextEvent_ = other.nextEvent_;
    skipEnd_ = other.skipEnd_;
    selfLoopSkipped_ = other.selfLoopSkipped_;
    idle_ = other.idle_;
    probe_ = other.probe_;
    special_ = other.special_;
    skipEnabled_ = other.skipEnabled_;
  }

  uint64_t clock_ = 0;      // the cycle being run (cycles so far)
  uint64_t nextEvent_ = 0;  // the next cycle where a chip changes something

 private:
  // A cycle with the processor held by a trap or watched by the idle-loop probe.
  void specialCycle() {
    if (idle_) {
      --idle_;
      updateSpecial();
      return;
    }
    if (probe_.active()) {
      if (cpu.atFetch()) {
        clock_ += probe_.onFetch(cpu, self().peek(cpu.pc), clock_, std::min(nextEvent_, skipEnd_) - 1);
      }
      probe_.onCycle(cpu, clock_);
      if (!probe_.active()) nextEvent_ = std::min(nextEvent_, probe_.nextProbe());
      updateSpecial();
    }
    if (trapsArmed_ && cpu.atFetch() && traps_.hit(cpu.pc)) {
      if (runTraps()) probe_.spoil();
      if (idle_) {
        --idle_;
        updateSpecial();
        return;
      }
    }
    cpu.tick(self());
  }
  void updateSpecial() { special_ = idle_ != 0 || probe_.active(); }

  // Runs the traps at PC; true if one of them did the work (answered true) or is not steady.
  bool runTraps() {
    return traps_.runAtFetch(self(), [this](uint16_t addr) { return self().trapLive(addr); });
  }

  TrapTable<Machine> traps_;
  uint64_t skipEnd_ = 0;
  uint64_t selfLoopSkipped_ = 0;
  uint32_t idle_ = 0;
  IdleLoopProbe probe_;
  bool special_ = false;  // idle_ or the probe needs the slow path of runCpu
  bool skipEnabled_ = false;
  bool trapsArmed_ = false;
};

}  // namespace pw::emu
