// `platterwright info` on disks built by platterwright and by cc1541: the exit
// status tells a consistent image (0) from one with findings (1) and from a
// file that is no image (2); --json holds the same facts as the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "disk/image_info.h"
#include "tool_run.h"

namespace pw::it {
namespace {

using Json = nlohmann::json;

std::vector<std::string> parts(ScratchFolder& dir) {
  return {dir.program("INTRO.PRG", 0x0801, 3000, 1), dir.program("PART.PRG", 0x2000, 40000, 2),
          dir.program("TUNE.PRG", 0x1000, 254 * 4 - 2, 3), dir.program("END.PRG", 0xC000, 77, 4)};
}

// The report's --json, parsed by the library; null when it does not parse.
Json infoJson(const std::string& image, int& status) {
  const RunResult r = run("/bin/sh", {"-c", shellQuoted(PW_PLATTERWRIGHT) + " info --json " + shellQuoted(image) +
                                                " 2>/dev/null"});
  status = r.exitCode;
  return Json::parse(r.output, nullptr, false);
}

DiskInfo inspected(const std::string& path) {
  const Bytes bytes = readBytes(path);
  const ImageBytes image = imageFromBytes(bytes);
  return image.image ? inspectDisk(*image.image, image.errorBytes) : DiskInfo{};
}

// The facts of the JSON report against the checker's own values.
void expectSameFacts(const Json& j, const DiskInfo& info) {
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j.at("header").at("name"), info.name);
  EXPECT_EQ(j.at("header").at("id"), info.id);
  ASSERT_EQ(j.at("directory").size(), info.directory.size());
  for (std::size_t i = 0; i < info.directory.size(); ++i) {
    EXPECT_EQ(j["directory"][i].at("name"), info.directory[i].name);
    EXPECT_EQ(j["directory"][i].at("track"), info.directory[i].start.track);
    EXPECT_EQ(j["directory"][i].at("sector"), info.directory[i].start.sector);
    EXPECT_EQ(j["directory"][i].at("blocks"), info.directory[i].blocks);
    EXPECT_EQ(j["directory"][i].at("type"), info.directory[i].typeName);
  }
  if (info.hasLoaderTable) {
    ASSERT_EQ(j.at("loaderTable").size(), info.loaderTable.size());
    for (std::size_t i = 0; i < info.loaderTable.size(); ++i) {
      EXPECT_EQ(j["loaderTable"][i].at("track"), info.loaderTable[i].start.track);
      EXPECT_EQ(j["loaderTable"][i].at("sector"), info.loaderTable[i].start.sector);
      EXPECT_EQ(j["loaderTable"][i].at("blocks"), info.loaderTable[i].blocks);
      EXPECT_EQ(j["loaderTable"][i].at("loadAddress"), info.loaderTable[i].loadAddress);
    }
  } else {
    EXPECT_TRUE(j.at("loaderTable").is_null());
  }
  ASSERT_EQ(j.at("bam").size(), 35u);
  for (std::size_t t = 0; t < 35; ++t) {
    EXPECT_EQ(j["bam"][t].at("track"), t + 1);
    EXPECT_EQ(j["bam"][t].at("free"), info.bam[t].freeCount);
    EXPECT_EQ(j["bam"][t].at("freeSectors").get<std::vector<int>>(), info.bam[t].freeSectors);
  }
  EXPECT_EQ(j.at("blocksFree"), info.blocksFree);
  ASSERT_EQ(j.at("findings").size(), info.findings.size());
  for (std::size_t i = 0; i < info.findings.size(); ++i) {
    EXPECT_EQ(j["findings"][i].at("file"), info.findings[i].file);
    EXPECT_EQ(j["findings"][i].at("track"), info.findings[i].at.track);
    EXPECT_EQ(j["findings"][i].at("sector"), info.findings[i].at.sector);
  }
  EXPECT_EQ(j.at("consistent"), info.consistent());
}

TEST(IntegrationInfo, AcceptsEveryDiskOurBuilderWrites) {
  ScratchFolder dir;
  const std::string project = dir.project("p.C64LINK", parts(dir));
  const std::vector<std::vector<std::string>> builds{
      {"-DIRENT"},       {"-DIRENT", "-INTERLEAVE", "1"}, {"-L0", "-FF"}, {"-L0", "-LF", "-INTERLEAVE", "4"},
      {"-L1", "-LF"},    {"-L1", "-FF", "-INTERLEAVE", "17"}, {"-L2", "-FF"}, {"-L2", "-LF", "-INTERLEAVE", "21"}};
  for (const auto& options : builds) {
    std::string label;
    for (const auto& o : options) label += o + " ";
    SCOPED_TRACE(label);
    std::vector<std::string> args{project, "-D64", dir.path("d.d64")};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(run(PW_PLATTERWRIGHT, args).exitCode, 0);
    const RunResult text = run(PW_PLATTERWRIGHT, {"info", dir.path("d.d64")});
    EXPECT_EQ(text.exitCode, 0) << text.output;
    EXPECT_NE(text.output.find("Consistent"), std::string::npos) << text.output;
    int status = -1;
    const Json j = infoJson(dir.path("d.d64"), status);
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(j.is_discarded());
    expectSameFacts(j, inspected(dir.path("d.d64")));
    EXPECT_EQ(j.at("loaderTable").is_null(), options.front() == "-DIRENT");
  }
}

TEST(IntegrationInfo, AcceptsAnImageWrittenByCc1541WithAndWithoutErrorBytes) {
  ScratchFolder dir;
  const auto files = parts(dir);
  std::vector<std::string> args{"-n", "ccdisk", "-i", "42"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    args.insert(args.end(), {"-f", "part" + std::to_string(i), "-w", files[i]});
  }
  args.push_back(dir.path("cc.d64"));
  ASSERT_EQ(run(PW_CC1541, args).exitCode, 0);
  int status = -1;
  const Json j = infoJson(dir.path("cc.d64"), status);
  EXPECT_EQ(status, 0) << j.dump();
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(j.at("directory").size(), files.size());
  EXPECT_EQ(j["directory"][0].at("name"), "PART0");
  expectSameFacts(j, inspected(dir.path("cc.d64")));

  // The same image with its 683 error bytes, all "no error" but one.
  Bytes withErrors = readBytes(dir.path("cc.d64"));
  withErrors.resize(175531, 1);
  withErrors.back() = 5;
  dir.text("errors.d64", std::string(withErrors.begin(), withErrors.end()));
  const Json e = infoJson(dir.path("errors.d64"), status);
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(e.is_discarded());
  EXPECT_EQ(e.at("bytes"), 175531);
  EXPECT_TRUE(e.at("errorBytes").get<bool>());
  EXPECT_EQ(e.at("sectorsWithErrorCodes").size(), 1u);
}

// Damage done with cc1541's own disk: the BAM frees a used sector, and one
// chain runs into another file. Each finding names the file and the sector,
// in the text report and in the JSON.
TEST(IntegrationInfo, RejectsDamagedImagesNamingFileAndSector) {
  ScratchFolder dir;
  const std::string project = dir.project("p.C64LINK", parts(dir));
  ASSERT_EQ(run(PW_PLATTERWRIGHT, {project, "-DIRENT", "-D64", dir.path("ok.d64")}).exitCode, 0);
  const Bytes ok = readBytes(dir.path("ok.d64"));
  const auto part = chainSectors(ok, sectorOf(ok, 18, 1)[32 + 3], sectorOf(ok, 18, 1)[32 + 4]);  // PART.PRG
  const auto tune = chainSectors(ok, sectorOf(ok, 18, 1)[64 + 3], sectorOf(ok, 18, 1)[64 + 4]);  // TUNE.PRG
  ASSERT_GT(part.size(), 20u);
  ASSERT_EQ(tune.size(), 4u);

  const auto offsetOf = [&](std::pair<int, int> ts) {
    return static_cast<std::size_t>(sectorOf(ok, ts.first, ts.second).data() - ok.data());
  };
  struct Damage {
    const char* label;
    std::function<void(Bytes&)> apply;
    std::string file;
    std::pair<int, int> at;
  };
  const std::pair<int, int> freed = part[7];
  const std::pair<int, int> target = part[10];
  const std::vector<Damage> damages{
      {"BamFreesAUsedSector",
       [&](Bytes& b) {
         const std::size_t bam = offsetOf({18, 0}) + 4 * static_cast<std::size_t>(freed.first);
         b[bam + 1 + static_cast<std::size_t>(freed.second / 8)] |= static_cast<std::uint8_t>(1u << (freed.second % 8));
         ++b[bam];
       },
       "PART.PRG", freed},
      {"ChainRunsIntoAnotherFile",
       [&](Bytes& b) {
         const std::size_t last = offsetOf(tune.back());
         b[last] = static_cast<std::uint8_t>(target.first);
         b[last + 1] = static_cast<std::uint8_t>(target.second);
       },
       "TUNE.PRG", target},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.label);
    Bytes damaged = ok;
    d.apply(damaged);
    const std::string path = dir.path(std::string(d.label) + ".d64");
    dir.text(std::string(d.label) + ".d64", std::string(damaged.begin(), damaged.end()));
    const RunResult text = run(PW_PLATTERWRIGHT, {"info", path});
    EXPECT_EQ(text.exitCode, 1) << text.output;
    const std::string sector = std::to_string(d.at.first) + "/" + std::to_string(d.at.second);
    EXPECT_NE(text.output.find("\"" + d.file + "\", sector " + sector), std::string::npos) << text.output;
    int status = -1;
    const Json j = infoJson(path, status);
    EXPECT_EQ(status, 1);
    ASSERT_FALSE(j.is_discarded());
    ASSERT_FALSE(j.at("findings").empty());
    EXPECT_NE(j["findings"][0].at("file").get<std::string>().find(d.file), std::string::npos);
    EXPECT_EQ(j["findings"][0].at("track"), d.at.first);
    EXPECT_EQ(j["findings"][0].at("sector"), d.at.second);
    EXPECT_FALSE(j.at("consistent").get<bool>());
    expectSameFacts(j, inspected(path));
  }
}

