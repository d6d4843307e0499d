// Bad input for the headless program, row by row, as a demo's makefile may
// hand it over. Every row runs the real program in a folder that already holds
// an image and an include file from an earlier run, and checks the four things
// a build step needs: a message that says what is wrong, the exit status (0 a
// disk was built, 1 something failed, 2 the line itself is wrong), no partial
// or temporary file left behind, and the earlier outputs untouched unless the
// run succeeded in replacing them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using namespace pw::test;

constexpr std::size_t kImageSize = 174848;
const std::string kEarlierImage = "an image from an earlier run";
const std::string kEarlierInclude = "; an include file from an earlier run\r\n";

// What a row prepares in its folder and how it calls the program.
struct Row {
  const char* name;
  std::function<std::vector<std::string>(TestFolder&)> setUp;  // returns the arguments
  int exitCode;
  const char* message;          // a piece of stderr that names the problem ("" for none expected)
  bool imageReplaced = false;   // out.D64 holds a new image afterwards
  bool includeReplaced = false; // out.INC holds a new include text afterwards
};

// A project in the folder naming `lines`, CR LF after each.
std::string project(TestFolder& dir, const std::vector<std::string>& lines, const std::string& name = "p.C64LINK") {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return dir.text(name, text);
}

std::vector<std::string> classic(TestFolder& dir, const std::vector<std::string>& listed) {
  project(dir, listed);
  return {"p.C64LINK", "-L0", "-D64", "out", "-INC", "out"};
}

std::vector<std::string> strict(TestFolder& dir, const std::vector<std::string>& listed) {
  project(dir, listed);
  return {"build", "--project", "p.C64LINK", "--mode", "none", "--d64", "out", "--inc", "out"};
}

bool hasTemporaryFile(const std::vector<std::string>& names) {
  return std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.find(".tmp") != std::string::npos; });
}

void check(const Row& row) {
  SCOPED_TRACE(row.name);
  TestFolder dir;
  dir.text("out.D64", kEarlierImage);
  dir.text("out.INC", kEarlierInclude);
  const std::vector<std::string> args = row.setUp(dir);
  const std::vector<std::string> before = filesIn(dir.dir());
  const ProgramRun r = runIn(dir.dir(), args);

  EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
  if (*row.message != '\0') EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err.substr(0, 2000);
  if (row.exitCode != 0) EXPECT_FALSE(r.err.empty()) << "a failure without a message";
  const std::vector<std::string> after = filesIn(dir.dir());
  EXPECT_FALSE(hasTemporaryFile(after));
  EXPECT_EQ(after, before) << "a run makes no file of its own beside the outputs it was asked for";

  const std::string image = slurp(dir.path("out.D64"));
  const std::string include = slurp(dir.path("out.INC"));
  if (row.imageReplaced) EXPECT_EQ(image.size(), kImageSize);
  else EXPECT_EQ(image, kEarlierImage);
  if (row.includeReplaced) EXPECT_NE(include, kEarlierInclude);
  else EXPECT_EQ(include, kEarlierInclude);
}

std::string nonAsciiName() { return std::string("d\xC3\xABmo \xFF\x80.prg"); }

TEST(BadInput, ListedFiles) {
  const std::vector<Row> rows = {
      {"missing file, classic line: skipped as documented",
       [](TestFolder& d) { return classic(d, {d.path("gone.prg")}); }, 0, "FILE IS NOT EXISTS !!!", true, true},
      {"missing file, build: stops", [](TestFolder& d) { return strict(d, {d.path("gone.prg")}); }, 1,
       "gone.prg does not exist"},
      {"empty file, classic line", [](TestFolder& d) { return classic(d, {d.raw("empty.prg", {})}); }, 1,
       "shorter than its two load-address bytes"},
      {"empty file, build", [](TestFolder& d) { return strict(d, {d.raw("empty.prg", {})}); }, 1,
       "shorter than its two load-address bytes"},
      {"one-byte file, classic line", [](TestFolder& d) { return classic(d, {d.raw("one.prg", {0x01})}); }, 1,
       "shorter than its two load-address bytes"},
      {"one-byte file, build", [](TestFolder& d) { return strict(d, {d.raw("one.prg", {0x01})}); }, 1,
       "shorter than its two load-address bytes"},
      {"a folder in the list, classic line: skipped like a missing file",
       [](TestFolder& d) {
         fs::create_directory(d.path("part.prg"));
         return classic(d, {d.path("part.prg")});
       },
       0, "FILE IS NOT EXISTS !!!", true, true},
      {"a folder in the list, build: stops",
       [](TestFolder& d) {
         fs::create_directory(d.path("part.prg"));
         return strict(d, {d.path("part.prg")});
       },
       1, "part.prg is a folder"},
      {"a path through a regular file, build",
       [](TestFolder& d) { return strict(d, {d.program("a.prg", 100) + "/inside.prg"}); }, 1, "does not exist"},
      {"larger than a disk, classic line", [](TestFolder& d) { return classic(d, {d.program("huge.prg", 664 * 254 + 1)}); },
       1, "DISK FULL - TO MANY DATA !!!"},
      {"larger than a disk, build", [](TestFolder& d) { return strict(d, {d.program("huge.prg", 664 * 254 + 1)}); }, 1,
       "DISK FULL - TO MANY DATA !!!"},
      {"a path with bytes outside ASCII, classic line",
       [](TestFolder& d) { return classic(d, {d.program(nonAsciiName(), 600)}); }, 0, "", true, true},
      {"a path with bytes outside ASCII, build", [](TestFolder& d) { return strict(d, {d.program(nonAsciiName(), 600)}); },
       0, "", true, true},
  };
  for (const auto& row : rows) check(row);
}

