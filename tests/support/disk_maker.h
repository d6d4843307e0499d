#pragma once
// Program files written to a temporary folder and built into a D64 by our
// disk builder, for the tests that need a disk of known files: the loader's,
// the change-disk engines', the simulation's.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/window_plan.h"

namespace pw::test {

using Bytes = std::vector<std::uint8_t>;

class TestFolder;

// A program of `bytes` bytes in all (load address included) whose data bytes
// are a pattern of `seed`, so no two files and no two blocks agree.
[[nodiscard]] Bytes patternProgram(std::size_t bytes, std::uint16_t loadAddress, unsigned seed);

class DiskMaker {
 public:
  DiskMaker();
  ~DiskMaker();
  DiskMaker(const DiskMaker&) = delete;
  DiskMaker& operator=(const DiskMaker&) = delete;

  // `prg` (load address first) written as `name`; its path.
  std::string add(const std::string& name, const Bytes& prg);
  // patternProgram(bytes, loadAddress, seed) written as `name`; its path.
  std::string add(const std::string& name, std::size_t bytes, std::uint16_t loadAddress, unsigned seed);

  // The disk of every file added, in order, with these settings.
  [[nodiscard]] BuildOutcome build(const DiskSettings& settings) const;
  [[nodiscard]] BuildOutcome build(const std::string& interleave, DirLoaderMode mode) const;
  // A trackmo disk (no directory loader, the start link to the first file);
  // its image, empty when the build failed.
  [[nodiscard]] Bytes trackmoImage(const std::string& interleave = "$0a", const std::string& diskId = "V1.2!") const;

  [[nodiscard]] const Bytes& file(std::size_t i) const { return files_.at(i); }
  [[nodiscard]] const std::vector<Bytes>& files() const { return files_; }

 private:
  std::unique_ptr<TestFolder> folder_;
  std::vector<std::string> paths_;
  std::vector<Bytes> files_;
};

}  // namespace pw::test
