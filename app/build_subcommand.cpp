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
#include "base/hex.h"
#include "disk/disk_image.h"
#include "files/file_io.h"
#include "project/batch.h"

namespace pw::app {

namespace {

constexpr int kMaxTrack = 35;
constexpr int kMaxSector = 21;
constexpr int kMaxInterleave = 21;

std::optional<long long> numberIn(const std::string& text, long long low, long long high) {
  const auto n = parseCommandLineNumber(text);
  if (!n || *n < low || *n > high) return std::nullopt;
  return *n;
}

std::string setMode(DiskSettings& s, const std::string& mode) {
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
  s.dirLoaderMode = found->second;
  return {};
}

std::string setStart(DiskSettings& s, const std::string& start) {
  if (start == "first") {
    s.startLinkMode = StartLinkMode::FirstFile;
    return {};
  }
  if (start == "last") {
    s.startLinkMode = StartLinkMode::LastFile;
    return {};
  }
  const auto slash = start.find('/');
  const auto track = slash == std::string::npos ? std::nullopt : numberIn(start.substr(0, slash), 1, kMaxTrack);
  const auto sector = slash == std::string::npos ? std::nullopt : numberIn(start.substr(slash + 1), 0, kMaxSector);
  if (!track || !sector)
    return "Unknown --start " + start + ": use first, last or TRACK/SECTOR (track 1-35, sector 0-20).";
  if (!isValidSector(static_cast<int>(*track), static_cast<int>(*sector))) {
    return "The --start sector " + start + " does not exist: track " + std::to_string(*track) + " has sectors 0 to " +
           std::to_string(sectorsPerTrack(static_cast<int>(*track)) - 1) + ".";
  }
  s.startLinkMode = StartLinkMode::OtherTrackSector;
  s.track = static_cast<int>(*track);
  s.sector = static_cast<int>(*sector);
  return {};
}

int runBuild(const std::vector<std::string>& args, MessagePort& messages) {
  const BuildLine parsed = parseBuildLine(args);
  if (!parsed.error.empty()) return usageError(messages, parsed.error, "build");
  LegacyCommandLine build = parsed.build;
  if (!build.projectPath.empty() && !fileExists(build.projectPath)) {
    messages.show(kProjectArgumentMissingText + build.projectPath);
    build.missingProjects.push_back(build.projectPath);
  }
  BatchOptions options;
  options.stopAtUnusableFiles = !parsed.allowMissing;
  return runBatch(build, messages, options).succeeded ? kExitSuccess : kExitFailure;
}

}  // namespace

BuildLine parseBuildLine(const std::vector<std::string>& args, const DiskSettings& initial, bool needsOutput) {
  BuildLine line;
  LegacyCommandLine& b = line.build;
  b.settings = initial;
  std::optional<std::string> syntax, mode, start, interleave, name, id;
  OptionParser options("build");
  options.value("--project", b.projectPath)
      .value("--d64", b.d64Name)
      .value("--inc", b.includeName)
      .value("--inc-syntax", syntax)
      .value("--mode", mode)
      .value("--start", start)
      .value("--interleave", interleave)
      .value("--name", name)
      .value("--id", id)
      .flag("--silent", b.silent)
      .flag("--allow-missing", line.allowMissing);
  line.error = options.parse(args);
  if (!line.error.empty()) return line;
  if (syntax) {
    const auto named = includeSyntaxNamed(*syntax);
    if (!named) {
      line.error = "Unknown --inc-syntax " + *syntax + ": use 64tass, acme, ca65, dasm or kickass.";
      return line;
    }
    b.includeSyntax = *named;
  }
  if (mode) line.error = setMode(b.settings, *mode);
  if (line.error.empty() && start) line.error = setStart(b.settings, *start);
  if (!line.error.empty()) return line;
  if (interleave) {
    const auto n = numberIn(*interleave, 0, kMaxInterleave);
    if (!n) {
      line.error = "The interleave " + *interleave + " is not a number from 0 to 21.";
      return line;
    }
    b.settings.interleave = dollarHex(*n, 2);
  }
  if (name) b.settings.diskName = upperCaseAscii(*name);
  if (id) b.settings.diskId = upperCaseAscii(*id);
  if (needsOutput && !b.runsBatch()) line.error = "build needs --d64 or --inc (or both).";
  return line;
}

const SubcommandEntry& buildSubcommand() {
  static const SubcommandEntry entry{"build", "builds the disk image and the include file", kBuildUsage, runBuild};
  return entry;
}

}  // namespace pw::app
