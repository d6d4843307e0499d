#pragma once
// A temporary folder for tests that write program files, projects and images.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#endif

namespace pw::test {

#if !defined(_WIN32)
// While it lives, no file this process writes may grow beyond `bytes` (root
// is held to it too): a write past it fails as on a full disk.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved_;
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = SIG_DFL;
};
#endif

// A text's bytes as an output takes them.
inline std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class TestFolder {
 public:
  // In the system's temporary folder, or in `base` when one is given.
  explicit TestFolder(const std::string& prefix = "pw_test_", const std::filesystem::path& base = {}) {
    std::random_device rd;
    dir_ = (base.empty() ? std::filesystem::temp_directory_path() : base) /
           (prefix + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
  }
  ~TestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  [[nodiscard]] std::string path(const std::string& name) const { return (dir_ / name).string(); }
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }

  // A program file of `bytes` bytes: the load address, then data bytes whose
  // value follows their position, so a moved or lost byte shows.
  std::string program(const std::string& name, long long bytes, unsigned loadAddress = 0x0801) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes));
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    if (bytes > 0) data[0] = static_cast<std::uint8_t>(loadAddress & 0xFF);
    if (bytes > 1) data[1] = static_cast<std::uint8_t>((loadAddress >> 8) & 0xFF);
    return raw(name, data);
  }

  std::string raw(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string p = path(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
  }

  std::string text(const std::string& name, const std::string& content) {
    return raw(name, std::vector<std::uint8_t>(content.begin(), content.end()));
  }

  [[nodiscard]] static std::vector<std::uint8_t> read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path dir_;
};

// The names of the files in `folder`, sorted.
inline std::vector<std::string> filesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What a file holds, as text.
inline std::string contentOf(const std::string& path) {
  const auto b = TestFolder::read(path);
  return std::string(b.begin(), b.end());
}

}  // namespace pw::test
