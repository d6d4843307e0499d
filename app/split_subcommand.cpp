#include "app/split_subcommand.h"

#include "app/option_parser.h"
#include "app/subcommand.h"
#include "files/file_io.h"
#include "files/output_files.h"
#include "programs/split.h"
#include "project/legacy_command_line.h"

namespace pw::app {

namespace {

int runSplit(const std::vector<std::string>& args, MessagePort& messages) {
  const SplitLine line = parseSplitLine(args);
  if (!line.error.empty()) return usageError(messages, line.error, "split");
  // Parts of a split that was killed while it replaced them are settled first.
  std::vector<std::string> parts{line.firstPart};
  if (line.secondPart) parts.push_back(*line.secondPart);
  settleOutputs(parts);
  const SplitSave save = saveSplitFiles(line.file, line.splitPoint, line.firstPart, line.secondPart, messages);
  if (save.status == PreparedSplit::Status::BadPoint) {
    const auto size = fileSize(line.file).value_or(0);
    messages.show("The split point " + std::to_string(line.splitPoint) + " lies outside 3.." +
                  std::to_string(maxSplitPoint(size)) + " for " + line.file + " (" + std::to_string(size) +
                  " bytes).");
  }
  if (save.error) messages.show(save.error->text);
  const bool complete = save.firstWritten && (!line.secondPart || save.secondWritten);
  return complete ? kExitSuccess : kExitFailure;
}

}  // namespace

SplitLine parseSplitLine(const std::vector<std::string>& args) {
  SplitLine line;
  std::optional<std::string> at;
  std::vector<std::string> files;
  OptionParser options("split");
  options.value("--at", at).value("--first", line.firstPart).value("--second", line.secondPart);
  options.operands(files, 1, "split takes one file.");
  line.error = options.parse(args);
  if (!line.error.empty()) return line;
  if (at) {
    const auto n = parseCommandLineNumber(*at);
    if (!n) {
      line.error = "The split point " + *at + " is not a number.";
      return line;
    }
    line.splitPoint = *n;
  }
  if (!files.empty()) line.file = files.front();
  if (line.file.empty() || !at || line.firstPart.empty()) line.error = "split needs FILE, --at P and --first PART1.";
  return line;
}

const SubcommandEntry& splitSubcommand() {
  static const SubcommandEntry entry{"split", "cuts a program file in two", kSplitUsage, runSplit};
  return entry;
}

}  // namespace pw::app
