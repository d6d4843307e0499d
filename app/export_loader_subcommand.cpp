#include "app/export_loader_subcommand.h"

#include <cstdio>
#include <optional>

#include "app/option_values.h"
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
  for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      line.help = true;
      continue;
    }
    if (a == "--no-2mhz") {
      line.choice.twoMhz = false;
      continue;
    }
    if (a != "--installer" && a != "--loader" && a != "--output-dir") {
      line.error = a.rfind("--", 0) == 0 ? "Unknown option " + a + "." : "Unexpected argument " + a + ".";
      continue;
    }
    if (i + 1 >= args.size()) {
      line.error = "The option " + a + " needs a value.";
      continue;
    }
    const std::string& value = args[++i];
    if (a == "--output-dir") {
      line.outputDir = value;
      continue;
    }
    const auto start = addressValue(value);
    if (!start) {
      line.error = "The option " + a + " needs a hexadecimal address with \"$\" or \"0x\" (e.g. $0900), not " + value + ".";
      continue;
    }
    (a == "--installer" ? line.choice.installerStart : line.choice.loaderStart) = *start;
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
  const auto pairs = carriedLoaderPairs();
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
