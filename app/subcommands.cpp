#include "app/subcommands.h"

#include <cstdio>

#include "files/display_text.h"
#include "files/file_list_ops.h"
#include "files/load_address.h"
#include "files/split.h"
#include "project/batch.h"

namespace pw::app {

namespace {

int runBuild(const SubcommandLine& line, MessagePort& messages) {
  LegacyCommandLine build = line.build;
  if (!build.projectPath.empty() && !fileExists(build.projectPath)) {
    messages.show(kProjectArgumentMissingText + build.projectPath);
    build.missingProjects.push_back(build.projectPath);
  }
  return runBatch(build, messages).succeeded ? kExitSuccess : kExitFailure;
}

int runSplit(const SubcommandLine& line, MessagePort& messages) {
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

int runLoadAddress(const SubcommandLine& line, MessagePort& messages) {
  const LoadAddressChange change = changeLoadAddress(line.file, line.loadAddress, messages);
  switch (change.status) {
    case LoadAddressChange::Status::Changed: return kExitSuccess;
    case LoadAddressChange::Status::Missing: messages.show(missingFileMessage(line.file)); break;
    case LoadAddressChange::Status::TooBig: break;  // reported by the change itself
    case LoadAddressChange::Status::ReadError:
    case LoadAddressChange::Status::WriteError:
      if (change.error) messages.show(change.error->text);
      break;
  }
  return kExitFailure;
}

int runFacts(const SubcommandLine& line, MessagePort& messages) {
  int status = kExitSuccess;
  for (const auto& path : line.files) {
    const FactsResult r = readFacts(path);
    if (!r.facts) {
      messages.show(r.error ? r.error->text : missingFileMessage(path));
      status = kExitFailure;
      continue;
    }
    const FactsTexts t = factsTexts(*r.facts);
    std::printf("%s: %s bytes, %s blocks, load %s, end %s, last block bytes %d\n", path.c_str(), t.bytes.c_str(),
                t.blocks.c_str(), t.loadAddress.c_str(), t.endAddress.c_str(), r.facts->lastBlockBytes);
  }
  return status;
}

}  // namespace

int runSubcommand(const SubcommandLine& line, MessagePort& messages) {
  if (!line.error.empty()) {
    messages.show(line.error + "\r\r" + subcommandUsage());
    return kExitUsage;
  }
  switch (line.command) {
    case Subcommand::Build: return runBuild(line, messages);
    case Subcommand::Split: return runSplit(line, messages);
    case Subcommand::LoadAddress: return runLoadAddress(line, messages);
    case Subcommand::Facts: return runFacts(line, messages);
    case Subcommand::Help:
      std::printf("%s", subcommandUsage().c_str());
      return kExitSuccess;
    case Subcommand::None: break;
  }
  return kExitUsage;
}

}  // namespace pw::app
