#include "files/output_commit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>

#include "files/file_io.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace pw::commit {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTempPrefix = ".pw-";
constexpr const char* kTempSuffix = ".tmp";
constexpr std::size_t kTempDigits = 8;
constexpr unsigned kTempNameAttempts = 100;
constexpr const char* kRecordHeader = "PW-COMMIT 1\n";
constexpr const char* kRecordEnd = "END\n";

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Eight hexadecimal digits no other writer is likely to pick; the exclusive
// creation settles the rest.
std::string randomDigits() {
  static std::mt19937_64 generator = [] {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seed{device(), device(), static_cast<unsigned>(now), static_cast<unsigned>(now >> 32)};
    return std::mt19937_64(seed);
  }();
  char digits[kTempDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(generator() & 0xFFFFFFFFu));
  return digits;
}

std::string temporaryName() { return kTempPrefix + randomDigits() + kTempSuffix; }

// ---- The system's calls ------------------------------------------------------

#if defined(_WIN32)

std::wstring wide(const std::string& path) { return nativePath(path).wstring(); }

HANDLE asHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

bool isExistsError(int code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }

// A file whose writer has just ended can stay open for a moment (the system still
// closing a killed process's handles, a virus scanner or the indexer looking at a new
// file), and a deleted one stay listed, its deletion pending: `attempt` (true when it
// worked) is made again while it fails for that, for up to 2 s. 0 or the last error.
template <class Attempt>
DWORD retryWhileHeld(const Attempt& attempt) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    if (attempt()) return 0;
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
    if (!held || std::chrono::steady_clock::now() >= giveUp) return error;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A file created for this module only: nobody else opens it while it is written.
std::intptr_t createNew(const std::string& path, int& error) {
  const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(GetLastError());
    return -1;
  }
  return reinterpret_cast<std::intptr_t>(h);
}

int writeSyncClose(std::intptr_t handle, std::span<const std::uint8_t> bytes) {
  const HANDLE h = asHandle(handle);
  int error = 0;
  std::size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &n, nullptr) || n == 0) error = static_cast<int>(GetLastError());
    done += n;
  }
  if (error == 0 && !FlushFileBuffers(h)) error = static_cast<int>(GetLastError());
  if (!CloseHandle(h) && error == 0) error = static_cast<int>(GetLastError());
  return error == 0 && done < bytes.size() ? static_cast<int>(ERROR_WRITE_FAULT) : error;
}

// The lock file is opened without sharing and goes away with its last
// handle, also when the process is killed. A writer that finds it taken (or
// still being deleted) waits its turn; one that may not create it at all
// works unlocked after a while, as it could write nothing there anyway.
std::intptr_t lockFile(const std::string& path) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) return reinterpret_cast<std::intptr_t>(h);
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    // Denied: either the file is still being deleted by the writer before
    // (then it is still there, in a way) or this folder takes no new file.
    const bool stillThere = GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES ||
                            GetLastError() == ERROR_ACCESS_DENIED;
    if (error == ERROR_ACCESS_DENIED && stillThere && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    return -1;
  }
}

void unlockFile(const std::string&, std::intptr_t handle) { CloseHandle(asHandle(handle)); }

#else

bool isExistsError(int code) { return code == EEXIST; }

std::intptr_t createNew(const std::string& path, int& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) error = errno;
  return fd;
}

