// The include file of one disk written for each assembler a demo may be
// built with: each one assembles there without a warning, and the values the
// assembler itself reports for the four variables of every file (from its
// symbol or label output) are the facts of sector 18/2 of that disk.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace pw::it {
namespace {

constexpr int kFiles = 12;

using Symbols = std::map<std::string, long>;

// The 18/2 facts of file i as the four variables the include file names
// after names[i] (FILEi, or the file's label).
Symbols tableOf(const Bytes& image, const std::vector<std::string>& names) {
  Symbols wanted;
  const auto info = sectorOf(image, 18, 2);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    const auto at = [&](std::size_t table) { return static_cast<long>(info[table + i]); };
    wanted["STARTTRCK_" + n] = at(0);
    wanted["STARTSECT_" + n] = at(50);
    wanted["LENBLK_" + n] = at(100);
    wanted["LDADR_" + n] = at(150) + 256 * at(200);
  }
  return wanted;
}

// The names of `wanted` with the values a symbol listing gives them; a line
// matches `pattern` with the name in group 1 and the value in group 2, read as
// hex when it starts with "$" or `hex` is set.
Symbols symbolsIn(const std::string& listing, const std::regex& pattern, bool hex, const Symbols& wanted) {
  Symbols found;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, pattern) || !wanted.contains(m[1].str())) continue;
    std::string v = m[2].str();
    const bool isHex = hex || v.front() == '$';
    if (v.front() == '$') v.erase(0, 1);
    found[m[1].str()] = std::stol(v, nullptr, isHex ? 16 : 10);
  }
  return found;
}

// The names of the twelve files' variables: FILE0 .. FILE11.
std::vector<std::string> fileNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) names.push_back("FILE" + std::to_string(i));
  return names;
}

// A source that includes the file and uses every variable of `names`, so no
// assembler can drop one as unused.
std::string userSource(const std::string& include, const std::string& byteDirective, const std::string& wordDirective,
                       const std::string& head, const std::vector<std::string>& names,
                       const std::vector<std::string>& byteNames) {
  std::string s = head + include + "\n";
  for (const std::string& n : names) {
    s += "        " + byteDirective + " STARTTRCK_" + n + ", STARTSECT_" + n + ", LENBLK_" + n + "\n";
    s += "        " + wordDirective + " LDADR_" + n + "\n";
  }
  for (const std::string& n : byteNames) s += "        " + byteDirective + " " + n + "\n";
  return s;
}

struct Assembler {
  std::string syntax;
  std::function<RunResult(const std::string& inc)> assemble;  // assembles, returns the symbol listing as output
  std::regex symbol;
  bool hex;
};

