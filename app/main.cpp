// platterwright: the command-line program. Its first argument may be one of
// its own words (--version, --help, -h, help) or a subcommand (app/subcommand_list.h);
// otherwise the line is the classic option line of the batch run. When that
// names an output (-D64 or -INC) the disk is built headless, with messages on
// stderr and a non-zero exit status when anything asked for was not written.
// Otherwise the window is wanted: the same arguments go to platterwright-gui
// beside this program, once a display is known to be there.
// This program never loads the window toolkit, so it runs on build machines
// without a display.
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "host/program_exit.h"
#include "host/display_check.h"
#include "app/sibling_program.h"
#include "base/message_port.h"
#include "base/stream_messages.h"
#include "project/batch.h"
#include "project/legacy_command_line.h"

namespace {

int runLine(int argc, char** argv, pw::MessagePort& messages) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  if (const auto status = pw::app::dispatchSubcommandLine(args, messages)) return *status;

  // Parse once quietly: when the window takes over it reads the line itself and
  // shows these messages in its own boxes.
  pw::RecordingMessages parseMessages;
  const pw::LegacyCommandLine line = pw::parseLegacyCommandLine(args, parseMessages);

  if (line.runsBatch()) {
    for (const auto& m : parseMessages.messages) messages.show(m);
    const pw::BatchResult result = pw::runBatch(pw::classicBatchRun(line), messages);
    return result.succeeded ? pw::app::kExitSuccess : pw::app::kExitFailure;
  }

  if (const pw::DisplayCheck display = pw::checkDisplay(); !display.available) {
    for (const auto& m : parseMessages.messages) messages.show(m);
    messages.show("No window can be opened here (" + display.why +
                  "). To build a disk without the window, name an output: -D64 NAME and/or -INC NAME, "
                  "or use the build subcommand. See: platterwright help");
    return pw::app::kExitUsage;
  }

  const pw::app::SiblingRun gui = pw::app::runSiblingProgram(pw::app::kWindowProgramName, argc, argv);
  if (gui.started) return gui.exitCode;
  for (const auto& m : parseMessages.messages) messages.show(m);
  messages.show("The window is not available in this build (" + gui.detail +
                "). Name an output with -D64 or -INC to build a disk from the command line.");
  return pw::app::kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  pw::StderrMessages messages;
  return pw::runToExitStatus([&] { return runLine(argc, argv, messages); }, messages);
}