int writeSyncClose(std::intptr_t handle, std::span<const std::uint8_t> bytes) {
  const int fd = static_cast<int>(handle);
  int error = 0;
  std::size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    else done += static_cast<std::size_t>(n);
  }
  // Some file systems cannot sync (EINVAL) and a read-only one has nothing to sync.
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// flock() on the folder itself: nothing is created, so a killed writer leaves
// no lock file behind, and the system lets go of its lock with the process.
std::intptr_t lockFile(const std::string& path) {
  const std::string folder = pathText(nativePath(path).parent_path());
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int locked = 0;
  while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void unlockFile(const std::string&, std::intptr_t handle) { ::close(static_cast<int>(handle)); }

#endif

// ---- The commit record ---------------------------------------------------------

void appendField(std::string& out, const std::string& text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
  out += '\n';
}

std::string recordText(const std::vector<Rename>& renames, const std::vector<std::string>& folders) {
  std::string out = kRecordHeader;
  out += "F " + std::to_string(folders.size()) + "\n";
  for (const auto& f : folders) appendField(out, f);
  out += "R " + std::to_string(renames.size()) + "\n";
  for (const auto& r : renames) {
    appendField(out, r.temp);
    appendField(out, r.target);
  }
  out += kRecordEnd;
  return out;
}

struct Record {
  std::vector<std::string> folders;
  std::vector<Rename> renames;
};

// Reads what recordText wrote; nullopt for anything else (a record cut short
// by a kill while it was written, or no record at all).
class RecordReader {
 public:
  explicit RecordReader(const std::string& text) : text_(text) {}

  std::optional<Record> read() {
    if (!literal(kRecordHeader)) return std::nullopt;
    Record r;
    const auto folders = count("F ");
    if (!folders) return std::nullopt;
    for (std::size_t i = 0; i < *folders; ++i) {
      auto f = field();
      if (!f) return std::nullopt;
      r.folders.push_back(std::move(*f));
    }
    const auto renames = count("R ");
    if (!renames) return std::nullopt;
    for (std::size_t i = 0; i < *renames; ++i) {
      auto temp = field();
      auto target = temp ? field() : std::nullopt;
      if (!target) return std::nullopt;
      r.renames.push_back({std::move(*temp), std::move(*target)});
    }
    if (!literal(kRecordEnd) || at_ != text_.size()) return std::nullopt;
    return r;
  }

 private:
  bool literal(const std::string& word) {
    if (text_.compare(at_, word.size(), word) != 0) return false;
    at_ += word.size();
    return true;
  }
  std::optional<std::size_t> number(char end) {
    std::size_t value = 0;
    std::size_t digits = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && digits < 9) {
      value = value * 10 + static_cast<std::size_t>(text_[at_++] - '0');
      ++digits;
    }
    if (digits == 0 || at_ >= text_.size() || text_[at_] != end) return std::nullopt;
    ++at_;
    return value;
  }
  std::optional<std::size_t> count(const char* word) {
    if (!literal(word)) return std::nullopt;
    return number('\n');
  }
  std::optional<std::string> field() {
    const auto length = number(':');
    if (!length || *length > text_.size() - at_ || text_.size() - at_ - *length < 1) return std::nullopt;
    std::string value = text_.substr(at_, *length);
    at_ += *length;
    if (text_[at_] != '\n') return std::nullopt;
    ++at_;
    return value;
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

std::optional<std::string> recordBytesIn(const std::string& folder) {
  const std::string path = inFolder(folder, kRecordName);
  if (!pathExists(path)) return std::nullopt;
  ReadResult read = readWholeFile(path);
  if (read.error) return std::nullopt;
  return std::string(read.bytes.begin(), read.bytes.end());
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(nativePath(folder), ec), end; !ec && it != end; it.increment(ec))
    names.push_back(pathText(it->path().filename()));
  return names;
}

}  // namespace

// ---- Public helpers -------------------------------------------------------------

bool isTemporaryName(const std::string& name) {
  const std::string prefix = kTempPrefix;
  const std::string suffix = kTempSuffix;
  if (name.size() != prefix.size() + kTempDigits + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                     name.end() - static_cast<std::ptrdiff_t>(suffix.size()), isHexDigit);
}

bool isEarlierTemporaryOf(const std::string& name, const std::string& targetName) {
  const std::string suffix = kTempSuffix;
  if (name.size() <= targetName.size() + suffix.size() || name.compare(0, targetName.size(), targetName) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  // Between the target's name and ".tmp": ".<process>.<8 digits>".
  const std::string middle = name.substr(targetName.size(), name.size() - targetName.size() - suffix.size());
  const auto second = middle.rfind('.');
  if (middle.size() < 3 || middle[0] != '.' || second == std::string::npos || second == 0) return false;
  const std::string process = middle.substr(1, second - 1);
  const std::string digits = middle.substr(second + 1);
  return !process.empty() && digits.size() == kTempDigits && std::all_of(process.begin(), process.end(), isHexDigit) &&
         std::all_of(digits.begin(), digits.end(), isHexDigit);
}

void removeEarlierTemporaries(const std::string& target, const std::string& folder) {
  const std::string targetName = pathText(nativePath(target).filename());
  if (targetName.empty()) return;
  for (const auto& name : namesIn(folder)) {
    if (isEarlierTemporaryOf(name, targetName)) removeFile(inFolder(folder, name));
  }
}

std::string folderOf(const std::string& path) {
  const fs::path parent = nativePath(path).parent_path();
  return parent.empty() ? std::string(".") : pathText(parent);
}

std::string canonicalFolder(const std::string& folder) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(nativePath(folder), ec), ec);
  if (ec) p = fs::absolute(nativePath(folder), ec).lexically_normal();
  if (ec) return folder;
  return pathText(p);
}

