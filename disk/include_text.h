#pragma once
// The assembler include text of a trackmo disk: commented .BYTE tables in the
// order of sector 18/2, then four variables per file (start track, start
// sector, load address, length in blocks) that the demo uses to fill the
// loader's file record. Written for TASM-style assemblers (64tass reads it).
#include <string>
#include <vector>

#include "disk/loader_info_block.h"

namespace pw {

struct IncludeFile {
  LoaderInfoEntry facts;  // start track/sector, blocks modulo 256, load address
  std::string name;       // the file name as the list shows it
};

// One string per line, without line ends.
[[nodiscard]] std::vector<std::string> includeTextLines(const std::vector<IncludeFile>& files);

// The same lines joined by "\n" (saved with CR LF after every line).
[[nodiscard]] std::string includeText(const std::vector<IncludeFile>& files);

}  // namespace pw