class IntegrationIncludeSyntaxes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> paths;
    // Data sizes (the two address bytes come on top) that end inside a block,
    // at a block's end, cross tracks 17/19 and hold more than 255 blocks
    // (whose 18/2 entry keeps the low 8 bits).
    const std::size_t sizes[kFiles] = {100, 252, 254 * 3 - 2, 5000, 254 * 40, 300 * 254 - 2, 77,
                                       254 * 21 - 2, 9000, 2, 254 * 100 + 1, 1234};
    for (int i = 0; i < kFiles; ++i)
      paths.push_back(dir.program("PART" + std::to_string(i) + ".PRG", 0x0801u + 0x1234u * static_cast<unsigned>(i),
                                  sizes[i], static_cast<unsigned>(i)));
    project = dir.project("twelve.C64LINK", paths);
  }

  // The include file for `syntax` (its name in the scratch folder, where the
  // assemblers run), built with the disk; every syntax's build writes the same image.
  std::string build(const std::string& syntax) {
    const std::string inc = dir.path(syntax + ".INC");
    const RunResult r = run(PW_PLATTERWRIGHT, {"build", "--project", project, "--mode", "none", "--start", "first",
                                               "--interleave", "7", "--inc-syntax", syntax, "--inc", inc, "--d64",
                                               dir.path(syntax + ".d64")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const Bytes image = readBytes(dir.path(syntax + ".d64"));
    if (first.empty()) first = image;
    EXPECT_EQ(image, first) << syntax;
    return syntax + ".INC";
  }

  // 64tass, ACME, ca65 and DASM, each assembling a source that uses the
  // variables of `names` and the constants `byteNames` from an include file in the scratch folder.
  std::vector<Assembler> assemblers(const std::vector<std::string>& names,
                                    const std::vector<std::string>& byteNames = {}) {
    const auto listing = [](RunResult r, const std::string& file) {
      // A warning or error of the assembler fails the check; the listing replaces the output.
      if (r.exitCode == 0 && r.output.find_first_not_of(" \n") == std::string::npos) r.output = std::string();
      else return r;
      const Bytes bytes = readBytes(file);
      r.output.assign(bytes.begin(), bytes.end());
      return r;
    };
    return {
        {"64tass",
         [this, names, byteNames, listing](const std::string& inc) {
           dir.text("t.asm", userSource("        .include \"" + inc + "\"", ".byte", ".word", "        * = $1000\n", names, byteNames));
           return listing(runIn(dir.path(""), PW_64TASS, {"--ascii", "--case-sensitive", "-Wall", "-Werror", "--quiet", "--nostart", "-o",
                                          dir.path("t.bin"), "--labels=" + dir.path("t.lbl"), dir.path("t.asm")}),
                          dir.path("t.lbl"));
         },
         std::regex(R"(^(\w+)\s*=\s*(\$[0-9A-Fa-f]+|[0-9]+))"), false},
        {"acme",
         [this, names, byteNames, listing](const std::string& inc) {
           dir.text("a.asm", userSource("        !source \"" + inc + "\"", "!byte", "!word", "        * = $1000\n", names, byteNames));
           return listing(runIn(dir.path(""), PW_ACME, {"-v0", "-Wtype-mismatch", "-f", "plain", "-o", dir.path("a.bin"), "--symbollist",
                                        dir.path("a.sym"), dir.path("a.asm")}),
                          dir.path("a.sym"));
         },
         std::regex(R"(^\s*(\w+)\s*=\s*(\$[0-9A-Fa-f]+|[0-9]+))"), false},
        {"ca65",
         [this, names, byteNames, listing](const std::string& inc) {
           dir.text("c.s", userSource("        .include \"" + inc + "\"", ".byte", ".word", "", names, byteNames));
           RunResult r = runIn(dir.path(""), PW_CA65, {"-g", "-o", dir.path("c.o"), dir.path("c.s")});
           if (r.exitCode != 0 || !r.output.empty()) return r;
           return listing(runIn(dir.path(""), PW_LD65, {"-t", "none", "-o", dir.path("c.bin"), "--dbgfile", dir.path("c.dbg"),
                                        dir.path("c.o")}),
                          dir.path("c.dbg"));
         },
         std::regex(R"rx(^sym\s.*name="(\w+)".*val=0x([0-9A-Fa-f]+))rx"), true},
        {"dasm",
         [this, names, byteNames, listing](const std::string& inc) {
           dir.text("d.asm", userSource("        include \"" + inc + "\"", ".byte", ".word",
                                        "        processor 6502\n        org $1000\n", names, byteNames));
           RunResult r = runIn(dir.path(""), PW_DASM, {dir.path("d.asm"), "-f3", "-S", "-o" + dir.path("d.bin"), "-s" + dir.path("d.sym")});
           // DASM reports its end on stdout; anything else is a complaint.
           if (r.exitCode == 0 && r.output.find("Complete. (0)") != std::string::npos &&
               r.output.find_first_not_of("\n") == r.output.find("Complete."))
             r.output.clear();
           return listing(r, dir.path("d.sym"));
         },
         std::regex(R"(^(\w+)\s+([0-9A-Fa-f]+)\b)"), true},
    };
  }

  ScratchFolder dir;
  std::string project;
  Bytes first;
};

TEST_F(IntegrationIncludeSyntaxes, EachAssemblerReadsTheTableOfTheDisk) {
  for (const Assembler& a : assemblers(fileNames())) {
    SCOPED_TRACE(a.syntax);
    const std::string inc = build(a.syntax);
    const RunResult r = a.assemble(inc);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Symbols wanted = tableOf(first, fileNames());
    EXPECT_EQ(symbolsIn(r.output, a.symbol, a.hex, wanted), wanted) << r.output;
  }
  // The table is that of the disk: 12 files, the one of 300 blocks as 44.
  EXPECT_EQ(tableOf(first, fileNames()).at("LENBLK_FILE5"), 300 % 256);
  EXPECT_EQ(tableOf(first, fileNames()).at("STARTTRCK_FILE0"), 1);
}

// A project file's labels (one of them on a file that starts a new track)
// name the values of 18/2 in every assembler's syntax; side 2's include file
// names its indicator sector, the last entry of its 18/2, and the unique text.
TEST_F(IntegrationIncludeSyntaxes, ProjectFileLabelsNameTheTableOfTheDisk) {
  const std::vector<std::string> labels = {"BOOT", "INTRO", "Part_2"};
  const std::vector<std::string> indicator = {"TRACK_INDICATOR", "SECT_INDICATOR", "INDICATOR_LENGTH", "INDICATOR_BYTE0"};
  const auto sideTwo = assemblers({}, indicator);
  std::size_t k = 0;
  for (const Assembler& a : assemblers(labels)) {
    SCOPED_TRACE(a.syntax);
    const std::string file = dir.text(a.syntax + ".pwproj",
                                      "mode = \"none\"\ninterleave = 7\ninclude_syntax = \"" + a.syntax +
                                          "\"\n[[side]]\nd64 = \"" + a.syntax + "_p.d64\"\ninc = \"" + a.syntax +
                                          "_p.INC\"\n[[side.file]]\npath = \"PART0.PRG\"\nlabel = \"BOOT\"\n"
                                          "[[side.file]]\npath = \"PART1.PRG\"\nlabel = \"INTRO\"\nnew_track = true\n"
                                          "[[side.file]]\npath = \"PART2.PRG\"\nlabel = \"Part_2\"\n"
                                          "[[side]]\nd64 = \"" + a.syntax + "_2.d64\"\ninc = \"" + a.syntax +
                                          "_2.INC\"\n[[side.file]]\npath = \"PART3.PRG\"\n");
    const RunResult built = run(PW_PLATTERWRIGHT, {"build", file});
    ASSERT_EQ(built.exitCode, 0) << built.output;
    const Bytes image = readBytes(dir.path(a.syntax + "_p.d64"));
    const RunResult r = a.assemble(a.syntax + "_p.INC");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Symbols wanted = tableOf(image, labels);
    EXPECT_EQ(symbolsIn(r.output, a.symbol, a.hex, wanted), wanted) << r.output;
    EXPECT_EQ(wanted.at("STARTTRCK_INTRO"), 2);  // the new track
    EXPECT_EQ(wanted.at("STARTSECT_INTRO"), 0);

    const Assembler& two = sideTwo.at(k++);
    const RunResult r2 = two.assemble(a.syntax + "_2.INC");
    ASSERT_EQ(r2.exitCode, 0) << r2.output;
    const Bytes image2 = readBytes(dir.path(a.syntax + "_2.d64"));
    const auto info = sectorOf(image2, 18, 2);
    const Symbols want2 = {{"TRACK_INDICATOR", info[1]}, {"SECT_INDICATOR", info[51]}, {"INDICATOR_LENGTH", 7},
                           {"INDICATOR_BYTE0", 'S'}};
    EXPECT_EQ(symbolsIn(r2.output, two.symbol, two.hex, want2), want2) << r2.output;
  }
}

// KickAssembler has no Debian package: its form is checked against the
// syntax its manual documents. Every line is empty, a "//" comment, or a
// constant ".const NAME = VALUE" with a "//" comment behind it; no ";"
// comment (which KickAssembler does not know) and no label. The constants
// hold the 18/2 table.
TEST_F(IntegrationIncludeSyntaxes, KickAssemblerFormFollowsItsDocumentedSyntax) {
  const std::string inc = build("kickass");
  const Bytes bytes = readBytes(dir.path(inc));
  const std::string text(bytes.begin(), bytes.end());
  const std::regex constant(R"(^\.const ([A-Za-z_][A-Za-z0-9_]*) = (\$[0-9A-F]+|[0-9]+) +// .+$)");
  std::istringstream in(text);
  std::string line;
  std::string constants;
  while (std::getline(in, line)) {
    ASSERT_TRUE(!line.empty() && line.back() == '\r') << "CR LF after every line";
    line.pop_back();
    if (line.empty() || line.starts_with("//")) continue;
    ASSERT_TRUE(std::regex_match(line, constant)) << line;
    constants += line + "\n";
  }
  const Symbols wanted = tableOf(first, fileNames());
  EXPECT_EQ(symbolsIn(constants, std::regex(R"(^\.const (\w+) = (\$[0-9A-F]+|[0-9]+))"), false, wanted), wanted);
}

}  // namespace
}  // namespace pw::it
