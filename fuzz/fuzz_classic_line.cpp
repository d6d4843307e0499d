// The classic option line on arbitrary arguments (NUL bytes separate them).
// Reading it never touches the disk beyond existence checks of ".C64LINK" names.
#include <cstdint>

#include "base/message_port.h"
#include "fuzz_input.h"
#include "project/legacy_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto args = pw::fuzz::argumentsOf({data, size});
  pw::RecordingMessages messages;
  const pw::LegacyCommandLine line = pw::parseLegacyCommandLine(args, messages);
  if (line.runsBatch() != (!line.d64Name.empty() || !line.includeName.empty())) pw::fuzz::fail("runsBatch");
  if (messages.messages.size() != line.missingProjects.size()) pw::fuzz::fail("a missing project without its message");
  return 0;
}
