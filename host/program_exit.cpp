#include "host/program_exit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace pw {

namespace {

// The exit status of a run that failed; its message is on stderr.
constexpr int kExitFailure = 1;

constexpr const char* kOutOfMemoryText =
    "Out of memory: the run was stopped and nothing was written. Close other programs or build a smaller project.";

// Buffered bytes go out now; the stream's error flag keeps a failure of any
// earlier write, whose reason errno may no longer hold.
int checkedStandardOutput(int status, MessagePort& messages) {
  errno = 0;
  const bool flushFailed = std::fflush(stdout) != 0;
  const int reason = errno;
  if (!flushFailed && std::ferror(stdout) == 0) return status;
  std::string text = "Cannot write to standard output";
  text += reason != 0 ? std::string(": ") + std::strerror(reason) + "." : std::string(".");
  text += " What was printed is incomplete.";
  messages.show(text);
  return kExitFailure;
}

}  // namespace

int runToExitStatus(const std::function<int()>& body, MessagePort& messages) {
  int status = kExitFailure;
  try {
    status = body();
  } catch (const std::bad_alloc&) {
    // The memory of the failed run is given back by now; should the message
    // still find none, the constant text goes out as it is.
    try {
      messages.show(kOutOfMemoryText);
    } catch (const std::bad_alloc&) {
      std::fputs(kOutOfMemoryText, stderr);
      std::fputc('\n', stderr);
    }
    status = kExitFailure;
  }
  return checkedStandardOutput(status, messages);
}

}  // namespace pw
