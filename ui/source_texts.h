#pragma once
// The 6502 sources the help window shows and saves, and the additional
// functions window shows: the texts of resources/source_texts.h as the
// windows hold them.
#include <QString>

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

}  // namespace pw::ui
