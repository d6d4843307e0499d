#pragma once
// The assembler include text of a trackmo disk: commented .BYTE tables in the
// order of sector 18/2, then four variables per file (start track, start
// sector, load address, length in blocks) that the demo uses to fill the
// loader's file record. The default text is written for TASM-style
// assemblers (64tass reads it); the same table can be written in the syntax of
// ACME, ca65, DASM or KickAssembler for demos assembled there.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/loader_info_block.h"

namespace pw {

struct IncludeFile {
  LoaderInfoEntry facts;  // start track/sector, blocks modulo 256, load address
  std::string name;       // the file name as the list shows it
  std::string label{};    // "" or the file's own name in the include text, beside FILEn
  // The change-disk indicator: the unique text's bytes (its ending 0 included)
  // that the engine compares with the indicator sector from offset 4; empty for other files.
  std::vector<std::uint8_t> indicatorText{};
};

// The assembler the include text is written for. Tass64 is the classic text
// (TASM, 64tass); the others carry the same comments and the same four
// variables per file, in their assembler's own syntax for comments and constants:
//   Acme     ";" comments, NAME = $01        (ACME's symbol list reads them back)
//   Ca65     ";" comments, NAME = $01        (ca65 with ld65, in any segment)
//   Dasm     ";" comments, NAME EQU $01      (labels in column 0 as DASM wants)
//   KickAss  "//" comments, .const NAME = $01
// Only the classic text keeps the five table names (TBTRCK ...) as live labels;
// since every table line is a comment they point at nothing, so the other
// syntaxes write them as comment headings and define nothing but the variables.
enum class IncludeSyntax { Tass64, Acme, Ca65, Dasm, KickAss };

// "64tass", "acme", "ca65", "dasm", "kickass" (any letter case).
[[nodiscard]] std::optional<IncludeSyntax> includeSyntaxNamed(std::string_view name);
[[nodiscard]] const char* includeSyntaxName(IncludeSyntax syntax);
inline constexpr IncludeSyntax kIncludeSyntaxes[] = {IncludeSyntax::Tass64, IncludeSyntax::Acme, IncludeSyntax::Ca65,
                                                     IncludeSyntax::Dasm, IncludeSyntax::KickAss};

// One string per line, without line ends.
[[nodiscard]] std::vector<std::string> includeTextLines(const std::vector<IncludeFile>& files,
                                                        IncludeSyntax syntax = IncludeSyntax::Tass64);

// The same lines joined by "\n" (saved with CR LF after every line).
[[nodiscard]] std::string includeText(const std::vector<IncludeFile>& files,
                                      IncludeSyntax syntax = IncludeSyntax::Tass64);

}  // namespace pw
