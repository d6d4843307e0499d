// The project-file reader on arbitrary bytes: the paths it finds, and the
// writer's text of them read back again.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "project/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> paths = pw::projectPaths(text);
  for (const auto& p : paths) {
    if (p.find('\0') != std::string::npos) pw::fuzz::fail("a path holds a NUL byte");
    if (p.find_first_of("\r\n") != std::string::npos) pw::fuzz::fail("a path holds a line break");
  }
  // A list of paths without line breaks survives the round trip, empty lines included.
  pw::FileList list;
  list.paths = paths;
  if (!paths.empty() && pw::projectPaths(pw::projectText(list)) != paths) pw::fuzz::fail("round trip changed the list");
  for (const auto& p : paths) {
    (void)pw::isFullPath(p);
    (void)pw::resolvedProjectPath("/demo", p);
    (void)pw::hasProjectExtension(p);
  }
  return 0;
}
