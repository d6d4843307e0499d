// The TOML project reader on arbitrary text: it answers with sides or one
// error naming the project, never both, and every side it gives names an output.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "project/project_toml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Missing files are allowed, so the paths in the text need not exist.
  const pw::TomlProject project = pw::parseTomlProject(text, "/nonexistent/fuzz.pwproj", true);
  if (!project.error.empty()) {
    if (!project.sides.empty()) pw::fuzz::fail("sides and an error at once");
    if (project.error.rfind("/nonexistent/fuzz.pwproj", 0) != 0) pw::fuzz::fail("an error that names no project");
    return 0;
  }
  if (project.sides.empty()) pw::fuzz::fail("no side and no error");
  for (const pw::DiskPlan& side : project.sides) {
    if (side.outputs.d64Name.empty() && side.outputs.includeName.empty()) pw::fuzz::fail("a side without output");
    for (const auto& line : side.dirArtAbove)
      if (line.size() > 16) pw::fuzz::fail("a directory line longer than 16 codes");
  }
  return 0;
}
