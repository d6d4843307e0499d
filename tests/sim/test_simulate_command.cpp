// `platterwright simulate` as a build script runs it: the bundled example's
// files all equal, the same JSON twice, a damaged block named with exit 1,
// the spread's order, and the lines it refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "disk/d64_geometry.h"
#include "loader_session.h"
#include "program_run.h"

namespace pw::test {
namespace {

using Json = nlohmann::json;

// Builds the bundled example project through the command line. The exit code is checked with
// EXPECT, since ASSERT cannot be used in a function that returns a value; after a failed build the
// path still comes back.
std::string exampleDisk(const TestFolder& dir) {
  const std::string image = dir.path("example.d64");
  const ProgramRun build = runIn(dir.dir(), {"build", "--project", PW_EXAMPLE_PROJECT, "--mode", "v2", "--d64", image});
  EXPECT_EQ(build.exitCode, 0) << build.err;
  return image;
}

TEST(SimulateCommand, TheExampleLoadsEveryFileEquallyAndTheSameTwice) {
  TestFolder dir("pw_simulate_");
  const std::string image = exampleDisk(dir);
  const FullRun a = runCapturingOut(dir.dir(), {"simulate", image, "--json"});
  ASSERT_EQ(a.exitCode, 0) << a.err;
  const Json j = Json::parse(a.out);
  ASSERT_TRUE(j.contains("files") && j.contains("total_ms"));
  ASSERT_GE(j["files"].size(), 3u);
  double sum = 0;
  for (const Json& f : j["files"]) {
    for (const char* key : {"file", "blocks", "track", "sector", "ms", "frames", "kbps", "equal"})
      EXPECT_TRUE(f.contains(key)) << key;
    EXPECT_TRUE(f["equal"].get<bool>()) << f.dump();
    EXPECT_GT(f["ms"].get<double>(), 0.0);
    // One PAL frame is 63 cycles times 312 lines, 19656 cycles, which at 985248 Hz last about
    // 19.95 ms. A file of 199.5 ms must therefore report about 10 frames.
    EXPECT_NEAR(f["frames"].get<double>(), f["ms"].get<double>() / (63.0 * 312 * 1000 / 985248), 0.01);
    sum += f["ms"].get<double>();
  }
  EXPECT_NEAR(j["total_ms"].get<double>(), sum, 0.01 * static_cast<double>(j["files"].size()));
  const FullRun b = runCapturingOut(dir.dir(), {"simulate", image, "--json"});
  EXPECT_EQ(a.out, b.out);
  // The table: one line per file and the total.
  const FullRun table = runCapturingOut(dir.dir(), {"simulate", image});
  ASSERT_EQ(table.exitCode, 0) << table.err;
  EXPECT_NE(table.out.find("total "), std::string::npos);
  EXPECT_EQ(table.out.find(" NO"), std::string::npos) << table.out;
}

TEST(SimulateCommand, ADamagedBlockNamesItsFileAndFails) {
  TestFolder dir("pw_simulate_");
  test::DiskMaker maker;
  // A 1541 sector holds 254 bytes beside its two link bytes, so each file fills four blocks
  // exactly, load address included.
  maker.add("A.PRG", 4 * 254, 0x3000, 1);
  maker.add("B.PRG", 4 * 254, 0x5000, 2);
  const BuildOutcome disk = maker.build("10", DirLoaderMode::WithoutDirLoader);
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built);
  std::vector<std::uint8_t> image = disk.image;
  // Record 1 is the second file, counted from 0; its bytes 3 and 4 give the track and sector to
  // damage, so the damage falls in B.PRG wherever the builder placed it.
  const auto record = loadertest::recordFromInfoBlock(image, 1);
  // A D64 may carry one error byte per sector behind the sector data, in sector order. 0x01 stands
  // for a good sector and 0x05 for a data checksum error.
  std::vector<std::uint8_t> errors(kSectorCount, 0x01);
  errors[static_cast<std::size_t>(sectorIndex(record[3], record[4]))] = 0x05;
  image.insert(image.end(), errors.begin(), errors.end());
  const std::string path = dir.raw("damaged.d64", image);
  const FullRun r = runCapturingOut(dir.dir(), {"simulate", path, "--json"});
  EXPECT_EQ(r.exitCode, 1);
  // The report must be complete JSON on standard output even though the exit code is 1; the fault
  // is named on the error stream. The numbering there also starts at 0, so "File 1" is files[1].
  const Json j = Json::parse(r.out);
  ASSERT_EQ(j["files"].size(), 2u);
  EXPECT_TRUE(j["files"][0]["equal"].get<bool>());
  EXPECT_FALSE(j["files"][1]["equal"].get<bool>());
  EXPECT_NE(r.err.find("File 1"), std::string::npos) << r.err;
}

TEST(SimulateCommand, SpreadGivesMinimumMedianAndMaximum) {
  TestFolder dir("pw_simulate_");
  test::DiskMaker maker;
  maker.add("A.PRG", 30 * 254, 0x2000, 5);
  const BuildOutcome disk = maker.build("6", DirLoaderMode::WithoutDirLoader);
  const std::string path = dir.raw("a.d64", disk.image);
  const FullRun r = runCapturingOut(dir.dir(), {"simulate", path, "--json", "--spread", "4"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Copied rather than bound by reference, because the parsed document is a temporary that ends
  // with this statement.
  const Json f = Json::parse(r.out)["files"][0];
  EXPECT_LE(f["ms_min"].get<double>(), f["ms"].get<double>());
  EXPECT_LE(f["ms"].get<double>(), f["ms_max"].get<double>());
  EXPECT_LT(f["ms_min"].get<double>(), f["ms_max"].get<double>()) << "four start positions, one time";
}

TEST(SimulateCommand, RefusesWhatItCannotDo) {
  TestFolder dir("pw_simulate_");
  // An image of the right size filled with zeros fails by itself with exit 1. A row that expects 2
  // with this image thus shows that the arguments are judged before the disk's content.
  const std::string blank = dir.raw("blank.d64", std::vector<std::uint8_t>(kDiskImageSize, 0));
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {
      {{"simulate"}, 2},
      {{"simulate", blank, "--drive", "1581"}, 2},
      {{"simulate", blank, "--spread", "0"}, 2},
      {{"simulate", blank, "--frobnicate"}, 2},
      {{"simulate", blank, "--sprites", "9"}, 2},
      {{"simulate", blank, "--irq-share", "1"}, 2},
      {{"simulate", blank, "--nmi-every", "10"}, 2},
      {{"simulate", blank}, 1},                       // no loader table
      {{"simulate", dir.path("missing.d64")}, 1},
  };
  for (const Case& c : cases) {
    const FullRun r = runCapturingOut(dir.dir(), c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
}  // namespace pw::test

namespace pw::test {
namespace {

// 20 files of 1 to 3 blocks at addresses from $1000 on, as a project.
std::string twentyFileProject(TestFolder& dir) {
  std::string lines;
  for (int i = 0; i < 20; ++i) {
    const auto bytes = static_cast<std::size_t>(1 + i % 3) * 254;
    // The start addresses are 2048 bytes apart and the longest file is 762 bytes, so no two files
    // overlap in memory; the last, i = 19, starts at $A800.
    const auto data = test::patternProgram(bytes, static_cast<std::uint16_t>(0x1000 + i * 0x800), static_cast<unsigned>(i));
    lines += dir.raw("P" + std::to_string(i) + ".PRG", data) + "\r\n";
  }
  return dir.text("twenty.c64link", lines);
}

TEST(SimulateSweep, TwentyOneRowsTheMarkedOneIsTheFastestAndApplyWritesThatBuild) {
  TestFolder dir("pw_sweep_");
  const std::string project = twentyFileProject(dir);
  const FullRun json = runCapturingOut(dir.dir(), {"simulate", "--sweep", project, "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const Json j = Json::parse(json.out);
  ASSERT_EQ(j["rows"].size(), 21u);
  int best = 0;
  double least = 0;
  for (std::size_t i = 0; i < 21; ++i) {
    const Json& row = j["rows"][i];
    EXPECT_EQ(row["interleave"].get<int>(), static_cast<int>(i) + 1);
    ASSERT_EQ(row["files"].size(), 20u);
    for (const Json& f : row["files"]) EXPECT_TRUE(f["equal"].get<bool>()) << "interleave " << i + 1;
    const double total = row["total_ms"].get<double>();
    // Best 0 means no row seen yet, as interleaves start at 1. The strict comparison keeps the
    // first of two equal totals: if 7 and 9 tie, 7 is expected, and the program must settle ties
    // the same way.
    if (best == 0 || total < least) {
      best = static_cast<int>(i) + 1;
      least = total;
    }
  }
  EXPECT_EQ(j["best"].get<int>(), best);

  // The table marks the same row, and --apply writes what build writes at
  // that interleave with the same options.
  const std::string applied = dir.path("applied.d64"), direct = dir.path("direct.d64");
  // This sweep sets a mode and a disk name that the JSON sweep left out, yet its marked row must
  // equal best, so the test relies on those options not changing which interleave is fastest.
  const FullRun table = runCapturingOut(dir.dir(), {"simulate", "--sweep", project, "--mode", "none", "--name", "SWEPT",
                                                    "--apply", "--d64", applied});
  ASSERT_EQ(table.exitCode, 0) << table.err;
  std::istringstream lines(table.out);
  std::string text;
  int marked = 0, rows = 0;
  while (std::getline(lines, text)) {
    int il = 0;
    char star = 0;
    // Both conversions succeed just on lines that begin with a number followed by something more,
    // which passes over headings. The blank in the format skips spaces: "7 * 512" gives 7 and a
    // star, "8 512" gives 8 and the digit 5.
    if (std::sscanf(text.c_str(), "%d %c", &il, &star) == 2) {
      ++rows;
      if (star == '*') marked = il;
    }
  }
  EXPECT_EQ(rows, 21);
  EXPECT_EQ(marked, best);

  const ProgramRun build = runIn(dir.dir(), {"build", "--project", project, "--mode", "none", "--name", "SWEPT",
                                             "--interleave", std::to_string(best), "--d64", direct});
  ASSERT_EQ(build.exitCode, 0) << build.err;
  EXPECT_EQ(TestFolder::read(applied), TestFolder::read(direct));
  // A build at another interleave, 2 when the best is 1 and otherwise 1, must differ; if it did
  // not, the equality above would prove nothing about the interleave.
  const ProgramRun other = runIn(dir.dir(), {"build", "--project", project, "--mode", "none", "--name", "SWEPT",
                                             "--interleave", std::to_string(best == 1 ? 2 : 1), "--d64", dir.path("other.d64")});
  ASSERT_EQ(other.exitCode, 0);
  EXPECT_NE(TestFolder::read(applied), TestFolder::read(dir.path("other.d64"))) << "the interleave shows in the image";
}

TEST(SimulateSweep, RefusesLinesThatMixItUp) {
  TestFolder dir("pw_sweep_");
  // The listed file does not exist, which alone would end a sweep with exit 1. Expecting 2 below
  // shows that the sweep lines are refused before the listed files are looked for.
  const std::string project = dir.text("p.c64link", dir.path("none.prg") + "\r\n");
  const std::vector<std::vector<std::string>> lines = {
      {"simulate", "disk.d64", "--mode", "v2"},                    // build options without --sweep
      {"simulate", "--sweep", project, "--mode", "dirent"},        // no loader table
      {"simulate", "--sweep", project, "--apply"},                 // nowhere to write
      {"simulate", "--sweep", project, "--spread", "3"},
      {"simulate", "disk.d64", "--sweep", project},
  };
  for (const auto& line : lines) {
    const FullRun r = runCapturingOut(dir.dir(), line);
    EXPECT_EQ(r.exitCode, 2) << line.back() << ": " << r.err;
  }
}

// As build does, the sweep stops at a listed file that is missing (before
// any row is simulated) unless --allow-missing is given; a project file
// (.pwproj) is no file list for it and is refused as such.
TEST(SimulateSweep, AMissingFileStopsItAndAProjectFileIsRefused) {
  TestFolder dir("pw_sweep_");
  const std::string project = dir.text("p.c64link", dir.path("none.prg") + "\r\n");
  const FullRun missing = runCapturingOut(dir.dir(), {"simulate", "--sweep", project});
  EXPECT_EQ(missing.exitCode, 1) << missing.err;
  EXPECT_NE(missing.err.find("none.prg does not exist"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out, "") << "no row is simulated";

  // The project file is really written, and the command runs in its folder, so exit 2 comes from
  // the kind of file and not from a missing one.
  dir.text("demo.pwproj", "[[side]]\nd64 = \"x.d64\"\n");
  const FullRun toml = runCapturingOut(dir.dir(), {"simulate", "--sweep", "demo.pwproj"});
  EXPECT_EQ(toml.exitCode, 2) << toml.err;
  EXPECT_NE(toml.err.find(".pwproj"), std::string::npos) << toml.err;
  EXPECT_EQ(toml.out, "");
}

}  // namespace
}  // namespace pw::test