// A file that exists but cannot be read, whoever runs the test: a write-only
// attribute of the kernel (open refuses it for reading, for root as well).
std::string unreadableFile() {
  for (const char* p : {"/sys/bus/platform/drivers_probe", "/sys/bus/platform/uevent", "/sys/bus/cpu/uevent"}) {
    if (fs::is_regular_file(p) && access(p, F_OK) == 0) {
      FILE* f = std::fopen(p, "rb");
      if (f == nullptr) return p;
      char c;
      const bool readable = std::fread(&c, 1, 1, f) == 1;
      std::fclose(f);
      if (!readable) return p;
    }
  }
  return "";
}

TEST(BadInput, UnreadableListedFile) {
  const std::string path = unreadableFile();
  if (path.empty()) GTEST_SKIP() << "this system offers no file that refuses reading to everyone (/sys missing)";
  check({"unreadable file, classic line", [&](TestFolder& d) { return classic(d, {path}); }, 1, "Cannot open file"});
  check({"unreadable file, build", [&](TestFolder& d) { return strict(d, {path}); }, 1, "Cannot open file"});
}

TEST(BadInput, Projects) {
  const auto listedTwice = [](TestFolder& d, const std::string& separator) {
    const std::string text = d.program("a.prg", 300) + separator + d.program("b.prg", 300) + "\r\n";
    d.text("p.C64LINK", text);
    return std::vector<std::string>{"p.C64LINK", "-L0", "-D64", "out", "-INC", "out"};
  };
  const std::vector<Row> rows = {
      {"project is a folder, classic line",
       [](TestFolder& d) {
         fs::create_directory(d.path("p.C64LINK"));
         return std::vector<std::string>{"p.C64LINK", "-L0", "-D64", "out", "-INC", "out"};
       },
       1, "Error ! File does not exist : p.C64LINK"},
      {"project is a folder, build",
       [](TestFolder& d) {
         fs::create_directory(d.path("p.C64LINK"));
         return std::vector<std::string>{"build", "--project", "p.C64LINK", "--d64", "out", "--inc", "out"};
       },
       1, "p.C64LINK"},
      {"empty project: an empty disk", [](TestFolder& d) { return classic(d, {}); }, 0, "", true, true},
      {"NUL bytes end the project",
       [](TestFolder& d) {
         const std::string text = d.program("a.prg", 300) + "\r\n" + std::string(1, '\0') + d.path("gone.prg") + "\r\n";
         d.text("p.C64LINK", text);
         return std::vector<std::string>{"p.C64LINK", "-L0", "-D64", "out", "-INC", "out"};
       },
       0, "", true, true},
      {"lone CR between lines", [&](TestFolder& d) { return listedTwice(d, "\r"); }, 0, "", true, true},
      {"100000 lines: more than a disk holds",
       [](TestFolder& d) {
         const std::string line = d.program("a.prg", 3) + "\r\n";
         std::string text;
         text.reserve(line.size() * 100000);
         for (int i = 0; i < 100000; ++i) text += line;
         d.text("p.C64LINK", text);
         return std::vector<std::string>{"p.C64LINK", "-L0", "-D64", "out", "-INC", "out"};
       },
       1, "no project of a disk is longer"},
      {"665 lines: more files than a disk has blocks",
       [](TestFolder& d) { return classic(d, std::vector<std::string>(665, d.program("a.prg", 3))); }, 1,
       "lists 665 files; no disk holds more than 664"},
      {"51 files with the loader: one more than its tables hold",
       [](TestFolder& d) { return classic(d, std::vector<std::string>(51, d.program("a.prg", 3))); }, 1,
       "51 files are listed, but a disk side with the loader"},
      {"51 files with the loader, build",
       [](TestFolder& d) { return strict(d, std::vector<std::string>(51, d.program("a.prg", 3))); }, 1,
       "holds 50"},
      {"50 files with the loader: as many as it holds",
       [](TestFolder& d) { return classic(d, std::vector<std::string>(50, d.program("a.prg", 3))); }, 0, "", true,
       true},
      {"a line of 1 MiB, classic line: no path is that long",
       [](TestFolder& d) { return classic(d, {std::string(1 << 20, 'x')}); }, 1, "no path is longer than 4096"},
      {"a line of 1 MiB, build", [](TestFolder& d) { return strict(d, {std::string(1 << 20, 'x')}); }, 1,
       "no path is longer than 4096"},
  };
  for (const auto& row : rows) check(row);
}

