#include "tool_run.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "disk/d64_geometry.h"

namespace pw::it {

std::string shellQuoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

namespace {

RunResult runLine(const std::string& prefix, const std::string& program, const std::vector<std::string>& args) {
  std::string line = prefix + shellQuoted(program);
  for (const auto& a : args) {
    line += ' ';
    line += shellQuoted(a);
  }
  line += " 2>&1 </dev/null";
  RunResult result;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) result.output.append(buf.data(), n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace

RunResult run(const std::string& program, const std::vector<std::string>& args) { return runLine("", program, args); }

RunResult runIn(const std::string& folder, const std::string& program, const std::vector<std::string>& args) {
  return runLine("cd " + shellQuoted(folder) + " && ", program, args);
}

ScratchFolder::ScratchFolder() {
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() / ("pw_it_" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string ScratchFolder::program(const std::string& name, unsigned loadAddress, std::size_t dataBytes,
                                   unsigned seed) {
  Bytes bytes{static_cast<std::uint8_t>(loadAddress & 0xFF), static_cast<std::uint8_t>(loadAddress >> 8)};
  std::minstd_rand gen(seed + 1);
  for (std::size_t i = 0; i < dataBytes; ++i) bytes.push_back(static_cast<std::uint8_t>(gen()));
  const std::string p = path(name);
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return p;
}

std::string ScratchFolder::project(const std::string& name, const std::vector<std::string>& files) {
  std::string content;
  for (const auto& f : files) content += f + "\r\n";
  return text(name, content);
}

std::string ScratchFolder::text(const std::string& name, const std::string& content) {
  const std::string p = path(name);
  std::ofstream(p, std::ios::binary) << content;
  return p;
}

Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int sectorsOnTrack(int track) {
  return pw::sectorsPerTrack(track);
}

std::span<const std::uint8_t> sectorOf(const Bytes& image, int track, int sector) {
  std::size_t before = 0;
  for (int t = 1; t < track; ++t) before += static_cast<std::size_t>(sectorsOnTrack(t));
  return std::span<const std::uint8_t>(image).subspan((before + static_cast<std::size_t>(sector)) * 256, 256);
}

Bytes readChain(const Bytes& image, int track, int sector) {
  Bytes file;
  for (int guard = 0; guard < 683 && track >= 1 && track <= 35 && sector < sectorsOnTrack(track); ++guard) {
    const auto s = sectorOf(image, track, sector);
    if (s[0] == 0) {
      file.insert(file.end(), s.begin() + 2, s.begin() + std::max<int>(s[1], 1) + 1);
      return file;
    }
    file.insert(file.end(), s.begin() + 2, s.end());
    track = s[0];
    sector = s[1];
  }
  return {};  // a broken chain
}

std::vector<std::pair<int, int>> chainSectors(const Bytes& image, int track, int sector) {
  std::vector<std::pair<int, int>> sectors;
  for (int guard = 0; guard < 683 && track >= 1 && track <= 35 && sector < sectorsOnTrack(track); ++guard) {
    sectors.emplace_back(track, sector);
    const auto s = sectorOf(image, track, sector);
    if (s[0] == 0) return sectors;
    track = s[0];
    sector = s[1];
  }
  return {};
}

bool bamUsed(const Bytes& image, int track, int sector) {
  const auto bam = sectorOf(image, 18, 0);
  const std::uint8_t bits = bam[static_cast<std::size_t>(4 * track + 1 + sector / 8)];
  return ((bits >> (sector % 8)) & 1) == 0;
}

}  // namespace pw::it
