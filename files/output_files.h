#pragma once
// Writing several outputs of one run so that they match: an image and the
// include file that describes it, or the two parts of a split. Every output is
// written complete, flushed to the disk, into a temporary file beside its
// target; only when all of them are there do they replace their targets, one
// rename each. A failure before that leaves every target as it was. A replaced
// file keeps its permission bits (and, where allowed, its owner).
//
// A target that is a device or a pipe (/dev/null, /dev/stdout, a FIFO) cannot be
// replaced: its bytes are written into it directly, after every temporary file
// is complete and before any rename.
//
// The folders of the targets are locked while this runs, and several targets
// are replaced under a commit record, so that a kill at any moment leaves the
// old set or, once the folders are next locked, the new one (files/output_commit.h).
// A rename that fails after another puts the replaced targets back.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/file_io.h"

namespace pw {

struct OutputFile {
  std::string path;
  std::span<const std::uint8_t> bytes;
};

struct OutputsWritten {
  std::optional<IoError> error;           // the first failure; nullopt when all were written
  std::vector<std::string> replaced;      // targets that now hold the new bytes, in order
  std::vector<std::string> unchanged;     // targets that still hold what they held before
  // A replacement failed after an earlier one succeeded: the outputs no longer match.
  [[nodiscard]] bool mismatched() const { return error && !replaced.empty(); }
};

// Called just before a target is replaced; lets tests put a failure exactly there.
using BeforeReplace = std::function<void(const std::string& target)>;

[[nodiscard]] OutputsWritten writeOutputsTogether(std::span<const OutputFile> outputs,
                                                  const BeforeReplace& beforeReplace = nullptr);

// What a killed writer left beside `targets` is settled (its commit finished,
// or its temporary files removed) before anything reads them: `info` and a
// build call this first. Folders that cannot be locked are left as they are.
void settleOutputs(const std::vector<std::string>& targets);

// "The image "disk.D64" was not replaced (...): "tracks.INC" is new, "disk.D64" is old."
// names every file that is new and every file that is old after a mismatched write.
[[nodiscard]] std::string mismatchMessage(const OutputsWritten& written);

}  // namespace pw
