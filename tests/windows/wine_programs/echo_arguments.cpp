// A Windows program for the tests under wine: stands in for the window program
// beside platterwright.exe. It writes the arguments it got, one per line, to
// "arguments.txt" in the current folder and ends with exit status 3, so a test
// sees what was handed over and that the status came back.
#include <cstdio>

int main(int argc, char** argv) {
  std::FILE* out = std::fopen("arguments.txt", "wb");
  if (out == nullptr) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  return std::fclose(out) == 0 ? 3 : 1;
}
