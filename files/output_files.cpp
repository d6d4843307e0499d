#include "files/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#if defined(_WIN32)
#include <fstream>
#include <random>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#endif

namespace pw {
namespace fs = std::filesystem;

namespace {

IoError cannotCreate(const std::string& path, const std::string& why) {
  return IoError{"Cannot create file \"" + path + "\". " + why};
}
IoError writeFailed(const std::string& path, const std::string& why) {
  return IoError{"Write error in file \"" + path + "\". " + why};
}
IoError isAFolder(const std::string& path) {
  return IoError{"Cannot create file \"" + path + "\". A folder of that name is in the way."};
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Two outputs of one run that end up in the same file (the same name twice, two
// spellings of one path, or a link to the other): the later would silently
// replace the earlier, so the run is refused before anything is written. A
// device or pipe named twice (both parts to /dev/null) takes both as before.
std::optional<IoError> sameFileTwice(std::span<const OutputFile> outputs) {
  std::vector<fs::path> resolved;
  for (const auto& out : outputs) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(nativePath(out.path), ec);
    if (ec) p = nativePath(out.path);
    resolved.push_back(p);
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (resolved[i] != resolved[j]) continue;
      std::error_code ec;
      const fs::file_status st = fs::status(resolved[i], ec);
      if (!ec && fs::exists(st) && !fs::is_regular_file(st) && !fs::is_directory(st)) continue;
      return IoError{"Cannot create file " + quoted(outputs[i].path) + ". " + quoted(outputs[j].path) + " and " +
                     quoted(outputs[i].path) + " name the same file: one output would replace the other."};
    }
  }
  return std::nullopt;
}

}  // namespace

std::string mismatchMessage(const OutputsWritten& written) {
  std::string text = written.error ? written.error->text : std::string();
  std::string fresh;
  for (const auto& p : written.replaced) fresh += (fresh.empty() ? "" : ", ") + quoted(p);
  std::string old;
  for (const auto& p : written.unchanged) old += (old.empty() ? "" : ", ") + quoted(p);
  text += " The outputs do not match now: " + fresh + (written.replaced.size() == 1 ? " is new, " : " are new, ") +
          old + (written.unchanged.size() == 1 ? " is old." : " are old.");
  return text;
}

#if !defined(_WIN32)

namespace {

bool writeAll(int fd, std::span<const std::uint8_t> bytes, int& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A name beside the target that no other writer uses: the process, a counter
// and the clock tell writers apart, and the exclusive creation settles the rest.
std::string tempNameFor(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  static const auto pid = static_cast<unsigned>(::getpid());
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const unsigned mix = (static_cast<unsigned>(now.tv_nsec) ^ (static_cast<unsigned>(now.tv_sec) << 20)) +
                       (counter++ + attempt) * 0x9E3779B9u;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%x.%08x.tmp", pid, mix);
  return path + suffix;
}

constexpr unsigned kTempNameAttempts = 100;

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename in the folder survive a power cut; a folder that cannot be
// opened or synced (some network file systems) is no error.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

struct Pending {
  std::string target;   // what the rename replaces: the path, or the file a link at it points to
  std::string temp;     // empty for a device or pipe, written in place
  bool direct = false;
};

void removeTemps(const std::vector<Pending>& pending, std::size_t from = 0) {
  for (std::size_t i = from; i < pending.size(); ++i) {
    if (!pending[i].temp.empty()) ::unlink(pending[i].temp.c_str());
  }
}

// The temporary file of one output, complete and on the disk; an error leaves none behind.
std::optional<IoError> stage(const OutputFile& out, Pending& pending) {
  pending.target = out.path;
  struct stat existing {};
  const bool exists = !out.path.empty() && ::stat(out.path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return isAFolder(out.path);
  if (exists && !S_ISREG(existing.st_mode)) {
    pending.direct = true;
    return std::nullopt;
  }
  if (out.path.empty()) return cannotCreate(out.path, "The name is empty.");
  struct stat link {};
  if (exists && ::lstat(out.path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // A link to a file (an image linked into an emulator's folder): the file it
    // points to is replaced and the link stays.
    if (char* real = ::realpath(out.path.c_str(), nullptr)) {
      pending.target = real;
      std::free(real);
    }
  }
  int fd = -1;
  for (unsigned attempt = 0; attempt < kTempNameAttempts && fd < 0; ++attempt) {
    pending.temp = tempNameFor(pending.target, attempt);
    fd = ::open(pending.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      const int error = errno;
      pending.temp.clear();
      return cannotCreate(out.path, std::strerror(error));
    }
  }
  if (fd < 0) {
    pending.temp.clear();
    return cannotCreate(out.path, std::strerror(EEXIST));
  }
  if (exists) {
    // The new file takes the place of the old one, so it gets its mode and owner.
    (void)::fchown(fd, existing.st_uid, existing.st_gid);
    (void)::fchmod(fd, existing.st_mode & 07777);
  }
  int error = 0;
  bool ok = writeAll(fd, out.bytes, error);
  if (ok && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    error = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(pending.temp.c_str());
    pending.temp.clear();
    return writeFailed(out.path, std::strerror(error));
  }
  return std::nullopt;
}

// A device or pipe: the bytes go straight in. A pipe without a reader is an
// error rather than a wait.
std::optional<IoError> writeInPlace(const OutputFile& out) {
  const int fd = ::open(out.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return cannotCreate(out.path, std::strerror(errno));
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  int error = 0;
  bool ok = writeAll(fd, out.bytes, error);
  if (::close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (!ok) return writeFailed(out.path, std::strerror(error));
  return std::nullopt;
}

}  // namespace

OutputsWritten writeOutputsTogether(std::span<const OutputFile> outputs, const BeforeReplace& beforeReplace) {
  OutputsWritten result;
  if (auto error = sameFileTwice(outputs)) {
    result.error = std::move(error);
    for (const auto& out : outputs) result.unchanged.push_back(out.path);
    return result;
  }
  std::vector<Pending> pending(outputs.size());
  const auto allUnchanged = [&] {
    for (const auto& out : outputs) result.unchanged.push_back(out.path);
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (auto error = stage(outputs[i], pending[i])) {
      removeTemps(pending);
      result.error = std::move(error);
      allUnchanged();
      return result;
    }
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!pending[i].direct) continue;
    if (auto error = writeInPlace(outputs[i])) {
      removeTemps(pending);
      result.error = std::move(error);
      for (std::size_t j = 0; j < outputs.size(); ++j) {
        if (j < i && pending[j].direct) result.replaced.push_back(outputs[j].path);
        else result.unchanged.push_back(outputs[j].path);
      }
      return result;
    }
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (pending[i].direct) {
      result.replaced.push_back(outputs[i].path);
      continue;
    }
    if (beforeReplace) beforeReplace(outputs[i].path);
    if (::rename(pending[i].temp.c_str(), pending[i].target.c_str()) != 0) {
      const int error = errno;
      removeTemps(pending, i);
      result.error = cannotCreate(outputs[i].path, error == EISDIR ? "A folder of that name is in the way."
                                                                   : std::system_category().message(error));
      for (std::size_t j = i; j < outputs.size(); ++j) result.unchanged.push_back(outputs[j].path);
      return result;
    }
    pending[i].temp.clear();
    result.replaced.push_back(outputs[i].path);
    syncFolder(folderOf(pending[i].target));
  }
  return result;
}

#else  // _WIN32: std::filesystem for the ANSI code page; no devices as targets.

namespace {
std::string tempNameBeside(const fs::path& target) {
  std::random_device rd;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(rd()));
  return target.filename().string() + suffix;
}
}  // namespace

OutputsWritten writeOutputsTogether(std::span<const OutputFile> outputs, const BeforeReplace& beforeReplace) {
  OutputsWritten result;
  if (auto error = sameFileTwice(outputs)) {
    result.error = std::move(error);
    for (const auto& out : outputs) result.unchanged.push_back(out.path);
    return result;
  }
  std::vector<fs::path> temps;
  const auto cleanUp = [&] {
    for (const auto& t : temps) {
      std::error_code ignored;
      fs::remove(t, ignored);
    }
  };
  for (const auto& out : outputs) {
    const fs::path target = nativePath(out.path);
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
      cleanUp();
      result.error = isAFolder(out.path);
      for (const auto& o : outputs) result.unchanged.push_back(o.path);
      return result;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const fs::path temp = folder / fs::path(tempNameBeside(target));
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) {
      const int error = errno;
      cleanUp();
      result.error = cannotCreate(out.path, std::strerror(error));
      for (const auto& o : outputs) result.unchanged.push_back(o.path);
      return result;
    }
    temps.push_back(temp);
    if (!out.bytes.empty())
      file.write(reinterpret_cast<const char*>(out.bytes.data()), static_cast<std::streamsize>(out.bytes.size()));
    file.flush();
    file.close();
    if (!file) {
      cleanUp();
      result.error = writeFailed(out.path, "The data did not get through.");
      for (const auto& o : outputs) result.unchanged.push_back(o.path);
      return result;
    }
    const auto perms = fs::status(target, ec).permissions();
    if (!ec && fs::exists(target, ec)) fs::permissions(temp, perms, ec);
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (beforeReplace) beforeReplace(outputs[i].path);
    std::error_code ec;
    fs::rename(temps[i], nativePath(outputs[i].path), ec);
    if (ec) {
      for (std::size_t j = i; j < temps.size(); ++j) {
        std::error_code ignored;
        fs::remove(temps[j], ignored);
      }
      result.error = cannotCreate(outputs[i].path, ec.message());
      for (std::size_t j = i; j < outputs.size(); ++j) result.unchanged.push_back(outputs[j].path);
      return result;
    }
    result.replaced.push_back(outputs[i].path);
  }
  return result;
}

#endif

}  // namespace pw