std::string inFolder(const std::string& folder, const std::string& name) {
  return pathText(nativePath(folder) / nativePath(name));
}

NewTemporary createTemporary(const std::string& folder) {
  NewTemporary t;
  for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    t.path = inFolder(folder, temporaryName());
    t.error = 0;
    t.handle = createNew(t.path, t.error);
    if (t.handle >= 0 || !isExistsError(t.error)) break;
  }
  if (t.handle < 0) t.path.clear();
  return t;
}

int writeAndClose(std::intptr_t handle, std::span<const std::uint8_t> bytes) { return writeSyncClose(handle, bytes); }

std::optional<std::string> linkBackup(const std::string& target, const std::string& folder) {
  if (!pathExists(target)) return std::nullopt;
  for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string backup = inFolder(folder, temporaryName());
    std::error_code ec;
    fs::create_hard_link(nativePath(target), nativePath(backup), ec);
    if (!ec) return backup;
    if (ec != std::errc::file_exists) return std::nullopt;
  }
  return std::nullopt;
}

int renameOver(const std::string& from, const std::string& to) {
#if defined(_WIN32)
  return static_cast<int>(retryWhileHeld([&] {
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }));
#else
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
}

void removeFile(const std::string& path) {
#if defined(_WIN32)
  // Deleted, then gone once no handle is left on it: waited for too, so a listing
  // of the folder right after shows it no more.
  if (retryWhileHeld([&] { return DeleteFileW(wide(path).c_str()) != 0; }) != 0) return;
  (void)retryWhileHeld([&] {
    if (GetFileAttributesW(wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    SetLastError(ERROR_ACCESS_DENIED);  // still listed: its deletion pending
    return false;
  });
#else
  std::error_code ignored;
  fs::remove(nativePath(path), ignored);
#endif
}

bool pathExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(nativePath(path), ec));
}

void syncFolder(const std::string& folder) {
#if defined(_WIN32)
  (void)folder;  // MOVEFILE_WRITE_THROUGH has made the rename durable already
#else
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // some network file systems open no folders: no error
  (void)::fsync(fd);
  ::close(fd);
#endif
}

std::string errorText(int code) { return std::system_category().message(code); }

bool isFolderInTheWay(int code, const std::string& target) {
#if !defined(_WIN32)
  if (code == EISDIR) return true;
#else
  (void)code;
#endif
  std::error_code ec;
  return fs::is_directory(nativePath(target), ec);
}

int writeRecord(const std::vector<Rename>& renames, const std::vector<std::string>& folders) {
  const std::string text = recordText(renames, folders);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  for (const auto& folder : folders) {
    const std::string path = inFolder(folder, kRecordName);
    int error = 0;
    const std::intptr_t h = createNew(path, error);
    if (h < 0) return error;
    if (const int failed = writeSyncClose(h, bytes); failed != 0) {
      removeFile(path);
      return failed;
    }
    syncFolder(folder);
  }
  return 0;
}

// No sync after: a removal lost in a power cut leaves a record whose renames
// are all done, and carrying it out again changes nothing.
void removeRecord(const std::vector<std::string>& folders) {
  for (const auto& folder : folders) removeFile(inFolder(folder, kRecordName));
}

// ---- Locks and what a killed writer left ------------------------------------------

