// `platterwright build`: the batch build with long options. Unlike the classic
// option line it stops at a listed file that is missing or a folder (a typo in
// a project should not give a disk without that part); --allow-missing skips
// such files as the classic line does.
#include "app/build_subcommand.h"

#include <map>
#include <optional>

#include "app/option_parser.h"
#include "app/subcommand.h"
#include "base/ascii.h"
#include "disk/disk_image.h"
#include "files/file_io.h"
#include "project/batch.h"
#include "project/project_toml.h"
#include "disk/builder.h"
#include "project/legacy_command_line.h"

namespace pw::app {

namespace {

constexpr int kMaxTrack = 35;
constexpr int kMaxSector = 21;
constexpr int kMaxInterleave = 21;

// Both ends of the range count as valid. Text that is no number and a number out of range give the
// same nullopt, so each caller words one message for both cases.
std::optional<long long> numberIn(const std::string& text, long long low, long long high) {
  const auto n = parseCommandLineNumber(text);
  if (!n || *n < low || *n > high) return std::nullopt;
  return *n;
}

// Returns the error text, empty on success, which parseBuildLine stores straight into line.error;
// setStart works the same way. The lookup uses a lower-cased copy, so "V2" finds v2, while the
// message quotes the word as it was typed. An unknown word leaves the plan unchanged.
std::string setMode(DiskPlan& plan, const std::string& mode) {
  static const std::map<std::string, DirLoaderMode> modes = {{"dirent", DirLoaderMode::DirEntries},
                                                             {"none", DirLoaderMode::WithoutDirLoader},
                                                             {"v1", DirLoaderMode::DirLoaderV1},
                                                             {"v2", DirLoaderMode::DirLoaderV2}};
  std::string lower = mode;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const auto found = modes.find(lower);
  if (found == modes.end()) return "Unknown --mode " + mode + ": use dirent, none, v1 or v2.";
  plan.mode = found->second;
  return {};
}

// Writes to s only once the text has been accepted, so a refused start leaves the link as it was.
// The words first and last must be in lower case, unlike the words of --mode.
std::string setStart(StartLink& s, const std::string& start) {
  if (start == "first") {
    s.mode = StartLinkMode::FirstFile;
    return {};
  }
  if (start == "last") {
    s.mode = StartLinkMode::LastFile;
    return {};
  }
  // Without a slash both halves become nullopt and end in the general message below. "18/5" is cut
  // into "18" and "5", and each half is read and range-checked by itself.
  const auto slash = start.find('/');
  const auto track = slash == std::string::npos ? std::nullopt : numberIn(start.substr(0, slash), 1, kMaxTrack);
  const auto sector = slash == std::string::npos ? std::nullopt : numberIn(start.substr(slash + 1), 0, kMaxSector);
  if (!track || !sector)
    return "Unknown --start " + start + ": use first, last or TRACK/SECTOR (track 1-35, sector 0-20).";
  // numberIn applies one range to all tracks, but the number of sectors depends on the track.
  // 18/19 passes the range and is stopped here, because track 18 ends at sector 18.
  if (!isValidSector(static_cast<int>(*track), static_cast<int>(*sector))) {
    return "The --start sector " + start + " does not exist: track " + std::to_string(*track) + " has sectors 0 to " +
           std::to_string(sectorsPerTrack(static_cast<int>(*track)) - 1) + ".";
  }
  s.mode = StartLinkMode::OtherTrackSector;
  s.track = static_cast<int>(*track);
  s.sector = static_cast<int>(*sector);
  return {};
}

// Every side of a project file: all of them are built before any is written,
// so a fault on one side leaves the outputs of all as they were.
int runTomlProject(const BuildLine& line, MessagePort& messages) {
  if (!fileExists(line.tomlProject)) {
    messages.show(kProjectArgumentMissingText + line.tomlProject);
    return kExitFailure;
  }
  const TomlProject project = readTomlProject(line.tomlProject, line.allowMissing);
  if (!project.error.empty()) {
    messages.show("Nothing written: " + project.error);
    return kExitFailure;
  }
  // The project is const, so its sides are copied into a list that the --inc-only branch can
  // change and move from.
  std::vector<DiskPlan> sides = project.sides;
  if (line.includeOnly) {
    // Every side's include file alone; a side without one has nothing to write.
    std::vector<DiskPlan> withInclude;
    for (DiskPlan& side : sides) {
      side.outputs.d64Name.clear();
      if (!side.outputs.includeName.empty()) withInclude.push_back(std::move(side));
    }
    if (withInclude.empty()) {
      messages.show("Nothing written: no side of " + line.tomlProject + " names an include file (inc).");
      return kExitFailure;
    }
    sides = std::move(withInclude);
  }
  // A trial pass: each build is dropped once its status has been checked, and the first failure
  // returns before silentCreateSides is reached. That call gets the plans, not these builds.
  for (std::size_t i = 0; i < sides.size(); ++i) {
    const DiskBuild build = buildDisk(sides[i]);
    if (build.status != DiskBuild::Status::Built) {
      messages.show("Nothing written: side " + std::to_string(i + 1) + " of " + line.tomlProject + ": " + build.message);
      return kExitFailure;
    }
  }
  return silentCreateSides(sides, messages).succeeded ? kExitSuccess : kExitFailure;
}

int runBuild(const std::vector<std::string>& args, MessagePort& messages) {
  const BuildLine parsed = parseBuildLine(args);
  if (!parsed.error.empty()) return usageError(messages, parsed.error, "build");
  if (!parsed.tomlProject.empty()) return runTomlProject(parsed, messages);
  BatchRun run = parsed.run;
  // A missing project does not return here. Its path is recorded in the run, and the exit status
  // still comes from runBatch.
  if (!run.projectPath.empty() && !fileExists(run.projectPath)) {
    messages.show(kProjectArgumentMissingText + run.projectPath);
    run.missingProjects.push_back(run.projectPath);
  }
  run.stopAtUnusableFiles = !parsed.allowMissing;
  return runBatch(run, messages).succeeded ? kExitSuccess : kExitFailure;
}

}  // namespace

std::optional<Interleave> buildLineInterleave(const std::string& text) {
  const auto n = numberIn(text, 0, kMaxInterleave);
  if (!n) return std::nullopt;
  // 0 steps onto the sector just placed, so the block table takes the plain order of 1.
  return Interleave::of(*n == 0 ? 1 : *n);
}

// Works in stages: the parser fills names and flags, a project file is sorted out, and the
// remaining words are then turned into plan values. The first problem found sets line.error and
// ends the work, so a caller must look at error before using the plan, which may be partly changed
// by then.
BuildLine parseBuildLine(const std::vector<std::string>& args, const DiskPlan& initial, bool needsOutput) {
  BuildLine line;
  line.run.plan = initial;
  // A reference into line, so --d64 and --inc land directly in the plan that is returned.
  DiskPlan& plan = line.run.plan;
  // Optional, so that an option left out keeps the value from initial, and so that the project
  // file branch can tell which ones were given.
  std::optional<std::string> syntax, mode, start, interleave, name, id;
  OptionParser options("build");
  options.value("--project", line.run.projectPath)
      .value("--d64", plan.outputs.d64Name)
      .value("--inc", plan.outputs.includeName)
      .value("--inc-syntax", syntax)
      .value("--mode", mode)
      .value("--start", start)
      .value("--interleave", interleave)
      .value("--name", name)
      .value("--id", id)
      .flag("--silent", line.run.silent)
      .flag("--allow-missing", line.allowMissing)
      .flag("--inc-only", line.includeOnly);
  std::vector<std::string> projectFiles;
  options.operands(projectFiles, 1, "build takes one project file.");
  options.unexpectedArgument = [](const std::string& w) { return "Unexpected argument " + w + " for build."; };
  line.error = options.parse(args);
  if (!line.error.empty()) return line;
  // A plain argument can only name a project file (.pwproj); --project may too.
  if (!projectFiles.empty()) {
    // The plain argument is held to the project extension, while --project may name a file with
    // another one. Giving both is refused as well, even if they name the same file.
    if (!hasTomlProjectExtension(projectFiles.front())) {
      line.error = "Unexpected argument " + projectFiles.front() + " for build.";
      return line;
    }
    if (!line.run.projectPath.empty()) {
      line.error = "build takes one project file.";
      return line;
    }
    line.run.projectPath = projectFiles.front();
  }
  if (hasTomlProjectExtension(line.run.projectPath)) {
    line.tomlProject = line.run.projectPath;
    // Stops at the first given option in the order of this list, not of the command line:
    // "a.pwproj --name X --mode v1" is refused because of --mode. The flags --silent,
    // --allow-missing and --inc-only are not listed and so are accepted.
    for (const auto& [given, option] :
         {std::pair{!plan.outputs.d64Name.empty(), "--d64"}, std::pair{!plan.outputs.includeName.empty(), "--inc"},
          std::pair{syntax.has_value(), "--inc-syntax"}, std::pair{mode.has_value(), "--mode"},
          std::pair{start.has_value(), "--start"}, std::pair{interleave.has_value(), "--interleave"},
          std::pair{name.has_value(), "--name"}, std::pair{id.has_value(), "--id"}}) {
      if (given) {
        line.error = std::string("The project file ") + line.tomlProject + " sets the disk and its outputs; " + option +
                     " is not taken beside it.";
        return line;
      }
    }
    // Leaves before the output check at the end, since the outputs come from the project file,
    // which is not read until runTomlProject.
    return line;
  }
  if (syntax) {
    const auto named = includeSyntaxNamed(*syntax);
    if (!named) {
      line.error = "Unknown --inc-syntax " + *syntax + ": use 64tass, acme, ca65, dasm or kickass.";
      return line;
    }
    plan.outputs.includeSyntax = *named;
  }
  if (mode) line.error = setMode(plan, *mode);
  // setStart must not run after a failed --mode: its empty result for a good start would wipe out
  // the error already stored.
  if (line.error.empty() && start) line.error = setStart(plan.start, *start);
  if (!line.error.empty()) return line;
  if (interleave) {
    const auto read = buildLineInterleave(*interleave);
    if (!read) {
      line.error = "The interleave " + *interleave + " is not a number from 0 to 21.";
      return line;
    }
    plan.interleave = *read;
  }
  if (name) plan.diskName = upperCaseAscii(*name);
  if (id) plan.diskId = upperCaseAscii(*id);
  // Has to come before d64Name is cleared below. "--d64 a --inc-only" passes this check and then
  // gets the more exact message that --inc-only needs --inc.
  if (needsOutput && !line.run.writesOutput()) line.error = "build needs --d64 or --inc (or both).";
  if (line.error.empty() && line.includeOnly) {
    if (plan.outputs.includeName.empty()) line.error = "--inc-only needs --inc.";
    plan.outputs.d64Name.clear();  // a makefile may pass the same options as for the whole build
  }
  return line;
}

const SubcommandEntry& buildSubcommand() {
  // A static local lives until the program ends, which matters because allSubcommands hands out
  // the address of this entry.
  static const SubcommandEntry entry{"build", "builds the disk image and the include file", kBuildUsage, runBuild};
  return entry;
}

}  // namespace pw::app
