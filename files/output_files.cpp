#include "files/output_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "files/output_commit.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

std::string quotedList(const std::vector<std::string>& paths) {
  std::string out;
  for (const auto& p : paths) out += (out.empty() ? "" : ", ") + quoted(p);
  return out;
}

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

// One output on its way: where its bytes go and what is there now.
struct Pending {
  std::string target;          // what the rename replaces: the path, or the file a link at it points to
  std::string folder;          // the target's folder, canonical
  bool direct = false;         // a device or pipe, written in place
  bool existed = false;        // a file was there before
  std::string temp;            // the complete temporary file, until it is renamed
  std::optional<std::string> backup;  // a second name of the old file, to put it back
};

#if !defined(_WIN32)

// What the target is: a folder in the way, a device or pipe written in place,
// a link whose file is replaced (an image linked into an emulator's folder),
// or a file or a new name.
std::optional<IoError> examine(const OutputFile& out, Pending& p) {
  p.target = out.path;
  if (out.path.empty()) return cannotCreate(out.path, "The name is empty.");
  struct stat existing {};
  p.existed = ::stat(out.path.c_str(), &existing) == 0;
  if (p.existed && S_ISDIR(existing.st_mode)) return isAFolder(out.path);
  if (p.existed && !S_ISREG(existing.st_mode)) {
    p.direct = true;
    p.existed = false;
    return std::nullopt;
  }
  struct stat link {};
  if (p.existed && ::lstat(out.path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* real = ::realpath(out.path.c_str(), nullptr)) {
      p.target = real;
      std::free(real);
    }
  }
  return std::nullopt;
}

// The new file takes the place of the old one, so it gets its mode and owner.
void takeModeOf(const std::string& target, const std::string& temp) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) return;
  (void)::chown(temp.c_str(), existing.st_uid, existing.st_gid);
  (void)::chmod(temp.c_str(), existing.st_mode & 07777);
}

// A device or pipe: the bytes go straight in. A pipe without a reader is an
// error rather than a wait.
std::optional<IoError> writeInPlace(const OutputFile& out) {
  const int fd = ::open(out.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return cannotCreate(out.path, std::strerror(errno));
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const int error = commit::writeAndClose(fd, out.bytes);
  // A device cannot be synced (EINVAL); what it took is all it takes.
  if (error != 0 && error != EINVAL) return writeFailed(out.path, std::strerror(error));
  return std::nullopt;
}

#else  // _WIN32: no devices as targets; links are the system's business.

std::optional<IoError> examine(const OutputFile& out, Pending& p) {
  p.target = out.path;
  if (out.path.empty()) return cannotCreate(out.path, commit::errorText(3));  // ERROR_PATH_NOT_FOUND
  std::error_code ec;
  const fs::file_status st = fs::status(nativePath(out.path), ec);
  if (fs::is_directory(st)) return isAFolder(out.path);
  p.existed = fs::exists(st);
  return std::nullopt;
}

void takeModeOf(const std::string& target, const std::string& temp) {
  std::error_code ec;
  const auto perms = fs::status(nativePath(target), ec).permissions();
  if (!ec && fs::exists(nativePath(target), ec)) fs::permissions(nativePath(temp), perms, ec);
}

std::optional<IoError> writeInPlace(const OutputFile& out) {
  return cannotCreate(out.path, "It is no file.");
}

#endif

// Removes whatever temporary files and backups the write made, however it
// ends (an error, or running out of memory on the way).
class Leftovers {
 public:
  explicit Leftovers(std::vector<Pending>& pending) : pending_(pending) {}
  ~Leftovers() {
    for (auto& p : pending_) {
      if (!p.temp.empty()) commit::removeFile(p.temp);
      if (p.backup) commit::removeFile(*p.backup);
    }
  }
  Leftovers(const Leftovers&) = delete;
  Leftovers& operator=(const Leftovers&) = delete;

 private:
  std::vector<Pending>& pending_;
};

// A temporary file beside the target, complete and on the disk; an error leaves none behind.
std::optional<IoError> stage(const OutputFile& out, Pending& p) {
  commit::NewTemporary t = commit::createTemporary(p.folder);
  if (t.handle < 0) return cannotCreate(out.path, commit::errorText(t.error));
  p.temp = t.path;
  const int error = commit::writeAndClose(t.handle, out.bytes);
  if (error != 0) return writeFailed(out.path, commit::errorText(error));
  if (p.existed) takeModeOf(p.target, p.temp);
  return std::nullopt;
}

std::vector<std::string> foldersOf(const std::vector<Pending>& pending) {
  std::vector<std::string> folders;
  for (const auto& p : pending) {
    if (!p.direct) folders.push_back(p.folder);
  }
  return folders;
}

// Puts the targets replaced before a failed rename back as they were: the
// old file under its name again, a new name removed. The ones that could not
// be put back are returned.
std::vector<std::size_t> rollBack(std::vector<Pending>& pending, std::size_t failed) {
  std::vector<std::size_t> stayNew;
  for (std::size_t j = 0; j < failed; ++j) {
    Pending& p = pending[j];
    if (p.direct) continue;
    if (p.backup) {
      if (commit::renameOver(*p.backup, p.target) == 0) {
        p.backup.reset();
        continue;
      }
    } else if (!p.existed) {
      commit::removeFile(p.target);
      if (!commit::pathExists(p.target)) continue;
    }
    stayNew.push_back(j);
  }
  return stayNew;
}

}  // namespace

