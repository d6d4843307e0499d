#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "project/file_list_ops.h"
#include "project/project_toml.h"
#include "project/project_toml_writer.h"
#include "test_folder.h"

namespace pw {
namespace {

using test::TestFolder;

// A side as the reader gives it, without the files' contents.
struct SideShape {
  std::vector<std::string> files;  // path|label|new_track|indicator text
  std::vector<std::vector<std::uint8_t>> above, below;
  std::string d64, inc;
  bool operator==(const SideShape&) const = default;
};

SideShape shapeOf(const DiskPlan& plan) {
  SideShape s;
  for (const auto& f : plan.files)
    s.files.push_back(f.indicator ? "indicator " + std::string(f.bytes.begin() + 2, f.bytes.end() - 1)
                                  : f.path + "|" + f.label + (f.newTrack ? "|new" : ""));
  s.above = plan.dirArtAbove;
  s.below = plan.dirArtBelow;
  s.d64 = plan.outputs.d64Name;
  s.inc = plan.outputs.includeName;
  return s;
}

// Written beside another folder and read back, a project gives the sides it was
// written from: paths (a ' and a # in one: no quote, Windows takes none in a name), labels,
// placement, art with every code, indicators with quotes and backslashes, settings.
TEST(TomlProjectWriter, WhatIsWrittenReadsBackAsTheSameSides) {
  TestFolder dir;
  std::filesystem::create_directories(dir.dir() / "parts" / "it's #1");
  dir.program("parts/boot.prg", 254 * 2);
  dir.program("parts/it's #1/intro.prg", 254 * 3, 0x2000);
  dir.program("parts/side2.prg", 254, 0x4000);
  (void)dir.text("art.txt", "{$7B}{$0D}x\n-- BELOW --\n");
  const TomlProject original = readTomlProject(dir.text("demo.pwproj", R"(
mode = "dirent"
start = "first"
interleave = 6
disk_name = "my demo"
disk_id = "ab"
include_syntax = "ca65"
[[side]]
d64 = "out/side1.d64"
inc = "out/side1.inc"
dir_art = ["{$A0}  MY DEMO {$A0}", "{$7B}{$22}{$5C}"]
dir_art_below = "art.txt"
[[side.file]]
path = "parts/boot.prg"
label = "BOOT"
[[side.file]]
path = "parts/it's #1/intro.prg"
new_track = true
[[side]]
inc = "side2.inc"
indicator = "DISK \"TWO\" \\ B"
[[side.file]]
path = "parts/side2.prg"
label = "S2"
)"));
  ASSERT_EQ(original.error, "");
  std::filesystem::create_directories(dir.dir() / "sub" / "deeper");
  for (const std::string where : {"sub/deeper/again.pwproj", "again.pwproj"}) {
    const std::string path = (dir.dir() / where).string();
    const TomlProjectText written = tomlProjectText(original.sides, path);
    ASSERT_EQ(written.error, "") << where;
    ASSERT_FALSE(writeFileAtomic(path, written.text).has_value());
    const TomlProject again = readTomlProject(path);
    ASSERT_EQ(again.error, "") << where << "\n" << written.text;
    ASSERT_EQ(again.sides.size(), original.sides.size());
    for (std::size_t s = 0; s < again.sides.size(); ++s) {
      EXPECT_EQ(shapeOf(again.sides[s]), shapeOf(original.sides[s])) << where << " side " << s + 1 << "\n" << written.text;
      EXPECT_EQ(again.sides[s].mode, original.sides[s].mode);
      EXPECT_EQ(again.sides[s].start.mode, original.sides[s].start.mode);
      EXPECT_EQ(again.sides[s].interleave.value(), original.sides[s].interleave.value());
      EXPECT_EQ(again.sides[s].diskName, original.sides[s].diskName);
      EXPECT_EQ(again.sides[s].diskId, original.sides[s].diskId);
      EXPECT_EQ(again.sides[s].outputs.includeSyntax, original.sides[s].outputs.includeSyntax);
    }
    // Relative to the written file, with '/' on every system.
    EXPECT_NE(written.text.find(where == "again.pwproj" ? "\"parts/boot.prg\"" : "\"../../parts/boot.prg\""),
              std::string::npos)
        << written.text;
  }
}

TEST(TomlProjectWriter, SidesAProjectFileCannotHoldAreRefused) {
  DiskPlan plain;
  plain.outputs.d64Name = "/tmp/x.d64";
  struct Case {
    const char* name;
    void (*change)(DiskPlan&);
    const char* error;
  };
  const Case cases[] = {
      {"another start sector", [](DiskPlan& p) { p.start.mode = StartLinkMode::OtherTrackSector; }, "start link"},
      {"no outputs", [](DiskPlan& p) { p.outputs.d64Name.clear(); }, "names no image"},
      {"art on a loader disk",
       [](DiskPlan& p) {
         p.mode = DirLoaderMode::DirLoaderV2;
         p.dirArtAbove = {{'A'}};
       },
       "directory art"},
  };
  EXPECT_EQ(tomlProjectText({plain}, "/tmp/p.pwproj").error, "");
  EXPECT_NE(tomlProjectText({}, "/tmp/p.pwproj").error, "");
  for (const Case& c : cases) {
    DiskPlan p = plain;
    c.change(p);
    const TomlProjectText t = tomlProjectText({p}, "/tmp/p.pwproj");
    EXPECT_NE(t.error.find(c.error), std::string::npos) << c.name << ": " << t.error;
    EXPECT_EQ(t.text, "") << c.name;
  }
}

// The list's options move with their files, and a label is checked as the reader checks it.
TEST(TomlProjectWriter, ListOptionsFollowTheirFilesAndLabelsAreChecked) {
  TestFolder dir;
  FileList list;
  struct Quiet : MessagePort {
    void show(const std::string&) override {}
  } quiet;
  (void)addFiles(list, {dir.program("a.prg", 300), dir.program("b.prg", 300), dir.program("c.prg", 300)}, quiet);
  list.options[0].label = "A";
  list.options[2].newTrack = true;
  list.selected = 2;
  (void)moveSelectedUp(list, quiet);  // c before b
  EXPECT_EQ(listedText(list, 1), "c.prg  [new track]");
  EXPECT_EQ(listedText(list, 2), "b.prg");
  list.selected = 0;
  (void)deleteSelected(list, quiet);
  EXPECT_EQ(listedText(list, 0), "c.prg  [new track]");
  list.options[0].label = "C";
  EXPECT_EQ(listedText(list, 0), "c.prg  [C, new track]");
  struct LabelCase {
    const char* label;
    bool fine;
  };
  for (const LabelCase& k : {LabelCase{"", true}, LabelCase{"_b2", true}, LabelCase{"c", false},
                             LabelCase{"2B", false}, LabelCase{"B.X", false}})
    EXPECT_EQ(fileLabelProblem(list, 1, k.label).empty(), k.fine) << k.label;
  EXPECT_TRUE(fileLabelProblem(list, 0, "c").empty());  // its own label in another case
}

}  // namespace
}  // namespace pw
