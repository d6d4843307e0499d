#pragma once
// The 6502 sources the program carries and hands out as texts: the very files
// the build assembles. A source that includes others is given with their text
// in place of each include line, so that a saved file assembles alone into
// the same bytes. Texts are 8-bit, one character per byte, with LF line ends;
// savedSourceBytes() makes them the CR LF files the windows save.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// The installer PROC1 with the drive program inside it.
[[nodiscard]] std::string installerSourceText();
// The resident loader PROC2.
[[nodiscard]] std::string loaderSourceText();
// The change-disk engine of the SYNC type (no write-protect sensor needed).
[[nodiscard]] std::string syncChangeDiskSourceText();
// The change-disk engine of the write-protect type.
[[nodiscard]] std::string writeProtectChangeDiskSourceText();
// GET_SILENT_DIR, the reader of the loader info block on 18/2.
[[nodiscard]] std::string silentDirSourceText();
// The sample demo; empty in a build without it.
[[nodiscard]] std::string demoSourceText();

// Every line `.include "name"` (spaces before, a comment after allowed) is
// replaced by the text `lookup` gives for name, itself with its includes put
// in; a name lookup does not know keeps its line. Line ends are LF.
[[nodiscard]] std::string withIncludesInPlace(const std::string& text,
                                              const std::function<std::optional<std::string>(std::string_view)>& lookup);

// A source as the windows save it: every line, the last one included, ending
// in CR LF (a final line end of the text adds no empty line).
[[nodiscard]] std::string savedSourceBytes(const std::string& text);

// The transfer a loader source set is written for.
enum class SourceTransfer { Timed, Paced };

// One source under the name it is saved as.
struct NamedSource {
  std::string fileName;  // "DETERM_PROC1.ASM"
  std::string text;      // LF line ends; empty when this build does not carry it
};

// The file names of the saved sources: the help window's four saves and the
// names the additional functions window's two texts are written under.
inline constexpr std::string_view kInstallerSourceName = "DETERM_PROC1.ASM";
inline constexpr std::string_view kLoaderSourceName = "DETERM_PROC2.ASM";
inline constexpr std::string_view kSyncEngineSourceName = "CHANGEDISK_ENGINE.ASM";
inline constexpr std::string_view kDemoSourceName = "DEMO_DETERM_LOADER.ASM";
inline constexpr std::string_view kWriteProtectEngineSourceName = "CHANGEDISK_ENGINE_WP.ASM";
inline constexpr std::string_view kSilentDirSourceName = "GET_SILENT_DIR.ASM";

// The installer's or the loader's source with the paced transfer as its
// default (its `PACED = 0` line set to 1), so that it assembles alone into
// the paced build; nullopt when the text has no such line.
[[nodiscard]] std::optional<std::string> withPacedDefault(const std::string& text);

// Every source of the loader for that transfer, in the order of the windows:
// installer, loader, SYNC engine, demo, write-protect engine, GET_SILENT_DIR.
// The paced set differs in the installer's and the loader's default only; the
// engines, GET_SILENT_DIR and the sample demo are the same for both. nullopt
// when this program carries no loader sources for that transfer.
[[nodiscard]] std::optional<std::vector<NamedSource>> loaderSources(SourceTransfer transfer);

}  // namespace pw
