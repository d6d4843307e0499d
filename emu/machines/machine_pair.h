// A C64 and its drive on one serial bus and one timeline.
//
// The C64 runs at 985248 Hz, the drive at 1 MHz (2 MHz for a 1571 in fast mode). Time is
// counted in units of 1 / (985248 x 2000000) s: a C64 cycle is 2000000 units, a drive cycle
// 1970496 (985248 in fast mode). After each C64 cycle the drive runs every cycle that starts
// before that C64 cycle ends, so each side sees the other's line changes from its first
// cycle that starts after the change: the two run in lock-step with no drift.
//
// The drive's crystal may be set off its nominal frequency (setDriveClockPpm): then every
// drive cycle is that much shorter or longer on the common timeline. The whole drive runs by
// it (processor, VIAs, the read clock and here also the disk's rotation, which the
// mechanism counts in the drive's time; a real drive's motor keeps its own speed).
//
// run() gets the same result faster: the drive may fall behind the C64 and catches up, cycle
// by cycle, whenever the C64 reads or writes its serial port (and at least every
// kMaxDriveLag C64 cycles, and at the end). The lines are the only thing the two machines
// share, the C64 cannot see the drive's side of them without reading its port, and the drive
// cannot see a change of the C64's side before the C64 makes it, so every access on both
// sides sees the same line levels as in lock-step. run() also lets both machines skip their
// idle loops (idle_loop.h): the C64's only while its loop does not read the serial port,
// the drive's only while it catches up, when the C64's side of the lines stands still.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "emu/machines/c64.h"
#include "emu/machines/drive1541.h"
#include "emu/machines/serial_bus.h"

namespace pw::emu {

class MachinePair {
 public:
  static constexpr uint64_t kUnitsPerC64Cycle = 2'000'000;
  static constexpr uint64_t kUnitsPerDriveTick = VicRaster::kClockHz;  // one 0.5 us tick

  SerialBus bus;
  C64 c64{&bus};
  Drive1541 drive{&bus};

  // The longest the drive runs behind the C64 in run(), in C64 cycles.
  static constexpr uint64_t kMaxDriveLag = 1024;

  explicit MachinePair(Drive1541::Model model = Drive1541::Model::D1541) {
    drive.setModel(model);
    c64.onAtnChange = [](void* d) { static_cast<Drive1541*>(d)->atnChanged(); };
    c64.onAtnChangeCtx = &drive;
    c64.beforeSerialAccess = [](void* p) { static_cast<MachinePair*>(p)->syncDrive(); };
    c64.beforeSerialAccessCtx = this;
  }
  MachinePair(const MachinePair&) = delete;
  MachinePair& operator=(const MachinePair&) = delete;

  // Without a drive on the bus, only the C64 runs.
  bool driveAttached = true;

  // The drive's clock `ppm` parts per million faster (> 0) or slower (< 0) than nominal,
  // from now on; 0 is exact. Kept within -20 % .. +20 %.
  void setDriveClockPpm(int ppm) {
    syncDrive();
    ppm = std::clamp(ppm, -200'000, 200'000);
    driveClockPpm_ = ppm;
    const auto den = static_cast<uint64_t>(1'000'000 + ppm);
    tickUnits_ = (kUnitsPerDriveTick * 1'000'000 + den / 2) / den;
  }
  [[nodiscard]] int driveClockPpm() const { return driveClockPpm_; }

  // One C64 cycle and the drive cycles that start within it.
  inline void step() {
    NoHook none;
    stepHooked(none);
  }

  // The same with hook.beforeC64() / hook.beforeDrive() called before each machine's cycle
  // (for traces).
  template <class Hook>
  inline void stepHooked(Hook& hook) {
    hook.beforeC64();
    c64.tick();
    c64Time_ = c64.cycles() * kUnitsPerC64Cycle;
    if (!driveAttached) [[unlikely]] {
      driveTime_ = c64Time_;
      return;
    }
    while (driveTime_ < c64Time_) {
      hook.beforeDrive();
      const uint64_t unit = drive.ticksPerCycle() * tickUnits_;  // this cycle's length
      drive.tick();
      driveTime_ += unit;
    }
  }

