// `info`'s reader of a D64 on damaged disks: a disk our builder wrote (in one
// of the four modes, with or without error bytes) has bytes changed where the
// input says (sector, offset, value: links, BAM bits, directory entries, the
// 18/2 table); the check must come back with its findings, never crash, loop
// or read outside the image. The undamaged disk is consistent, and a sector of a
// file's chain whose error byte tells of an error is a finding.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/window_plan.h"
#include "disk/d64_geometry.h"
#include "disk/image_info.h"
#include "files/file_io.h"
#include "fuzz_input.h"

namespace {

// Three files: one block, a few blocks, and one that runs from track 17 to 19.
std::vector<std::uint8_t> builtDisk(pw::DirLoaderMode mode) {
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/pw-fuzz-info-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) pw::fuzz::fail("no scratch folder");
  pw::FileList list;
  const std::array<std::size_t, 3> sizes{100, 2000, 254 * 380};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    std::vector<std::uint8_t> bytes(sizes[i]);
    for (std::size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<std::uint8_t>(b * 7 + i);
    bytes[0] = 0x00;
    bytes[1] = static_cast<std::uint8_t>(0x10 + 0x20 * i);
    const std::string path = folder + "/f" + std::to_string(i) + ".prg";
    if (pw::writeFileAtomic(path, bytes)) pw::fuzz::fail("scratch file not written");
    list.paths.push_back(path);
  }
  list.selected = 0;
  pw::DiskSettings settings;
  settings.dirLoaderMode = mode;
  const pw::BuildOutcome outcome = pw::buildDisk(list, settings);
  if (outcome.status != pw::BuildOutcome::Status::Built) pw::fuzz::fail("the base disk was not built");
  return outcome.image;
}

const std::vector<std::uint8_t>& baseDisk(int mode) {
  static const std::array<std::vector<std::uint8_t>, 4> disks{
      builtDisk(pw::DirLoaderMode::DirEntries), builtDisk(pw::DirLoaderMode::WithoutDirLoader),
      builtDisk(pw::DirLoaderMode::DirLoaderV1), builtDisk(pw::DirLoaderMode::DirLoaderV2)};
  return disks[static_cast<std::size_t>(mode)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pw::fuzz::Reader in({data, size});
  const std::uint8_t choice = in.byte();
  std::vector<std::uint8_t> bytes = baseDisk(choice % 4);
  const bool withErrors = (choice & 0x80) != 0;
  if (withErrors) bytes.resize(pw::kDiskImageWithErrorsSize, 0x01);
  bool changed = false;
  while (!in.rest().empty()) {
    // Mostly the sectors that carry structure (track 18, the first sectors of
    // the files); any byte of the image now and then, the error bytes too.
    const unsigned where = in.word();
    const std::uint8_t offset = in.byte();
    const std::uint8_t value = in.byte();
    std::size_t at;
    if (where & 0x8000) at = (where & 0x7FFF) * 8u % bytes.size() + offset % 8;
    else if (where & 0x4000) at = pw::trackOffset(18) + (where % 19) * pw::kSectorSize + offset;
    else at = static_cast<std::size_t>(where % 683) * pw::kSectorSize + offset;
    at %= bytes.size();
    changed = changed || bytes[at] != value;
    bytes[at] = value;
  }
  const pw::ImageBytes image = pw::imageFromBytes(bytes);
  if (!image.image) pw::fuzz::fail("an image of a right size was refused");
  const pw::DiskInfo info = pw::inspectDisk(*image.image, image.errorBytes);
  if (!changed && !info.consistent()) pw::fuzz::fail("the undamaged disk has findings");
  // A sector of a file's chain that carries an error code is always a finding there.
  for (const pw::DiskFile& file : info.files) {
    for (const pw::SectorRef s : file.chain) {
      const auto index = static_cast<std::size_t>(pw::trackOffset(s.track) / pw::kSectorSize + s.sector);
      if (image.errorBytes.empty() || image.errorBytes[index] <= 1) continue;
      bool found = false;
      for (const pw::InfoFinding& f : info.findings) found = found || f.at == s;
      if (!found) pw::fuzz::fail("a chain sector with an error code is no finding");
    }
  }
  return 0;
}
