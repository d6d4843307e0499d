/*
 * Checks the reading of a TOML project file into one DiskPlan for each side. A fixture prepares a
 * folder with small program files, writes the project text beside them and hands it to
 * readTomlProject. The result holds either the sides or an error without sides, which begins with
 * the path of the project file and mostly gives a line number. Settings at the top of the text
 * serve the sides that follow, and a later side gets an extra indicator file at its end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "project/project_toml.h"
#include "test_folder.h"

namespace pw {
namespace {

using test::TestFolder;

class TomlProjectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder must be there before the files are written into it. Their sizes are multiples of
    // 254 bytes and make 2, 3 and 1 blocks.
    std::filesystem::create_directories(dir.dir() / "parts");
    dir.program("parts/boot.prg", 254 * 2, 0x0801);
    dir.program("parts/intro.prg", 254 * 3, 0x2000);
    dir.program("parts/side2.prg", 254, 0x4000);
  }
  // Writes demo.pwproj anew on each call, so a loop can try many texts. Relative paths in the text
  // start from this folder, which is how they reach the files under parts.
  TomlProject read(const std::string& text) { return readTomlProject(dir.text("demo.pwproj", text)); }
  TestFolder dir;
};

TEST_F(TomlProjectFile, TwoSidesWithRelativePathsLabelsAndANewTrack) {
  const TomlProject p = read(R"(
mode = "v1"
start = "first"
interleave = 4
disk_name = "my demo"
disk_id = "ab"
include_syntax = "acme"
[[side]]
d64 = "out/side1.d64"
inc = "out/side1.inc"
[[side.file]]
path = "parts/boot.prg"
label = "BOOT"
[[side.file]]
path = "parts/intro.prg"
label = "Intro_2"
new_track = true
[[side]]
d64 = "side2.d64"
[[side.file]]
path = "parts/side2.prg"
)");
  // An assertion, because on an error there are no sides and the indexing below would run past the
  // end.
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.sides.size(), 2u);
  const DiskPlan& one = p.sides[0];
  EXPECT_EQ(one.mode, DirLoaderMode::DirLoaderV1);
  EXPECT_EQ(one.start.mode, StartLinkMode::FirstFile);
  EXPECT_EQ(one.interleave.value(), 4);
  EXPECT_EQ(one.diskName, "MY DEMO");
  EXPECT_EQ(one.diskId, "AB");
  EXPECT_EQ(one.outputs.includeSyntax, IncludeSyntax::Acme);
  // Paths are the project file's folder's, whatever the working folder.
  EXPECT_EQ(std::filesystem::path(one.outputs.d64Name), (dir.dir() / "out" / "side1.d64").lexically_normal());
  ASSERT_EQ(one.files.size(), 2u);
  EXPECT_EQ(one.files[0].state, PlannedFile::State::Ready);
  EXPECT_EQ(one.files[0].facts.blocks, 2);
  EXPECT_EQ(one.files[0].label, "BOOT");
  EXPECT_FALSE(one.files[0].newTrack);
  EXPECT_EQ(one.files[1].label, "Intro_2");
  EXPECT_TRUE(one.files[1].newTrack);
  EXPECT_EQ(one.files[1].facts.loadAddress, 0x2000u);
  const DiskPlan& two = p.sides[1];
  EXPECT_EQ(two.interleave.value(), 4);  // the settings serve every side
  EXPECT_TRUE(two.outputs.includeName.empty());
  ASSERT_EQ(two.files.size(), 2u);
  EXPECT_EQ(two.files[0].name, "side2.prg");
  // A later side carries its change-disk indicator last: the unique text from
  // offset 2 of the file (4 of its first sector) with its ending 0.
  const PlannedFile& indicator = two.files[1];
  EXPECT_TRUE(indicator.indicator);
  // The project gives no indicator text, so SIDE 2 is the default of the second side. The zero is
  // added as a char because one written inside the literal would end the string there.
  EXPECT_EQ(std::string(indicator.bytes.begin() + 2, indicator.bytes.end()), std::string("SIDE 2") + '\0');
  EXPECT_FALSE(one.files.back().indicator);  // the first side waits for no change
}

// Each fault names the file, its line and what is wrong; no side comes back.
TEST_F(TomlProjectFile, ErrorsNameTheLineAndTheKey) {
  const std::string side = "[[side]]\nd64 = \"x.d64\"\n";
  const struct {
    std::string text;
    std::string error;  // after "<path>:"
  } cases[] = {
      {"colour = 1\n" + side, "1: unknown key \"colour\"."},
      {side + "dir = 2\n", "3: unknown key \"dir\" in [[side]]."},
      {side + "[[side.file]]\npath = \"parts/boot.prg\"\nlabel = \"A\"\nlbl = 1\n",
       "6: unknown key \"lbl\" in [[side.file]]."},
      {side + "[[side.file]]\npath = \"parts/boot.prg\"\nlabel = \"BOOT\"\n[[side.file]]\npath = "
              "\"parts/intro.prg\"\nlabel = \"boot\"\n",
       "8: the label \"boot\" is given twice on this side."},
      {side + "[[side.file]]\npath = \"parts/boot.prg\"\nlabel = \"2ND\"\n",
       "5: the label \"2ND\" is no name an assembler takes (letters, digits, _)."},
      {side + "[[side.file]]\npath = \"parts/gone.prg\"\n", "4: the listed file "},
      {"mode = \"fast\"\n" + side, "1: mode \"fast\" is none of none, v1, v2 and dirent."},
      {"interleave = 22\n" + side, "1: interleave must be a whole number from 0 to 21."},
      {"interleave = \"4\"\n" + side, "1: interleave must be a whole number from 0 to 21."},
      {"start = \"middle\"\n" + side, "1: start \"middle\" is neither first nor last."},
      {"mode = \"none\"\n", " the project needs at least one [[side]] table."},
      {"[[side]]\n[[side.file]]\npath = \"parts/boot.prg\"\n", "1: a [[side]] needs d64 or inc (or both)."},
      {side + "[[side.file]]\nlabel = \"X\"\n", "3: a [[side.file]] needs its path."},
      {side + "indicator = \"SIDE 2\"\n" + side, "4: the indicator text \"SIDE 2\" is that of another side: each side needs its own."},
      {"[[side]]\nd64 = \"x.d64\"\nindicator = \"\"\n", "3: the indicator text must have 1 to 20 printable characters"},
      // The engines compare 20 characters at most: a longer text no engine could await.
      {"[[side]]\nd64 = \"x.d64\"\nindicator = \"MY DEMO DISK SIDE TWO\"\n", "3: the indicator text must have 1 to 20"},
      {"mode = \n" + side, "1: "},  // not TOML at all
      // Outside texts and comments no letter beyond ASCII is TOML (the parser's
      // message names it '~'); inside them it is kept.
      {side + "\xc2\xa1 = 1\n", "3: "},
      {"# \xc3\xa4\n" + side + "inc = \"\"\"\na\\\n\"\"\" \xc2\xa0\n", "6: "},
      {side + "inc = \"a\x01b\"\n", "3: a control character (TOML takes tab and line ends only)."},
      // In a text in triple quotes a line-ending backslash skips the blanks that
      // follow; a letter beyond ASCII there the parser cannot take safely.
      {side + "inc = \"\"\"\na\\\n  \xef\xbb\xbf" "b\"\"\"\n", "5: a letter beyond ASCII right after a line-ending backslash"},
  };
  for (const auto& c : cases) {
    const TomlProject p = read(c.text);
    EXPECT_TRUE(p.sides.empty()) << c.text;
    const std::string prefix = dir.path("demo.pwproj") + ":";
    // An assertion, because substr below throws when the error is shorter than the prefix.
    ASSERT_EQ(p.error.rfind(prefix, 0), 0u) << p.error;
    // Compares as many characters as the case gives, so a case can leave off a path or the
    // parser's own wording.
    EXPECT_EQ(p.error.substr(prefix.size(), c.error.size()), c.error) << c.text;
  }
}

TEST_F(TomlProjectFile, TooManyFilesForTheLoaderAndMissingFilesAllowed) {
  std::string text = "mode = \"none\"\n[[side]]\nd64 = \"x.d64\"\n";
  for (int i = 0; i < 51; ++i) text += "[[side.file]]\npath = \"parts/boot.prg\"\n";
  const TomlProject many = read(text);
  EXPECT_NE(many.error.find(":2: 51 files are listed, but a side with the loader holds 50."), std::string::npos)
      << many.error;
  const std::string missing = "[[side]]\nd64 = \"x.d64\"\n[[side.file]]\npath = \"parts/gone.prg\"\n";
  // The second argument allows missing files: an entry that is an error without it now comes back
  // in the plan, marked Missing.
  const TomlProject allowed = readTomlProject(dir.text("m.pwproj", missing), true);
  ASSERT_EQ(allowed.error, "");
  EXPECT_EQ(allowed.sides[0].files[0].state, PlannedFile::State::Missing);
}

// A side that lists more files than its loader tables or its directory take
// is refused before one of them is read, so the project's memory stays in
// proportion to a disk: its files need not even exist.
TEST_F(TomlProjectFile, ALongListIsRefusedBeforeItsFilesAreRead) {
  const struct {
    const char* mode;
    int files;
    const char* error;
  } cases[] = {
      {"none", 51, ":2: 51 files are listed, but a side with the loader holds 50."},
      {"dirent", 145, ":2: 145 files are listed, but a directory holds 144."},
  };
  for (const auto& c : cases) {
    std::string text = std::string("mode = \"") + c.mode + "\"\n[[side]]\nd64 = \"x.d64\"\n";
    for (int i = 0; i < c.files; ++i) text += "[[side.file]]\npath = \"parts/gone.prg\"\n";
    const TomlProject p = read(text);
    EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
  }
}

TEST_F(TomlProjectFile, DirectoryArtFromAListOrATextFile) {
  // One line ends with CR LF, the other with LF. Neither ending may show up as a code, and the
  // last one must not give a third line.
  dir.text("art.txt", "  2027\r\n{$A0}{$C1}B\n");
  const TomlProject p = read(R"(mode = "dirent"
[[side]]
d64 = "x.d64"
dir_art = ["----------------", "{$12}MY DEMO{$92}"]
dir_art_below = "art.txt"
[[side.file]]
path = "parts/boot.prg"
)");
  ASSERT_EQ(p.error, "");
  const DiskPlan& side = p.sides[0];
  ASSERT_EQ(side.dirArtAbove.size(), 2u);
  // An escape gives a single code, so this line has 9: $12, the 7 of MY DEMO, and $92. The limit
  // of 16 counts codes and not typed characters, of which there are 17 here.
  EXPECT_EQ(side.dirArtAbove[1], (std::vector<std::uint8_t>{0x12, 'M', 'Y', ' ', 'D', 'E', 'M', 'O', 0x92}));
  ASSERT_EQ(side.dirArtBelow.size(), 2u);
  EXPECT_EQ(side.dirArtBelow[0], (std::vector<std::uint8_t>{' ', ' ', '2', '0', '2', '7'}));
  EXPECT_EQ(side.dirArtBelow[1], (std::vector<std::uint8_t>{0xA0, 0xC1, 'B'}));

  const struct {
    std::string text;
    std::string error;
  } bad[] = {
      {"[[side]]\nd64 = \"x.d64\"\ndir_art = [\"12345678901234567\"]\n", "3: the directory line \"12345678901234567\" holds 17 codes; a line has 16."},
      {"[[side]]\nd64 = \"x.d64\"\ndir_art = [\"{$1G}\"]\n", "3: the directory line \"{$1G}\" has an escape that is not {$NN}"},
      {"[[side]]\nd64 = \"x.d64\"\ndir_art = [\"{$100}\"]\n", "3: the directory line \"{$100}\" has an escape"},
      {"mode = \"v1\"\n[[side]]\nd64 = \"x.d64\"\ndir_art = [\"A\"]\n", "4: directory art is for the modes none and dirent"},
      {"[[side]]\nd64 = \"x.d64\"\ndir_art = 5\n", "3: dir_art must be a list of lines in quotes, or the name of a text file of them."},
  };
  for (const auto& c : bad) {
    const TomlProject q = read(c.text);
    EXPECT_TRUE(q.sides.empty());
    const std::string prefix = dir.path("demo.pwproj") + ":";
    EXPECT_EQ(q.error.substr(prefix.size(), c.error.size()), c.error) << q.error;
  }
}

TEST_F(TomlProjectFile, LettersBeyondAsciiInTextsAndComments) {
  dir.program("parts/\xc3\xa4rger.prg", 254);
  // The first literal is split before ber because a hexadecimal escape takes in as many digits as
  // follow, and b is one of them.
  const TomlProject p = read("# \xc3\xbc" "ber\n[[side]]\nd64 = \"\xc3\xa4.d64\"\n[[side.file]]\npath = \"parts/\xc3\xa4rger.prg\"\n");
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.sides[0].files[0].name, "\xc3\xa4rger.prg");
}

TEST(TomlProjectName, ExtensionInAnyCase) {
  EXPECT_TRUE(hasTomlProjectExtension("demo.pwproj"));
  EXPECT_TRUE(hasTomlProjectExtension("DEMO.PWPROJ"));
  // Nothing stands before the dot, so this does not count as a project name.
  EXPECT_FALSE(hasTomlProjectExtension(".pwproj"));
  EXPECT_FALSE(hasTomlProjectExtension("demo.C64LINK"));
}

}  // namespace
}  // namespace pw
