#pragma once
// The file-system side of replacing several outputs together (an image and
// its include file, the two parts of a split) so that no crash, kill or
// second writer leaves a pair from two runs:
//
// - Every folder that receives an output is locked from the first temporary
//   file to the last rename: an advisory lock on the folder itself (POSIX
//   flock), or on Windows a lock file ".pw-lock" beside the targets that no
//   one else may open and that goes with its last handle. Writers of the same
//   folder take turns; folders are locked in one order, so two writers never
//   wait on each other, and a killed writer's lock goes with its process.
// - Temporary files have short names of their own (".pw-XXXXXXXX.tmp"), so a
//   target name may use all the characters the file system allows.
// - When more than one target is replaced, a commit record (".pw-commit", in
//   every folder concerned) is written and flushed once all temporary files
//   are complete, before the first rename, and removed after the last one.
// - Whoever locks a folder next settles what a killed writer left there: a
//   complete record is carried out (the renames it lists are finished), an
//   incomplete one, or one that would rename anything but this module's
//   temporary files onto targets in its own folders, is dropped, and every temporary file that no record needs
//   any more is removed. So after any kill the targets are the old set or the
//   new one once the next writer (or `info`, or a build) has locked the folder.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pw::commit {

inline constexpr const char* kLockName = ".pw-lock";
inline constexpr const char* kRecordName = ".pw-commit";

// ".pw-" eight hexadecimal digits ".tmp": a temporary file (or a backup) of this module.
[[nodiscard]] bool isTemporaryName(const std::string& fileName);

// The temporary files earlier versions of this program left beside a target
// when they were killed: the target's name, "." and a hexadecimal process
// number, "." and eight hexadecimal digits, ".tmp". Removed by a writer of the
// target that holds its folder's lock, like this module's own.
[[nodiscard]] bool isEarlierTemporaryOf(const std::string& fileName, const std::string& targetName);
void removeEarlierTemporaries(const std::string& target, const std::string& folder);

// One rename of a commit: a complete temporary file that replaces its target.
struct Rename {
  std::string temp;    // absolute
  std::string target;  // absolute; the file a link at the named target points to
};

// The folder an output lands in, as the program's text ("." for a bare name).
[[nodiscard]] std::string folderOf(const std::string& path);
// The same folder spelled one way: absolute, links resolved where it exists.
[[nodiscard]] std::string canonicalFolder(const std::string& folder);
// `name` inside `folder`.
[[nodiscard]] std::string inFolder(const std::string& folder, const std::string& name);

// The locks on a set of folders, held until this object goes away (or a
// killed process lets go of them). A folder whose lock file cannot be made
// (a read-only folder) is not locked, and nothing is settled there.
class FolderLocks {
 public:
  FolderLocks() = default;
  FolderLocks(FolderLocks&& other) noexcept;
  FolderLocks& operator=(FolderLocks&& other) noexcept;
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;
  ~FolderLocks();

  // Locks `folders` (canonical, as canonicalFolder gives them) and settles
  // what earlier writers left in them. A record that names further folders
  // has those locked too before it is carried out.
  [[nodiscard]] static FolderLocks lockAndSettle(std::vector<std::string> folders);

  void release();

 private:
  struct Held {
    std::string lockPath;
    std::intptr_t handle = -1;
  };
  std::vector<Held> held_;
  std::vector<std::string> locked_;  // folders whose lock is held
  friend class Settler;
};

// A new empty file of this module's temporary names in `folder`, created
// exclusively. Returns its path and an open handle for writeAndClose.
struct NewTemporary {
  std::string path;
  std::intptr_t handle = -1;
  int error = 0;  // the system's error code when it could not be created
};
[[nodiscard]] NewTemporary createTemporary(const std::string& folder);

// Writes all bytes, flushes them to the disk and closes; 0 or the system's error code.
[[nodiscard]] int writeAndClose(std::intptr_t handle, std::span<const std::uint8_t> bytes);

// A second name for `target` in its folder (a hard link), to put the old file
// back should a later rename of the same commit fail; nullopt where the file
// system or the file's owner allows no link.
[[nodiscard]] std::optional<std::string> linkBackup(const std::string& target, const std::string& folder);

// rename(from, to), replacing `to`; 0 or the system's error code.
[[nodiscard]] int renameOver(const std::string& from, const std::string& to);
void removeFile(const std::string& path);
[[nodiscard]] bool pathExists(const std::string& path);
// Makes the renames in a folder survive a power cut where the system allows it.
void syncFolder(const std::string& folder);
// The system's text for an error code of the calls above.
[[nodiscard]] std::string errorText(int code);
[[nodiscard]] bool isFolderInTheWay(int code, const std::string& target);

// The commit record: written complete and flushed in every folder of the
// commit before the first rename. 0 or the system's error code.
[[nodiscard]] int writeRecord(const std::vector<Rename>& renames, const std::vector<std::string>& folders);
void removeRecord(const std::vector<std::string>& folders);

}  // namespace pw::commit
