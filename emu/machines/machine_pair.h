// A C64 and its drive on one serial bus and one timeline.
//
// The C64 runs at 985248 Hz, the drive at 1 MHz (2 MHz for a 1571 in fast mode). Time is
// counted in units of 1 / (985248 x 2000000) s: a C64 cycle is 2000000 units, a drive cycle
// 1970496 (985248 in fast mode). After each C64 cycle the drive runs every cycle that starts
// before that C64 cycle ends, so each side sees the other's line changes from its first
// cycle that starts after the change: the two run in lock-step with no drift and no batch.
#pragma once

#include <cstdint>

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

  explicit MachinePair(Drive1541::Model model = Drive1541::Model::D1541) {
    drive.setModel(model);
    c64.onAtnChange = [](void* d) { static_cast<Drive1541*>(d)->atnChanged(); };
    c64.onAtnChangeCtx = &drive;
  }
  MachinePair(const MachinePair&) = delete;
  MachinePair& operator=(const MachinePair&) = delete;

  // Without a drive on the bus, only the C64 runs.
  bool driveAttached = true;

  // One C64 cycle and the drive cycles that start within it.
  inline void step() {
    c64.tick();
    c64Time_ += kUnitsPerC64Cycle;
    if (!driveAttached) [[unlikely]] {
      driveTime_ = c64Time_;
      return;
    }
    while (driveTime_ < c64Time_) {
      drive.tick();
      driveTime_ += drive.ticksPerCycle() * kUnitsPerDriveTick;
    }
  }

  void run(uint64_t c64Cycles) {
    for (uint64_t i = 0; i < c64Cycles; ++i) step();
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

  // Both machines' reset lines.
  void reset() {
    c64.reset();
    drive.reset();
  }

  [[nodiscard]] uint64_t c64Time() const { return c64Time_; }
  [[nodiscard]] uint64_t driveTime() const { return driveTime_; }

 private:
  uint64_t c64Time_ = 0;
  uint64_t driveTime_ = 0;
};

}  // namespace pw::emu