// Carries out or drops the records found in locked folders, then removes the
// temporary files nobody needs. Returns the folders that a record names and
// that are not locked yet: the caller locks them too and asks again.
class Settler {
 public:
  // `tried`: every folder a lock was asked for, held or not.
  Settler(const std::vector<std::string>& locked, const std::vector<std::string>& tried)
      : locked_(locked), tried_(tried) {}

  std::vector<std::string> settle() {
    std::vector<std::string> missing;
    for (const auto& folder : locked_) {
      const auto bytes = recordBytesIn(folder);
      if (!bytes) continue;
      const std::optional<Record> record = RecordReader(*bytes).read();
      if (!record) {
        // Cut short while it was written: the commit never began.
        removeFile(inFolder(folder, kRecordName));
        continue;
      }
      for (const auto& f : record->folders) {
        if (!wasTried(f) && std::find(missing.begin(), missing.end(), f) == missing.end()) missing.push_back(f);
      }
      if (!missing.empty()) continue;
      carryOut(*record, *bytes);
    }
    if (!missing.empty()) return missing;
    for (const auto& folder : locked_) removeTemporaries(folder);
    return {};
  }

 private:
  bool wasTried(const std::string& folder) const {
    return std::find(tried_.begin(), tried_.end(), folder) != tried_.end();
  }

  // A writer's record renames its own temporary files onto targets in the
  // folders it names and locks; one that names any other file was not made
  // by a writer and is not carried out (a shared folder may hold anyone's).
  static bool staysInItsFolders(const Record& record) {
    const auto named = [&](const std::string& path) {
      const std::string folder = canonicalFolder(folderOf(path));
      return std::find(record.folders.begin(), record.folders.end(), folder) != record.folders.end();
    };
    return std::all_of(record.renames.begin(), record.renames.end(), [&](const Rename& r) {
      return isTemporaryName(pathText(nativePath(r.temp).filename())) && named(r.temp) && named(r.target);
    });
  }

  // The renames began only once the record stood in every folder, and the
  // copies go only after the last rename: a missing copy means the commit
  // never began (or has ended), a full set that it is to be finished.
  static void carryOut(const Record& record, const std::string& bytes) {
    bool complete = staysInItsFolders(record);
    for (const auto& f : record.folders) complete = complete && recordBytesIn(f) == bytes;
    if (complete) {
      for (const auto& r : record.renames) {
        if (pathExists(r.temp)) (void)renameOver(r.temp, r.target);
      }
      for (const auto& f : record.folders) syncFolder(f);
    }
    for (const auto& f : record.folders) {
      if (recordBytesIn(f) == bytes) removeFile(inFolder(f, kRecordName));
    }
    for (const auto& f : record.folders) syncFolder(f);
  }

  static void removeTemporaries(const std::string& folder) {
    for (const auto& name : namesIn(folder)) {
      if (isTemporaryName(name)) removeFile(inFolder(folder, name));
    }
  }

  const std::vector<std::string>& locked_;
  const std::vector<std::string>& tried_;
};

FolderLocks::FolderLocks(FolderLocks&& other) noexcept
    : held_(std::move(other.held_)), locked_(std::move(other.locked_)) {
  other.held_.clear();
  other.locked_.clear();
}

FolderLocks& FolderLocks::operator=(FolderLocks&& other) noexcept {
  if (this != &other) {
    release();
    held_ = std::move(other.held_);
    locked_ = std::move(other.locked_);
    other.held_.clear();
    other.locked_.clear();
  }
  return *this;
}

FolderLocks::~FolderLocks() { release(); }

void FolderLocks::release() {
  // In the reverse order of locking.
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) unlockFile(it->lockPath, it->handle);
  held_.clear();
  locked_.clear();
}

FolderLocks FolderLocks::lockAndSettle(std::vector<std::string> folders) {
  FolderLocks locks;
  for (;;) {
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const auto& folder : folders) {
      const std::string path = inFolder(folder, kLockName);
      const std::intptr_t h = lockFile(path);
      if (h < 0) continue;
      locks.held_.push_back({path, h});
      locks.locked_.push_back(folder);
    }
    const std::vector<std::string> more = Settler(locks.locked_, folders).settle();
    if (more.empty()) return locks;
    locks.release();
    folders.insert(folders.end(), more.begin(), more.end());
  }
}

}  // namespace pw::commit
