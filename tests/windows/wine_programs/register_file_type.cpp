// A Windows program for the tests under wine: registers the ".C64LINK" project
// type with the same call as the window's "Bind C64LINK files" button, for the
// executable path given as its argument. Exit 0 when all five keys were
// written, 1 with the system's error text on stderr otherwise.
#include <cstdio>
#include <string>

#include "project/assoc/file_association.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: register_file_type EXECUTABLE-PATH\n", stderr);
    return 2;
  }
  if (const auto error = pw::registerProjectFileType(argv[1])) {
    std::fprintf(stderr, "%s\n", error->text.c_str());
    return 1;
  }
  return 0;
}
