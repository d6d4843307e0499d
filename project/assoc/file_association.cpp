// The Windows registration of ".C64LINK" and the choice of the platform's way.
#include "project/assoc/file_association.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "files/code_page.h"
#endif

namespace pw {

std::vector<RegistryDefaultValue> windowsAssociationKeys(const std::string& executablePath) {
  const std::string base = kProjectTypeBase;  // already in capitals
  const std::string typeKey = base + "file";
  return {
      {"." + base, typeKey},
      {typeKey, kProjectTypeDescription},
      {typeKey + "\\DefaultIcon", executablePath + ",0"},
      {typeKey + "\\shell\\open", "&Open"},
      {typeKey + "\\shell\\open\\command", "\"" + executablePath + "\" \"%1\""},
  };
}

#ifdef _WIN32
namespace {

// The key names and values are the program's 8-bit text (the executable path
// in the ANSI code page); the registry stores them as UTF-16.
std::optional<AssociationError> writeDefaultValue(const RegistryDefaultValue& row) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, widenCodePage(row.key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr);
  if (rc != ERROR_SUCCESS) {
    return AssociationError{"Failed to set data for '" + row.key + "': " + systemErrorText(static_cast<unsigned long>(rc))};
  }
  const std::wstring value = widenCodePage(row.value);
  rc = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) {
    return AssociationError{"Failed to set data for '" + row.key + "': " + systemErrorText(static_cast<unsigned long>(rc))};
  }
  return std::nullopt;
}

}  // namespace

std::optional<AssociationError> registerProjectFileType(const std::string& executablePath) {
  // Rows are written in order; the first failure stops, rows before it stay.
  for (const auto& row : windowsAssociationKeys(executablePath)) {
    if (auto error = writeDefaultValue(row)) return error;
  }
  return std::nullopt;
}

#elif defined(__APPLE__)

std::optional<AssociationError> registerProjectFileType(const std::string&) {
  // Finder learns document types from the application bundle's Info.plist, not from files a program writes.
  return AssociationError{"On macOS the .C64LINK type is registered by the application bundle, not by this button."};
}

#else

std::optional<AssociationError> registerProjectFileType(const std::string& executablePath) {
  std::string whyNot;
  const auto folders = xdgFoldersFromEnvironment(&whyNot);
  if (!folders) return AssociationError{whyNot};
  return registerXdgAssociation(*folders, executablePath);
}

#endif

}  // namespace pw
