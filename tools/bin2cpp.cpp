// Host tool of the build: writes a binary file as a C++ byte array, so build
// products (templates, assembled 6502 programs) are carried inside the executable.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: pw_bin2cpp <input> <output.cpp> <symbol>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pw_bin2cpp: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string sym = argv[3];
  std::string text = "#include <cstddef>\nextern const unsigned char " + sym + "[];\nextern const std::size_t " + sym +
                     "_size;\nalignas(16) const unsigned char " + sym + "[] = {";
  char buf[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) text += "\n";
    std::snprintf(buf, sizeof buf, "%u,", bytes[i]);
    text += buf;
  }
  if (bytes.empty()) text += "0";
  text += "\n};\nconst std::size_t " + sym + "_size = " + std::to_string(bytes.size()) + ";\n";
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  return out ? 0 : 1;
}
