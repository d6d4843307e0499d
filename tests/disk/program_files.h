#pragma once
// A temporary folder of small C64 program files for the build tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "disk/bam.h"
#include "ui/window_plan.h"
#include "disk/disk_image.h"
#include "project/file_list.h"

namespace pw::test {

class ProgramFolder {
 public:
  ProgramFolder() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("pw_disk_test_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
  }
  ~ProgramFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // A file of `bytes` bytes in all: the load address, then data bytes that
  // count up from 1 so every position is recognisable.
  std::string program(const std::string& name, long long bytes, unsigned loadAddress = 0x0801) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes));
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = dataByte(i);
    if (bytes > 0) data[0] = static_cast<std::uint8_t>(loadAddress & 0xFF);
    if (bytes > 1) data[1] = static_cast<std::uint8_t>(loadAddress >> 8);
    return raw(name, data);
  }
  // A program of whole blocks.
  std::string blocks(const std::string& name, int count, unsigned loadAddress = 0x0801) {
    return program(name, static_cast<long long>(count) * 254, loadAddress);
  }
  std::string raw(const std::string& name, const std::vector<std::uint8_t>& data) {
    const auto path = (dir_ / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return path;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string missing(const std::string& name) const { return path(name); }
  const std::filesystem::path& dir() const { return dir_; }

  static std::uint8_t dataByte(std::size_t i) { return static_cast<std::uint8_t>((i * 7 + 1) & 0xFF); }

 private:
  std::filesystem::path dir_;
};

// prefix, number, suffix: "F" 3 ".PRG" gives "F3.PRG".
inline std::string numbered(const std::string& prefix, long long n, const std::string& suffix = "") {
  std::string s = prefix;
  s += std::to_string(n);
  s += suffix;
  return s;
}

inline FileList listOf(std::vector<std::string> paths) {
  FileList list;
  list.paths = std::move(paths);
  return list;
}

inline DiskImage imageOf(const BuildOutcome& outcome) { return DiskImage(outcome.image); }

// Free count of a track in the BAM of 18/0.
inline int freeCount(const DiskImage& image, int track) {
  return image.sector(kDirectoryTrack, kBamSector)[static_cast<std::size_t>(bamEntryOffset(track))];
}

// Whether the BAM of 18/0 shows track/sector as free.
inline bool sectorFree(const DiskImage& image, int track, int sector) {
  const auto bam = image.sector(kDirectoryTrack, kBamSector);
  return (bam[static_cast<std::size_t>(bamEntryOffset(track) + kBamBitmapByte + sector / 8)] & sectorBitMask(sector)) != 0;
}

}  // namespace pw::test
