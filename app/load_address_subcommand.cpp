// `platterwright load-address`: rewrites a program file's two load-address bytes in place.
#include "app/subcommand.h"
#include "files/file_io.h"
#include "project/file_list_ops.h"
#include "programs/load_address.h"
#include "project/subcommand_line.h"

namespace pw::app {

namespace {

int runLoadAddress(const std::vector<std::string>& args, MessagePort& messages) {
  std::vector<std::string> words{"load-address"};
  words.insert(words.end(), args.begin(), args.end());
  const SubcommandLine line = parseSubcommandLine(words);
  if (!line.error.empty()) return usageError(messages, line.error, "load-address");
  if (const auto size = fileSize(line.file); size && *size < 2) {
    // The window writes what fits; a script asking for a load address gets a
    // file that has none, so it is told and the file stays as it is.
    messages.show("The file " + line.file + " has " + std::to_string(*size) +
                  (*size == 1 ? " byte" : " bytes") +
                  ", fewer than the 2 bytes of a load address: nothing changed.");
    return kExitFailure;
  }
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

}  // namespace

const SubcommandEntry& loadAddressSubcommand() {
  static const SubcommandEntry entry{"load-address", "rewrites a program file's load address", kLoadAddressUsage,
                                     runLoadAddress};
  return entry;
}

}  // namespace pw::app
