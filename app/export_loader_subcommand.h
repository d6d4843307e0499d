#pragma once
// `platterwright export-loader`: the installer and the resident loader of the
// deterministic loader, moved to the chosen pages and written as program files.
#include <string>
#include <vector>

#include "base/message_port.h"

namespace pw::app {

inline constexpr const char* kExportLoaderUsage =
    "  platterwright export-loader [--installer ADDR] [--loader ADDR] [--no-2mhz]\n"
    "                              [--transfer timed|paced] [--output-dir DIR]\n"
    "      Writes DIR/instXXXX.prg and DIR/ldrXXXX.prg: the loader's installer (default $0900)\n"
    "      and resident loader (default $0300; its buffer is the page below it), moved to the\n"
    "      given pages. ADDR is hexadecimal with \"$\" or \"0x\" ($C000, 0xE100). --no-2mhz leaves\n"
    "      a 1570/1571 at its 1 MHz clock. --transfer timed (the default) needs sprites off and\n"
    "      fine scroll 3 during loads; --transfer paced loads under any screen and interrupts and\n"
    "      writes DIR/instXXXXp.prg and DIR/ldrXXXXp.prg. DIR defaults to the current folder; it\n"
    "      must exist.\n";

// `args` are the arguments behind "export-loader". Returns the exit status:
// 0 both files written, 1 refused or not written (nothing written on a
// refusal), 2 a usage problem; --help prints the usage and returns 0.
[[nodiscard]] int runExportLoader(const std::vector<std::string>& args, MessagePort& messages);

}  // namespace pw::app
