// `platterwright split`: cuts a program file in two at a byte position.
#include "app/subcommand.h"
#include "files/file_io.h"
#include "programs/split.h"
#include "project/subcommand_line.h"

namespace pw::app {

namespace {

int runSplit(const std::vector<std::string>& args, MessagePort& messages) {
  std::vector<std::string> words{"split"};
  words.insert(words.end(), args.begin(), args.end());
  const SubcommandLine line = parseSubcommandLine(words);
  if (!line.error.empty()) return usageError(messages, line.error, "split");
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

const SubcommandEntry& splitSubcommand() {
  static const SubcommandEntry entry{"split", "cuts a program file in two", kSplitUsage, runSplit};
  return entry;
}

}  // namespace pw::app
