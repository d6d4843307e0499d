// `platterwright export-engine`: a change-disk engine or GET_SILENT_DIR as a
// ready program file at the chosen page, for a loader at the chosen page.
#include <limits>
#include <tuple>

#include "app/option_parser.h"
#include "app/subcommand.h"
#include "loader/carried_builds.h"
#include "loader/engine_export.h"

namespace pw::app {

namespace {

constexpr const char* kUsage =
    "  platterwright export-engine sync|wp|silent-dir [--at ADDR] [--loader ADDR] [--text TEXT]\n"
    "                [--output-dir DIR]\n"
    "      Writes a routine for the loader as a ready program file: sync the change-disk engine\n"
    "      of the SYNC type (DIR/changedisk_sync.prg, default at $1F00 for a loader at $1B00),\n"
    "      wp the write-protect type (DIR/changedisk_wp.prg, $1000 for $0900), each with\n"
    "      DIR/indicator.prg, the first file of every awaited disk side; silent-dir\n"
    "      GET_SILENT_DIR (DIR/silent_dir.prg, $1100 for $0900). --at is the routine's page\n"
    "      (JSR there), --loader the page of the resident loader it calls. ADDR is hexadecimal\n"
    "      with \"$\" or \"0x\". --text gives an engine the text (1-20 characters) its sides'\n"
    "      indicator files begin with, in place of NEXTDISKSIDEOK. DIR defaults to the current\n"
    "      folder; it must exist.\n";

// The words are matched exactly, including case; the caller turns nullopt into a usage error that
// lists the three.
std::optional<EngineRoutine> routineNamed(const std::string& word) {
  if (word == "sync") return EngineRoutine::Sync;
  if (word == "wp") return EngineRoutine::WriteProtect;
  if (word == "silent-dir") return EngineRoutine::SilentDir;
  return std::nullopt;
}

// Problems with the words of the line return through usageError, while missing builds, a refused
// placement and a failed write give kExitFailure. The folder is not used until writeEngineExport,
// after all the checks.
int runExportEngine(const std::vector<std::string>& args, MessagePort& messages) {
  const char* self = "export-engine";
  // Left empty unless given, so that the defaults of the chosen routine can stand. They cannot be
  // filled in earlier because they depend on the operand.
  std::optional<std::string> at, loaderAt, text;
  std::string folder = ".";
  std::vector<std::string> operands;
  OptionParser options(self);
  options.value("--at", at).value("--loader", loaderAt).value("--text", text).value("--output-dir", folder);
  // The parser takes any number of operands, so that the checks below can word their own messages
  // for none and for too many.
  options.operands(operands, std::numeric_limits<std::size_t>::max(), {});
  // A lone "-" does not count as an option word; the length test keeps it out.
  options.isOptionWord = [](const std::string& w) { return w.size() > 1 && w[0] == '-'; };
  options.unknownOption = [](const std::string& w) { return "Unknown option " + w + "."; };
  if (const std::string error = options.parse(args); !error.empty()) return usageError(messages, error, self);
  if (operands.empty()) return usageError(messages, "Name the routine: sync, wp or silent-dir", self);
  if (operands.size() > 1) return usageError(messages, "Unexpected argument " + operands[1], self);
  const auto routine = routineNamed(operands[0]);
  if (!routine) return usageError(messages, "There is no routine " + operands[0] + " (sync, wp, silent-dir)", self);

  // Refused rather than ignored, and tested before the text could reach the placement.
  if (text && *routine == EngineRoutine::SilentDir)
    return usageError(messages, "The option --text is an engine's: GET_SILENT_DIR has no text", self);
  // Starts from the routine's own defaults and overwrites just what was given: "sync --at $2000"
  // changes the routine's page and keeps the default loader page.
  EnginePlacement placement = defaultPlacement(*routine);
  if (text) placement.text = *text;
  // Each tuple ties an option's name to its text and to the field it sets, so both addresses share
  // one check and one message. Inside the loop, text is a pointer to an optional and hides the
  // --text variable: *text asks whether the option was given, **text is the word itself.
  for (const auto& [option, text, target] :
       {std::tuple{"--at", &at, &placement.at}, std::tuple{"--loader", &loaderAt, &placement.loader}}) {
    if (!*text) continue;
    const auto address = addressValue(**text);
    if (!address)
      return usageError(messages,
                        std::string("The option ") + option +
                            " needs a hexadecimal address with \"$\" or \"0x\" (e.g. $1000), not " + **text,
                        self);
    *target = *address;
  }

  // Both are needed: the builds supply the routine, and the loader pair supplies the size of the
  // resident loader that prepareEngineExport is given along with the placement.
  const auto builds = carriedEngineBuilds(*routine);
  const auto loader = carriedLoaderPairs();
  if (!builds || !loader) {
    messages.show("This program carries no builds of this routine: the installation is incomplete.");
    return kExitFailure;
  }
  const EngineExport ready = prepareEngineExport(*routine, *builds, placement, loader->loader.first.size());
  if (ready.status != EngineExport::Status::Ready) {
    messages.show(ready.message);
    return kExitFailure;
  }
  // A value here means failure, the reverse of the lookups above, where an empty result is the
  // failure.
  if (const auto error = writeEngineExport(ready, *routine, folder)) {
    messages.show(error->text);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

const SubcommandEntry& exportEngineSubcommand() {
  static const SubcommandEntry entry{"export-engine",
                                     "writes a change-disk engine or GET_SILENT_DIR as a program file at chosen pages",
                                     kUsage, runExportEngine};
  return entry;
}

}  // namespace pw::app
