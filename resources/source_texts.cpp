#include "resources/source_texts.h"

#include <cstddef>

#include "resources/resource_names.h"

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
extern const unsigned char pw_source_changedisk_c64_common[];
extern const unsigned char pw_source_hardware[];
extern const std::size_t pw_source_hardware_size;
extern const unsigned char pw_source_loader_api[];
extern const std::size_t pw_source_loader_api_size;
extern const std::size_t pw_source_changedisk_c64_common_size;
extern const unsigned char pw_source_silent_dir[];
extern const std::size_t pw_source_silent_dir_size;
extern const unsigned char pw_source_demo[];
extern const std::size_t pw_source_demo_size;

namespace pw {

namespace {

// The files are 8-bit text: one character per byte, so a save writes back the
// very bytes carried. CR LF line ends (a source edited on Windows) become LF.
std::string carried(const unsigned char* bytes, std::size_t size) {
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') continue;
    text.push_back(static_cast<char>(bytes[i]));
  }
  return text;
}

// Include chains deeper than this are taken as a loop and left alone.
constexpr int kMaxIncludeDepth = 8;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The name of an include line `  .include "name"  ; comment`, or nullopt.
std::optional<std::string_view> includedName(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  constexpr std::string_view kDirective = ".include";
  if (line.substr(i, kDirective.size()) != kDirective) return std::nullopt;
  i += kDirective.size();
  const std::size_t blanks = i;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i == blanks || i >= line.size() || line[i] != '"') return std::nullopt;
  const std::size_t nameEnd = line.find('"', i + 1);
  if (nameEnd == std::string_view::npos || nameEnd == i + 1) return std::nullopt;
  std::size_t j = nameEnd + 1;
  while (j < line.size() && isBlank(line[j])) ++j;
  if (j < line.size() && line[j] != ';') return std::nullopt;
  return line.substr(i + 1, nameEnd - i - 1);
}

std::string withIncludes(const std::string& text,
                         const std::function<std::optional<std::string>(std::string_view)>& lookup, int depth) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool lineEnd = end != std::string::npos;
    if (!lineEnd) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    std::optional<std::string> included;
    if (depth < kMaxIncludeDepth)
      if (const auto name = includedName(line)) included = lookup(*name);
    if (included) {
      std::string inner = withIncludes(*included, lookup, depth + 1);
      if (!inner.empty() && inner.back() == '\n') inner.pop_back();
      out += inner;
    } else {
      out += line;
    }
    if (lineEnd) out += '\n';
    start = end + 1;
  }
  return out;
}

// The carried files by the names their includes use. A source that includes
// a file not among them keeps its include line, and the tests that assemble
// the saved text alone then fail.
const NamedResource kFiles[] = {
    {"installer.asm", pw_source_installer, &pw_source_installer_size},
    {"drive.asm", pw_source_drive, &pw_source_drive_size},
    {"loader.asm", pw_source_loader, &pw_source_loader_size},
    {"changedisk_sync.asm", pw_source_changedisk_sync, &pw_source_changedisk_sync_size},
    {"changedisk_wp.asm", pw_source_changedisk_wp, &pw_source_changedisk_wp_size},
    {"changedisk_drive_common.asm", pw_source_changedisk_drive_common, &pw_source_changedisk_drive_common_size},
    {"changedisk_c64_common.asm", pw_source_changedisk_c64_common, &pw_source_changedisk_c64_common_size},
    {"loader_api.asm", pw_source_loader_api, &pw_source_loader_api_size},
    {"hardware.asm", pw_source_hardware, &pw_source_hardware_size},
    {"silent_dir.asm", pw_source_silent_dir, &pw_source_silent_dir_size},
};

std::optional<std::string> carriedByName(std::string_view name) {
  for (const NamedResource& f : kFiles)
    if (name == f.name) return carried(f.bytes, *f.size);
  return std::nullopt;
}

std::string selfContained(const unsigned char* bytes, std::size_t size) {
  return withIncludesInPlace(carried(bytes, size), carriedByName);
}

}  // namespace

std::string withIncludesInPlace(const std::string& text,
                                const std::function<std::optional<std::string>(std::string_view)>& lookup) {
  return withIncludes(text, lookup, 0);
}

std::string installerSourceText() { return selfContained(pw_source_installer, pw_source_installer_size); }
std::string loaderSourceText() { return selfContained(pw_source_loader, pw_source_loader_size); }
std::string syncChangeDiskSourceText() {
  return selfContained(pw_source_changedisk_sync, pw_source_changedisk_sync_size);
}
std::string writeProtectChangeDiskSourceText() {
  return selfContained(pw_source_changedisk_wp, pw_source_changedisk_wp_size);
}
std::string silentDirSourceText() { return selfContained(pw_source_silent_dir, pw_source_silent_dir_size); }
std::string demoSourceText() { return selfContained(pw_source_demo, pw_source_demo_size); }

std::string savedSourceBytes(const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  std::size_t start = 0;
  const std::size_t end = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
  while (true) {
    const std::size_t lineEnd = std::min(text.find('\n', start), end);
    bytes.append(text, start, lineEnd - start);
    bytes += "\r\n";
    if (lineEnd >= end) break;
    start = lineEnd + 1;
  }
  return bytes;
}

std::optional<std::string> withPacedDefault(const std::string& text) {
  // The line of the source's .weak block that picks the timed transfer.
  constexpr std::string_view kTimed = "\nPACED = 0 ";
  const std::size_t at = text.find(kTimed);
  if (at == std::string::npos || text.find(kTimed, at + 1) != std::string::npos) return std::nullopt;
  std::string paced = text;
  paced[at + kTimed.size() - 2] = '1';
  return paced;
}

std::optional<std::vector<NamedSource>> loaderSources(SourceTransfer transfer) {
  std::string installer = installerSourceText(), loader = loaderSourceText();
  if (transfer == SourceTransfer::Paced) {
    auto pacedInstaller = withPacedDefault(installer), pacedLoader = withPacedDefault(loader);
    if (!pacedInstaller || !pacedLoader) return std::nullopt;
    installer = std::move(*pacedInstaller);
    loader = std::move(*pacedLoader);
  }
  return std::vector<NamedSource>{
      {std::string(kInstallerSourceName), std::move(installer)},
      {std::string(kLoaderSourceName), std::move(loader)},
      {std::string(kSyncEngineSourceName), syncChangeDiskSourceText()},
      {std::string(kDemoSourceName), demoSourceText()},
      {std::string(kWriteProtectEngineSourceName), writeProtectChangeDiskSourceText()},
      {std::string(kSilentDirSourceName), silentDirSourceText()},
  };
}

}  // namespace pw
