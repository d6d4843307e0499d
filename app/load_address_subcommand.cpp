/*
 * Turns a two-word command line into one call that rewrites a file's load address.
 * parseLoadAddressLine checks the words without touching the file and puts any problem in the
 * line's error field; runLoadAddress acts only when that field is empty. It then refuses files too
 * short to hold an address, and maps the outcome of the change to an exit status and, where
 * needed, a message.
 */
#include "app/load_address_subcommand.h"

#include "app/option_parser.h"
#include "app/subcommand.h"
#include "files/file_io.h"
#include "programs/load_address.h"
#include "project/file_list_ops.h"
#include "project/legacy_command_line.h"

namespace pw::app {

namespace {

constexpr const char* kUsage =
    "  platterwright load-address FILE ADDRESS\n"
    "      Rewrites the file's two load-address bytes (e.g. $C000).\n";
constexpr long long kMaxAddress = 0xFFFF;

}  // namespace

LoadAddressLine parseLoadAddressLine(const std::vector<std::string>& args) {
  LoadAddressLine line;
  constexpr const char* kNeeds = "load-address needs FILE and ADDRESS.";
  std::vector<std::string> words;
  OptionParser options("load-address");
  options.operands(words, 2, kNeeds).dashWordsAreOperands();
  line.error = options.parse(args);
  // The parser only limits the number of words from above; too few are caught here, before
  // words[0] and words[1] are read.
  if (line.error.empty() && words.size() != 2) line.error = kNeeds;
  if (!line.error.empty()) return line;
  line.file = words[0];
  const auto n = parseCommandLineNumber(words[1]);
  // The range is tested before the cast to unsigned, which would turn -1 into a large address.
  if (!n || *n < 0 || *n > kMaxAddress) {
    line.error = "The address " + words[1] + " is not a number from 0 to $FFFF.";
    return line;
  }
  line.loadAddress = static_cast<unsigned>(*n);
  return line;
}

namespace {

int runLoadAddress(const std::vector<std::string>& args, MessagePort& messages) {
  const LoadAddressLine line = parseLoadAddressLine(args);
  if (!line.error.empty()) return usageError(messages, line.error, "load-address");
  // When no size can be had, this test is skipped and the change itself finds out, for example
  // that the file is missing.
  if (const auto size = fileSize(line.file); size && *size < 2) {
    // The window writes what fits; a script asking for a load address gets a
    // file that has none, so it is told and the file stays as it is.
    messages.show("The file " + line.file + " has " + std::to_string(*size) +
                  (*size == 1 ? " byte" : " bytes") +
                  ", fewer than the 2 bytes of a load address: nothing changed.");
    return kExitFailure;
  }
  const LoadAddressChange change = changeLoadAddress(line.file, line.loadAddress, messages);
  // Only Changed returns success; the other cases leave the switch for the failure return below.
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

}  // namespace

const SubcommandEntry& loadAddressSubcommand() {
  static const SubcommandEntry entry{"load-address", "rewrites a program file's load address", kUsage,
                                     runLoadAddress};
  return entry;
}

}  // namespace pw::app
