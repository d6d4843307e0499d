#include "disk/template_copy.h"

#include <algorithm>

#include "base/ascii.h"
#include "disk/bam.h"
#include "disk/directory_layout.h"
#include "resources/templates.h"

namespace pw {

std::string_view templateNameFor(DirLoaderMode mode) {
  switch (mode) {
    case DirLoaderMode::DirLoaderV1: return "diskd64";
    case DirLoaderMode::DirLoaderV2: return "diskd264";
    case DirLoaderMode::WithoutDirLoader:
    case DirLoaderMode::DirEntries: break;
  }
  return "diskd364";
}

TemplateCopy resourceCopy(DirLoaderMode mode, std::string_view diskName, std::string_view diskId,
                          TemplateLookup templates) {
  TemplateCopy out;
  out.templateName = std::string(templateNameFor(mode));
  out.diskName = upperCaseAscii(diskName);
  out.diskId = upperCaseAscii(diskId);
  const auto bytes = (templates ? templates : &findTemplate)(out.templateName);
  if (bytes.size() != kDiskImageSize) return out;

  DiskImage image(bytes);
  if (mode == DirLoaderMode::DirEntries) {
    auto dir = image.sector(kDirectoryTrack, kFirstDirectorySector);
    std::fill(dir.begin() + kClearedDirectoryFirst, dir.begin() + kClearedDirectoryLast + 1, std::uint8_t{0});
  }
  writeDiskHeader(image, out.diskName, out.diskId);
  out.image = std::move(image);
  return out;
}

}  // namespace pw
