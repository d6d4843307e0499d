#pragma once
// The listed program files read for a plan: each one opened once, its facts
// taken as the list shows them and its bytes when it can fit on a disk.
#include <string>
#include <vector>

#include "disk/disk_plan.h"
#include "project/file_list.h"

namespace pw {

// One file: Missing when no file is at the path, TooLarge (not read beyond
// its load address) when it is larger than every data block together,
// Unreadable with the reason when it cannot be read or has no load address.
[[nodiscard]] PlannedFile readPlannedFile(const std::string& path);

// Every listed file in order; the names are those the list shows.
[[nodiscard]] std::vector<PlannedFile> readPlannedFiles(const FileList& list);

}  // namespace pw
