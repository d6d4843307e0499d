#pragma once
// Shared pieces of the change-disk and silent-directory tests: the assembled
// engines and indicator files from the build, disks made by our disk builder
// from program files, and their GCR surfaces for the emulated drive.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emu/disk/gcr_disk.h"
#include "tests/support/disk_maker.h"

namespace pw::changedisktest {

using Bytes = std::vector<std::uint8_t>;

// A program file of the build folder of c64/changedisk (load address first);
// empty when it is missing.
[[nodiscard]] Bytes builtFile(const std::string& name);

// An assembled change-disk engine: its program file and where its parts lie.
struct Engine {
  Bytes prg;
  std::uint16_t load = 0;           // MYCHGDSK
  std::size_t codesendOffset = 0;   // offset of the GET_TO_RAM command in the data
  [[nodiscard]] bool ok() const { return !prg.empty(); }
  // The 256 bytes SECONDSIDETEST sends to drive $0600: the drive part and what follows
  // it in C64 memory (`after`, zeros when not given).
  [[nodiscard]] Bytes drivePart(const Bytes& after = {}) const;
  [[nodiscard]] std::uint16_t codesend2() const {
    return static_cast<std::uint16_t>(load + codesendOffset + 6);
  }
};
// The engine in that program file; its GET_TO_RAM command bytes found once in its data.
[[nodiscard]] Engine engineOf(Bytes prg);
// The engine of that name in the build folder.
[[nodiscard]] Engine loadEngine(const std::string& name);

using test::DiskMaker;

// The GCR surface of an image, to put into the emulated drive.
[[nodiscard]] std::shared_ptr<emu::GcrDisk> surface(const Bytes& image);

// The 256 bytes of one sector of an image.
[[nodiscard]] Bytes sectorOf(const Bytes& image, int track, int sector);

}  // namespace pw::changedisktest
