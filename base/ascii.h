#pragma once
// Plain 8-bit text: letter case the way this program compares and stores
// names, and texts from outside made safe for a terminal.
#include <string>
#include <string_view>

namespace pw {

// Letters a-z turned into A-Z; every other byte unchanged (disk names, IDs, options and
// extensions are compared and stored this way, without a character-set conversion).
[[nodiscard]] std::string upperCaseAscii(std::string_view text);

// A text from outside (a path, a name from a project file) made safe for a
// terminal: control characters (C0, DEL and the C1 range in UTF-8) are shown
// as \xNN / \u00NN, so an ESC or BEL in a file name cannot move the cursor,
// change colours or ring; line feeds and tabs stay.
[[nodiscard]] std::string terminalText(std::string_view text);

}  // namespace pw
