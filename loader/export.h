#pragma once
// The export of the loader's two C64 programs: the installer and the resident
// loader, each moved to its chosen page and handed over as a program file
// (load address first). The 2 MHz option changes two bytes of the installer's
// drive code and nothing of the loader. Preparing works on values only; the
// caller decides where the files go (the command line into a folder, the
// window through its save dialogs).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "loader/build_pair.h"

namespace pw {

struct LoaderPairs {
  BuildPair installer;
  BuildPair loader;
  // File offset of the installer's LDA $1801 / ORA #$20 (the 2 MHz switch), from
  // its label list; nullopt when the list does not name it.
  std::optional<std::size_t> twoMhzOffset;
};

// The loader's two transfers. Timed: the drive sends its bit pairs at fixed
// cycles, so the C64 must keep sprites off and fine scroll 3 during loads.
// Paced: the C64 asks for every bit pair with a change of ATN, so any screen
// and any interrupts may run during loads (the drive must be alone on the bus).
enum class Transfer { Timed, Paced };

// "timed" / "paced".
[[nodiscard]] const char* transferName(Transfer transfer);
[[nodiscard]] std::optional<Transfer> transferFromName(const std::string& name);

struct LoaderExportChoice {
  unsigned installerStart = 0x0900;
  unsigned loaderStart = 0x0300;
  bool twoMhz = true;  // "Use 2MHZ in 1570/71"
  Transfer transfer = Transfer::Timed;
};

struct LoaderExport {
  enum class Status {
    Ready,        // both images made; nothing written yet
    NotOffered,   // a start address is not one of the offered pages: nothing may be written
    BuildsFaulty  // the carried builds are not sound pairs: an installation fault
  };
  Status status = Status::Ready;
  std::string message;  // why, when not Ready (names the offered ranges for NotOffered)

  std::vector<std::uint8_t> installer;  // program file at the installer's start
  std::vector<std::uint8_t> loader;     // program file at the loader's start
  std::string installerName;            // proposed file name without extension: "inst0900"
  std::string loaderName;               // "ldr0300"
};

// FOLDER/NAME as a path of the system; NAME alone for an empty folder.
[[nodiscard]] std::string pathInFolder(const std::string& folder, const std::string& name);

// "inst" / "ldr" followed by the start address in four upper-case hexadecimal
// digits; the paced builds add "p" ("inst0900p"), so the files of the two
// transfers never take each other's names.
[[nodiscard]] std::string proposedInstallerName(unsigned start, Transfer transfer = Transfer::Timed);
[[nodiscard]] std::string proposedLoaderName(unsigned start, Transfer transfer = Transfer::Timed);

// `pairs` are the builds of choice.transfer.
[[nodiscard]] LoaderExport prepareLoaderExport(const LoaderPairs& pairs, const LoaderExportChoice& choice);

struct LoaderExportWrite {
  std::string installerPath;
  std::string loaderPath;
  bool installerWritten = false;
  bool loaderWritten = false;
  std::optional<IoError> error;  // the write that failed
};

// Writes FOLDER/instXXXX.prg and FOLDER/ldrXXXX.prg together: both complete
// before either replaces its target, so a failure leaves both targets as they
// were (short of a failed rename between the two). Only for a Ready export.
[[nodiscard]] LoaderExportWrite writeLoaderExport(const LoaderExport& ready, const std::string& folder);

}  // namespace pw
