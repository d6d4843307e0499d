#pragma once
// Steps shared by the trackmo build and the directory-entries build: the fresh
// image from the template, the block table, and taking each listed file.
#include <optional>
#include <string>

#include "disk/block_table.h"
#include "disk/builder.h"
#include "disk/disk_image.h"
#include "disk/sector_chain.h"

namespace pw {

struct BuildRun {
  DiskImage image;
  BlockTable table;
  int nextBlock = 1;  // p: the next free block number, 1..665
};

// Copies the template of the mode with name and ID and lays out the block
// table; the outcome's settings then read upper-cased and normalised. On a
// missing template the outcome says so and nullopt is returned.
[[nodiscard]] std::optional<BuildRun> startBuild(BuildOutcome& outcome, TemplateLookup templates);

// Takes list entry i as the build reaches it: moves the selection there,
// refreshes the facts (a missing file leaves them as they were) and, when the
// start link follows the last file and i is the last, sets the Track/Sector
// fields to block p. Returns nullopt after setting the outcome's stop status
// when the file cannot be read or does not fit behind block p.
[[nodiscard]] std::optional<ListedFile> takeFileForBuild(const FileList& list, int i, const BuildRun& run,
                                                         BuildOutcome& outcome);

}  // namespace pw
