// Per-user registration of ".C64LINK" on XDG desktops (Linux, BSD): no
// administrator rights are needed, everything lands in the user's own folders.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "files/file_io.h"
#include "project/assoc/file_association.h"

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace pw {
namespace fs = std::filesystem;

namespace {

constexpr const char* kMimePackageFile = "platterwright-c64link.xml";
constexpr const char* kDefaultApplicationsSection = "[Default Applications]";

std::string environmentValue(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

// An XDG variable counts only when it holds an absolute path.
std::string absoluteOrEmpty(const std::string& path) { return !path.empty() && path.front() == '/' ? path : ""; }

std::string mimeIconName() {
  std::string name = kProjectMimeType;
  for (char& c : name)
    if (c == '/') c = '-';
  return name;
}

// Characters that force an argument of a desktop entry's Exec key into quotes.
bool isReservedInExec(char c) {
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  return reserved.find(c) != std::string::npos;
}

bool trimmedStartsWith(const std::string& line, const std::string& prefix) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.compare(i, prefix.size(), prefix) == 0;
}

bool isSectionHeader(const std::string& line) { return trimmedStartsWith(line, "["); }

std::optional<AssociationError> writeText(const std::string& path, const std::string& text) {
  const fs::path folder = fs::u8path(path).parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return AssociationError{"Cannot create folder \"" + folder.string() + "\". " + ec.message()};
  if (auto error = writeFileAtomic(path, text)) return AssociationError{error->text};
  return std::nullopt;
}

#ifndef _WIN32
// Runs a tool of the desktop's database (found in PATH) with one folder as its
// argument. A tool that is not installed is no error: the files are in place
// and the desktop reads them when it next rebuilds its caches.
std::optional<AssociationError> runCacheTool(const char* tool, const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string toolName = tool;
  std::string arg = folder;
  char* argv[] = {toolName.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, tool, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;  // not installed
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return std::nullopt;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return std::nullopt;  // not found by the shell path search
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return AssociationError{std::string(tool) + " failed on \"" + folder + "\" (exit status " +
                            std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")."};
  }
  return std::nullopt;
}
#endif

}  // namespace

std::optional<XdgFolders> xdgFoldersFromEnvironment(std::string* whyNot) {
  const std::string home = absoluteOrEmpty(environmentValue("HOME"));
  XdgFolders folders;
  folders.dataHome = absoluteOrEmpty(environmentValue("XDG_DATA_HOME"));
  folders.configHome = absoluteOrEmpty(environmentValue("XDG_CONFIG_HOME"));
  if (folders.dataHome.empty() && !home.empty()) folders.dataHome = home + "/.local/share";
  if (folders.configHome.empty() && !home.empty()) folders.configHome = home + "/.config";
  if (folders.dataHome.empty() || folders.configHome.empty()) {
    if (whyNot != nullptr) *whyNot = "Cannot register .C64LINK files: HOME is not set, so the user's folders are unknown.";
    return std::nullopt;
  }
  return folders;
}

std::string mimePackageXml() {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"") +
         kProjectMimeType +
         "\">\n"
         "    <comment>" +
         kProjectTypeDescription +
         "</comment>\n"
         "    <sub-class-of type=\"text/plain\"/>\n"
         "    <icon name=\"" +
         mimeIconName() +
         "\"/>\n"
         "    <glob pattern=\"*.c64link\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

std::string desktopExecLine(const std::string& executablePath) {
  // The program is always quoted; inside the quotes ", `, $ and \ take a
  // backslash, and % is doubled. The key's value is then a string, whose own
  // escapes (\\, \n, \t, \r) apply on top.
  bool needsQuotes = executablePath.empty();
  for (char c : executablePath) needsQuotes = needsQuotes || isReservedInExec(c);
  std::string quoted;
  for (char c : executablePath) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  if (needsQuotes) quoted = "\"" + quoted + "\"";
  std::string value;
  for (char c : quoted) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  return value + " %f";
}

std::string desktopEntryText(const std::string& executablePath) {
  return std::string(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Platterwright\n"
             "GenericName=C64 trackmo disk linker\n"
             "Comment=Links C64 program files into a D64 disk image for a trackmo demo\n"
             "Exec=") +
         desktopExecLine(executablePath) +
         "\n"
         "Icon=" +
         kIconName +
         "\n"
         "Terminal=false\n"
         "Categories=Development;\n"
         "MimeType=" +
         kProjectMimeType + ";\n";
}

std::string iconSvg() {
  // A 5.25" floppy: sleeve, hub hole and read slot, in the colours of the C64 start screen.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
         "  <rect x=\"4\" y=\"4\" width=\"56\" height=\"56\" rx=\"3\" fill=\"#352879\"/>\n"
         "  <circle cx=\"32\" cy=\"30\" r=\"9\" fill=\"#6c5eb5\"/>\n"
         "  <circle cx=\"32\" cy=\"30\" r=\"4\" fill=\"#ffffff\"/>\n"
         "  <rect x=\"28\" y=\"42\" width=\"8\" height=\"16\" rx=\"2\" fill=\"#6c5eb5\"/>\n"
         "  <rect x=\"8\" y=\"8\" width=\"14\" height=\"6\" fill=\"#ffffff\"/>\n"
         "</svg>\n";
}

std::string withDefaultApplication(const std::string& mimeappsList) {
  const std::string key = std::string(kProjectMimeType) + "=";
  const std::string entry = key + kDesktopEntryName;
  std::vector<std::string> lines = splitLines(mimeappsList);

  std::size_t section = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (trimmedStartsWith(lines[i], kDefaultApplicationsSection)) {
      section = i;
      break;
    }
  }
  if (section == lines.size()) {
    if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
    lines.emplace_back(kDefaultApplicationsSection);
    lines.push_back(entry);
  } else {
    std::size_t end = section + 1;
    while (end < lines.size() && !isSectionHeader(lines[end])) ++end;
    bool replaced = false;
    for (std::size_t i = section + 1; i < end; ++i) {
      if (trimmedStartsWith(lines[i], key)) {
        lines[i] = entry;
        replaced = true;
      }
    }
    if (!replaced) {
      std::size_t at = end;
      while (at > section + 1 && lines[at - 1].empty()) --at;  // keep blank lines before the next section
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    }
  }
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

XdgRegistrationPaths xdgRegistrationPaths(const XdgFolders& folders) {
  XdgRegistrationPaths p;
  p.mimePackage = folders.dataHome + "/mime/packages/" + kMimePackageFile;
  p.desktopEntry = folders.dataHome + "/applications/" + kDesktopEntryName;
  p.appIcon = folders.dataHome + "/icons/hicolor/scalable/apps/" + kIconName + ".svg";
  p.mimeIcon = folders.dataHome + "/icons/hicolor/scalable/mimetypes/" + mimeIconName() + ".svg";
  p.mimeappsList = folders.configHome + "/mimeapps.list";
  return p;
}

std::optional<AssociationError> registerXdgAssociation(const XdgFolders& folders, const std::string& executablePath) {
  const XdgRegistrationPaths paths = xdgRegistrationPaths(folders);
  if (auto e = writeText(paths.mimePackage, mimePackageXml())) return e;
  if (auto e = writeText(paths.desktopEntry, desktopEntryText(executablePath))) return e;
  if (auto e = writeText(paths.appIcon, iconSvg())) return e;
  if (auto e = writeText(paths.mimeIcon, iconSvg())) return e;

  std::string current;
  if (fileExists(paths.mimeappsList)) {
    ReadResult r = readWholeFile(paths.mimeappsList);
    if (r.error) return AssociationError{r.error->text};
    current.assign(r.bytes.begin(), r.bytes.end());
  }
  if (auto e = writeText(paths.mimeappsList, withDefaultApplication(current))) return e;

#ifndef _WIN32
  if (auto e = runCacheTool("update-mime-database", folders.dataHome + "/mime")) return e;
  if (auto e = runCacheTool("update-desktop-database", folders.dataHome + "/applications")) return e;
#endif
  return std::nullopt;
}

}  // namespace pw
