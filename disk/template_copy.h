#pragma once
// Every build starts from one of the three template disks carried by the
// program: the two with a directory loader on track 18, and the plain one.
#include <optional>
#include <string>
#include <string_view>

#include <cstdint>
#include <span>

#include "disk/disk_image.h"
#include "disk/disk_plan.h"

namespace pw {

// Looks a template disk up by name; an empty span when it is not there.
using TemplateLookup = std::span<const std::uint8_t> (*)(std::string_view name);

// "diskd64", "diskd264" or "diskd364".
[[nodiscard]] std::string_view templateNameFor(DirLoaderMode mode);

struct TemplateCopy {
  std::optional<DiskImage> image;  // nullopt: the template of the mode is not carried
  std::string templateName;
  std::string diskName;  // the name and ID as upper-cased for the header
  std::string diskId;
};

// The image of a fresh build: the mode's template (for DirEntries the plain
// one with its directory entries cleared), with name and ID in the header.
// Templates come from `templates`, the program's own when null.
[[nodiscard]] TemplateCopy resourceCopy(DirLoaderMode mode, std::string_view diskName, std::string_view diskId,
                                        TemplateLookup templates = nullptr);

}  // namespace pw