TEST(BadInput, ProjectLinesReachTheDiskAsRead) {
  TestFolder dir;
  const std::string text = dir.program("a.prg", 300) + "\r" + dir.program("b.prg", 300) + "\r\n" + std::string(1, '\0') +
                           dir.program("c.prg", 300) + "\r\n";
  dir.text("p.C64LINK", text);
  const ProgramRun r = runIn(dir.dir(), {"p.C64LINK", "-L0", "-INC", "t"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string include = slurp(dir.path("t.INC"));
  EXPECT_NE(include.find("a.prg"), std::string::npos) << include;
  EXPECT_NE(include.find("b.prg"), std::string::npos) << "a lone CR ends a line: " << include;
  EXPECT_EQ(include.find("c.prg"), std::string::npos) << "nothing after a NUL byte is read: " << include;
}

std::vector<std::string> goodProject(TestFolder& d) { return {project(d, {d.program("a.prg", 600)})}; }

TEST(BadInput, OutputNames) {
  const auto line = [](TestFolder& d, const std::string& image, const std::string& include) {
    goodProject(d);
    return std::vector<std::string>{"p.C64LINK", "-L0", "-D64", image, "-INC", include};
  };
  const std::vector<Row> rows = {
      {"image in a missing folder", [&](TestFolder& d) { return line(d, "no/such/out", "out"); }, 1,
       "Cannot create file \"no/such/out.D64\""},
      {"include file in a missing folder", [&](TestFolder& d) { return line(d, "out", "no/such/out"); }, 1,
       "Cannot create file \"no/such/out.INC\""},
      {"image in a folder nobody may write to", [&](TestFolder& d) { return line(d, "/sys/pw-out", "out"); }, 1,
       "Cannot create file \"/sys/pw-out.D64\""},
      {"image through a regular file", [&](TestFolder& d) { return line(d, d.program("x.prg", 10) + "/out", "out"); }, 1,
       "x.prg/out.D64"},
      {"image on a full device, after the include file is complete",
       [&](TestFolder& d) {
         fs::create_symlink("/dev/full", d.path("full.D64"));
         return line(d, "full.D64", "out");
       },
       1, "No space left on device"},
      {"include file on a full device",
       [&](TestFolder& d) {
         fs::create_symlink("/dev/full", d.path("full.INC"));
         return line(d, "out", "full.INC");
       },
       1, "No space left on device"},
      {"image name is an existing folder",
       [&](TestFolder& d) {
         fs::create_directory(d.path("disk.D64"));
         return line(d, "disk.D64", "out");
       },
       1, "A folder of that name is in the way"},
      {"include name is an existing folder",
       [&](TestFolder& d) {
         fs::create_directory(d.path("tracks.INC"));
         return line(d, "out", "tracks.INC");
       },
       1, "A folder of that name is in the way"},
      {"-D64 as the last argument: only the include file",
       [](TestFolder& d) {
         goodProject(d);
         return std::vector<std::string>{"p.C64LINK", "-L0", "-INC", "out", "-D64"};
       },
       0, "", false, true},
      {"-INC as the last argument: only the image",
       [](TestFolder& d) {
         goodProject(d);
         return std::vector<std::string>{"p.C64LINK", "-L0", "-D64", "out", "-INC"};
       },
       0, "", true, false},
      {"-D64 as the only output, last: no output, and no display for the window",
       [](TestFolder& d) {
         goodProject(d);
         return std::vector<std::string>{"p.C64LINK", "-D64"};
       },
       2, "No window can be opened"},
  };
  for (const auto& row : rows) check(row);
}

TEST(BadInput, ANameThatIsAFolderStaysAFolder) {
  TestFolder dir;
  goodProject(dir);
  fs::create_directory(dir.path("disk.D64"));
  dir.text("disk.D64/inside", "kept");
  const ProgramRun r = runIn(dir.dir(), {"p.C64LINK", "-L0", "-D64", "disk.D64"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(slurp(dir.path("disk.D64/inside")), "kept");
}

TEST(BadInput, NumericOptions) {
  const auto build = [](TestFolder& d, std::vector<std::string> extra) {
    goodProject(d);
    std::vector<std::string> args{"build", "--project", "p.C64LINK", "--mode", "none", "--d64", "out", "--inc", "out"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  std::vector<Row> rows;
  // The classic line reads any interleave (the rule reduces it to the track); a
  // text that is not a 32-bit number counts as 10. None of these fails.
  for (const char* value : {"99999999999", "-2147483649", "$123456789", "-1", "300", "abc", "", "$FFFFFFFF"}) {
    rows.push_back({value, [value](TestFolder& d) {
                      goodProject(d);
                      return std::vector<std::string>{"p.C64LINK", "-L0", "-INTERLEAVE", value, "-D64", "out", "-INC", "out"};
                    },
                    0, "", true, true});
  }
  for (const char* value : {"22", "-1", "99999999999", "$16", "ten"}) {
    rows.push_back({value, [&build, value](TestFolder& d) { return build(d, {"--interleave", value}); }, 2,
                    "platterwright help build"});
  }
  for (const char* value : {"36/0", "0/5", "1/21", "18/19", "25/18", "31/17", "-1/0", "5/-1", "99999999999/0", "5"}) {
    rows.push_back({value, [&build, value](TestFolder& d) { return build(d, {"--start", value}); }, 2,
                    "platterwright help build"});
  }
  for (const char* value : {"65536", "-1", "99999999999", "$10000", "0x10000", "many"}) {
    rows.push_back({value, [value](TestFolder& d) {
                      d.program("a.prg", 600);
                      return std::vector<std::string>{"load-address", "a.prg", value};
                    },
                    2, "platterwright help load-address"});
  }
  for (const char* value : {"$10000", "$FFFF", "0x0000", "$0000"}) {
    rows.push_back({value, [value](TestFolder&) {
                      return std::vector<std::string>{"export-loader", "--installer", value, "--loader", value};
                    },
                    1, "cannot start at"});
  }
  for (const auto& row : rows) check(row);
}

TEST(BadInput, SplitPointsOutOfRange) {
  for (const char* point : {"2", "600", "601", "-5", "2147483647", "$FFFFFFFF"}) {
    SCOPED_TRACE(point);
    TestFolder dir;
    const std::string source = dir.program("a.prg", 600);
    dir.text("one.prg", "earlier first part");
    const ProgramRun r = runIn(dir.dir(), {"split", "a.prg", "--at", point, "--first", "one.prg", "--second", "two.prg"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("lies outside 3..599"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(dir.path("one.prg")), "earlier first part");
    EXPECT_FALSE(fs::exists(dir.path("two.prg")));
  }
  TestFolder dir;
  dir.program("a.prg", 600);
  const ProgramRun r = runIn(dir.dir(), {"split", "a.prg", "--at", "99999999999", "--first", "one.prg"});
  EXPECT_EQ(r.exitCode, 2) << r.err;
}

TEST(BadInput, SplitPartsReplaceTheirTargetsTogether) {
  TestFolder dir;
  dir.program("a.prg", 600);
  dir.text("one.prg", "earlier first part");
  fs::create_directory(dir.path("two.prg"));
  const ProgramRun r = runIn(dir.dir(), {"split", "a.prg", "--at", "300", "--first", "one.prg", "--second", "two.prg"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("two.prg"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(dir.path("one.prg")), "earlier first part") << "the first part waits for the second";
  EXPECT_FALSE(hasTemporaryFile(filesIn(dir.dir())));
}

TEST(BadInput, SplitPartsOfTheSameNameAreRefused) {
  TestFolder dir;
  dir.program("a.prg", 600);
  dir.text("one.prg", "earlier first part");
  const std::vector<std::string> before = filesIn(dir.dir());
  const ProgramRun r = runIn(dir.dir(), {"split", "a.prg", "--at", "300", "--first", "one.prg", "--second", "./one.prg"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("name the same file"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(dir.path("one.prg")), "earlier first part");
  EXPECT_EQ(filesIn(dir.dir()), before);
}

TEST(BadInput, LoadAddressOfAFileWithoutOne) {
  for (const std::vector<std::uint8_t>& bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0x42}}) {
    TestFolder dir;
    dir.raw("short.prg", bytes);
    const ProgramRun r = runIn(dir.dir(), {"load-address", "short.prg", "$C000"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("fewer than the 2 bytes of a load address"), std::string::npos) << r.err;
    EXPECT_EQ(TestFolder::read(dir.path("short.prg")), bytes);
  }
}

}  // namespace
