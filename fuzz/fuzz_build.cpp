// FileFacts and the disk build on a list of arbitrary files: the input gives
// the settings (mode, start link, interleave, name, ID) and up to seven files,
// which are written to a scratch folder and built as a project would be.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/window_plan.h"
#include "disk/disk_image.h"
#include "programs/file_facts.h"
#include "files/file_io.h"
#include "project/file_list_ops.h"
#include "fuzz_input.h"

namespace {

const std::string& scratchFolder() {
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/pw-fuzz-build-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) pw::fuzz::fail("no scratch folder");
    return pattern;
  }();
  return folder;
}

std::string textOf(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pw::fuzz::Reader in({data, size});
  pw::DiskSettings settings;
  const std::uint8_t choice = in.byte();
  settings.dirLoaderMode = static_cast<pw::DirLoaderMode>(choice % 4);
  settings.startLinkMode = static_cast<pw::StartLinkMode>((choice >> 2) % 3);
  settings.track = static_cast<std::int8_t>(in.byte());
  settings.sector = static_cast<std::int8_t>(in.byte());
  settings.interleave = textOf(in.take(in.byte() % 8));
  settings.diskName = textOf(in.take(in.byte() % 24));
  settings.diskId = textOf(in.take(in.byte() % 8));

  pw::FileList list;
  const int files = in.byte() % 8;
  for (int i = 0; i < files; ++i) {
    const unsigned length = in.word();
    const unsigned repeat = 1u + in.byte() % 4 * 40u;  // now and then a file of many blocks
    const auto part = in.take(length);
    std::vector<std::uint8_t> bytes;
    for (unsigned r = 0; r < repeat; ++r) bytes.insert(bytes.end(), part.begin(), part.end());
    const std::string path = scratchFolder() + "/f" + std::to_string(i) + ".prg";
    if (pw::writeFileAtomic(path, bytes)) pw::fuzz::fail("scratch file not written");
    list.paths.push_back(path);

    const pw::FactsResult facts = pw::readFacts(path);
    if (bytes.size() >= 2 && facts.facts) {
      if (facts.facts->bytes != static_cast<long long>(bytes.size())) pw::fuzz::fail("facts: byte count");
      if (facts.facts->blocks != pw::blocksForSize(facts.facts->bytes)) pw::fuzz::fail("facts: block count");
      if (facts.facts->loadAddress != (bytes[0] | (static_cast<unsigned>(bytes[1]) << 8u))) pw::fuzz::fail("facts: load address");
    }
  }
  // One entry that names no file, as a project may hold.
  if (choice & 0x80) list.paths.push_back(scratchFolder() + "/missing.prg");
  list.selected = list.paths.empty() ? -1 : 0;

  const pw::BuildOutcome outcome = pw::buildDisk(list, settings);
  if (outcome.status == pw::BuildOutcome::Status::Built) {
    if (outcome.image.size() != pw::kDiskImageSize) pw::fuzz::fail("an image of the wrong size");
    if (outcome.blockOwner.size() != 665) pw::fuzz::fail("a block map of the wrong size");
  } else if (outcome.message.empty()) {
    pw::fuzz::fail("a failed build without a message");
  }
  return 0;
}
