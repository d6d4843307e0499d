#pragma once
// The hidden option --render-png <folder>: every window drawn with a small
// sample project and saved as a PNG (for the README and for review).
#include <QString>

namespace pw::ui {

// Writes mainWindow.png, splitter.png, help.png, commandLine.png and disk_map.png into the
// folder; returns the process exit status.
[[nodiscard]] int renderScreenshots(const QString& folder);

}  // namespace pw::ui
