#include "ui/source_texts.h"

#include <QRegularExpression>
#include <QStringList>
#include <cstddef>

extern const unsigned char pw_source_installer[];
extern const std::size_t pw_source_installer_size;
extern const unsigned char pw_source_drive[];
extern const std::size_t pw_source_drive_size;
extern const unsigned char pw_source_loader[];
extern const std::size_t pw_source_loader_size;
extern const unsigned char pw_source_changedisk_sync[];
extern const std::size_t pw_source_changedisk_sync_size;
extern const unsigned char pw_source_changedisk_wp[];
extern const std::size_t pw_source_changedisk_wp_size;
extern const unsigned char pw_source_changedisk_drive_common[];
extern const std::size_t pw_source_changedisk_drive_common_size;
extern const unsigned char pw_source_silent_dir[];
extern const std::size_t pw_source_silent_dir_size;
extern const unsigned char pw_source_demo[];
extern const std::size_t pw_source_demo_size;

namespace pw::ui {

namespace {

// The files are 8-bit text: one character per byte, so a save writes back the
// very bytes carried. CR LF line ends (a source edited on Windows) become LF.
QString carried(const unsigned char* bytes, std::size_t size) {
  QString text = QString::fromLatin1(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  text.replace("\r\n", "\n");
  return text;
}

// Include chains deeper than this are taken as a loop and left alone.
constexpr int kMaxIncludeDepth = 8;

QString withIncludes(const QString& text, const std::function<std::optional<QString>(const QString&)>& lookup,
                     int depth) {
  static const QRegularExpression includeLine(R"re(^\s*\.include\s+"([^"]+)"\s*(;.*)?$)re");
  QStringList lines = text.split('\n');
  const bool endsWithNewline = text.endsWith('\n');
  if (endsWithNewline) lines.removeLast();
  QStringList out;
  for (const QString& line : lines) {
    const QRegularExpressionMatch m = includeLine.match(line);
    std::optional<QString> included;
    if (m.hasMatch() && depth < kMaxIncludeDepth) included = lookup(m.captured(1));
    if (!included) {
      out << line;
      continue;
    }
    QString inner = withIncludes(*included, lookup, depth + 1);
    if (inner.endsWith('\n')) inner.chop(1);
    out << inner;
  }
  QString joined = out.join('\n');
  if (endsWithNewline) joined += '\n';
  return joined;
}

}  // namespace

QString withIncludesInPlace(const QString& text,
                            const std::function<std::optional<QString>(const QString&)>& lookup) {
  return withIncludes(text, lookup, 0);
}

namespace {

// The carried files by the names their includes use. A source that includes
// a file not among them keeps its include line, and the tests that assemble
// the saved text alone then fail.
std::optional<QString> carriedByName(const QString& name) {
  struct Named {
    const char* name;
    const unsigned char* bytes;
    const std::size_t* size;
  };
  static const Named kFiles[] = {
      {"installer.asm", pw_source_installer, &pw_source_installer_size},
      {"drive.asm", pw_source_drive, &pw_source_drive_size},
      {"loader.asm", pw_source_loader, &pw_source_loader_size},
      {"changedisk_sync.asm", pw_source_changedisk_sync, &pw_source_changedisk_sync_size},
      {"changedisk_wp.asm", pw_source_changedisk_wp, &pw_source_changedisk_wp_size},
      {"changedisk_drive_common.asm", pw_source_changedisk_drive_common, &pw_source_changedisk_drive_common_size},
      {"silent_dir.asm", pw_source_silent_dir, &pw_source_silent_dir_size},
  };
  for (const Named& f : kFiles)
    if (name == QLatin1String(f.name)) return carried(f.bytes, *f.size);
  return std::nullopt;
}

QString selfContained(const unsigned char* bytes, std::size_t size) {
  return withIncludesInPlace(carried(bytes, size), carriedByName);
}

}  // namespace

QString installerSource() { return selfContained(pw_source_installer, pw_source_installer_size); }
QString loaderSource() { return selfContained(pw_source_loader, pw_source_loader_size); }
QString syncChangeDiskSource() { return selfContained(pw_source_changedisk_sync, pw_source_changedisk_sync_size); }
QString demoSource() { return selfContained(pw_source_demo, pw_source_demo_size); }
QString writeProtectChangeDiskSource() {
  return selfContained(pw_source_changedisk_wp, pw_source_changedisk_wp_size);
}
QString silentDirSource() { return selfContained(pw_source_silent_dir, pw_source_silent_dir_size); }

}  // namespace pw::ui
