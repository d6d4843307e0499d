#pragma once
// The first look at the command line: the program's own options (--version,
// --help, -h), `help [SUBCOMMAND]`, and the subcommands of app/subcommand_list.h.
// A line that starts with none of them is the classic option line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/subcommand.h"
#include "base/message_port.h"

namespace pw::app {

// The registered subcommand of that name, or nullptr.
[[nodiscard]] const SubcommandEntry* findSubcommand(std::string_view name);
[[nodiscard]] std::vector<const SubcommandEntry*> allSubcommands();

// The text `platterwright --help` prints: every subcommand's usage and the classic line.
[[nodiscard]] std::string overviewText();
[[nodiscard]] std::string versionText();

// Runs the line when its first argument is one of the words above and returns
// the exit status; nullopt for a classic option line (nothing done).
[[nodiscard]] std::optional<int> dispatchSubcommandLine(const std::vector<std::string>& args, MessagePort& messages);

}  // namespace pw::app
