#pragma once
// Messages of a headless run: one per line on stderr. The texts separate their
// parts with carriage returns as a message box shows them; a terminal or a
// build log gets line feeds instead. Control characters that came in with a
// path or a name are shown escaped (terminalText).
#include <cstdio>
#include <string>

#include "base/ascii.h"
#include "base/message_port.h"

namespace pw {

class StderrMessages final : public MessagePort {
 public:
  void show(const std::string& text) override {
    std::string line = text;
    for (char& c : line) {
      if (c == '\r') c = '\n';
    }
    std::fprintf(stderr, "%s\n", terminalText(line).c_str());
    std::fflush(stderr);
  }
};

}  // namespace pw
