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

namespace {

TEST(SourceTexts, ThePacedDefaultChangesTheOneLineThatPicksTheTransfer) {
  const struct {
    const char* text;
    const char* paced;  // nullptr: refused
  } cases[] = {
      {"BASE = $0900\nPACED = 0                        ; 1: paced\n", "BASE = $0900\nPACED = 1                        ; 1: paced\n"},
      {"BASE = $0900\n", nullptr},                            // no such line
      {"x\nPACED = 0 ; a\nPACED = 0 ; b\n", nullptr},       // two: which one?
      {"x\nMYPACED = 0 ; a\n", nullptr},                    // another name
  };
  for (const auto& c : cases) {
    const auto got = pw::withPacedDefault(c.text);
    if (c.paced == nullptr) EXPECT_FALSE(got.has_value()) << c.text;
    else EXPECT_EQ(got.value_or(""), c.paced) << c.text;
  }
  // Both carried sets: the paced one differs from the timed one in the installer and the loader only.
  const auto timed = pw::loaderSources(pw::SourceTransfer::Timed);
  const auto paced = pw::loaderSources(pw::SourceTransfer::Paced);
  ASSERT_TRUE(timed && paced);
  ASSERT_EQ(timed->size(), paced->size());
  for (std::size_t i = 0; i < timed->size(); ++i) {
    EXPECT_EQ((*timed)[i].fileName, (*paced)[i].fileName);
    EXPECT_EQ((*timed)[i].text != (*paced)[i].text, i < 2) << (*timed)[i].fileName;
  }
}

}  // namespace
