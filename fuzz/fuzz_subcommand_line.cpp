// The subcommand parsers on arbitrary arguments (NUL bytes separate them), the
// parser chosen by the first byte so that every one is reached.
#include <cstdint>

#include "app/build_subcommand.h"
#include "app/facts_subcommand.h"
#include "app/load_address_subcommand.h"
#include "app/split_subcommand.h"
#include "disk/disk_image.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pw::fuzz::Reader in({data, size});
  const int which = in.byte() % 4;
  const auto args = pw::fuzz::argumentsOf(in.rest());
  if (which == 0) {
    const pw::app::BuildLine line = pw::app::parseBuildLine(args);
    if (!line.error.empty()) return 0;
    // A .pwproj project names its outputs itself; any other build line must name one.
    if (line.tomlProject.empty() && !line.run.writesOutput())
      pw::fuzz::fail("a build line without an output was accepted");
    const auto& s = line.run.plan.start;
    if (s.mode == pw::StartLinkMode::OtherTrackSector && !pw::isValidSector(s.track, s.sector))
      pw::fuzz::fail("a start sector that does not exist was accepted");
  } else if (which == 1) {
    const pw::app::SplitLine line = pw::app::parseSplitLine(args);
    if (line.error.empty() && (line.file.empty() || line.firstPart.empty()))
      pw::fuzz::fail("a split line without its names was accepted");
  } else if (which == 2) {
    const pw::app::LoadAddressLine line = pw::app::parseLoadAddressLine(args);
    if (line.error.empty() && line.loadAddress > 0xFFFF) pw::fuzz::fail("address above $FFFF");
  } else {
    const pw::app::FactsLine line = pw::app::parseFactsLine(args);
    if (line.error.empty() && line.files.empty()) pw::fuzz::fail("a facts line without files was accepted");
  }
  return 0;
}
