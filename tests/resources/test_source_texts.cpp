// The carried sources as texts: include lines put in place, and the CR LF
// files the windows save.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "resources/source_texts.h"

namespace {

TEST(SourceTexts, IncludeLinesAreReplacedByTheNamedTexts) {
  const auto lookup = [](std::string_view name) -> std::optional<std::string> {
    if (name == "a.asm") return std::string("A1\n  .include \"b.asm\"\nA2\n");
    if (name == "b.asm") return std::string("B1\n");
    if (name == "self.asm") return std::string(".include \"self.asm\"\n");
    return std::nullopt;
  };
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"x\n.include \"a.asm\"\ny\n", "x\nA1\nB1\nA2\ny\n"},  // nested
      {"\t.include   \"b.asm\"   ; the tail\n", "B1\n"},    // spaces and a comment after
      {"  .include \"unknown.asm\"\n", "  .include \"unknown.asm\"\n"},  // kept
      {"lda #1 ; .include \"b.asm\"\n", "lda #1 ; .include \"b.asm\"\n"},  // not an include line
      {".include \"b.asm\" lda #1\n", ".include \"b.asm\" lda #1\n"},      // code after it: not one either
      {".include\"b.asm\"\n", ".include\"b.asm\"\n"},                      // no blank after the directive
      {"x\n.include \"b.asm\"", "x\nB1"},                                  // the last line without its end
      {"no includes", "no includes"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pw::withIncludesInPlace(c.in, lookup), c.out) << c.in;
  // A file that includes itself ends after a bounded depth, its line kept.
  EXPECT_EQ(pw::withIncludesInPlace(".include \"self.asm\"\n", lookup), ".include \"self.asm\"\n");
}

TEST(SourceTexts, SavedBytesEndEveryLineInCrLf) {
  const struct {
    const char* text;
    const char* saved;
  } cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},    // the final line end adds no empty line
      {"a\nb", "a\r\nb\r\n"},      // the last line gets its end
      {"a\n\nb\n", "a\r\n\r\nb\r\n"},
      {"\n", "\r\n"},
      {"", "\r\n"},                // an empty text is one empty line, as a display shows it
  };
  for (const auto& c : cases) EXPECT_EQ(pw::savedSourceBytes(c.text), c.saved) << c.text;
}

// Every carried source is self-contained: no include line is left for a file
// that would have to lie beside it.
TEST(SourceTexts, EveryTimedSourceIsCarriedWithItsIncludesInPlace) {
  const auto sources = pw::loaderSources(pw::SourceTransfer::Timed);
  ASSERT_TRUE(sources.has_value());
  ASSERT_EQ(sources->size(), 6u);
  for (const pw::NamedSource& s : *sources) {
    SCOPED_TRACE(s.fileName);
    ASSERT_FALSE(s.text.empty());
    EXPECT_EQ(s.text.find(".include"), std::string::npos);
    EXPECT_EQ(s.text.find('\r'), std::string::npos);
  }
}

}  // namespace
