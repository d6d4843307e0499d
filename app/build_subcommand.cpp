// `platterwright build`: the batch build with long options. Unlike the classic
// option line it stops at a listed file that is missing or a folder (a typo in
// a project should not give a disk without that part); --allow-missing skips
// such files as the classic line does.
#include "app/subcommand.h"
#include "files/file_io.h"
#include "project/batch.h"
#include "project/subcommand_line.h"

namespace pw::app {

namespace {

int runBuild(const std::vector<std::string>& args, MessagePort& messages) {
  std::vector<std::string> line{"build"};
  line.insert(line.end(), args.begin(), args.end());
  const SubcommandLine parsed = parseSubcommandLine(line);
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

const SubcommandEntry& buildSubcommand() {
  static const SubcommandEntry entry{"build", "builds the disk image and the include file", kBuildUsage, runBuild};
  return entry;
}

}  // namespace pw::app
