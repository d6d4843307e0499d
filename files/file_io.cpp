#include "files/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/io_errors.h"
#include "files/output_files.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#endif

namespace pw {
namespace fs = std::filesystem;

#if !defined(_WIN32)
// The POSIX side works on the descriptors directly: a batch build looks at
// every listed file once, and one stat, open or read per step is what keeps a
// makefile's run of the program short.

fs::path nativePath(const std::string& path) { return fs::path(path); }
std::string pathText(const fs::path& path) { return path.string(); }

namespace {
using io_errors::readError;
IoError cannotOpen(const std::string& path, int error) { return io_errors::cannotOpen(path, std::strerror(error)); }

// The size of the regular file (or link to one) at path; nullopt for anything else.
std::optional<long long> regularFileSize(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<long long>(st.st_size);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  // Closes now; false when the system reports that the data did not get through.
  [[nodiscard]] bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Reads up to `want` bytes; fewer at the end of the file. False on a read error
// (what was read up to it stays in `out`).
bool readUpTo(int fd, std::size_t want, std::vector<std::uint8_t>& out) {
  out.resize(want);
  std::size_t got = 0;
  bool ok = true;
  while (got < want) {
    const ssize_t n = ::read(fd, out.data() + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return ok;
}

}  // namespace

bool fileExists(const std::string& path) { return regularFileSize(path).has_value(); }

std::optional<long long> fileSize(const std::string& path) { return regularFileSize(path); }

ReadResult readWholeFile(const std::string& path) {
  ReadResult r;
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    r.error = cannotOpen(path, errno);
    return r;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    r.error = readError(path);
    return r;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  if (!readUpTo(fd.get(), size, r.bytes) || r.bytes.size() != size) {
    r.bytes.clear();
    r.error = readError(path);
  }
  return r;
}

HeadOrWholeRead readHeadOrWhole(const std::string& path, long long wholeLimit, std::size_t headBytes) {
  HeadOrWholeRead r;
  // Non-blocking, so that a named pipe at the path is seen as no file instead
  // of waiting for a writer; reads of a regular file are not affected.
  Descriptor fd(path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    const int openError = errno;
    if (fileExists(path)) {  // there, but not to be opened (permissions)
      r.found = true;
      r.error = cannotOpen(path, openError);
    }
    return r;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return r;
  r.found = true;
  r.opened = true;
  r.size = static_cast<long long>(st.st_size);
  r.whole = r.size <= wholeLimit;
  const std::size_t want =
      r.whole ? static_cast<std::size_t>(r.size) : std::min<std::size_t>(headBytes, static_cast<std::size_t>(r.size));
  if (!readUpTo(fd.get(), want, r.bytes)) r.error = readError(path);
  return r;
}

std::optional<IoError> writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
  const OutputFile output{path, bytes};
  return writeOutputsTogether(std::span<const OutputFile>(&output, 1)).error;
}

#endif  // the Windows side is in file_io_windows.cpp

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
