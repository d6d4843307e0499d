// Black-box tests of `platterwright export-loader`: the real program in a
// temporary folder, its files compared with the carried builds moved by the
// library, its exit statuses, and nothing written when it refuses.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "loader/carried_builds.h"
#include "loader/relocate.h"
#include "program_run.h"
#include "test_folder.h"

namespace pw {
namespace {

namespace fs = std::filesystem;
using test::TestFolder;
using Bytes = std::vector<std::uint8_t>;

// Runs `platterwright export-loader args` in `folder`; its stdout and stderr
// are captured and removed before it returns, so the folder then holds only
// what the program wrote.
test::FullRun exportLoader(const TestFolder& folder, std::vector<std::string> args) {
  args.insert(args.begin(), "export-loader");
  return test::runCapturingOut(folder.dir(), args);
}

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const LoaderPairs& pairs() {
  static const LoaderPairs carried = *carriedLoaderPairs();
  return carried;
}

Bytes relocated(const BuildPair& pair, unsigned start) { return relocateToPage(pair, start).image; }

std::size_t differingBytes(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return static_cast<std::size_t>(-1);
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

TEST(ExportLoaderCommand, DefaultsWriteInst0900AndLdr0300IntoTheCurrentFolder) {
  TestFolder dir;
  const test::FullRun r = exportLoader(dir, {});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(filesIn(dir.dir()), (std::vector<std::string>{"inst0900.prg", "ldr0300.prg"}));
  EXPECT_EQ(TestFolder::read(dir.path("inst0900.prg")), pairs().installer.first);
  EXPECT_EQ(TestFolder::read(dir.path("ldr0300.prg")), relocated(pairs().loader, 0x0300));
}

TEST(ExportLoaderCommand, AddressesInBothSpellingsGiveTheRelocatedBuilds) {
  struct Case {
    std::string installer, loader;
    unsigned inst, ldr;
  };
  const std::vector<Case> cases = {
      {"$C000", "$E100", 0xC000, 0xE100},
      {"0xc000", "0XE100", 0xC000, 0xE100},
      {"$0a00", "0x0A00", 0x0A00, 0x0A00},
      {"$2000", "$0400", 0x2000, 0x0400},
  };
  for (const Case& c : cases) {
    TestFolder dir;
    const test::FullRun r = exportLoader(dir, {"--installer", c.installer, "--loader", c.loader, "--output-dir", "out"});
    // The output folder must exist: it is not created.
    EXPECT_EQ(r.exitCode, 1) << c.installer;
    fs::create_directory(dir.path("out"));
    const test::FullRun again = exportLoader(dir, {"--loader", c.loader, "--output-dir", "out", "--installer", c.installer});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const std::string inst = dir.path("out/" + proposedInstallerName(c.inst) + ".prg");
    const std::string ldr = dir.path("out/" + proposedLoaderName(c.ldr) + ".prg");
    EXPECT_EQ(TestFolder::read(inst), relocated(pairs().installer, c.inst)) << c.installer;
    EXPECT_EQ(TestFolder::read(ldr), relocated(pairs().loader, c.ldr)) << c.loader;
    EXPECT_EQ(filesIn(dir.dir()).size(), 3u) << "the folder and the two files";
  }
}

// --transfer paced writes the paced builds under names of their own, so the
// two transfers' files can share a folder; timed is the default's files.
TEST(ExportLoaderCommand, TransferChoosesTheBuildsAndThePacedFilesTakeNamesOfTheirOwn) {
  const LoaderPairs paced = *carriedLoaderPairs(Transfer::Paced);
  TestFolder dir;
  ASSERT_EQ(exportLoader(dir, {"--installer", "$2000", "--loader", "$1B00"}).exitCode, 0);
  const test::FullRun r = exportLoader(dir, {"--transfer", "paced", "--installer", "$2000", "--loader", "$1B00"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(filesIn(dir.dir()),
            (std::vector<std::string>{"inst2000.prg", "inst2000p.prg", "ldr1B00.prg", "ldr1B00p.prg"}));
  EXPECT_EQ(TestFolder::read(dir.path("inst2000p.prg")), relocated(paced.installer, 0x2000));
  EXPECT_EQ(TestFolder::read(dir.path("ldr1B00p.prg")), relocated(paced.loader, 0x1B00));
  EXPECT_EQ(TestFolder::read(dir.path("ldr1B00.prg")), relocated(pairs().loader, 0x1B00)) << "timed stays as it was";
  EXPECT_NE(paced.loader.first, pairs().loader.first);

  TestFolder timed;
  ASSERT_EQ(exportLoader(timed, {"--transfer", "timed", "--no-2mhz"}).exitCode, 0);
  TestFolder pacedOff;
  ASSERT_EQ(exportLoader(pacedOff, {"--no-2mhz", "--transfer", "paced"}).exitCode, 0);
  EXPECT_EQ(filesIn(timed.dir()), (std::vector<std::string>{"inst0900.prg", "ldr0300.prg"}));
  EXPECT_EQ(differingBytes(TestFolder::read(pacedOff.path("inst0900p.prg")), paced.installer.first), 2u)
      << "the 2 MHz option patches the paced installer too";
}

TEST(ExportLoaderCommand, NoTwoMhzChangesTwoBytesOfTheInstallerOnly) {
  TestFolder on;
  TestFolder off;
  ASSERT_EQ(exportLoader(on, {"--installer", "$C000"}).exitCode, 0);
  const test::FullRun r = exportLoader(off, {"--no-2mhz", "--installer", "$C000"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(differingBytes(TestFolder::read(on.path("instC000.prg")), TestFolder::read(off.path("instC000.prg"))), 2u);
  EXPECT_EQ(TestFolder::read(on.path("ldr0300.prg")), TestFolder::read(off.path("ldr0300.prg")));
}

TEST(ExportLoaderCommand, AStartNotOfferedIsRefusedWithTheRangesAndNothingWritten) {
  const std::vector<std::vector<std::string>> refused = {
      {"--installer", "$0800"}, {"--installer", "$A000"}, {"--installer", "$0901"},  {"--installer", "$D000"},
      {"--loader", "$0200"},    {"--loader", "$D000"},    {"--loader", "0xE000"},    {"--loader", "$10000"},
  };
  for (const auto& args : refused) {
    TestFolder dir;
    fs::create_directory(dir.path("out"));
    std::vector<std::string> line = args;
    line.insert(line.end(), {"--output-dir", "out"});
    const test::FullRun r = exportLoader(dir, line);
    EXPECT_EQ(r.exitCode, 1) << args[1];
    EXPECT_EQ(filesIn(dir.dir()), std::vector<std::string>{"out"}) << args[1];
    const bool installer = args[0] == "--installer";
    EXPECT_NE(r.err.find(installer ? "installer cannot start" : "loader cannot start"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(installer ? "$0900-$" : "$0300-$"), std::string::npos) << "names the ranges: " << r.err;
  }
}

TEST(ExportLoaderCommand, UsageProblemsExitTwoAndHelpExitsZero) {
  const std::vector<std::vector<std::string>> usage = {
      {"--installer"}, {"--installer", "C000"}, {"--installer", "49152"}, {"--loader", "$"},
      {"--loader", "$12G0"}, {"--output"}, {"extra"}, {"--installer", "$123456789"},
      {"--transfer"}, {"--transfer", "fast"}, {"--transfer", "Paced"},
  };
  for (const auto& args : usage) {
    TestFolder dir;
    const test::FullRun r = exportLoader(dir, args);
    EXPECT_EQ(r.exitCode, 2) << args.back();
    EXPECT_TRUE(filesIn(dir.dir()).empty()) << args.back();
    EXPECT_NE(r.err.find("export-loader"), std::string::npos) << r.err;
  }
  TestFolder dir;
  const test::FullRun help = exportLoader(dir, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--no-2mhz"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--transfer timed|paced"), std::string::npos) << help.out;
  EXPECT_TRUE(filesIn(dir.dir()).empty());
}

TEST(ExportLoaderCommand, AnEarlierFileOfTheSameNameIsReplacedWhole) {
  TestFolder dir;
  dir.raw("inst0900.prg", Bytes(5000, 0xEE));
  ASSERT_EQ(exportLoader(dir, {}).exitCode, 0);
  EXPECT_EQ(TestFolder::read(dir.path("inst0900.prg")), pairs().installer.first);
}

}  // namespace
}  // namespace pw
