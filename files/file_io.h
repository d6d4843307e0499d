#pragma once
// Whole-file input and output. Writes are atomic: the bytes go to a temporary
// file in the target's folder, which is renamed over the target only when it
// is complete, so a failed write leaves the previous file intact.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pw {

struct IoError {
  std::string text;  // platform's error text with the path, e.g. "cannot open x.prg: No such file"
};

// Paths are 8-bit text in the platform's own code page, exactly as the command
// line, the file dialogs and the project files hand them over (on Windows the
// ANSI code page, elsewhere the bytes as they are).
[[nodiscard]] std::filesystem::path nativePath(const std::string& path);
// The way back: a path of the system as the program's 8-bit text.
[[nodiscard]] std::string pathText(const std::filesystem::path& path);

[[nodiscard]] bool fileExists(const std::string& path);  // a regular file (or link to one) at path

// Size of the file in bytes, or nullopt when it cannot be examined.
[[nodiscard]] std::optional<long long> fileSize(const std::string& path);

struct ReadResult {
  std::vector<std::uint8_t> bytes;
  std::optional<IoError> error;
};
[[nodiscard]] ReadResult readWholeFile(const std::string& path);

// One look at a file that may be large: a single open, its size, and either
// all of its bytes (when it has at most wholeLimit bytes) or only its first
// headBytes bytes (fewer when it is shorter). A path that names no regular
// file is not found and is no error; a file that exists but cannot be opened
// or read is.
struct HeadOrWholeRead {
  bool found = false;               // a regular file (or a link to one) at the path
  bool opened = false;              // found and opened; error is then a read error
  bool whole = false;               // bytes hold the whole file as it was opened
  long long size = 0;               // the size when it was opened
  std::vector<std::uint8_t> bytes;  // fewer than expected when the file shrank meanwhile
  std::optional<IoError> error;     // not opened ("Cannot open file ...") or read failed ("Read error ...")
};
[[nodiscard]] HeadOrWholeRead readHeadOrWhole(const std::string& path, long long wholeLimit, std::size_t headBytes);

// Returns an error when the file could not be written; the target is then unchanged.
// One output of files/output_files.h: complete and flushed before it replaces the target.
[[nodiscard]] std::optional<IoError> writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes);
[[nodiscard]] std::optional<IoError> writeFileAtomic(const std::string& path, const std::string& text);

// Text files of the system are 8-bit text with CR LF after every line, the last included.
[[nodiscard]] std::string joinLinesCrLf(const std::vector<std::string>& lines);
// Splits a text at CR LF, LF or CR; a final line ending adds no empty line.
[[nodiscard]] std::vector<std::string> splitLines(const std::string& text);

// The file-name part of a path: what follows the last '/', '\\' or drive ':'.
[[nodiscard]] std::string fileNamePart(const std::string& path);

}  // namespace pw
