// The Windows registration of ".C64LINK" and the choice of the platform's way.
#include "project/assoc/file_association.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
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

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string systemErrorText(LONG code) {
  char* buffer = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string text = n != 0 && buffer != nullptr ? std::string(buffer, n) : "error " + std::to_string(code);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::optional<AssociationError> writeDefaultValue(const RegistryDefaultValue& row) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, widen(row.key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr);
  if (rc != ERROR_SUCCESS) {
    return AssociationError{"Failed to set data for '" + row.key + "': " + systemErrorText(rc)};
  }
  const std::wstring value = widen(row.value);
  rc = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) {
    return AssociationError{"Failed to set data for '" + row.key + "': " + systemErrorText(rc)};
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
