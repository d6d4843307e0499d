/*
 * Checks how the words after a subcommand's name become values, flags and operands, or a usage
 * message. A parser is first given references to the variables it fills; parse then returns an
 * empty text on success or the message to show, so the tests look at that text before the values.
 * Most cases go through parseWith, which fills a fresh result for each line; tests that need
 * repeated values, no operands or replaced wording set up a parser of their own. The facts line
 * and the reading of addresses are checked at the end.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/facts_subcommand.h"
#include "app/option_parser.h"

namespace pw::app {
namespace {

// The d64 text starts as something no case passes, and inc starts without a value, so an option
// that was not given can be told from one given an empty value.
struct Parsed {
  std::string error;
  std::string d64 = "(unset)";
  std::optional<std::string> inc;
  bool silent = false;
  std::vector<std::string> operands;
};

// A parser with two valued options, one flag and at most two operands.
Parsed parseWith(const std::vector<std::string>& args) {
  Parsed p;
  OptionParser options("demo");
  options.value("--d64", p.d64).value("--inc", p.inc).flag("--silent", p.silent);
  options.operands(p.operands, 2, "demo takes two files.");
  // The parser writes into p through the references bound above, so p has to stay in place until
  // parse has returned.
  p.error = options.parse(args);
  return p;
}

// The word behind a valued option is taken without being looked at, even if it names another
// option. The joined form is cut at the first "=" alone: "--d64=a=b" gives "a=b".
TEST(OptionParser, AValueIsTheNextArgumentWhateverItLooksLike) {
  const struct {
    std::vector<std::string> args;
    std::string d64;
  } cases[] = {
      {{"--d64", "out"}, "out"},
      {{"--d64", "--inc"}, "--inc"},         // an option's name as a value
      {{"--d64", ""}, ""},                   // an empty value
      {{"--d64", "-"}, "-"},
      {{"--d64", "a", "--d64", "b"}, "b"},   // the last occurrence counts
      {{"--d64", "a=b"}, "a=b"},
      {{"--d64=joined"}, "joined"},          // the joined form
      {{"--d64=-x"}, "-x"},
      {{"--d64=a=b"}, "a=b"},
      {{"--d64", "--", "x"}, "--"},
  };
  for (const auto& c : cases) {
    const Parsed p = parseWith(c.args);
    ASSERT_EQ(p.error, "") << c.args.front() << " " << c.args.back();
    EXPECT_EQ(p.d64, c.d64);
  }
  // A flag between two operands neither takes the next word nor breaks their order.
  const Parsed plain = parseWith({"a", "--silent", "b"});
  ASSERT_EQ(plain.error, "");
  EXPECT_TRUE(plain.silent);
  EXPECT_EQ(plain.d64, "(unset)");  // untouched when not given
  EXPECT_FALSE(plain.inc);
  EXPECT_EQ(plain.operands, (std::vector<std::string>{"a", "b"}));
}

// An empty joined value is the option's value, as "--d64 ''" is: the next
// word stays an option of its own.
TEST(OptionParser, AnEmptyJoinedValueTakesNothingFromTheNextWord) {
  // Were the empty text taken for a missing value, --d64 would swallow "--inc" and x would end up
  // as an operand; the two values checked below would then both be wrong.
  const Parsed p = parseWith({"--d64=", "--inc", "x"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.d64, "");
  EXPECT_EQ(p.inc, std::optional<std::string>("x"));
}

// An option that may be given more than once takes the joined form too.
TEST(OptionParser, ARepeatedOptionTakesJoinedValuesInOrder) {
  std::vector<std::string> typed;
  OptionParser options("demo");
  options.values("--type", typed);
  ASSERT_EQ(options.parse({"--type=a", "--type", "b", "--type="}), "");
  EXPECT_EQ(typed, (std::vector<std::string>{"a", "b", ""}));
}

// Words are judged from left to right and the first fault ends the parse: a third operand is
// reported before the unknown option behind it, and "--colour" before the --d64 that lacks its
// value.
TEST(OptionParser, TheFirstProblemOnTheLineIsReported) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--colour"}, "Unknown option --colour for demo."},
      {{"--colour", "red", "--d64"}, "Unknown option --colour for demo."},
      {{"a", "b", "c", "--colour"}, "demo takes two files."},
      {{"--d64", "x", "--inc"}, "The option --inc needs a value."},
      {{"--silent=1"}, "Unknown option --silent=1 for demo."},  // a flag takes no value
      {{"--Silent"}, "Unknown option --Silent for demo."},
      {{"--inc=x", "--other=y"}, "Unknown option --other=y for demo."},
  };
  for (const auto& c : cases) EXPECT_EQ(parseWith(c.args).error, c.error) << c.args.front();

  // Without operands every plain word is unexpected, "--" and "-x" too.
  for (const char* word : {"stray", "--", "-x"}) {
    std::string d64;
    OptionParser options("demo");
    options.value("--d64", d64);
    EXPECT_EQ(options.parse({"--d64", "x", word}), std::string("Unexpected argument ") + word + " for demo.");
  }
}

// The replaced isOptionWord counts every word beginning with "--" as an option, so a bare "--" is
// now unknown instead of a plain argument, while "-x" remains an operand.
TEST(OptionParser, SubcommandsWordTheirOwnMessagesAndOptionWords) {
  bool json = false;
  std::vector<std::string> images;
  OptionParser options("info");
  options.flag("--json", json).operands(images, 1, "one image.");
  options.isOptionWord = [](const std::string& w) { return w.rfind("--", 0) == 0; };
  options.unknownOption = [](const std::string& w) { return "Unknown option " + w + "."; };
  options.needsValue = [](const std::string& o) { return o + " needs a value."; };
  EXPECT_EQ(options.parse({"--"}), "Unknown option --.");
  // The same parser is used again; the failed parse before it must have left no operand behind, as
  // images has to hold "-x" alone.
  EXPECT_EQ(options.parse({"-x", "--json"}), "");
  EXPECT_TRUE(json);
  EXPECT_EQ(images, std::vector<std::string>{"-x"});
}

// Only the exact word "--json" is the flag; "--json=1" and "--x" are file names here. The flag by
// itself does not make a complete line.
TEST(OptionParser, FactsTakesEveryOtherWordAsAFileInOrder) {
  const FactsLine l = parseFactsLine({"a.prg", "--x", "--json", "-", "--json=1", "b.prg"});
  ASSERT_EQ(l.error, "");
  EXPECT_TRUE(l.json);
  EXPECT_EQ(l.files, (std::vector<std::string>{"a.prg", "--x", "-", "--json=1", "b.prg"}));
  EXPECT_EQ(parseFactsLine({"--json"}).error, "facts needs at least one FILE.");
}

// The prefix is required, so neither "C000" nor the decimal "49152" is read, and at least one
// hexadecimal digit must follow it. Both cases of the x and of the digits are accepted.
TEST(OptionParser, AddressesAreHexadecimalWithDollarOrZeroX) {
  const struct {
    const char* text;
    std::optional<unsigned> value;
  } cases[] = {{"$C000", 0xC000u}, {"0xe100", 0xE100u}, {"0X0900", 0x0900u}, {"$", std::nullopt},
               {"C000", std::nullopt}, {"0x", std::nullopt}, {"49152", std::nullopt}, {"$G0", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(addressValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace pw::app
