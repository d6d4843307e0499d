// platterwright: the command-line program. It reads the option line of the
// batch run; when the line names an output (-D64 or -INC) it builds the disk
// headless and ends, with its messages on stderr and a non-zero exit status
// when anything it was asked to write was not written. Otherwise the window is
// wanted: the program hands the same arguments to platterwright-gui beside it.
// A first argument naming a subcommand ("build", "split", "load-address",
// "facts", "help") selects the command line with long options instead.
// This program never loads the window toolkit, so it runs on build machines
// without a display.
#include <cstdio>
#include <string>
#include <vector>

#include "app/export_loader_subcommand.h"
#include "app/sibling_program.h"
#include "app/subcommands.h"
#include "files/message_port.h"
#include "files/stream_messages.h"
#include "project/batch.h"
#include "project/legacy_command_line.h"
#include "project/subcommand_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  pw::StderrMessages messages;

  if (!args.empty() && args.front() == "export-loader")
    return pw::app::runExportLoader(std::vector<std::string>(args.begin() + 1, args.end()), messages);

  // "build", "split", ... as the first argument: the subcommand line.
  if (pw::subcommandOf(args) != pw::Subcommand::None)
    return pw::app::runSubcommand(pw::parseSubcommandLine(args), messages);

  // Parse once quietly: when the window takes over it reads the line itself and
  // shows these messages in its own boxes.
  pw::RecordingMessages parseMessages;
  const pw::LegacyCommandLine line = pw::parseLegacyCommandLine(args, parseMessages);

  if (line.runsBatch()) {
    for (const auto& m : parseMessages.messages) messages.show(m);
    const pw::BatchResult result = pw::runBatch(line, messages);
    return result.succeeded ? pw::app::kExitSuccess : pw::app::kExitFailure;
  }

  const pw::app::SiblingRun gui = pw::app::runSiblingProgram(pw::app::kWindowProgramName, argc, argv);
  if (gui.started) return gui.exitCode;
  for (const auto& m : parseMessages.messages) messages.show(m);
  messages.show("The window is not available in this build (" + gui.detail +
                "). Name an output with -D64 or -INC to build a disk from the command line.");
  return 0;
}
