#include <gtest/gtest.h>

#include <algorithm>

#include "disk/bam.h"
#include "disk/directory_layout.h"
#include "disk/template_copy.h"
#include "program_files.h"
#include "resources/templates.h"

namespace pw {
namespace {

using test::freeCount;

TEST(DiskTemplateCopy, ModesPickTheirTemplates) {
  EXPECT_EQ(templateNameFor(DirLoaderMode::DirLoaderV1), "diskd64");
  EXPECT_EQ(templateNameFor(DirLoaderMode::DirLoaderV2), "diskd264");
  EXPECT_EQ(templateNameFor(DirLoaderMode::WithoutDirLoader), "diskd364");
  EXPECT_EQ(templateNameFor(DirLoaderMode::DirEntries), "diskd364");
}

TEST(DiskTemplateCopy, WithoutDirLoaderIsThePlainTemplateBesideNameAndId) {
  const TemplateCopy copy = resourceCopy(DirLoaderMode::WithoutDirLoader, "name", "id");
  ASSERT_TRUE(copy.image);
  const auto tmpl = findTemplate("diskd364");
  ASSERT_EQ(tmpl.size(), kDiskImageSize);
  const auto bytes = copy.image->bytes();
  const int headerFrom = sectorOffset(kDirectoryTrack, kBamSector) + kHeaderPadStart;
  const int headerTo = sectorOffset(kDirectoryTrack, kBamSector) + kHeaderPadEnd;
  for (int i = 0; i < static_cast<int>(kDiskImageSize); ++i) {
    if (i >= headerFrom && i <= headerTo) continue;
    ASSERT_EQ(bytes[static_cast<std::size_t>(i)], tmpl[static_cast<std::size_t>(i)]) << "offset " << i;
  }
  EXPECT_EQ(copy.diskName, "NAME");
  EXPECT_EQ(copy.diskId, "ID");
  EXPECT_EQ(bytes[static_cast<std::size_t>(headerFrom)], 'N');
}

TEST(DiskTemplateCopy, DirEntriesStartsFromAnEmptyDirectory) {
  const TemplateCopy copy = resourceCopy(DirLoaderMode::DirEntries, "A", "B");
  ASSERT_TRUE(copy.image);
  const auto dir = copy.image->sector(kDirectoryTrack, kFirstDirectorySector);
  EXPECT_EQ(dir[0], 0x00);
  EXPECT_EQ(dir[1], 0xFF);
  EXPECT_TRUE(std::all_of(dir.begin() + 2, dir.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(freeCount(*copy.image, kDirectoryTrack), 17);
}

TEST(DiskTemplateCopy, LoaderTemplatesKeepTheirDirectoryAndTrack18Allocation) {
  struct Case {
    DirLoaderMode mode;
    int freeOnTrack18;
    int loaderSector;  // start of entries 0 and 2
  };
  for (const Case c : {Case{DirLoaderMode::DirLoaderV1, 6, 8}, Case{DirLoaderMode::DirLoaderV2, 9, 11},
                       Case{DirLoaderMode::WithoutDirLoader, 17, 0}}) {
    const TemplateCopy copy = resourceCopy(c.mode, "A", "B");
    ASSERT_TRUE(copy.image) << copy.templateName;
    EXPECT_EQ(freeCount(*copy.image, kDirectoryTrack), c.freeOnTrack18) << copy.templateName;
    EXPECT_TRUE(test::sectorFree(*copy.image, kDirectoryTrack, kLoaderInfoSector)) << copy.templateName;
    const auto dir = copy.image->sector(kDirectoryTrack, kFirstDirectorySector);
    EXPECT_EQ(dir[kDirEntryTrackOffset], kDirectoryTrack) << copy.templateName;
    EXPECT_EQ(dir[kDirEntrySectorOffset], c.loaderSector) << copy.templateName;
    EXPECT_EQ(dir[kStartLinkTrackOffset], 1) << copy.templateName;
    EXPECT_EQ(dir[kStartLinkSectorOffset], 0) << copy.templateName;
    for (int t = 1; t <= kTrackCount; ++t)
      if (t != kDirectoryTrack) {
        EXPECT_EQ(freeCount(*copy.image, t), sectorsPerTrack(t)) << copy.templateName << " track " << t;
      }
  }
}

std::span<const std::uint8_t> noTemplates(std::string_view) { return {}; }

TEST(DiskTemplateCopy, MissingTemplateStopsEveryModeBeforeAnythingIsWritten) {
  test::ProgramFolder files;
  const FileList list = test::listOf({files.blocks("A.PRG", 2)});
  for (DirLoaderMode mode : {DirLoaderMode::DirLoaderV1, DirLoaderMode::DirLoaderV2, DirLoaderMode::WithoutDirLoader,
                             DirLoaderMode::DirEntries}) {
    DiskSettings s;
    s.dirLoaderMode = mode;
    const BuildOutcome out = buildDisk(list, s, &noTemplates);
    EXPECT_EQ(out.status, BuildOutcome::Status::TemplateMissing);
    EXPECT_NE(out.message.find(templateNameFor(mode)), std::string::npos) << out.message;
    EXPECT_TRUE(out.image.empty());
    EXPECT_FALSE(out.includeTextReplaced);
  }
}

}  // namespace
}  // namespace pw
