#pragma once
// Runs the real command-line program in a folder, as a makefile would, and
// collects what it printed and left behind. POSIX process calls.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_folder.h"

namespace pw::test {

namespace fs = std::filesystem;

struct ProgramRun {
  int exitCode = -1;
  std::string err;
};

inline std::string slurp(const std::string& p) {
  const auto b = TestFolder::read(p);
  return std::string(b.begin(), b.end());
}

// Environment changes for one run: a name with a value sets it, one without unsets it.
struct EnvChange {
  std::string name;
  std::optional<std::string> value;
};

// What the runs see of a display: none, unless a test says otherwise.
inline const std::vector<EnvChange> kNoDisplay = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
                                           {"QT_QPA_PLATFORM", std::nullopt}};
// A window platform that needs no display, as the tests of the window use.
inline const std::vector<EnvChange> kOffscreenDisplay = {{"QT_QPA_PLATFORM", "offscreen"}};

// A run under conditions a build machine can impose: stdout sent to a file or
// device (/dev/full: every write fails), and a cap on the address space, so
// an allocation beyond it fails as on a machine out of memory.
struct RunConditions {
  std::string stdoutPath;            // empty: stdout as the test's
  std::size_t addressSpaceBytes = 0; // 0: no cap
  std::size_t fileSizeBytes = 0;     // 0: no cap; else no file may grow past it (a full disk)
  std::optional<uid_t> user;         // run as this user (and its own group); the test must be root
};

inline ProgramRun runUnder(const fs::path& folder, const std::vector<std::string>& args, const RunConditions& c,
                           const std::string& binary = PW_APP_BINARY, const std::vector<EnvChange>& env = kNoDisplay) {
  const std::string errPath = (folder / ".stderr").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(120);
    const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(121);
    dup2(fd, 2);
    if (!c.stdoutPath.empty()) {
      const int out = open(c.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) _exit(123);
      dup2(out, 1);
    }
    if (c.addressSpaceBytes != 0) {
      const rlimit cap{c.addressSpaceBytes, c.addressSpaceBytes};
      if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(124);
    }
    if (c.fileSizeBytes != 0) {
      const rlimit cap{c.fileSizeBytes, c.fileSizeBytes};
      signal(SIGXFSZ, SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(125);
    }
    for (const auto& change : env) {
      if (change.value) setenv(change.name.c_str(), change.value->c_str(), 1);
      else unsetenv(change.name.c_str());
    }
    if (c.user && (setgroups(0, nullptr) != 0 || setgid(*c.user) != 0 || setuid(*c.user) != 0)) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(122);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramRun r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = slurp(errPath);
  fs::remove(errPath);
  return r;
}

// Runs `binary` with `args` in `folder`; stderr is captured.
inline ProgramRun runIn(const fs::path& folder, const std::vector<std::string>& args, const std::string& binary = PW_APP_BINARY,
                 const std::vector<EnvChange>& env = kNoDisplay) {
  return runUnder(folder, args, RunConditions{}, binary, env);
}

// Runs with stdout captured too, for the lines that print usage or a version.
struct FullRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline FullRun runCapturingOut(const fs::path& folder, const std::vector<std::string>& args,
                        const std::string& binary = PW_APP_BINARY, const std::vector<EnvChange>& env = kNoDisplay) {
  const std::string outPath = (folder / ".stdout").string();
  const int saved = dup(1);
  const int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, 1);
  close(fd);
  const ProgramRun r = runIn(folder, args, binary, env);
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  FullRun full{r.exitCode, slurp(outPath), r.err};
  fs::remove(outPath);
  return full;
}

}  // namespace pw::test
