// The export as a value: names, refusals before anything is written, the
// 2 MHz option, and the two files written into a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "loader/export.h"
#include "base/hex.h"
#include "loader/pages.h"
#include "loader/relocate.h"
#include "pair_files.h"
#include "test_folder.h"

namespace pw {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixture pair for both programs; the 2 MHz switch's offset where the
// fixture's label list would name it.
LoaderPairs fixturePairs() {
  LoaderPairs pairs{test::fixturePair(), test::fixturePair()};
  const auto at = twoMhzSwitchOffsets(pairs.installer.first);
  if (at.size() == 1) pairs.twoMhzOffset = at.front();
  return pairs;
}

TEST(LoaderExport, ProposedNamesCarryTheStartInFourUpperCaseHexDigits) {
  EXPECT_EQ(proposedInstallerName(0x0900), "inst0900");
  EXPECT_EQ(proposedInstallerName(0xC000), "instC000");
  EXPECT_EQ(proposedLoaderName(0x0300), "ldr0300");
  EXPECT_EQ(proposedLoaderName(0xE100), "ldrE100");
  EXPECT_EQ(proposedLoaderName(0xFC00), "ldrFC00");
}

TEST(LoaderExport, ImagesAreTheRelocatedBuildsAndTwoMhzOffPatchesOnlyTheInstaller) {
  const LoaderPairs pairs = fixturePairs();
  for (unsigned inst : {0x0900u, 0x9000u, 0xC000u}) {
    for (unsigned ldr : {0x0300u, 0xE100u}) {
      const LoaderExport on = prepareLoaderExport(pairs, {inst, ldr, true});
      const LoaderExport off = prepareLoaderExport(pairs, {inst, ldr, false});
      ASSERT_EQ(on.status, LoaderExport::Status::Ready) << on.message;
      ASSERT_EQ(off.status, LoaderExport::Status::Ready) << off.message;
      EXPECT_EQ(on.installer, relocateToPage(pairs.installer, inst).image);
      EXPECT_EQ(on.loader, relocateToPage(pairs.loader, ldr).image);
      EXPECT_EQ(on.installerName, proposedInstallerName(inst));
      EXPECT_EQ(on.loaderName, proposedLoaderName(ldr));
      EXPECT_EQ(off.loader, on.loader) << "the loader is never patched";
      ASSERT_EQ(off.installer.size(), on.installer.size());
      std::size_t differing = 0;
      for (std::size_t i = 0; i < on.installer.size(); ++i) differing += on.installer[i] != off.installer[i];
      EXPECT_EQ(differing, 2u);
    }
  }
}

// Leaving the 2 MHz switch out needs its offset from the installer's label
// list, and the switch there: without the label, or with the label elsewhere,
// the export is refused and nothing is patched at a guessed place.
TEST(LoaderExport, TwoMhzOffNeedsTheLabelledOffsetOfTheSwitch) {
  const std::size_t at = *fixturePairs().twoMhzOffset;
  for (const std::optional<std::size_t> label : {std::optional<std::size_t>{}, std::optional<std::size_t>{at + 1}}) {
    LoaderPairs pairs = fixturePairs();
    pairs.twoMhzOffset = label;
    EXPECT_EQ(prepareLoaderExport(pairs, {0x0900, 0x0300, true}).status, LoaderExport::Status::Ready);
    const LoaderExport off = prepareLoaderExport(pairs, {0x0900, 0x0300, false});
    EXPECT_EQ(off.status, LoaderExport::Status::BuildsFaulty);
    EXPECT_NE(off.message.find("TWOMHZ_OFFSET"), std::string::npos) << off.message;
    EXPECT_TRUE(off.installer.empty());
  }
}

TEST(LoaderExport, StartsNotOfferedAreRefusedWithTheOfferedRanges) {
  const LoaderPairs pairs = fixturePairs();
  const std::size_t size = pairs.installer.first.size();
  const std::string instRanges = offeredRangesText(installerPages(size));
  const std::string ldrRanges = offeredRangesText(loaderPages(size));
  struct Case {
    unsigned inst, ldr;
    bool instRefused, ldrRefused;
  };
  const std::vector<Case> cases = {
      {0x0800, 0x0300, true, false},   // below the first run
      {0x0901, 0x0300, true, false},   // inside a page
      {0xA000, 0x0300, true, false},   // BASIC ROM
      {0xD000, 0x0300, true, false},   // I/O
      {0x0900, 0x0200, false, true},   // its buffer would be the stack page
      {0x0900, 0xD000, false, true},
      {0x0900, 0xE000, false, true},   // below the KERNAL run
      {0x0900, 0x10000, false, true},
      {0x0100, 0xFF00, true, true},    // both named at once
  };
  for (const Case& c : cases) {
    const LoaderExport e = prepareLoaderExport(pairs, {c.inst, c.ldr, true});
    EXPECT_EQ(e.status, LoaderExport::Status::NotOffered) << addressText(c.inst) << " " << addressText(c.ldr);
    EXPECT_TRUE(e.installer.empty() && e.loader.empty());
    EXPECT_EQ(e.message.find("installer cannot start at " + addressText(c.inst)) != std::string::npos, c.instRefused)
        << e.message;
    EXPECT_EQ(e.message.find(instRanges) != std::string::npos, c.instRefused) << e.message;
    EXPECT_EQ(e.message.find("loader cannot start at " + addressText(c.ldr)) != std::string::npos, c.ldrRefused)
        << e.message;
    EXPECT_EQ(e.message.find(ldrRanges) != std::string::npos, c.ldrRefused) << e.message;
  }
}

TEST(LoaderExport, FaultyBuildsAreReportedNotExported) {
  struct Case {
    const char* what;
    LoaderPairs pairs;
    bool twoMhz;
  };
  const std::vector<Case> cases = {
      {"installer pair moving a byte by two", {test::fixturePair(1), test::fixturePair()}, true},
      {"loader pair of two lengths", {test::fixturePair(), test::fixturePair(2)}, true},
      {"switch twice, 2 MHz off", {test::fixturePair(3), test::fixturePair()}, false},
  };
  for (const Case& c : cases) {
    const LoaderExport e = prepareLoaderExport(c.pairs, {0x0900, 0x0300, c.twoMhz});
    EXPECT_EQ(e.status, LoaderExport::Status::BuildsFaulty) << c.what;
    EXPECT_FALSE(e.message.empty()) << c.what;
    EXPECT_TRUE(e.installer.empty()) << c.what;
  }
  // With the switch kept the installer needs no patch, so the doubled switch is no obstacle.
  EXPECT_EQ(prepareLoaderExport({test::fixturePair(3), test::fixturePair()}, {}).status, LoaderExport::Status::Ready);
}

TEST(LoaderExport, WritesBothProgramFilesIntoTheFolder) {
  test::TestFolder folder;
  const LoaderExport e = prepareLoaderExport(fixturePairs(), {0xC000, 0xE100, false});
  ASSERT_EQ(e.status, LoaderExport::Status::Ready);
  const LoaderExportWrite w = writeLoaderExport(e, folder.dir().string());
  ASSERT_FALSE(w.error) << w.error->text;
  EXPECT_TRUE(w.installerWritten && w.loaderWritten);
  EXPECT_EQ(w.installerPath, folder.path("instC000.prg"));
  EXPECT_EQ(w.loaderPath, folder.path("ldrE100.prg"));
  EXPECT_EQ(test::TestFolder::read(w.installerPath), e.installer);
  EXPECT_EQ(test::TestFolder::read(w.loaderPath), e.loader);
}

// A folder of the file's name stands in the way of one of the two files; the
// other one's earlier version must survive, so the pair on disk still matches.
TEST(LoaderExport, AFailedWriteOfEitherFileLeavesBothEarlierFilesAsTheyWere) {
  const LoaderExport e = prepareLoaderExport(fixturePairs(), {});
  ASSERT_EQ(e.status, LoaderExport::Status::Ready);
  const Bytes earlier(40, 0xEE);
  for (const char* blocked : {"inst0900.prg", "ldr0300.prg"}) {
    test::TestFolder folder;
    std::filesystem::create_directory(folder.path(blocked));
    const std::string other = std::string(blocked) == "inst0900.prg" ? "ldr0300.prg" : "inst0900.prg";
    folder.raw(other, earlier);
    const LoaderExportWrite w = writeLoaderExport(e, folder.dir().string());
    ASSERT_TRUE(w.error.has_value()) << blocked;
    EXPECT_NE(w.error->text.find(blocked), std::string::npos) << w.error->text;
    EXPECT_FALSE(w.installerWritten || w.loaderWritten) << blocked;
    EXPECT_EQ(test::TestFolder::read(folder.path(other)), earlier) << blocked;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.dir()), std::filesystem::directory_iterator()), 2)
        << "no temporary file left behind";
  }
  test::TestFolder folder;
  const LoaderExport refused = prepareLoaderExport(fixturePairs(), {0x0900, 0x0200, true});
  const LoaderExportWrite none = writeLoaderExport(refused, folder.dir().string());
  EXPECT_FALSE(none.installerWritten || none.loaderWritten);
  EXPECT_TRUE(std::filesystem::is_empty(folder.dir()));
}

}  // namespace
}  // namespace pw
