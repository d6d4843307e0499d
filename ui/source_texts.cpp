#include "ui/source_texts.h"

#include "resources/source_texts.h"

namespace pw::ui {

namespace {
QString text(const std::string& latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}
}  // namespace

QString installerSource() { return text(installerSourceText()); }
QString loaderSource() { return text(loaderSourceText()); }
QString syncChangeDiskSource() { return text(syncChangeDiskSourceText()); }
QString demoSource() { return text(demoSourceText()); }
QString writeProtectChangeDiskSource() { return text(writeProtectChangeDiskSourceText()); }
QString silentDirSource() { return text(silentDirSourceText()); }

}  // namespace pw::ui
