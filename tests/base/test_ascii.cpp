/*
 * Checks that terminalText turns control characters into visible escapes but keeps newlines, tabs
 * and other UTF-8 text.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/ascii.h"

namespace pw {
namespace {

TEST(TerminalText, ControlCharactersAreShownEscapedAndTheRestStays) {
  const struct {
    // A std::string built with its length, 8, keeps the NUL byte inside one of the cases.
    std::string in;
    std::string out;
  } cases[] = {{"plain/path.prg", "plain/path.prg"},
               {"a\x1b[2Jb", "a\\x1B[2Jb"},
               {std::string("nul\0bel\x07", 8), "nul\\x00bel\\x07"},
               {"del\x7f", "del\\x7F"},
               {"cr\rlf\ntab\t", "cr\\x0Dlf\ntab\t"},
               {"csi\xc2\x9b" "1m", "csi\\u009B1m"},
               {"\xc3\xa4rger \xc2\xa0", "\xc3\xa4rger \xc2\xa0"},  // UTF-8 letters and a no-break space stay
               {"end\xc2", "end\xc2"}};
  for (const auto& c : cases) EXPECT_EQ(terminalText(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace pw
