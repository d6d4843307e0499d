#pragma once
// How both programs end, whatever they ran: what it printed on
// stdout must have reached its reader (a full disk or a closed pipe under
// `info --json > out.json` is a failure, not a success), and running out of
// memory ends with a message and exit status 1 instead of an abort. Outputs
// are only ever replaced once they are complete, so a run stopped by either
// has written nothing.
#include <functional>

#include "base/message_port.h"

namespace pw {

// Runs `body` and returns its exit status; std::bad_alloc anywhere in it gives
// a message and exit status 1. Then stdout is flushed: when anything written to
// it did not get through, a message names why and the status is 1.
[[nodiscard]] int runToExitStatus(const std::function<int()>& body, MessagePort& messages);

}  // namespace pw
