#pragma once
// The unattended run: load the project named on the command line, build the
// disk with the given settings and write the include file and the image under
// the given names. Nothing is asked; messages go to the port (stderr for the
// command-line program). The caller turns `succeeded` into the exit status.
#include <optional>
#include <string>
#include <vector>

#include "disk/disk_plan.h"
#include "project/file_list.h"
#include "base/message_port.h"
#include "project/project_file.h"

namespace pw {

inline constexpr const char* kIncludeExtension = ".INC";
inline constexpr const char* kImageExtension = ".D64";

// The name with `extension` appended when its own extension, in capitals,
// differs ("TRACKS DATA" -> "TRACKS DATA.INC", "x.txt" -> "x.txt.INC", "a.inc" stays).
[[nodiscard]] std::string withExtension(const std::string& name, const std::string& extension);

// The loader's block count is one byte: a longer file gets a warning.
inline constexpr long long kMaxLoaderBlocks = 255;

// Why a listed file cannot go onto the disk ("the listed file x.prg does not
// exist."), nullopt when it is a regular file.
[[nodiscard]] std::optional<std::string> unusableListedFile(const std::string& path);

struct BatchResult {
  bool succeeded = false;                 // every output asked for was written
  std::vector<std::string> written;       // adjusted names of the files written, in order
  std::string includeName;                // adjusted include name ("" when none)
  std::string d64Name;                    // adjusted D64 name ("" when none)
  FileList list;                          // the list loaded from the project
  std::vector<std::string> errors;        // failure texts, also sent to the port
};

// Whether the mode has a place for every listed file: 50 with the loader (the
// tables of 18/2 and of the include file); a directory's 144 entries are
// counted by the build, which skips missing files.
[[nodiscard]] bool listFitsMode(std::size_t files, DirLoaderMode mode);

// What a command line asks of the batch run: the plan of the disk (its files
// come from the project), the project and how it is loaded.
struct BatchRun {
  DiskPlan plan;                             // everything but the files
  std::string projectPath;                   // "" for none: an empty disk
  bool silent = false;                       // the project is loaded without its messages
  std::vector<std::string> missingProjects;  // project arguments that name no file: nothing is built
  // The build subcommand: a listed file that is missing or a folder stops the
  // run before anything is written (the classic line skips it).
  bool stopAtUnusableFiles = false;
  std::vector<std::string> notices;  // what the line itself had to say, shown when the run writes

  [[nodiscard]] bool writesOutput() const { return !plan.outputs.d64Name.empty() || !plan.outputs.includeName.empty(); }
};

// SILENTCREATE for a plan whose files are read. A list longer than the mode
// holds (listFitsMode) fails before anything is built. The include text is not
// written in DirEntries mode (a notice says so); no image without a D64 name.
// Both outputs are written to temporary files first and replace their targets
// only when both are complete. A full disk, a full directory, a file that
// cannot be read and an output that cannot be written fail the run; nothing is
// written when the build itself fails. Notices of a completed build (more than
// 50 files) are sent to the port and do not fail it. The include file is
// written for the plan's assembler syntax.
[[nodiscard]] BatchResult silentCreate(const DiskPlan& plan, MessagePort& messages);

// silentCreate for the sides of a disk set: every side is built before any
// output is written, and all their outputs are replaced together, so a side
// that fails to build or to be written leaves every side as it was (two sides
// naming one file are refused).
[[nodiscard]] BatchResult silentCreateSides(const std::vector<DiskPlan>& sides, MessagePort& messages);

// The whole start-up of a command line that names an output: the project loaded
// from its path (silent when asked), its files read into the plan, then the
// silent build. A ".C64LINK" argument that names no file, or a project that
// cannot be read, fails the run before anything is written. A run that names
// no output only loads the project.
[[nodiscard]] BatchResult runBatch(const BatchRun& run, MessagePort& messages);

}  // namespace pw
