#pragma once
// Running the real tools of a disk build in a scratch folder, and reading a
// D64 image back sector by sector.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pw::it {

using Bytes = std::vector<std::uint8_t>;

struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs program with args (each passed as one argument, no shell expansion).
[[nodiscard]] RunResult run(const std::string& program, const std::vector<std::string>& args);

// The same with `folder` as the working directory.
[[nodiscard]] RunResult runIn(const std::string& folder, const std::string& program,
                              const std::vector<std::string>& args);

// A text as one word of a POSIX shell line.
[[nodiscard]] std::string shellQuoted(const std::string& text);

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // A program file: load address, then `dataBytes` bytes that depend on seed and position.
  std::string program(const std::string& name, unsigned loadAddress, std::size_t dataBytes, unsigned seed);
  // A project: the full paths, one per line, CR LF.
  std::string project(const std::string& name, const std::vector<std::string>& files);
  std::string text(const std::string& name, const std::string& content);

 private:
  std::filesystem::path dir_;
};

[[nodiscard]] Bytes readBytes(const std::string& path);

int sectorsOnTrack(int track);
[[nodiscard]] std::span<const std::uint8_t> sectorOf(const Bytes& image, int track, int sector);

// Follows a sector chain and returns the file it holds.
[[nodiscard]] Bytes readChain(const Bytes& image, int track, int sector);

// The track/sector pairs of a sector chain, in chain order (empty when broken).
[[nodiscard]] std::vector<std::pair<int, int>> chainSectors(const Bytes& image, int track, int sector);

// Whether the BAM of image marks track/sector as used.
[[nodiscard]] bool bamUsed(const Bytes& image, int track, int sector);

}  // namespace pw::it
