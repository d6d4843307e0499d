#include "files/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace pw {
namespace fs = std::filesystem;

bool fileExists(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_regular_file(fs::u8path(path), ec);
}

std::optional<long long> fileSize(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(fs::u8path(path), ec);
  if (ec) return std::nullopt;
  return static_cast<long long>(size);
}

ReadResult readWholeFile(const std::string& path) {
  ReadResult r;
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in) {
    r.error = IoError{"Cannot open file \"" + path + "\". " + std::strerror(errno)};
    return r;
  }
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) {
    r.error = IoError{"Read error in file \"" + path + "\"."};
    return r;
  }
  r.bytes.resize(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(r.bytes.data()), size)) {
    r.bytes.clear();
    r.error = IoError{"Read error in file \"" + path + "\"."};
  }
  return r;
}

namespace {
std::string tempNameBeside(const fs::path& target) {
  std::random_device rd;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(rd()));
  return target.filename().string() + suffix;
}
}  // namespace

std::optional<IoError> writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
  const fs::path target = fs::u8path(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const fs::path temp = folder / fs::path(tempNameBeside(target));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return IoError{"Cannot create file \"" + path + "\". " + std::strerror(errno)};
    if (!bytes.empty()) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      fs::remove(temp, ignored);
      return IoError{"Write error in file \"" + path + "\"."};
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return IoError{"Cannot create file \"" + path + "\". " + ec.message()};
  }
  return std::nullopt;
}

std::optional<IoError> writeFileAtomic(const std::string& path, const std::string& text) {
  return writeFileAtomic(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string joinLinesCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

std::string fileNamePart(const std::string& path) {
  const auto pos = path.find_last_of("/\\:");
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

}  // namespace pw
