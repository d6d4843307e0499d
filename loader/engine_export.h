#pragma once
// The export of the change-disk engines and GET_SILENT_DIR as ready program
// files. Each routine is carried in three builds: at $0900 for a loader at
// $C000, one page up ($0A00), and for a loader one page up ($C100). A byte
// that differs between the first two is the high byte of an address inside
// the routine; one that differs between the first and the third the high
// byte of an address in the loader (its jump table or its buffer). Moving
// the routine to its page and pointing it at the loader's page adds the two
// page distances to those bytes: the same program 64tass makes from the
// source with MYCHGDSK / MYSILENTDIR and PROC2 defined, with no assembler.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_io.h"

namespace pw {

enum class EngineRoutine {
  Sync,          // SECONDSIDETEST, SYNC type (no write-protect sensor needed)
  WriteProtect,  // SECONDSIDETEST, write-protect type
  SilentDir      // GET_SILENT_DIR
};

inline constexpr unsigned kEngineFirstPage = 0x0900;   // the routine's page in the first build
inline constexpr unsigned kEngineLoaderPage = 0xC000;  // the loader's page in the first build

struct EngineBuilds {
  std::vector<std::uint8_t> first;       // at $0900, loader at $C000
  std::vector<std::uint8_t> routineUp;   // at $0A00, loader at $C000
  std::vector<std::uint8_t> loaderUp;    // at $0900, loader at $C100
  std::vector<std::uint8_t> shortText;   // at $0900 with a text of one character (engines only)
  std::vector<std::uint8_t> indicator;   // the indicator file (engines only)
};

// An engine's text ends its program file, ended by a 0 byte, and the drive
// part compares as many bytes as it has: 1 to 20 characters $20-$7E.
inline constexpr std::size_t kEngineTextMax = 20;

// nullopt when a build is not carried (an installation fault).
[[nodiscard]] std::optional<EngineBuilds> carriedEngineBuilds(EngineRoutine routine);

struct EnginePlacement {
  unsigned at;      // the routine's start (MYCHGDSK / MYSILENTDIR)
  unsigned loader;  // the resident loader's start (PROC2)
  std::string text; // an engine's awaited text (UNIQUE); empty: the sources' own
};
// The placements the sources name: the SYNC engine at $1F00 for a loader at
// $1B00 (the sample demo's layout), the write-protect engine at $1000 and
// GET_SILENT_DIR at $1100 for a loader at $0900.
[[nodiscard]] EnginePlacement defaultPlacement(EngineRoutine routine);

// "changedisk_sync.prg", "changedisk_wp.prg", "silent_dir.prg"; the sample
// demo takes the first by that name.
[[nodiscard]] std::string engineFileName(EngineRoutine routine);
inline constexpr const char* kIndicatorFileName = "indicator.prg";

struct EngineExport {
  enum class Status { Ready, NotOffered, BuildsFaulty };
  Status status = Status::Ready;
  std::string message;                   // why, when not Ready
  std::vector<std::uint8_t> program;     // the routine at its page
  std::vector<std::uint8_t> indicator;   // the engines' indicator file; empty for GET_SILENT_DIR
};

// The routine moved to `placement`. Both starts must be page starts. The
// routine goes at a page from $0200 up to below the I/O area or from $E000 up
// to below the hardware vectors at $FFFA, with every byte it reads there: an
// engine sends 256 bytes from inside its page, so the page after it is read
// too. It may not overlap the loader or its buffer (the page below it), of
// `loaderLength` bytes with its load address; the loader must be at one of
// the loader's offered pages (loader/pages.h). A text of an engine's own
// replaces the sources' in the engine and in its indicator file.
[[nodiscard]] EngineExport prepareEngineExport(EngineRoutine routine, const EngineBuilds& builds,
                                               const EnginePlacement& placement, std::size_t loaderLength);

// Writes FOLDER/<engineFileName> (and FOLDER/indicator.prg for an engine)
// together; the error of the write that failed.
[[nodiscard]] std::optional<IoError> writeEngineExport(const EngineExport& ready, EngineRoutine routine,
                                                       const std::string& folder);

}  // namespace pw
