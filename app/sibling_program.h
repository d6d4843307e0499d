#pragma once
// Starting a program that lies in the same folder as this executable, with
// the same arguments: the command-line program hands a line without outputs
// to the window program this way.
#include <string>

namespace pw::app {

inline constexpr const char* kWindowProgramName = "platterwright-gui";

// The full path of the running executable, empty when the platform cannot tell.
[[nodiscard]] std::string ownExecutablePath();

struct SiblingRun {
  bool started = false;  // false: not found or could not be started
  int exitCode = 0;      // the sibling's exit status (Windows: after waiting for it)
  std::string detail;    // why it was not started
};

// POSIX: replaces this process (execv) and returns only when that failed.
// Windows: starts "<name>.exe", waits for it and returns its exit status.
[[nodiscard]] SiblingRun runSiblingProgram(const std::string& name, int argc, char** argv);

}  // namespace pw::app