TEST(IntegrationInfo, FileThatIsNoImageExitsWithTwo) {
  ScratchFolder dir;
  const std::string program = dir.program("A.PRG", 0x0801, 1000, 1);
  for (const std::string& path : {program, dir.path("missing.d64"), dir.path("")}) {
    const RunResult r = run(PW_PLATTERWRIGHT, {"info", path});
    EXPECT_EQ(r.exitCode, 2) << path << "\n" << r.output;
    EXPECT_FALSE(r.output.empty());
  }
  // Each says why: a missing file is no such file, a folder is named as one.
  const std::vector<std::pair<std::string, std::string>> reasons = {{dir.path("missing.d64"), "no such file"},
                                                                    {dir.path(""), "it is a folder"}};
  for (const auto& [path, why] : reasons) {
    const RunResult r = run(PW_PLATTERWRIGHT, {"info", path});
    EXPECT_NE(r.output.find(why), std::string::npos) << path << "\n" << r.output;
  }
  // A file too large is refused without being read whole.
  std::filesystem::resize_file(program, 200000);
  EXPECT_EQ(run(PW_PLATTERWRIGHT, {"info", program}).exitCode, 2);
}

// facts --json: one array in the order of the arguments; a file that cannot
// be read keeps its place with its error, and the run fails.
TEST(IntegrationFactsJson, HoldsTheFactsOfEachFile) {
  ScratchFolder dir;
  struct Made {
    std::string path;
    unsigned load;
    std::size_t dataBytes;
  };
  const std::vector<Made> made{{dir.program("A.PRG", 0x0801, 252, 1), 0x0801, 252},
                               {dir.program("B.PRG", 0xC000, 1000, 2), 0xC000, 1000},
                               {dir.program("C.PRG", 0xFFF0, 40, 3), 0xFFF0, 40}};
  const std::string gone = dir.path("gone.prg");
  const RunResult r = run("/bin/sh", {"-c", shellQuoted(PW_PLATTERWRIGHT) + " facts --json " + shellQuoted(made[0].path) +
                                                " " + shellQuoted(gone) + " " + shellQuoted(made[1].path) + " " +
                                                shellQuoted(made[2].path) + " 2>/dev/null"});
  EXPECT_EQ(r.exitCode, 1);
  const Json j = Json::parse(r.output, nullptr, false);
  ASSERT_TRUE(j.is_array()) << r.output;
  ASSERT_EQ(j.size(), 4u);
  EXPECT_EQ(j[1].at("file"), gone);
  EXPECT_TRUE(j[1].contains("error"));
  const std::size_t at[] = {0, 2, 3};
  for (std::size_t i = 0; i < made.size(); ++i) {
    const Json& f = j[at[i]];
    const long long bytes = static_cast<long long>(made[i].dataBytes) + 2;
    EXPECT_EQ(f.at("file"), made[i].path);
    EXPECT_EQ(f.at("bytes"), bytes);
    EXPECT_EQ(f.at("blocks"), (bytes + 253) / 254);
    EXPECT_EQ(f.at("loadAddress"), made[i].load);
    EXPECT_EQ(f.at("endAddress"), made[i].load + bytes - 2);  // past $FFFF for C.PRG, as the window shows it
    EXPECT_EQ(f.at("lastBlockBytes"), bytes % 254 == 0 ? 254 : bytes % 254);
  }
}

}  // namespace
}  // namespace pw::it
