#pragma once
// One subcommand of the command-line program: the word that selects it as the
// first argument, its usage text, and the function that runs it. The table of
// subcommands is app/subcommand_list.h; the dispatcher (app/dispatch.h) looks
// the first argument up there, answers "--help" / "-h" with the usage text and
// hands everything else to `run`.
#include <string>
#include <vector>

#include "base/message_port.h"

namespace pw::app {

// Exit statuses of the program. Only main() returns them; subcommands hand them up.
inline constexpr int kExitSuccess = 0;  // everything asked for was done
inline constexpr int kExitFailure = 1;  // something failed; its message is on stderr
inline constexpr int kExitUsage = 2;    // the line itself is wrong; nothing was done

struct SubcommandEntry {
  const char* name;     // the first argument that selects it, e.g. "build"
  const char* summary;  // one line for the overview of `platterwright help`
  const char* usage;    // what `platterwright NAME --help` prints, lines ending in '\n'
  // Runs the subcommand. `args` are the arguments behind its name; messages go
  // to `messages`, results meant for a pipe to stdout. Returns an exit status.
  int (*run)(const std::vector<std::string>& args, MessagePort& messages);
};

// A usage problem: one line naming what is wrong and where the usage is
// ("... See: platterwright help build"). Returns kExitUsage.
int usageError(MessagePort& messages, const std::string& what, const char* subcommand = nullptr);

}  // namespace pw::app
