// The loader reference's minimal boot parts (docs/loader.md), in 64tass and
// in ACME, end to end on the emulated C64 and 1541: each is taken from the
// reference as it stands, assembled beside the loader files that
// `platterwright export-loader` writes, linked by the platterwright binary as
// the start file of a disk with parts across tracks, under the I/O area and
// under the KERNAL, started with LOAD"*",8 and RUN and followed until it
// turns the border green. Every part is then in RAM byte for byte.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "demo_support.h"
#include "tool_run.h"

namespace pw::demo {
namespace {

constexpr std::uint64_t kSecond = 985'248;
constexpr std::uint64_t kBootCycles = 40 * kSecond;  // LOAD"*",8 of the boot part and its loads: far below
constexpr std::uint8_t kGreen = 5, kRed = 2;

// The lines between a fence "```INFO" and the next "```" of the reference.
std::string codeBlock(const std::string& doc, const std::string& info) {
  std::istringstream lines(doc);
  std::string line, block;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (!inside) {
      inside = line == "```" + info;
      continue;
    }
    if (line == "```") return block;
    block += line + "\n";
  }
  return {};
}

struct Assembler {
  const char* name;
  const char* fence;  // the code block's info string
  const char* source;
  std::vector<std::string> (*args)(const std::string& source);
  bool paced = false;  // the paced loader files, named in the two binary lines as the reference says
};
void PrintTo(const Assembler& a, std::ostream* os) { *os << a.name; }

const Assembler kAssemblers[] = {
    {"Tass64", "asm 64tass", "boot.asm",
     [](const std::string& src) { return std::vector<std::string>{"-a", "-q", "-o", "boot.prg", src}; }},
    {"Acme", "asm acme", "boot.a",
     [](const std::string& src) { return std::vector<std::string>{"-f", "cbm", "-o", "boot.prg", src}; }},
    {"Tass64Paced", "asm 64tass", "boot.asm",
     [](const std::string& src) { return std::vector<std::string>{"-a", "-q", "-o", "boot.prg", src}; }, true},
};

// Every `from` in `text` replaced by `to`; false when there was none.
bool replaceAll(std::string& text, const std::string& from, const std::string& to) {
  bool any = false;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    any = true;
  }
  return any;
}

const char* assemblerProgram(const Assembler& a) { return std::string(a.fence) == "asm acme" ? PW_ACME : PW_64TASS; }

struct Part {
  const char* name;
  unsigned load;
  std::size_t bytes;
};
const Part kParts[] = {
    {"across.prg", 0x2000, 9000},  // 36 blocks: from track 1 onto track 2
    {"under_io.prg", 0xD000, 2000},
    {"under_kernal.prg", 0xE000, 5000},
    {"short.prg", 0x8000, 300},
};

class ReferenceBootPart : public ::testing::TestWithParam<Assembler> {};

TEST_P(ReferenceBootPart, AssemblesAndLoadsEveryFileOfTheDiskByteForByte) {
  const Assembler& a = GetParam();
  it::ScratchFolder dir;
  const Bytes doc = it::readBytes(PW_LOADER_REFERENCE);
  std::string source = codeBlock(std::string(doc.begin(), doc.end()), a.fence);
  ASSERT_FALSE(source.empty()) << "no ```" << a.fence << " block in the reference";
  if (a.paced) {
    ASSERT_TRUE(replaceAll(source, "\"inst0900.prg\"", "\"inst0900p.prg\""));
    ASSERT_TRUE(replaceAll(source, "\"ldr1100.prg\"", "\"ldr1100p.prg\""));
  }
  dir.text(a.source, source);
  const it::RunResult exported =
      it::run(PW_PLATTERWRIGHT, {"export-loader", "--installer", "$0900", "--loader", "$1100", "--transfer",
                                 a.paced ? "paced" : "timed", "--output-dir", dir.path("")});
  ASSERT_EQ(exported.exitCode, 0) << exported.output;
  const it::RunResult assembled = it::runIn(dir.path(""), assemblerProgram(a), a.args(a.source));
  ASSERT_EQ(assembled.exitCode, 0) << assembled.output;
  const Bytes boot = it::readBytes(dir.path("boot.prg"));
  ASSERT_GT(boot.size(), 2u);
  ASSERT_EQ(boot[0] | (boot[1] << 8), 0x0801);

  std::vector<std::string> paths;
  std::vector<Bytes> parts;
  unsigned seed = 1;
  for (const Part& p : kParts) {
    paths.push_back(dir.program(p.name, p.load, p.bytes, seed++));
    parts.push_back(it::readBytes(paths.back()));
  }
  paths.push_back(dir.path("boot.prg"));
  const std::string image = dir.path("boot.d64");
  const it::RunResult linked =
      it::run(PW_PLATTERWRIGHT, {dir.project("boot.C64LINK", paths), "-L0", "-LF", "-D64", image});
  ASSERT_EQ(linked.exitCode, 0) << linked.output;

  KeyboardSession s(it::readBytes(image));
  ASSERT_TRUE(s.ready()) << s.error();
  ASSERT_TRUE(s.loadFirstEntry()) << s.h().screenText();
  ASSERT_TRUE(s.type("RUN\n"));
  const emu::VicRaster& vic = s.h().c64().vic;
  std::uint64_t ran = 0;
  for (; ran < kBootCycles && (vic.reg(0x20) & 0x0F) != kGreen && (vic.reg(0x20) & 0x0F) != kRed; ran += kSecond / 10)
    s.h().run(kSecond / 10);
  ASSERT_EQ(vic.reg(0x20) & 0x0F, kGreen) << "the boot part did not finish (red: it failed)\n" << s.h().screenText();
  std::cout << "[ emulated ] " << a.name << ": every part loaded " << ran / 1000 << "k C64 cycles after RUN\n";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Bytes want(parts[i].begin() + 2, parts[i].end());
    const auto diff = firstDifference(s.h().c64Ram(static_cast<std::uint16_t>(kParts[i].load), want.size()), want);
    EXPECT_FALSE(diff) << kParts[i].name << " differs at offset " << diff.value_or(0);
  }
  s.h().run(2 * kSecond);
  EXPECT_EQ(s.h().drive().via2.pbPins() & 0x04, 0) << "the drive's motor is off after the boot part's STOPMOTOR";
}

INSTANTIATE_TEST_SUITE_P(Assemblers, ReferenceBootPart, ::testing::ValuesIn(kAssemblers),
                         [](const auto& info) { return std::string(info.param.name); });

// The two blocks are the same program, as the reference says.
TEST(ReferenceBootParts, BothAssemblersMakeTheSameProgram) {
  it::ScratchFolder dir;
  const Bytes doc = it::readBytes(PW_LOADER_REFERENCE);
  const it::RunResult exported = it::run(
      PW_PLATTERWRIGHT, {"export-loader", "--installer", "$0900", "--loader", "$1100", "--output-dir", dir.path("")});
  ASSERT_EQ(exported.exitCode, 0) << exported.output;
  std::vector<Bytes> programs;
  for (const Assembler& a : kAssemblers) {
    if (a.paced) continue;
    dir.text(a.source, codeBlock(std::string(doc.begin(), doc.end()), a.fence));
    const it::RunResult r = it::runIn(dir.path(""), assemblerProgram(a), a.args(a.source));
    ASSERT_EQ(r.exitCode, 0) << a.name << ": " << r.output;
    programs.push_back(it::readBytes(dir.path("boot.prg")));
  }
  ASSERT_GT(programs[0].size(), 2u);
  EXPECT_EQ(programs[0], programs[1]);
}

}  // namespace
}  // namespace pw::demo
