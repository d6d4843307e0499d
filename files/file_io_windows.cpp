// The Windows side of whole-file input and output. Paths arrive as 8-bit text
// in the ANSI code page and go to the system's wide-character calls; a drive
// letter, backslashes and forward slashes are the system's to read. Writes
// go to a new file beside the target, which MoveFileEx then puts in the
// target's place in one step.
#include "files/file_io.h"

#include <algorithm>
#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "files/code_page.h"
#include "files/io_errors.h"
#include "files/output_files.h"

namespace pw {
namespace fs = std::filesystem;

// std::filesystem's own narrow conversion would read the text as UTF-8.
fs::path nativePath(const std::string& path) { return fs::path(widenCodePage(path)); }
std::string pathText(const fs::path& path) { return narrowCodePage(path.wstring()); }

namespace {

using io_errors::readError;

IoError cannotOpen(const std::string& path, DWORD error) { return io_errors::cannotOpen(path, systemErrorText(error)); }

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  [[nodiscard]] bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  [[nodiscard]] HANDLE get() const { return h_; }
  // Closes now; false when the system reports that the data did not get through.
  [[nodiscard]] bool close() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

HANDLE openForReading(const std::string& path) {
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(widenCodePage(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The size of an open file when it is a file on a disk (not a console, pipe or device such as NUL).
std::optional<long long> diskFileSize(HANDLE h) {
  if (GetFileType(h) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return std::nullopt;
  return static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

// The size of the regular file at path, from its directory entry; nullopt for a folder or nothing.
std::optional<long long> regularFileSize(const std::string& path) {
  if (path.empty()) return std::nullopt;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(widenCodePage(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return std::nullopt;
  return static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

// Reads up to `want` bytes; fewer at the end of the file. False on a read error.
bool readUpTo(HANDLE h, std::size_t want, std::vector<std::uint8_t>& out) {
  out.resize(want);
  std::size_t got = 0;
  bool ok = true;
  while (got < want) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(want - got, 1u << 30));
    DWORD n = 0;
    if (!ReadFile(h, out.data() + got, chunk, &n, nullptr)) {
      ok = false;
      break;
    }
    if (n == 0) break;
    got += n;
  }
  out.resize(got);
  return ok;
}


}  // namespace

bool fileExists(const std::string& path) { return regularFileSize(path).has_value(); }

std::optional<long long> fileSize(const std::string& path) { return regularFileSize(path); }

ReadResult readWholeFile(const std::string& path) {
  ReadResult r;
  Handle h(openForReading(path));
  if (!h.valid()) {
    r.error = cannotOpen(path, GetLastError());
    return r;
  }
  const auto size = diskFileSize(h.get());
  if (!size) {
    r.error = readError(path);
    return r;
  }
  const auto want = static_cast<std::size_t>(*size);
  if (!readUpTo(h.get(), want, r.bytes) || r.bytes.size() != want) {
    r.bytes.clear();
    r.error = readError(path);
  }
  return r;
}

HeadOrWholeRead readHeadOrWhole(const std::string& path, long long wholeLimit, std::size_t headBytes) {
  HeadOrWholeRead r;
  Handle h(openForReading(path));
  if (!h.valid()) {
    const DWORD openError = GetLastError();
    if (fileExists(path)) {  // there, but not to be opened (rights, or another program holds it)
      r.found = true;
      r.error = cannotOpen(path, openError);
    }
    return r;
  }
  const auto size = diskFileSize(h.get());
  if (!size) return r;
  r.found = true;
  r.opened = true;
  r.size = *size;
  r.whole = r.size <= wholeLimit;
  const std::size_t want =
      r.whole ? static_cast<std::size_t>(r.size) : std::min<std::size_t>(headBytes, static_cast<std::size_t>(r.size));
  if (!readUpTo(h.get(), want, r.bytes)) r.error = readError(path);
  return r;
}

std::optional<IoError> writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
  const OutputFile output{path, bytes};
  return writeOutputsTogether(std::span<const OutputFile>(&output, 1)).error;
}

}  // namespace pw
