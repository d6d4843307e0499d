#pragma once
// The 6502 sources the help window shows and saves, and the additional
// functions window shows: the very files the build assembles, carried inside
// the program. A source that includes others is carried with their text in
// place of each include line, so that the saved file assembles alone into the
// same bytes.
#include <QString>
#include <functional>
#include <optional>

namespace pw::ui {

// The installer PROC1 with the drive program inside it.
[[nodiscard]] QString installerSource();
// The resident loader PROC2.
[[nodiscard]] QString loaderSource();
// The change-disk engine of the SYNC type (no write-protect sensor needed).
[[nodiscard]] QString syncChangeDiskSource();
// The sample demo.
[[nodiscard]] QString demoSource();
// The change-disk engine of the write-protect type.
[[nodiscard]] QString writeProtectChangeDiskSource();
// GET_SILENT_DIR, the reader of the loader info block on 18/2.
[[nodiscard]] QString silentDirSource();

// Every line `.include "name"` (spaces before, a comment after allowed) is
// replaced by the text `lookup` gives for name, itself with its includes put
// in; a name lookup does not know keeps its line. Line ends are LF.
[[nodiscard]] QString withIncludesInPlace(const QString& text,
                                          const std::function<std::optional<QString>(const QString&)>& lookup);

}  // namespace pw::ui