std::string mismatchMessage(const OutputsWritten& written) {
  std::string text = written.error ? written.error->text : std::string();
  text += " The outputs do not match now: " + quotedList(written.replaced) +
          (written.replaced.size() == 1 ? " is new, " : " are new, ") + quotedList(written.unchanged) +
          (written.unchanged.size() == 1 ? " is old." : " are old.");
  return text;
}

void settleOutputs(const std::vector<std::string>& targets) {
  std::vector<std::string> folders;
  for (const auto& t : targets) {
    if (!t.empty()) folders.push_back(commit::canonicalFolder(commit::folderOf(t)));
  }
  commit::FolderLocks locks = commit::FolderLocks::lockAndSettle(folders);
  for (std::size_t i = 0, f = 0; i < targets.size(); ++i) {
    if (!targets[i].empty()) commit::removeEarlierTemporaries(targets[i], folders[f++]);
  }
}

OutputsWritten writeOutputsTogether(std::span<const OutputFile> outputs, const BeforeReplace& beforeReplace) {
  OutputsWritten result;
  const auto allUnchanged = [&] {
    result.replaced.clear();
    result.unchanged.clear();
    for (const auto& out : outputs) result.unchanged.push_back(out.path);
  };
  if (auto error = sameFileTwice(outputs)) {
    result.error = std::move(error);
    allUnchanged();
    return result;
  }
  std::vector<Pending> pending(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (auto error = examine(outputs[i], pending[i])) {
      result.error = std::move(error);
      allUnchanged();
      return result;
    }
    pending[i].folder = commit::canonicalFolder(commit::folderOf(pending[i].target));
  }

  // From the first temporary file to the last rename no other writer works in these folders.
  commit::FolderLocks locks = commit::FolderLocks::lockAndSettle(foldersOf(pending));
  for (const auto& p : pending) {
    if (!p.direct) commit::removeEarlierTemporaries(p.target, p.folder);
  }
  Leftovers leftovers(pending);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (pending[i].direct) continue;
    if (auto error = stage(outputs[i], pending[i])) {
      result.error = std::move(error);
      allUnchanged();
      return result;
    }
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!pending[i].direct) continue;
    if (auto error = writeInPlace(outputs[i])) {
      result.error = std::move(error);
      for (std::size_t j = 0; j < outputs.size(); ++j) {
        if (j < i && pending[j].direct) result.replaced.push_back(outputs[j].path);
        else result.unchanged.push_back(outputs[j].path);
      }
      return result;
    }
  }

  std::vector<commit::Rename> renames;
  for (const auto& p : pending) {
    if (!p.direct) renames.push_back({p.temp, p.target});
  }
  // One rename is atomic by itself; more are made one by the record, and
  // every target but the last gets a second name to be put back by.
  const bool together = renames.size() > 1;
  std::vector<std::string> folders = foldersOf(pending);
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  if (together) {
    std::size_t left = renames.size();
    for (auto& p : pending) {
      if (p.direct || --left == 0) continue;
      if (p.existed) p.backup = commit::linkBackup(p.target, p.folder);
    }
    for (auto& r : renames) {
      std::error_code ec;
      r.temp = pathText(fs::absolute(nativePath(r.temp), ec));
      r.target = pathText(fs::absolute(nativePath(r.target), ec));
    }
    if (const int error = commit::writeRecord(renames, folders); error != 0) {
      commit::removeRecord(folders);
      result.error = cannotCreate(outputs.front().path, commit::errorText(error));
      allUnchanged();
      return result;
    }
  }

  for (std::size_t i = 0; i < outputs.size(); ++i) {
    Pending& p = pending[i];
    if (p.direct) {
      result.replaced.push_back(outputs[i].path);
      continue;
    }
    if (beforeReplace) beforeReplace(outputs[i].path);
    if (const int error = commit::renameOver(p.temp, p.target); error != 0) {
      IoError failure = cannotCreate(outputs[i].path, commit::isFolderInTheWay(error, p.target)
                                                          ? "A folder of that name is in the way."
                                                          : commit::errorText(error));
      const std::vector<std::size_t> stayNew = rollBack(pending, i);
      if (together) commit::removeRecord(folders);
      result.replaced.clear();
      result.unchanged.clear();
      for (std::size_t j = 0; j < outputs.size(); ++j) {
        const bool isNew = (j < i && pending[j].direct) ||
                           std::find(stayNew.begin(), stayNew.end(), j) != stayNew.end();
        (isNew ? result.replaced : result.unchanged).push_back(outputs[j].path);
      }
      if (result.replaced.empty() && i > 0)
        failure.text += " The files replaced before it were put back: nothing was changed.";
      result.error = std::move(failure);
      return result;
    }
    p.temp.clear();
    result.replaced.push_back(outputs[i].path);
  }
  for (const auto& f : folders) commit::syncFolder(f);
  if (together) commit::removeRecord(folders);
  return result;
}

}  // namespace pw
