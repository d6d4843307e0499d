// The change-disk engines and GET_SILENT_DIR moved by export-engine: the
// carried builds at any offered placement give exactly what 64tass makes of
// the source with the placement defined, and placements that cannot work
// are refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loader/carried_builds.h"
#include "loader/engine_export.h"

namespace pw {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t loaderLength() { return carriedLoaderPairs()->loader.first.size(); }

EngineBuilds builds(EngineRoutine r) {
  const auto b = carriedEngineBuilds(r);
  EXPECT_TRUE(b.has_value());
  return b.value_or(EngineBuilds{});
}

struct AssembledCase {
  EngineRoutine routine;
  unsigned at, loader;
  std::string file;  // assembled by the build with these defines
};

TEST(EngineExport, EveryPlacementGivesWhatTheAssemblerMakesOfTheSource) {
  const std::string own = PW_CHANGEDISK_DIR, extra = PW_ENGINE_TEST_BUILDS;
  const AssembledCase cases[] = {
      // The sources' own defaults and the build's variants.
      {EngineRoutine::Sync, 0x1F00, 0x1B00, own + "/changedisk_sync.prg"},
      {EngineRoutine::WriteProtect, 0x1000, 0x0900, own + "/changedisk_wp.prg"},
      {EngineRoutine::SilentDir, 0x1100, 0x0900, own + "/silent_dir.prg"},
      {EngineRoutine::Sync, 0x1000, 0x0900, own + "/changedisk_sync_0900.prg"},
      {EngineRoutine::SilentDir, 0xC000, 0x1B00, own + "/silent_dir_1b00.prg"},
      // Far from the carried builds' pages, at the ends of the offered runs.
      {EngineRoutine::Sync, 0x4200, 0xE100, extra + "/sync_4200_E100.prg"},
      {EngineRoutine::Sync, 0x0200, 0xC000, extra + "/sync_0200_C000.prg"},
      {EngineRoutine::WriteProtect, 0xE000, 0x0300, extra + "/wp_E000_0300.prg"},
      {EngineRoutine::WriteProtect, 0xCE00, 0xC000, extra + "/wp_CE00_C000.prg"},
      {EngineRoutine::SilentDir, 0xFE00, 0xC800, extra + "/silent_FE00_C800.prg"},
      {EngineRoutine::SilentDir, 0x2A00, 0x0900, extra + "/silent_2A00_0900.prg"},
  };
  for (const AssembledCase& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes expected = readFile(c.file);
    ASSERT_GT(expected.size(), 2u);
    const EngineExport e = prepareEngineExport(c.routine, builds(c.routine), {c.at, c.loader}, loaderLength());
    ASSERT_EQ(e.status, EngineExport::Status::Ready) << e.message;
    EXPECT_EQ(e.program, expected);
    EXPECT_EQ(e.indicator.empty(), c.routine == EngineRoutine::SilentDir);
  }
  // The defaults are those of the sources.
  for (EngineRoutine r : {EngineRoutine::Sync, EngineRoutine::WriteProtect, EngineRoutine::SilentDir}) {
    const EnginePlacement p = defaultPlacement(r);
    const EngineExport e = prepareEngineExport(r, builds(r), p, loaderLength());
    ASSERT_EQ(e.status, EngineExport::Status::Ready) << e.message;
    EXPECT_EQ(e.program, readFile(own + "/" + engineFileName(r)));
  }
  EXPECT_EQ(builds(EngineRoutine::Sync).indicator, readFile(own + "/indicator.prg"));
}

// A text of the user's: the engine and its indicator file as 64tass makes
// them with UNIQUE (and MAKE_INDICATOR) defined.
TEST(EngineExport, AnEnginesOwnTextGivesWhatTheAssemblerMakesOfTheSource) {
  const std::string extra = PW_ENGINE_TEST_BUILDS;
  const AssembledCase cases[] = {
      {EngineRoutine::Sync, 0x4200, 0xE100, extra + "/sync_4200_E100_SIDE2OF2.prg"},
      {EngineRoutine::WriteProtect, 0xE000, 0x0300, extra + "/wp_E000_0300_ABCDEFGHIJKLMNOPQRST.prg"},
      {EngineRoutine::Sync, 0x1000, 0x0900, extra + "/sync_1000_0900_Z.prg"},
  };
  const char* texts[] = {"SIDE2OF2", "ABCDEFGHIJKLMNOPQRST", "Z"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const AssembledCase& c = cases[i];
    SCOPED_TRACE(c.file);
    const Bytes expected = readFile(c.file);
    ASSERT_GT(expected.size(), 2u);
    const EngineExport e = prepareEngineExport(c.routine, builds(c.routine), {c.at, c.loader, texts[i]}, loaderLength());
    ASSERT_EQ(e.status, EngineExport::Status::Ready) << e.message;
    EXPECT_EQ(e.program, expected);
    Bytes indicator{0x00, 0x09};
    indicator.insert(indicator.end(), texts[i], texts[i] + std::string(texts[i]).size());
    indicator.push_back(0);
    EXPECT_EQ(e.indicator, indicator);
  }
  const EngineExport side2 = prepareEngineExport(EngineRoutine::Sync, builds(EngineRoutine::Sync),
                                                 {0x4200, 0xE100, "SIDE2OF2"}, loaderLength());
  EXPECT_EQ(side2.indicator, readFile(extra + "/indicator_SIDE2OF2.prg"));
  // Texts the drive part cannot compare, and GET_SILENT_DIR, which has none.
  for (const char* bad : {"ABCDEFGHIJKLMNOPQRSTU", "tab\there", "\x7f"}) {
    const EngineExport e = prepareEngineExport(EngineRoutine::Sync, builds(EngineRoutine::Sync), {0x1000, 0x0900, bad},
                                               loaderLength());
    EXPECT_EQ(e.status, EngineExport::Status::NotOffered) << bad;
    EXPECT_TRUE(e.program.empty()) << bad;
  }
  EXPECT_EQ(prepareEngineExport(EngineRoutine::SilentDir, builds(EngineRoutine::SilentDir), {0x1100, 0x0900, "X"},
                                loaderLength())
                .status,
            EngineExport::Status::NotOffered);
}

TEST(EngineExport, PlacementsThatCannotWorkAreRefusedWithTheOfferedRangesNamed) {
  const struct {
    EngineRoutine routine;
    unsigned at, loader;
    const char* named;  // in the message
  } cases[] = {
      {EngineRoutine::Sync, 0x1F80, 0x1B00, "cannot start at $1F80"},        // not a page start
      {EngineRoutine::Sync, 0xCF00, 0x0900, "cannot start at $CF00"},        // its drive part's page is I/O
      {EngineRoutine::WriteProtect, 0xD000, 0x0900, "cannot start at $D000"},
      {EngineRoutine::WriteProtect, 0xFF00, 0x0900, "cannot start at $FF00"},  // over the hardware vectors
      {EngineRoutine::SilentDir, 0xCF00, 0x0900, "cannot start at $CF00"},   // its 256 bytes run into I/O
      {EngineRoutine::SilentDir, 0x0100, 0x0900, "cannot start at $0100"},   // the stack
      {EngineRoutine::SilentDir, 0x1100, 0x0200, "loader cannot start at $0200"},
      {EngineRoutine::Sync, 0x1A00, 0x1B00, "overlap"},                      // on the loader's buffer
      {EngineRoutine::Sync, 0x1C00, 0x1B00, "overlap"},                      // on the loader
      {EngineRoutine::SilentDir, 0x1900, 0x1B00, "overlap"},                 // its scratch page on the buffer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const EngineExport e = prepareEngineExport(c.routine, builds(c.routine), {c.at, c.loader}, loaderLength());
    EXPECT_EQ(e.status, EngineExport::Status::NotOffered);
    EXPECT_NE(e.message.find(c.named), std::string::npos) << e.message;
    EXPECT_TRUE(e.program.empty());
  }
  // Just clear of the loader on both sides.
  for (unsigned at : {0x1900u, 0x1F00u}) {
    const EngineExport e = prepareEngineExport(EngineRoutine::Sync, builds(EngineRoutine::Sync), {at, 0x1B00},
                                               loaderLength());
    EXPECT_EQ(e.status, EngineExport::Status::Ready) << e.message;
  }
}

TEST(EngineExport, BuildsThatDoNotDifferByOnePageAreRefused) {
  const EngineBuilds good = builds(EngineRoutine::Sync);
  ASSERT_GT(good.first.size(), 40u);
  // Offset 1 differs in the routine's page; find a byte that moves with the loader.
  std::size_t loaderByte = 0;
  for (std::size_t i = 2; i < good.first.size() && loaderByte == 0; ++i)
    if (good.loaderUp[i] != good.first[i]) loaderByte = i;
  ASSERT_NE(loaderByte, 0u) << "the engine calls the loader";
  struct Fault {
    const char* name;
    void (*apply)(EngineBuilds&, std::size_t);
  };
  const Fault faults[] = {
      {"a byte two larger", [](EngineBuilds& b, std::size_t) { b.routineUp[20] = static_cast<std::uint8_t>(b.first[20] + 2); }},
      {"a byte one smaller", [](EngineBuilds& b, std::size_t) { b.loaderUp[20] = static_cast<std::uint8_t>(b.first[20] - 1); }},
      {"both pages move one byte", [](EngineBuilds& b, std::size_t i) { b.routineUp[i] = b.loaderUp[i]; }},
      {"lengths differ", [](EngineBuilds& b, std::size_t) { b.loaderUp.push_back(0); }},
      {"wrong load address", [](EngineBuilds& b, std::size_t) { b.routineUp[1] = 0x0B; }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    EngineBuilds bad = good;
    f.apply(bad, loaderByte);
    const EngineExport e = prepareEngineExport(EngineRoutine::Sync, bad, {0x4000, 0x0900}, loaderLength());
    EXPECT_EQ(e.status, EngineExport::Status::BuildsFaulty);
    EXPECT_TRUE(e.program.empty());
  }
}

}  // namespace
}  // namespace pw