  // n C64 cycles, the drive catching up at serial port accesses; both end at the same time.
  // Idle loops of either machine are skipped (exactly, see idle_loop.h).
  void run(uint64_t c64Cycles) {
    const uint64_t end = c64.cycles() + c64Cycles;
    c64.allowIdleSkip(end);
    while (c64.cycles() < end) {
      // Runs to the end or to the first cycle at the lag limit; a sync at a serial port
      // access only moves the limit on, so stopping at the old one is merely early.
      const uint64_t stop = std::min(end, (lagLimit_ + kUnitsPerC64Cycle - 1) / kUnitsPerC64Cycle);
      while (c64.cycles() < stop) c64.tick();
      c64Time_ = c64.cycles() * kUnitsPerC64Cycle;
      if (c64Time_ >= lagLimit_) syncDrive();
    }
    c64.forbidIdleSkip();
    syncDrive();
  }

  // One C64 cycle; the drive may stay behind (call syncDrive() before looking at it).
  PW_FORCE_INLINE void stepC64() {
    c64.tick();
    c64Time_ = c64.cycles() * kUnitsPerC64Cycle;
    if (c64Time_ >= lagLimit_) [[unlikely]]
      syncDrive();
  }

  // Runs the drive through every cycle that starts before the C64's current cycle.
  // (The C64's time is its cycle count: run() lets it tick without noting the time.)
  void syncDrive() {
    c64Time_ = c64.cycles() * kUnitsPerC64Cycle;
    lagLimit_ = c64Time_ + kMaxDriveLag * kUnitsPerC64Cycle;
    if (!driveAttached) [[unlikely]] {
      driveTime_ = c64Time_;
      return;
    }
    while (driveTime_ < c64Time_) {
      // The drive's cycles that start before the C64's time, rounded up (two constant
      // divisors, so no division instruction on this path).
      const uint64_t gap = c64Time_ - driveTime_;
      if (tickUnits_ != kUnitsPerDriveTick) [[unlikely]] {
        const uint64_t unit = drive.ticksPerCycle() * tickUnits_;
        driveTime_ += drive.runFor((gap + unit - 1) / unit) * unit;
      } else if (drive.fastClock()) {
        constexpr uint64_t kUnit = Drive1541::kTicksFast * kUnitsPerDriveTick;
        driveTime_ += drive.runFor((gap + kUnit - 1) / kUnit) * kUnit;
      } else {
        constexpr uint64_t kUnit = Drive1541::kTicksSlow * kUnitsPerDriveTick;
        driveTime_ += drive.runFor((gap + kUnit - 1) / kUnit) * kUnit;
      }
    }
  }

  // Steps until stop() is true (checked before each step) or limit C64 cycles passed;
  // returns the cycles run.
  template <class Stop>
  uint64_t runUntil(Stop&& stop, uint64_t limit) {
    uint64_t n = 0;
    while (n < limit && !stop()) {
      step();
      ++n;
    }
    return n;
  }

  // Disk changes at the C64's current cycle (the drive catches up first).
  void insertDisk(std::shared_ptr<GcrDisk> disk) {
    syncDrive();
    drive.insertDisk(std::move(disk));
  }
  void removeDisk() {
    syncDrive();
    drive.removeDisk();
  }

  // Takes over the other pair's whole state (a snapshot restored): both machines, the bus
  // lines and the timeline; the wiring between them stays this pair's.
  void copyStateFrom(const MachinePair& other) {
    bus = other.bus;
    c64.copyStateFrom(other.c64);
    drive.copyStateFrom(other.drive);
    driveAttached = other.driveAttached;
    c64Time_ = other.c64Time_;
    driveTime_ = other.driveTime_;
    lagLimit_ = other.lagLimit_;
  }

  // Both machines' reset lines.
  void reset() {
    c64.reset();
    drive.reset();
  }

  [[nodiscard]] uint64_t c64Time() const { return c64Time_; }
  [[nodiscard]] uint64_t driveTime() const { return driveTime_; }

 private:
  struct NoHook {
    void beforeC64() {}
    void beforeDrive() {}
  };
  uint64_t c64Time_ = 0;
  uint64_t driveTime_ = 0;
  uint64_t lagLimit_ = 0;
  uint64_t tickUnits_ = kUnitsPerDriveTick;  // one 0.5 us tick of the drive's clock
  int driveClockPpm_ = 0;
};

}  // namespace pw::emu
