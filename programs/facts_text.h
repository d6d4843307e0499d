#pragma once
// The texts the windows show for file facts and disk usage. Kept beside the
// facts so the main window, the splitter and the tests agree on every blank.
#include <string>

#include "programs/file_facts.h"

namespace pw {

// Text of the last-block field before any file was shown, and after Clear All.
inline constexpr const char* kLastBlockBytesInitialText = "Last block bytes : 0";
// Text of the file-count field of an empty list.
inline constexpr const char* kFilesInitialText = "Files 0";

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
