#pragma once
// The ".C64LINK" project: the full path of every listed file, one per line,
// 8-bit text, CR LF after every line. Nothing else: the disk settings come
// from the window or the command line.
#include <optional>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "project/file_list.h"
#include "project/file_list_ops.h"
#include "base/message_port.h"

namespace pw {

inline constexpr const char* kProjectExtension = ".C64LINK";
inline constexpr const char* kProjectFilter = "C64 LINKER PROJECT (*.C64LINK)|*.C64LINK";
inline constexpr const char* kProjectDefaultExtension = "*.C64LINK";
inline constexpr const char* kProjectFileMissingText = "ERROR - FILE DOES NO EXISTS : ";

// The file's text for a list: every path as it stands, each followed by CR LF.
[[nodiscard]] std::string projectText(const FileList& list);

// The paths of a project text: lines end at CR LF, CR or LF; a final line break
// adds no entry; an empty line in the middle is an entry with an empty path;
// everything from the first NUL byte on is ignored; blanks belong to the path.
[[nodiscard]] std::vector<std::string> projectPaths(const std::string& text);

// saveproj after the dialog: writes the list (atomically). An empty list is never
// written: that returns no error and leaves any file alone.
[[nodiscard]] std::optional<IoError> saveProject(const FileList& list, const std::string& path);

// Whether a project line names its file in full: from the root ("/..." or "\\..."),
// or with a drive letter ("C:\\demo\\intro.prg"), which reads as written on every system.
[[nodiscard]] bool isFullPath(const std::string& path);

// The folder of a project file as a full path ("" when it has none).
[[nodiscard]] std::string projectFolder(const std::string& projectPath);

// A project line as the list holds it: a full path as written; a relative one
// taken from the project's folder (`folder`, full); an empty line stays empty.
[[nodiscard]] std::string resolvedProjectPath(const std::string& folder, const std::string& line);

// What a project may hold: no disk has a place for more files than it has
// blocks (664; a directory lists 144, the loader's tables 50), and no system
// takes a path longer than 4096 bytes. A longer project is refused whole, so
// what a load takes stays in proportion to a disk, not to the file.
inline constexpr std::size_t kMaxProjectLines = 664;
inline constexpr std::size_t kMaxProjectLineBytes = 4096;

// Loading a project (chosen in the dialog or named on the command line): the list is emptied (Clear All),
// filled from the file (relative lines taken from the project's folder), each missing path reported with kProjectFileMissingText
// unless silent, the usage recounted with the existence check unless silent, and entry 0
// selected (none when empty). A file that cannot be read, or one beyond the
// bounds above, leaves the list empty.
struct ProjectLoad {
  FileList list;
  std::optional<DiskUsage> usage;  // nullopt when silent or when reading failed
  std::optional<IoError> error;
};
[[nodiscard]] ProjectLoad loadProject(const std::string& path, bool silent, MessagePort& messages);

// Whether an argument or file name has the project extension, in any case.
[[nodiscard]] bool hasProjectExtension(const std::string& name);

// The extension of a name: from the last "." behind the last '/', '\\' or ':',
// the dot included; empty when there is none.
[[nodiscard]] std::string extensionOf(const std::string& name);

}  // namespace pw
