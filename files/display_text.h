#pragma once
// The texts the windows show for file facts and disk usage. Kept beside the
// facts so the main window, the splitter and the tests agree on every blank.
#include <string>
#include <string_view>

#include "files/file_facts.h"

namespace pw {

// Text of the last-block field before any file was shown, and after Clear All.
inline constexpr const char* kLastBlockBytesInitialText = "Last block bytes : 0";
// Text of the file-count field of an empty list.
inline constexpr const char* kFilesInitialText = "Files 0";

// Letters a-z turned into A-Z; every other byte unchanged (disk names, IDs, options and
// extensions are compared and stored this way, without a character-set conversion).
[[nodiscard]] std::string upperCaseAscii(std::string_view text);

// "$" and the value in capital hexadecimal, at least minDigits digits; a
// negative value shows its 8-digit two's complement (as a 32-bit setting does).
[[nodiscard]] std::string dollarHex(long long value, int minDigits);

// A text from outside (a path, a name from a project file) made safe for a
// terminal: control characters (C0, DEL and the C1 range in UTF-8) are shown
// as \xNN / \u00NN, so an ESC or BEL in a file name cannot move the cursor,
// change colours or ring; line feeds and tabs stay.
[[nodiscard]] std::string terminalText(std::string_view text);

// "$0801": an address, at least 4 digits ("$10052" once it passes $FFFF).
[[nodiscard]] std::string addressText(long long address);

// "Files 3".
[[nodiscard]] std::string filesCountText(int count);

// Main window and whole-file facts: "Last block bytes: 254" (no blank before the colon).
[[nodiscard]] std::string lastBlockBytesText(int lastBlockBytes);

// The splitter's two parts: "Last block bytes : 246" (a blank before the colon).
[[nodiscard]] std::string partLastBlockBytesText(int lastBlockBytes);

// The display fields of one file's facts, as the main window shows them.
struct FactsTexts {
  std::string bytes;           // "100"
  std::string blocks;          // "1"
  std::string loadAddress;     // "$0801"
  std::string endAddress;      // "$0863"
  std::string lastBlockBytes;  // "Last block bytes: 100"
};
[[nodiscard]] FactsTexts factsTexts(const FileFacts& facts);

}  // namespace pw
