#pragma once
// Reading a C64 program file: its facts from the two load-address bytes and
// its length, and its bytes when the whole file is wanted.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "programs/file_facts.h"

namespace pw {

// Facts of one program file, read from its first two bytes and its length.
// No file at the path: neither facts nor error (the display keeps its figures).
// A file that cannot be opened, or one shorter than its two address bytes: an error.
struct FactsResult {
  std::optional<FileFacts> facts;
  std::optional<IoError> error;
};
[[nodiscard]] FactsResult readFacts(const std::string& path);

// The facts and, when it has at most wholeLimit bytes, all bytes of a program
// file, from a single open. A larger file is not read beyond its load address;
// its facts come from its length. Missing file, open failure and a file shorter
// than two bytes give what readFacts gives; a file that changes while it is
// read is an error.
struct ProgramRead {
  std::optional<FileFacts> facts;
  std::optional<IoError> error;
  bool whole = false;               // bytes hold the whole file
  std::vector<std::uint8_t> bytes;  // the whole file when whole, else empty
};
[[nodiscard]] ProgramRead readProgram(const std::string& path, long long wholeLimit);

}  // namespace pw
