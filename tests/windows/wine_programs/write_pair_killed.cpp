// A Windows program for the tests under wine: writes two outputs together as
// a build writes its image and include file, and is killed by the system
// (TerminateProcess, no clean-up of any kind) just before the rename of the
// output numbered KILL-AT (0 or 1). The test then lets platterwright.exe
// settle the folder and checks the pair.
//   write_pair_killed KILL-AT FIRST-PATH FIRST-TEXT SECOND-PATH SECOND-TEXT
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/output_files.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fputs("usage: write_pair_killed KILL-AT FIRST-PATH FIRST-TEXT SECOND-PATH SECOND-TEXT\n", stderr);
    return 2;
  }
  const int killAt = std::atoi(argv[1]);
  const std::string first = argv[3], second = argv[5];
  const std::vector<pw::OutputFile> outputs{
      {argv[2], {reinterpret_cast<const std::uint8_t*>(first.data()), first.size()}},
      {argv[4], {reinterpret_cast<const std::uint8_t*>(second.data()), second.size()}}};
  const std::string killTarget = outputs[static_cast<std::size_t>(killAt)].path;
  const pw::OutputsWritten written = pw::writeOutputsTogether(outputs, [&](const std::string& target) {
    if (target == killTarget) TerminateProcess(GetCurrentProcess(), 9);
  });
  if (written.error) std::fprintf(stderr, "%s\n", written.error->text.c_str());
  return 1;  // not reached when the kill came
}
