#pragma once
// A demo's loads of a whole disk on the emulated C64 + 1541: our loader is
// installed, and every file of the disk's loader table (18/2) is loaded one
// after another through the resident loader as a trackmo would load them
// (LOAD_WITH_MOTOR_ON for each, the motor stopped after the last), under the
// demo conditions asked for (by default the screen on and a raster interrupt
// each frame). Each load is timed in C64
// cycles from the call to the return and the bytes that arrived are compared
// with the file's sector chain on the disk.
//
// The runs are deterministic: the same image and options give the same
// figures. A file whose load address would cover the loader, its sector
// buffer, the stack page or the hardware vectors (or that would run past
// $FFFF) is loaded to a free destination through its record instead.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emu/harness/demo_conditions.h"
#include "emu/machines/drive1541.h"
#include "loader/export.h"

namespace pw::sim {

inline constexpr double kPalCyclesPerSecond = 985248.0;
inline constexpr double kCyclesPerFrame = 63.0 * 312.0;

struct SimulateOptions {
  emu::Drive1541::Model drive = emu::Drive1541::Model::D1541;
  Transfer transfer = Transfer::Timed;  // which of the loader's two builds is installed
  // What the demo does on screen during the loads: by default a short raster
  // interrupt each frame at line $80, the screen on with fine scroll 3, no
  // sprites, no NMIs (codeAddress is the simulation's own).
  emu::DemoConditions demo;
  // C64 cycles waited after the installation before the first load: moves
  // the disk's rotational position at which the loads begin.
  std::uint64_t startDelay = 0;
};

struct FileLoad {
  int file = 0;                  // index in the loader table
  int blocks = 0;                // as the table gives it (modulo 256)
  int track = 0, sector = 0;     // start sector
  std::vector<int> tracks;       // the tracks the file's chain touches
  std::uint16_t loadAddress = 0; // from the table
  std::uint16_t destination = 0; // where the record sent it
  bool moved = false;            // destination differs from loadAddress
  std::size_t bytes = 0;         // data bytes of the file (without the load address)
  std::uint64_t cycles = 0;      // C64 cycles of the loader call
  bool returned = false;         // the call came back within its bound
  bool loadError = false;        // the loader reported an error (carry set)
  bool equal = false;            // the bytes in RAM equal the file's chain, and the end address fits
  std::string problem;           // why not equal, for the user

  [[nodiscard]] double ms() const { return static_cast<double>(cycles) * 1000.0 / kPalCyclesPerSecond; }
  [[nodiscard]] double frames() const { return static_cast<double>(cycles) / kCyclesPerFrame; }
  [[nodiscard]] double kbps() const {  // kB (1000 bytes) per second of emulated time; 0 unless loaded whole
    return equal && cycles ? static_cast<double>(bytes) / ms() : 0.0;
  }
};

struct DiskSimulation {
  std::string error;  // set when nothing could be simulated (no image, no loader table, no loader)
  unsigned loaderPage = 0;  // the resident loader's start; its sector buffer is the page below
  unsigned loaderEnd = 0;   // one past its last byte
  std::vector<FileLoad> files;
  [[nodiscard]] bool ok() const { return error.empty(); }
  [[nodiscard]] bool allEqual() const;
  [[nodiscard]] std::uint64_t totalCycles() const;
  [[nodiscard]] double totalMs() const { return static_cast<double>(totalCycles()) * 1000.0 / kPalCyclesPerSecond; }
};

// `image`: a D64 of 174848 bytes, or 175531 with error bytes (a sector whose
// error byte names a read error is damaged on the emulated surface that way).
[[nodiscard]] DiskSimulation simulateDisk(std::span<const std::uint8_t> image, const SimulateOptions& options = {});

// One revolution of the disk at 300 rpm, in C64 cycles.
inline constexpr std::uint64_t kRevolutionCycles = 197050;

}  // namespace pw::sim
