#pragma once
// Registration of the project file type ".C64LINK" with the desktop, so that
// opening a project from the file manager starts the program with the project
// as its only argument.
//
// Windows: five default values under HKEY_CLASSES_ROOT (needs administrator
// rights). Linux and other XDG desktops: a per-user registration under the XDG
// data folder (a shared-mime-info type, a desktop entry, an icon) and the
// default-application choice in the user's mimeapps.list. Both are idempotent:
// registering twice leaves the same state; registering after the program moved
// points the association at the new place.
#include <optional>
#include <string>
#include <vector>

namespace pw {

inline constexpr const char* kProjectTypeBase = "C64LINK";
inline constexpr const char* kProjectTypeDescription = "File of programs Platterwright";

struct AssociationError {
  std::string text;  // the platform's error text, naming the key or file that failed
};

// ---- Windows registry ------------------------------------------------------

struct RegistryDefaultValue {
  std::string key;    // relative to HKEY_CLASSES_ROOT
  std::string value;  // the key's default (unnamed) REG_SZ value
};

// The five keys in the order they are written.
[[nodiscard]] std::vector<RegistryDefaultValue> windowsAssociationKeys(const std::string& executablePath);

// ---- XDG desktops ----------------------------------------------------------

inline constexpr const char* kProjectMimeType = "application/x-platterwright-project";
inline constexpr const char* kDesktopEntryName = "platterwright.desktop";
inline constexpr const char* kIconName = "platterwright";

struct XdgFolders {
  std::string dataHome;    // $XDG_DATA_HOME, default $HOME/.local/share
  std::string configHome;  // $XDG_CONFIG_HOME, default $HOME/.config
};

// The user's folders from the environment; an error when neither the XDG
// variables nor HOME say where they are.
[[nodiscard]] std::optional<XdgFolders> xdgFoldersFromEnvironment(std::string* whyNot = nullptr);

// The texts the registration writes; pure, for tests and for the writer.
[[nodiscard]] std::string mimePackageXml();
[[nodiscard]] std::string desktopEntryText(const std::string& executablePath);
[[nodiscard]] std::string iconSvg();
// mimeapps.list with the default application of the project type set to our
// desktop entry; every other line is kept as it was.
[[nodiscard]] std::string withDefaultApplication(const std::string& mimeappsList);
// The Exec= command line of a desktop entry: the program, then %f (one file).
[[nodiscard]] std::string desktopExecLine(const std::string& executablePath);

// Files written by the XDG registration, relative to the folders.
struct XdgRegistrationPaths {
  std::string mimePackage;     // <data>/mime/packages/platterwright-c64link.xml
  std::string desktopEntry;    // <data>/applications/platterwright.desktop
  std::string appIcon;         // <data>/icons/hicolor/scalable/apps/platterwright.svg
  std::string mimeIcon;        // <data>/icons/hicolor/scalable/mimetypes/application-x-platterwright-project.svg
  std::string mimeappsList;    // <config>/mimeapps.list
};
[[nodiscard]] XdgRegistrationPaths xdgRegistrationPaths(const XdgFolders& folders);

// Writes the registration and refreshes the user's mime database (and the
// desktop-entry cache) with the shared-mime-info tools when they are installed.
[[nodiscard]] std::optional<AssociationError> registerXdgAssociation(const XdgFolders& folders,
                                                                     const std::string& executablePath);

// ---- The platform's registration ---------------------------------------------

// Windows: the registry keys; macOS: an error (the bundle declares the type);
// elsewhere: the XDG registration for the user.
[[nodiscard]] std::optional<AssociationError> registerProjectFileType(const std::string& executablePath);

}  // namespace pw
