#include "app/sibling_program.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "files/code_page.h"
#elif defined(__APPLE__)
#include <mach-o/dyld.h>
#include <unistd.h>
#else
#include <unistd.h>
#endif

namespace pw::app {
namespace fs = std::filesystem;

#if defined(_WIN32)

namespace {
// Paths the program shows or hands on are 8-bit text in the ANSI code page.
std::string codePageText(const fs::path& p) { return narrowCodePage(p.wstring()); }

fs::path ownExecutable() {
  std::wstring buf(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  if (n == 0 || n >= buf.size()) return {};
  buf.resize(n);
  return fs::path(buf);
}
}  // namespace

std::string ownExecutablePath() { return codePageText(ownExecutable()); }

namespace {
// The arguments of our own command line as the system handed them over,
// without the program name: they go to the sibling unchanged.
std::wstring argumentsPart() {
  const wchar_t* p = GetCommandLineW();
  bool quoted = false;
  while (*p && (quoted || (*p != L' ' && *p != L'\t'))) {
    if (*p == L'"') quoted = !quoted;
    ++p;
  }
  return p;  // begins with the blank before the first argument, if any
}
}  // namespace

SiblingRun runSiblingProgram(const std::string& name, int, char**) {
  SiblingRun run;
  const fs::path self = ownExecutable();
  if (self.empty()) {
    run.detail = "own path unknown";
    return run;
  }
  const fs::path sibling = self.parent_path() / fs::path(name + ".exe");
  std::error_code ec;
  if (!fs::is_regular_file(sibling, ec)) {
    run.detail = codePageText(sibling) + " not found";
    return run;
  }
  std::wstring commandLine = L"\"" + sibling.wstring() + L"\"" + argumentsPart();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(sibling.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi)) {
    run.detail = "cannot start " + codePageText(sibling);
    return run;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  run.started = true;
  run.exitCode = static_cast<int>(code);
  return run;
}

#else

std::string ownExecutablePath() {
#if defined(__APPLE__)
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buf(size + 1, '\0');
  if (_NSGetExecutablePath(buf.data(), &size) != 0) return {};
  std::error_code ec;
  const fs::path real = fs::canonical(fs::path(buf.data()), ec);
  return ec ? std::string(buf.data()) : real.string();
#else
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
#endif
}

SiblingRun runSiblingProgram(const std::string& name, int argc, char** argv) {
  SiblingRun run;
  const std::string self = ownExecutablePath();
  if (self.empty()) {
    run.detail = "own path unknown";
    return run;
  }
  const std::string sibling = (fs::path(self).parent_path() / name).string();
  if (access(sibling.c_str(), X_OK) != 0) {
    run.detail = sibling + " not found";
    return run;
  }
  std::vector<char*> childArgs;
  childArgs.push_back(const_cast<char*>(sibling.c_str()));
  for (int i = 1; i < argc; ++i) childArgs.push_back(argv[i]);
  childArgs.push_back(nullptr);
  execv(sibling.c_str(), childArgs.data());
  run.detail = "cannot start " + sibling + ": " + std::strerror(errno);
  return run;
}

#endif

}  // namespace pw::app
