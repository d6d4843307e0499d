#pragma once
// Runs a subcommand line and returns the exit status: 0 when everything asked
// for was done, 1 when something failed (its message on stderr), 2 for a usage problem.
#include "files/message_port.h"
#include "project/subcommand_line.h"

namespace pw::app {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

[[nodiscard]] int runSubcommand(const SubcommandLine& line, MessagePort& messages);

}  // namespace pw::app
