/*
 * Checks how subcommand lines are turned into the typed values a run works from, or refused with a
 * usage message. The parsers take the words behind the subcommand's name and return a structure
 * whose error is empty when the line is good, so tests assert on error before they trust the other
 * fields. Tables of faulty lines keep the name as their first word and go through errorOf, which
 * picks the parser by it. The lines are only parsed: no test here creates the files they name or
 * starts a build.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "app/build_subcommand.h"
#include "app/dispatch.h"
#include "app/facts_subcommand.h"
#include "app/load_address_subcommand.h"
#include "app/split_subcommand.h"

namespace pw {
namespace {

using app::parseBuildLine;
using app::parseLoadAddressLine;
using app::parseSplitLine;

// The usage problem of a subcommand line, the subcommand's name first.
std::string errorOf(const std::vector<std::string>& line) {
  // The first word is cut off because the parsers do not expect it; the line must therefore hold
  // at least one word.
  const std::vector<std::string> args(line.begin() + 1, line.end());
  if (line.front() == "build") return parseBuildLine(args).error;
  if (line.front() == "split") return parseSplitLine(args).error;
  if (line.front() == "load-address") return parseLoadAddressLine(args).error;
  if (line.front() == "facts") return app::parseFactsLine(args).error;
  // ADD_FAILURE marks the test as failed but carries on, which a function returning a value needs,
  // as the fatal FAIL works only in void functions.
  ADD_FAILURE() << "no parser for " << line.front();
  return {};
}

// The lookup gives a null pointer for a word that is no subcommand, and the match is exact, case
// included. The ASSERT_NE lines stop the test before a null result is dereferenced.
TEST(SubcommandLine, FirstArgumentSelects) {
  EXPECT_EQ(app::findSubcommand(""), nullptr);
  EXPECT_EQ(app::findSubcommand("-D64"), nullptr);  // a classic line
  EXPECT_EQ(app::findSubcommand("demo.C64LINK"), nullptr);
  EXPECT_EQ(app::findSubcommand("Build"), nullptr);  // subcommands are lower case
  ASSERT_NE(app::findSubcommand("build"), nullptr);
  EXPECT_STREQ(app::findSubcommand("build")->name, "build");
  ASSERT_NE(app::findSubcommand("load-address"), nullptr);
  EXPECT_STREQ(app::findSubcommand("load-address")->name, "load-address");
}

TEST(SubcommandLine, BuildOptions) {
  // One line carries many options at once, so a value stored in the wrong field shows up below.
  // Several are converted on the way: "5/3" becomes track 5 and sector 3, "$0c" becomes 12, and
  // the disk name and id are put in upper case.
  const app::BuildLine l = parseBuildLine({"--project", "p.c64link", "--d64", "out", "--inc", "t",
                                                "--mode", "V2", "--start", "5/3", "--interleave", "$0c", "--name",
                                                "demo", "--id", "ab", "--silent"});
  ASSERT_TRUE(l.error.empty()) << l.error;
  EXPECT_EQ(l.run.projectPath, "p.c64link");
  EXPECT_EQ(l.run.plan.outputs.d64Name, "out");
  EXPECT_EQ(l.run.plan.outputs.includeName, "t");
  EXPECT_EQ(l.run.plan.mode, DirLoaderMode::DirLoaderV2);
  // Giving --start also switches the start mode; the track and sector alone would not tell the
  // plan to use them.
  EXPECT_EQ(l.run.plan.start.mode, StartLinkMode::OtherTrackSector);
  EXPECT_EQ(l.run.plan.start.track, 5);
  EXPECT_EQ(l.run.plan.start.sector, 3);
  EXPECT_EQ(l.run.plan.interleave.value(), 12);
  EXPECT_EQ(l.run.plan.diskName, "DEMO");
  EXPECT_EQ(l.run.plan.diskId, "AB");
  EXPECT_TRUE(l.run.silent);
}

// Most build rows carry "--d64 x" because a build without an output is a fault in itself and would
// hide the one meant. The sector limit depends on the track: 25/18 is refused here, while 24/18 is
// accepted in a later test. Only the presence of a message is checked, not its wording.
TEST(SubcommandLine, UsageProblemsAreReported) {
  const std::vector<std::vector<std::string>> bad = {
      {"build"},                                      // no output
      {"build", "--d64"},                             // option without value
      {"build", "--d64", "x", "--mode", "fast"},      // unknown mode
      {"build", "--d64", "x", "--start", "36/0"},     // track out of range
      {"build", "--d64", "x", "--start", "1/22"},     // sector out of range
      {"build", "--d64", "x", "--start", "18/19"},    // track 18 has sectors 0-18
      {"build", "--d64", "x", "--start", "25/18"},    // tracks 25-30 have 0-17
      {"build", "--d64", "x", "--start", "31/17"},    // tracks 31-35 have 0-16
      {"build", "--d64", "x", "--interleave", "22"},  // above 21
      {"build", "--d64", "x", "--colour", "red"},     // unknown option
      {"build", "stray", "--d64", "x"},               // plain argument
      {"split", "a.prg", "--first", "b.prg"},         // no --at
      {"split", "--at", "5", "--first", "b.prg"},     // no file
      {"load-address", "a.prg"},                      // no address
      {"load-address", "a.prg", "$10000"},            // above $FFFF
      {"facts"},
  };
  for (const auto& args : bad) {
    EXPECT_FALSE(errorOf(args).empty()) << args.back();
  }
}

// An option the subcommand does not know is named as unknown wherever it stands,
// also as the last argument, where it has no value behind it; a known option
// without a value is still reported as lacking one.
TEST(SubcommandLine, UnknownOptionsAreNamedAsUnknownEvenAtTheEnd) {
  // To name "--colour" correctly as the last word, the parser has to look the option up before it
  // asks for a value. The final two rows are the counterpart, with known options in the same
  // place.
  const std::vector<std::tuple<std::vector<std::string>, std::string>> cases = {
      {{"build", "--d64", "x", "--colour"}, "Unknown option --colour for build."},
      {{"build", "--d64", "x", "--colour", "red"}, "Unknown option --colour for build."},
      {{"build", "--bogus", "--d64", "x"}, "Unknown option --bogus for build."},
      {{"build", "--d64", "x", "--Silent"}, "Unknown option --Silent for build."},
      {{"split", "a.prg", "--at", "5", "--first", "b.prg", "--third"}, "Unknown option --third for split."},
      {{"split", "a.prg", "--third", "c.prg", "--at", "5", "--first", "b.prg"}, "Unknown option --third for split."},
      {{"build", "--d64", "x", "--inc"}, "The option --inc needs a value."},
      {{"split", "a.prg", "--first", "b.prg", "--at"}, "The option --at needs a value."},
  };
  for (const auto& [args, error] : cases) {
    EXPECT_EQ(errorOf(args), error) << args.back();
  }
}

// Each start is the last sector of the last track of its zone: sectors end at 20 up to track 17,
// at 18 up to 24, at 17 up to 30 and at 16 up to 35. A zone limit set one track too early, or a
// sector count one too small, would refuse one of them.
TEST(SubcommandLine, StartSectorsAtTheEndOfEachZoneAndAllowMissing) {
  for (const auto& [start, track, sector] :
       std::vector<std::tuple<std::string, int, int>>{{"17/20", 17, 20}, {"24/18", 24, 18}, {"30/17", 30, 17}, {"35/16", 35, 16}}) {
    const app::BuildLine l = parseBuildLine({"--d64", "x", "--start", start});
    ASSERT_TRUE(l.error.empty()) << start << ": " << l.error;
    EXPECT_EQ(l.run.plan.start.track, track);
    EXPECT_EQ(l.run.plan.start.sector, sector);
    EXPECT_FALSE(l.allowMissing);
  }
  EXPECT_TRUE(parseBuildLine({"--d64", "x", "--allow-missing"}).allowMissing);
}

// The split point may be hexadecimal, so "$100" is 256. The second part is optional and is
// compared as an optional, which also proves that it was set.
TEST(SubcommandLine, SplitAndLoadAddress) {
  const app::SplitLine l = parseSplitLine({"a.prg", "--at", "$100", "--first", "1.prg", "--second", "2.prg"});
  ASSERT_TRUE(l.error.empty()) << l.error;
  EXPECT_EQ(l.file, "a.prg");
  EXPECT_EQ(l.splitPoint, 256);
  EXPECT_EQ(l.firstPart, "1.prg");
  EXPECT_EQ(l.secondPart, std::optional<std::string>("2.prg"));

  const app::LoadAddressLine a = parseLoadAddressLine({"a.prg", "$C000"});
  ASSERT_TRUE(a.error.empty()) << a.error;
  EXPECT_EQ(a.file, "a.prg");
  EXPECT_EQ(a.loadAddress, 0xC000u);
}

// --inc-only keeps the include file and drops the image, also when the same
// --d64 as for the whole build is given; without --inc it has nothing to write.
TEST(SubcommandLine, IncludeOnlyWritesNoImage) {
  // The image is dropped by emptying its name in the plan, although --d64 was given.
  const app::BuildLine both = parseBuildLine({"--d64", "x", "--inc", "t", "--inc-only"});
  ASSERT_EQ(both.error, "");
  EXPECT_TRUE(both.run.plan.outputs.d64Name.empty());
  EXPECT_EQ(both.run.plan.outputs.includeName, "t");
  EXPECT_EQ(parseBuildLine({"--d64", "x", "--inc-only"}).error, "--inc-only needs --inc.");
  // For a project file the line itself names no outputs, so what is checked is the flag carried in
  // includeOnly.
  EXPECT_TRUE(parseBuildLine({"demo.pwproj", "--inc-only"}).includeOnly);
}

// Every accepted form of --interleave gives the type the plan carries (0 lays
// out as 1); every other text is refused with its message.
TEST(SubcommandLine, TheInterleaveIsReadOnceIntoThePlan) {
  // A leading blank or sign is accepted, but "4 " with a trailing blank is refused below. The
  // upper limit holds in both notations: "$15" is 21 and passes, "$16" is 22 and does not. "-0"
  // counts as 0 and is laid out as 1.
  const struct {
    const char* text;
    int laidOut;
  } accepted[] = {{"0", 1}, {"1", 1}, {"4", 4}, {"21", 21}, {"$0A", 10}, {"$15", 21}, {"x0c", 12},
                  {"0x0C", 12}, {" 7", 7}, {"+3", 3}, {"-0", 1}, {"$0000000A", 10}};
  for (const auto& c : accepted) {
    const app::BuildLine l = parseBuildLine({"--d64", "x", "--interleave", c.text});
    ASSERT_EQ(l.error, "") << c.text;
    EXPECT_EQ(l.run.plan.interleave.value(), c.laidOut) << c.text;
  }
  EXPECT_EQ(parseBuildLine({"--d64", "x"}).run.plan.interleave, Interleave::standard());
  // The message repeats the text as typed, so the empty text leaves two blanks in a row in it.
  for (const char* bad : {"22", "-1", "$16", "ten", "", "4 ", "$FFFFFFFF"}) {
    EXPECT_EQ(parseBuildLine({"--d64", "x", "--interleave", bad}).error,
              std::string("The interleave ") + bad + " is not a number from 0 to 21.")
        << bad;
  }
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// Names match in any of the spellings listed, whatever their case, but must be whole: "tass" and
// "kick" are refused. The lines also show that an include file without an image is enough output
// for a build.
TEST(SubcommandLine, IncludeSyntaxNamesTheAssembler) {
  const std::vector<std::pair<std::string, IncludeSyntax>> known{{"64tass", IncludeSyntax::Tass64},
                                                                 {"ACME", IncludeSyntax::Acme},
                                                                 {"ca65", IncludeSyntax::Ca65},
                                                                 {"Dasm", IncludeSyntax::Dasm},
                                                                 {"kickass", IncludeSyntax::KickAss}};
  for (const auto& [name, syntax] : known) {
    const app::BuildLine l = parseBuildLine({"--inc", "t", "--inc-syntax", name});
    ASSERT_TRUE(l.error.empty()) << l.error;
    EXPECT_EQ(l.run.plan.outputs.includeSyntax, syntax) << name;
  }
  EXPECT_EQ(parseBuildLine({"--inc", "t"}).run.plan.outputs.includeSyntax, IncludeSyntax::Tass64);
  // Searching the message for the option's name covers the accepted case too: an empty error does
  // not contain it, so the check would fail.
  for (const char* bad : {"tass", "kick", ""})
    EXPECT_NE(parseBuildLine({"--inc", "t", "--inc-syntax", bad}).error.find("--inc-syntax"),
              std::string::npos)
        << bad;
}

}  // namespace
}  // namespace pw
