// Black-box tests of `platterwright export-engine`: the real program in a
// temporary folder, its files compared with what the library makes of the
// carried builds, its exit statuses, and nothing written when it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "loader/carried_builds.h"
#include "loader/engine_export.h"
#include "program_run.h"
#include "test_folder.h"

namespace pw {
namespace {

namespace fs = std::filesystem;
using test::TestFolder;
using Bytes = std::vector<std::uint8_t>;

// Takes the arguments by value, so putting the subcommand in front leaves the caller's case table
// unchanged. The program runs with the test folder as its working directory, which is where the
// default output and relative paths land.
test::FullRun exportEngine(const TestFolder& folder, std::vector<std::string> args) {
  args.insert(args.begin(), "export-engine");
  return test::runCapturingOut(folder.dir(), args);
}

// The reference is computed in-process from the same carried builds. Both optionals are
// dereferenced unchecked, so this needs a program that carries the engine builds and the loader
// pair.
EngineExport expected(EngineRoutine r, unsigned at, unsigned loader, const std::string& text = "") {
  return prepareEngineExport(r, *carriedEngineBuilds(r), {at, loader, text}, carriedLoaderPairs()->loader.first.size());
}

TEST(ExportEngineCommand, WritesEachRoutineAtItsPagesWithTheIndicatorBesideAnEngine) {
  // `at` and `loader` are the addresses in effect, including defaults the arguments leave unsaid:
  // a bare "sync" must land at $1F00 beside a loader at $1B00. `files` is compared whole, and its
  // order matters: the routine first, then the indicator if there is one.
  const struct {
    std::vector<std::string> args;
    EngineRoutine routine;
    unsigned at, loader;
    std::vector<std::string> files;
    std::string text = "";
  } cases[] = {
      {{"sync"}, EngineRoutine::Sync, 0x1F00, 0x1B00, {"changedisk_sync.prg", "indicator.prg"}},
      {{"wp", "--at", "0x4000"}, EngineRoutine::WriteProtect, 0x4000, 0x0900, {"changedisk_wp.prg", "indicator.prg"}},
      {{"silent-dir", "--loader", "$E100", "--at", "$C000"}, EngineRoutine::SilentDir, 0xC000, 0xE100, {"silent_dir.prg"}},
      {{"--at", "$3000", "sync", "--at", "$3100", "--loader", "0XC000"}, EngineRoutine::Sync, 0x3100, 0xC000,
       {"changedisk_sync.prg", "indicator.prg"}},  // the last --at wins
      {{"wp", "--text", "SIDE 2 OF 2"}, EngineRoutine::WriteProtect, 0x1000, 0x0900,
       {"changedisk_wp.prg", "indicator.prg"}, "SIDE 2 OF 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + std::to_string(c.at));
    TestFolder dir;
    const test::FullRun r = exportEngine(dir, c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::filesIn(dir.dir()), c.files);
    const EngineExport want = expected(c.routine, c.at, c.loader, c.text);
    // An empty reference would make the comparison below meaningless, so the case ends here.
    ASSERT_FALSE(want.program.empty());
    EXPECT_EQ(TestFolder::read(dir.path(c.files[0])), want.program);
    // The silent-dir case lists a single file, so there is no second entry to read.
    if (c.files.size() > 1) EXPECT_EQ(TestFolder::read(dir.path(c.files[1])), want.indicator);
  }
}

TEST(ExportEngineCommand, RefusalsAndWrongLinesWriteNothing) {
  // Status 2 marks a line that cannot be understood, 1 a well-formed request that is refused:
  // "4000" lacks its prefix and gives 2, while "$D000" parses and gives 1. "$1B00" collides
  // because it is also the default loader address for sync.
  const struct {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{}, 2},
      {{"turbo"}, 2},
      {{"sync", "wp"}, 2},
      {{"sync", "--at"}, 2},
      {{"sync", "--at", "4000"}, 2},   // no "$" or "0x"
      {{"sync", "--fast"}, 2},
      {{"sync", "--at", "$D000"}, 1},  // the I/O area
      {{"sync", "--at", "$1B00"}, 1},  // on the loader
      {{"wp", "--loader", "$0250"}, 1},
      {{"silent-dir", "--output-dir", "no_such_folder"}, 1},
      {{"silent-dir", "--text", "X"}, 2},                      // GET_SILENT_DIR has no text
      {{"sync", "--text", "ABCDEFGHIJKLMNOPQRSTU"}, 1},          // 21 characters
  };
  for (const auto& c : cases) {
    // The empty case has no first or last argument, so it needs a label of its own.
    SCOPED_TRACE(c.args.empty() ? "(nothing)" : c.args[0] + " ... " + c.args.back());
    TestFolder dir;
    const test::FullRun r = exportEngine(dir, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_FALSE(r.err.empty());
    EXPECT_TRUE(test::filesIn(dir.dir()).empty());
  }
}

}  // namespace
}  // namespace pw
