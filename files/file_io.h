#pragma once
// Whole-file input and output. Writes are atomic: the bytes go to a temporary
// file in the target's folder, which is renamed over the target only when it
// is complete, so a failed write leaves the previous file intact.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pw {

struct IoError {
  std::string text;  // platform's error text with the path, e.g. "cannot open x.prg: No such file"
};

[[nodiscard]] bool fileExists(const std::string& path);  // a regular file (or link to one) at path

// Size of the file in bytes, or nullopt when it cannot be examined.
[[nodiscard]] std::optional<long long> fileSize(const std::string& path);

struct ReadResult {
  std::vector<std::uint8_t> bytes;
  std::optional<IoError> error;
};
[[nodiscard]] ReadResult readWholeFile(const std::string& path);

// Returns an error when the file could not be written; the target is then unchanged.
[[nodiscard]] std::optional<IoError> writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes);
[[nodiscard]] std::optional<IoError> writeFileAtomic(const std::string& path, const std::string& text);

// Text files of the system are 8-bit text with CR LF after every line, the last included.
[[nodiscard]] std::string joinLinesCrLf(const std::vector<std::string>& lines);
// Splits a text at CR LF, LF or CR; a final line ending adds no empty line.
[[nodiscard]] std::vector<std::string> splitLines(const std::string& text);

// The file-name part of a path: what follows the last '/', '\\' or drive ':'.
[[nodiscard]] std::string fileNamePart(const std::string& path);

}  // namespace pw
