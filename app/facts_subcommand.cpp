// One line each on stdout, or one JSON array.
#include "app/facts_subcommand.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include <limits>

#include "app/option_parser.h"
#include "app/subcommand.h"
#include "base/ascii.h"
#include "programs/facts_text.h"
#include "project/file_list_ops.h"

namespace pw::app {

namespace {

constexpr const char* kUsage =
    "  platterwright facts FILE... [--json]\n"
    "      Prints size, blocks, load and end address of program files (--json: as a\n"
    "      JSON array, numbers as numbers, a file that cannot be read with its error).\n";
constexpr long long kLastC64Address = 0xFFFF;

}  // namespace

// The file list has no upper limit, and its lower limit of one is checked after parsing, so that a
// parser error is reported first.
FactsLine parseFactsLine(const std::vector<std::string>& args) {
  FactsLine line;
  OptionParser options("facts");
  options.flag("--json", line.json).operands(line.files, std::numeric_limits<std::size_t>::max(), {});
  // Lets a file name such as "-demo.prg" through as an operand instead of refusing it as an
  // unknown option.
  options.dashWordsAreOperands();
  line.error = options.parse(args);
  if (line.error.empty() && line.files.empty()) line.error = "facts needs at least one FILE.";
  return line;
}

namespace {

// A file that cannot be read does not end the loop: the remaining files are still printed, and the
// failure shows in the exit status. Errors and warnings go to messages, facts to stdout.
int runFacts(const std::vector<std::string>& args, MessagePort& messages) {
  const FactsLine line = parseFactsLine(args);
  if (!line.error.empty()) return usageError(messages, line.error, "facts");
  int status = kExitSuccess;
  // --json: one array in the order of the files; a file that cannot be read
  // keeps its place with its error text.
  nlohmann::ordered_json json = nlohmann::ordered_json::array();
  for (const auto& path : line.files) {
    const FactsResult r = readFacts(path);
    if (!r.facts) {
      // Facts can be absent without an error text; the path is then reported as a missing file.
      const std::string error = r.error ? r.error->text : missingFileMessage(path);
      messages.show(error);
      if (line.json) json.push_back({{"file", path}, {"error", error}});
      status = kExitFailure;
      continue;
    }
    const FactsTexts t = factsTexts(*r.facts);
    if (line.json) {
      // The braces make an object, since each inner pair starts with a string, and ordered_json
      // keeps the keys in the order written here.
      json.push_back({{"file", path},
                      {"bytes", r.facts->bytes},
                      {"blocks", r.facts->blocks},
                      {"loadAddress", r.facts->loadAddress},
                      {"endAddress", r.facts->endAddress},
                      {"lastBlockBytes", r.facts->lastBlockBytes}});
    } else {
      std::printf("%s: %s bytes, %s blocks, load %s, end %s, last block bytes %d\n", terminalText(path).c_str(), t.bytes.c_str(),
                  t.blocks.c_str(), t.loadAddress.c_str(), t.endAddress.c_str(), r.facts->lastBlockBytes);
    }
    // A program loaded at $FF00 with 256 bytes after its load address ends at $10000 and gives no
    // warning; one byte more gives $10001 and does. The warning leaves the exit status alone.
    if (r.facts->endAddress > kLastC64Address + 1) {
      // The end address is the one just after the last byte, so $10000 still fits.
      messages.show("Warning: " + path + " ends at " + t.endAddress +
                    ", past $FFFF: its last bytes lie beyond the C64's memory.");
    }
  }
  // Printed once after the loop, so stdout holds one complete array. A path may hold bytes that
  // are not valid UTF-8; the replace handler substitutes them, where the default handler would
  // throw.
  if (line.json)
    std::printf("%s\n", json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
  return status;
}

}  // namespace

const SubcommandEntry& factsSubcommand() {
  static const SubcommandEntry entry{"facts", "prints the facts of program files", kUsage, runFacts};
  return entry;
}

}  // namespace pw::app
