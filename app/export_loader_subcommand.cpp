#include "app/export_loader_subcommand.h"

#include <cstdio>
#include <optional>
#include <tuple>

#include "app/option_parser.h"
#include "app/subcommand.h"
#include "loader/carried_builds.h"
#include "loader/export.h"

namespace pw::app {

namespace {

struct ExportLoaderLine {
  LoaderExportChoice choice;
  std::string outputDir = ".";
  bool help = false;
  std::string error;  // a usage problem
};

ExportLoaderLine parse(const std::vector<std::string>& args) {
  ExportLoaderLine line;
  bool no2Mhz = false, help = false, shortHelp = false;
  std::optional<std::string> installer, loader, transfer;
  OptionParser options("export-loader");
  options.value("--installer", installer).value("--loader", loader).value("--output-dir", line.outputDir);
  options.value("--transfer", transfer);
  options.flag("--no-2mhz", no2Mhz).flag("--help", help).flag("-h", shortHelp);
  options.isOptionWord = [](const std::string& w) { return w.rfind("--", 0) == 0; };
  options.unknownOption = [](const std::string& w) { return "Unknown option " + w + "."; };
  options.unexpectedArgument = [](const std::string& w) { return "Unexpected argument " + w + "."; };
  line.error = options.parse(args);
  line.help = help || shortHelp;
  if (!line.error.empty()) return line;
  line.choice.twoMhz = !no2Mhz;
  if (transfer) {
    const auto chosen = transferFromName(*transfer);
    if (!chosen) {
      line.error = "The option --transfer takes timed or paced, not " + *transfer + ".";
      return line;
    }
    line.choice.transfer = *chosen;
  }
  for (const auto& [option, text, start] :
       {std::tuple{"--installer", &installer, &line.choice.installerStart},
        std::tuple{"--loader", &loader, &line.choice.loaderStart}}) {
    if (!*text) continue;
    const auto address = addressValue(**text);
    if (!address) {
      line.error = std::string("The option ") + option +
                   " needs a hexadecimal address with \"$\" or \"0x\" (e.g. $0900), not " + **text + ".";
      return line;
    }
    *start = *address;
  }
  return line;
}

}  // namespace

int runExportLoader(const std::vector<std::string>& args, MessagePort& messages) {
  const ExportLoaderLine line = parse(args);
  if (line.help) {
    std::printf("Usage:\n%s", kExportLoaderUsage);
    return kExitSuccess;
  }
  if (!line.error.empty()) return usageError(messages, line.error, "export-loader");
  const auto pairs = carriedLoaderPairs(line.choice.transfer);
  if (!pairs) {
    messages.show("This program carries no loader builds: the installation is incomplete.");
    return kExitFailure;
  }
  const LoaderExport ready = prepareLoaderExport(*pairs, line.choice);
  if (ready.status != LoaderExport::Status::Ready) {
    messages.show(ready.message);
    return kExitFailure;
  }
  const LoaderExportWrite written = writeLoaderExport(ready, line.outputDir);
  if (written.error) {
    messages.show(written.error->text);
    return kExitFailure;
  }
  return kExitSuccess;
}

const SubcommandEntry& exportLoaderSubcommand() {
  static const SubcommandEntry entry{"export-loader", "writes the loader's installer and loader at chosen pages",
                                     kExportLoaderUsage, runExportLoader};
  return entry;
}

}  // namespace pw::app
