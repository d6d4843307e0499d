#pragma once
// The texts of file input and output errors, shared by the POSIX and the
// Windows side of file_io: "why" is the platform's own error text.
#include <string>

#include "files/file_io.h"

namespace pw::io_errors {

inline IoError cannotOpen(const std::string& path, const std::string& why) {
  return IoError{"Cannot open file \"" + path + "\". " + why};
}
inline IoError readError(const std::string& path) { return IoError{"Read error in file \"" + path + "\"."}; }
inline IoError cannotCreate(const std::string& path, const std::string& why) {
  return IoError{"Cannot create file \"" + path + "\". " + why};
}
inline IoError writeError(const std::string& path) { return IoError{"Write error in file \"" + path + "\"."}; }

}  // namespace pw::io_errors
