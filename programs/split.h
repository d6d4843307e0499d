#pragma once
// Cutting a program file in two at a split point P: the first part is the
// first P bytes (the load address and P - 2 data bytes), the second part gets
// the address at which its first byte belonged, L + P - 2, and the rest.
// Each part holds at least one data byte, so P runs from 3 to N - 1.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "programs/file_facts.h"
#include "files/file_io.h"
#include "base/message_port.h"

namespace pw {

// Largest file the splitter and the load-address change take.
inline constexpr long long kMaxUtilityFileSize = 100000;
inline constexpr long long kMinSplitPoint = 3;
inline constexpr long long kMinSplittableSize = 4;

// "Error - file is to big!!! - 100001 bytes"
[[nodiscard]] std::string fileTooBigMessage(long long size);
// The report for a file that offers no split point.
[[nodiscard]] std::string fileTooShortToSplitMessage(long long size);

[[nodiscard]] constexpr bool canSplit(long long size) { return size >= kMinSplittableSize; }
// N div 2, kept within 3..N - 1 (3 for files too short to split).
[[nodiscard]] long long initialSplitPoint(long long size);
[[nodiscard]] long long maxSplitPoint(long long size);  // N - 1

// The facts of the whole file and of both parts at split point P.
struct SplitView {
  unsigned loadAddress = 0;  // L
  long long size = 0;        // N
  long long point = 0;       // P
  FileFacts whole;
  FileFacts first;           // P bytes at L, ends at L + P - 2
  FileFacts second;          // N - P + 2 bytes at L + P - 2 (not reduced to 16 bits here)
};
[[nodiscard]] SplitView splitView(unsigned loadAddress, long long size, long long point);

// The two part files of `source` at `point` (3..N - 1); the second part's address
// keeps only its low 16 bits. Empty parts when the point is out of range.
struct SplitParts {
  std::vector<std::uint8_t> first;
  std::vector<std::uint8_t> second;
};
[[nodiscard]] SplitParts splitBytes(std::span<const std::uint8_t> source, long long point);

// The save, step by step, so the window can ask for the second name after the
// first part is written: prepareSplit reads the source whole (before anything is
// written, so a part may replace the source itself) and checks the limits; the
// parts are then written with writeFileAtomic.
struct PreparedSplit {
  enum class Status { Ready, TooBig, TooShort, BadPoint, ReadError };
  Status status = Status::Ready;
  long long size = 0;                // N, also when refused (the window shows it in its caption)
  SplitParts parts;                  // when Ready
  std::optional<IoError> error;      // when ReadError
};
// Messages: too big / too short through `messages`; a read failure comes back as error.
[[nodiscard]] PreparedSplit prepareSplit(const std::string& sourcePath, long long point, MessagePort& messages);

// Both steps in one for callers that know both names: nullopt second name writes
// only the first part. Both parts replace their targets together (files/output_files.h).
// Returns the first I/O failure; nothing is written when the source is refused
// or unreadable, or when a part cannot be written.
struct SplitSave {
  PreparedSplit::Status status = PreparedSplit::Status::Ready;
  bool firstWritten = false;
  bool secondWritten = false;
  std::optional<IoError> error;
};
[[nodiscard]] SplitSave saveSplitFiles(const std::string& sourcePath, long long point, const std::string& firstPath,
                                       const std::optional<std::string>& secondPath, MessagePort& messages);

}  // namespace pw
