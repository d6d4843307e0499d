// `platterwright export-sources`: every 6502 source the help window and the
// additional functions window hand out, written as the windows save them.
#include <cstdio>

#include "app/option_parser.h"
#include "app/subcommand.h"
#include "files/file_io.h"
#include "files/output_files.h"
#include "loader/export.h"
#include "resources/source_texts.h"

namespace pw::app {

namespace {

constexpr const char* kUsage =
    "  platterwright export-sources [--output-dir DIR] [--transfer timed|paced]\n"
    "      Writes the loader's 6502 sources into DIR as the help window saves them (64tass,\n"
    "      CR LF): DETERM_PROC1.ASM (installer with the drive program), DETERM_PROC2.ASM\n"
    "      (resident loader), CHANGEDISK_ENGINE.ASM (SYNC type), CHANGEDISK_ENGINE_WP.ASM\n"
    "      (write-protect type), GET_SILENT_DIR.ASM and DEMO_DETERM_LOADER.ASM. Each\n"
    "      assembles alone. --transfer paced gives the installer and the loader with the\n"
    "      paced transfer as their default (PACED = 1); the default is timed. DIR\n"
    "      defaults to the current folder; it must exist.\n";

// Collects all the sources in memory first and hands them to a single write call, so an unknown
// transfer or missing sources return before any output is started.
int runExportSources(const std::vector<std::string>& args, MessagePort& messages) {
  // The transfer starts as the word "timed" rather than an enum value, so the default takes the
  // same path through transferFromName as a word from the command line.
  std::string folder = ".", transferWord = "timed";
  OptionParser options("export-sources");
  options.value("--output-dir", folder).value("--transfer", transferWord);
  options.isOptionWord = [](const std::string& w) { return w.size() > 1 && w[0] == '-'; };
  options.unknownOption = [](const std::string& w) { return "Unknown option " + w + "."; };
  options.unexpectedArgument = [](const std::string& w) { return "Unexpected argument " + w; };
  if (const std::string error = options.parse(args); !error.empty())
    return usageError(messages, error, "export-sources");
  const auto transfer = transferFromName(transferWord);
  if (!transfer)
    return usageError(messages, "The option --transfer takes timed or paced, not " + transferWord, "export-sources");

  // Two separate enums describe the transfer, one for the builds and one for the sources. Anything
  // but Paced maps to Timed here, so a further transfer would need its own case.
  const auto sources = loaderSources(*transfer == Transfer::Paced ? SourceTransfer::Paced : SourceTransfer::Timed);
  if (!sources) {
    messages.show("This program carries no sources of the " + transferWord + " loader.");
    return kExitFailure;
  }
  // Filled in step, so the same index gives a file's path and its bytes. A skipped source adds to
  // neither.
  std::vector<std::string> paths, bytes;
  for (const NamedSource& s : *sources) {
    if (s.text.empty()) continue;  // not part of this build
    paths.push_back(pathInFolder(folder, s.fileName));
    bytes.push_back(savedSourceBytes(s.text));
  }
  // Built in a second loop because each output points into a string in bytes. Adding to bytes
  // while such pointers exist could move the strings and leave the pointers dangling; bytes must
  // also stay alive and unchanged until writeOutputsTogether returns.
  std::vector<OutputFile> outputs;
  for (std::size_t i = 0; i < paths.size(); ++i)
    outputs.push_back({paths[i], {reinterpret_cast<const std::uint8_t*>(bytes[i].data()), bytes[i].size()}});
  const OutputsWritten written = writeOutputsTogether(outputs);
  if (written.error) {
    // A mismatch among the outputs gets its own message, made from the whole result; other
    // failures show the text of the error itself.
    messages.show(written.mismatched() ? mismatchMessage(written) : written.error->text);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

const SubcommandEntry& exportSourcesSubcommand() {
  static const SubcommandEntry entry{"export-sources", "writes the loader's 6502 sources as the help window saves them",
                                     kUsage, runExportSources};
  return entry;
}

}  // namespace pw::app
