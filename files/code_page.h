#pragma once
// Windows only: the program's 8-bit text (paths, messages, registry values) is
// in the ANSI code page, as the C runtime hands over the command line and the
// window toolkit's local 8-bit conversion gives file-dialog paths. The system's
// wide-character calls need UTF-16; these two convert between them.
#if defined(_WIN32)
#include <string>

namespace pw {

[[nodiscard]] std::wstring widenCodePage(const std::string& text);
[[nodiscard]] std::string narrowCodePage(const std::wstring& text);

// The system's text for an error code of GetLastError() or a registry call,
// without the trailing line break.
[[nodiscard]] std::string systemErrorText(unsigned long code);

}  // namespace pw
#endif
