// The subcommand line on arbitrary arguments (NUL bytes separate them), with
// a subcommand word chosen by the first byte so that every parser is reached.
#include <array>
#include <cstdint>

#include "disk/disk_image.h"
#include "fuzz_input.h"
#include "project/subcommand_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::array<const char*, 6> kWords = {"build", "split", "load-address", "facts", "help", "other"};
  pw::fuzz::Reader in({data, size});
  const char* word = kWords[in.byte() % kWords.size()];
  auto args = pw::fuzz::argumentsOf(in.rest());
  args.insert(args.begin(), word);
  const pw::SubcommandLine line = pw::parseSubcommandLine(args);
  if (!line.error.empty()) return 0;
  if (line.command == pw::Subcommand::Build) {
    if (!line.build.runsBatch()) pw::fuzz::fail("a build line without an output was accepted");
    const auto& s = line.build.settings;
    if (s.startLinkMode == pw::StartLinkMode::OtherTrackSector && !pw::isValidSector(s.track, s.sector))
      pw::fuzz::fail("a start sector that does not exist was accepted");
  }
  if (line.command == pw::Subcommand::LoadAddress && line.loadAddress > 0xFFFF) pw::fuzz::fail("address above $FFFF");
  if (line.command == pw::Subcommand::Split && (line.file.empty() || line.firstPart.empty()))
    pw::fuzz::fail("a split line without its names was accepted");
  return 0;
}
