// The include file of a batch build is assembler source for the demo: it
// assembles with 64tass, and the four variables per file hold where each
// file lies on the disk that was built with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_run.h"

namespace pw::it {
namespace {

struct ListedFile {
  std::string name;
  unsigned loadAddress;
  std::size_t bytes;  // with the load address
  int blocks;
  int track, sector;  // first block, default interleave $0A
};

// Files laid one after another from 1/0 with the default interleave $0A:
// track 1 takes its sectors as 0,10,20,9,19,8,18,7,17,6,16,... and every
// track starts again at sector 0.
const std::vector<ListedFile> kFiles{
    {"INTRO.PRG", 0x0801, 700, 3, 1, 0},              // blocks 1-3
    {"PART1.PRG", 0x1000, 24 * 254 + 100, 25, 1, 9},  // blocks 4-28, into track 2
    {"MUSIC.PRG", 0xC000, 300, 2, 2, 7},              // blocks 29-30
    {"BIG.PRG", 0x2000, 300 * 254, 300, 2, 6},        // blocks 31-330
};

// Assembles a source of the scratch folder as a demo's build would: labels
// case-sensitive, every warning an error.
RunResult assemble(const ScratchFolder& dir, const std::string& source, const std::string& output) {
  return run(PW_64TASS, {"--ascii", "--case-sensitive", "-Wall", "-Werror", "--quiet", "--nostart", "-I", dir.path(""),
                         "-o", dir.path(output), dir.path(source)});
}

TEST(IntegrationIncludeFile, AssemblesWithTheFileFactsOfTheDisk) {
  ScratchFolder dir;
  std::vector<std::string> paths;
  std::vector<Bytes> contents;
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    paths.push_back(dir.program(kFiles[i].name, kFiles[i].loadAddress, kFiles[i].bytes - 2, static_cast<unsigned>(i)));
    contents.push_back(readBytes(paths.back()));
  }
  const std::string project = dir.project("demo.C64LINK", paths);
  const RunResult build =
      run(PW_PLATTERWRIGHT, {project, "-L1", "-FF", "-D64", dir.path("demo.d64"), "-INC", dir.path("demo.inc")});
  ASSERT_EQ(build.exitCode, 0) << build.output;

  std::string source = "        .include \"demo.inc\"\n        * = $1000\n";
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    const std::string n = std::to_string(i);
    source += "        .byte STARTTRCK_FILE" + n + ", STARTSECT_FILE" + n + ", LENBLK_FILE" + n + "\n";
    source += "        .word LDADR_FILE" + n + "\n";
  }
  dir.text("use_inc.asm", source);
  const RunResult assembled = assemble(dir, "use_inc.asm", "use_inc.bin");
  ASSERT_EQ(assembled.exitCode, 0) << assembled.output;

  Bytes expected;
  for (const ListedFile& f : kFiles) {
    expected.push_back(static_cast<std::uint8_t>(f.track));
    expected.push_back(static_cast<std::uint8_t>(f.sector));
    expected.push_back(static_cast<std::uint8_t>(f.blocks & 0xFF));  // 300 blocks: 44
    expected.push_back(static_cast<std::uint8_t>(f.loadAddress & 0xFF));
    expected.push_back(static_cast<std::uint8_t>(f.loadAddress >> 8));
  }
  EXPECT_EQ(readBytes(dir.path("use_inc.bin")), expected);

  // The values are those of the disk: each file's chain starts where the
  // include file says and holds the whole file; 18/2 carries the same facts.
  const Bytes image = readBytes(dir.path("demo.d64"));
  ASSERT_EQ(image.size(), 174848u);
  const auto info = sectorOf(image, 18, 2);
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    SCOPED_TRACE(kFiles[i].name);
    EXPECT_EQ(readChain(image, kFiles[i].track, kFiles[i].sector), contents[i]);
    EXPECT_EQ(info[i], kFiles[i].track);
    EXPECT_EQ(info[50 + i], kFiles[i].sector);
    EXPECT_EQ(info[100 + i], kFiles[i].blocks & 0xFF);
    EXPECT_EQ(info[150 + i], kFiles[i].loadAddress & 0xFF);
    EXPECT_EQ(info[200 + i], kFiles[i].loadAddress >> 8);
  }
}

TEST(IntegrationIncludeFile, VariablesFollowTheInterleaveOfTheCommandLine) {
  ScratchFolder dir;
  // With interleave 4 track 1 runs 0,4,8,12,16,20,3,...: a file of 5 blocks
  // ends at 1/16 and the next one starts at 1/20.
  const std::vector<std::string> paths{dir.program("A.PRG", 0x0801, 5 * 254 - 2, 1),
                                       dir.program("B.PRG", 0x4000, 100, 2)};
  const RunResult build = run(PW_PLATTERWRIGHT, {dir.project("il.C64LINK", paths), "-INTERLEAVE", "4", "-L0", "-LF",
                                                 "-D64", dir.path("il.d64"), "-INC", dir.path("il.inc")});
  ASSERT_EQ(build.exitCode, 0) << build.output;
  dir.text("use.asm",
           "        .include \"il.inc\"\n        * = $1000\n"
           "        .byte STARTTRCK_FILE0, STARTSECT_FILE0, STARTTRCK_FILE1, STARTSECT_FILE1, LENBLK_FILE1\n"
           "        .word LDADR_FILE1\n");
  const RunResult assembled = assemble(dir, "use.asm", "use.bin");
  ASSERT_EQ(assembled.exitCode, 0) << assembled.output;
  EXPECT_EQ(readBytes(dir.path("use.bin")), (Bytes{1, 0, 1, 20, 1, 0x00, 0x40}));
}

}  // namespace
}  // namespace pw::it
