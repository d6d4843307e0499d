/*
 * Makes pseudo-random program files, writes them to a folder and hands their paths to the disk
 * builder. Both ways of adding end in the one that writes, which extends the path and content
 * lists together, so an index means the same file in both.
 */
#include "tests/support/disk_maker.h"

#include <fstream>
#include <utility>

#include "project/file_list.h"
#include "test_folder.h"

namespace pw::test {

Bytes patternProgram(std::size_t bytes, std::uint16_t loadAddress, unsigned seed) {
  Bytes data(bytes);
  std::uint32_t x = 0x9E3779B9u * (seed + 1);
  for (std::size_t i = 0; i < bytes; ++i) {
    // The top byte is used because the low bits of such a generator repeat quickly: the lowest
    // byte would recur every 256 steps, about one block.
    x = x * 1664525u + 1013904223u;
    data[i] = static_cast<std::uint8_t>(x >> 24);
  }
  // The load address replaces the first pattern bytes, low byte first (0x5000 becomes 00 50), so
  // the size stays as asked.
  if (bytes > 0) data[0] = static_cast<std::uint8_t>(loadAddress & 0xFF);
  if (bytes > 1) data[1] = static_cast<std::uint8_t>(loadAddress >> 8);
  return data;
}

DiskMaker::DiskMaker() : folder_(std::make_unique<TestFolder>("pw_disk_maker_")) {}
// Defined here because the header only declares TestFolder, and unique_ptr needs the complete type
// to delete it.
DiskMaker::~DiskMaker() = default;

std::string DiskMaker::add(const std::string& name, const Bytes& prg) {
  const auto path = folder_->path(name);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(prg.data()), static_cast<std::streamsize>(prg.size()));
  paths_.push_back(path);
  files_.push_back(prg);
  return path;
}

std::string DiskMaker::add(const std::string& name, std::size_t bytes, std::uint16_t loadAddress, unsigned seed) {
  return add(name, patternProgram(bytes, loadAddress, seed));
}

BuildOutcome DiskMaker::build(const DiskSettings& settings) const {
  FileList list;
  list.paths = paths_;
  return buildDisk(list, settings);
}

BuildOutcome DiskMaker::build(const std::string& interleave, DirLoaderMode mode) const {
  DiskSettings settings;
  settings.interleave = interleave;
  settings.dirLoaderMode = mode;
  return build(settings);
}

Bytes DiskMaker::trackmoImage(const std::string& interleave, const std::string& diskId) const {
  DiskSettings settings;
  settings.interleave = interleave;
  settings.diskId = diskId;
  settings.dirLoaderMode = DirLoaderMode::WithoutDirLoader;
  settings.startLinkMode = StartLinkMode::FirstFile;
  BuildOutcome out = build(settings);
  if (out.status != BuildOutcome::Status::Built) return {};
  return std::move(out.image);
}

}  // namespace pw::test
