// `platterwright simulate` as a build script runs it: the bundled example's
// files all equal, the same JSON twice, a damaged block named with exit 1,
// the spread's order, and the lines it refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "disk/d64_geometry.h"
#include "loader_session.h"
#include "program_run.h"

namespace pw::test {
namespace {

using Json = nlohmann::json;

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
  loadertest::DiskMaker maker;
  maker.add("A.PRG", 4 * 254, 0x3000, 1);
  maker.add("B.PRG", 4 * 254, 0x5000, 2);
  const BuildOutcome disk = maker.build("10", DirLoaderMode::WithoutDirLoader);
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built);
  std::vector<std::uint8_t> image = disk.image;
  const auto record = loadertest::recordFromInfoBlock(image, 1);
  std::vector<std::uint8_t> errors(kSectorCount, 0x01);
  errors[static_cast<std::size_t>(sectorIndex(record[3], record[4]))] = 0x05;
  image.insert(image.end(), errors.begin(), errors.end());
  const std::string path = dir.raw("damaged.d64", image);
  const FullRun r = runCapturingOut(dir.dir(), {"simulate", path, "--json"});
  EXPECT_EQ(r.exitCode, 1);
  const Json j = Json::parse(r.out);
  ASSERT_EQ(j["files"].size(), 2u);
  EXPECT_TRUE(j["files"][0]["equal"].get<bool>());
  EXPECT_FALSE(j["files"][1]["equal"].get<bool>());
  EXPECT_NE(r.err.find("File 1"), std::string::npos) << r.err;
}

TEST(SimulateCommand, SpreadGivesMinimumMedianAndMaximum) {
  TestFolder dir("pw_simulate_");
  loadertest::DiskMaker maker;
  maker.add("A.PRG", 30 * 254, 0x2000, 5);
  const BuildOutcome disk = maker.build("6", DirLoaderMode::WithoutDirLoader);
  const std::string path = dir.raw("a.d64", disk.image);
  const FullRun r = runCapturingOut(dir.dir(), {"simulate", path, "--json", "--spread", "4"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json f = Json::parse(r.out)["files"][0];
  EXPECT_LE(f["ms_min"].get<double>(), f["ms"].get<double>());
  EXPECT_LE(f["ms"].get<double>(), f["ms_max"].get<double>());
  EXPECT_LT(f["ms_min"].get<double>(), f["ms_max"].get<double>()) << "four start positions, one time";
}

TEST(SimulateCommand, RefusesWhatItCannotDo) {
  TestFolder dir("pw_simulate_");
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
