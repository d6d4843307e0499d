#pragma once
// Whether the window program can open a window here. On Linux and the other
// X11/Wayland systems the window toolkit aborts the program when it finds no
// display, so the command-line program looks first and answers with a message
// instead. Windows and macOS always have their desktop.
#include <string>

namespace pw {

struct DisplayCheck {
  bool available = true;
  std::string why;  // when not available: what was looked at, e.g. "DISPLAY is not set"
};

// Looks at QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY: a platform that needs
// no display (offscreen, minimal, vnc ...) is always available; a local X
// display or a Wayland display is available when its socket accepts a connection;
// a display on another host is trusted.
[[nodiscard]] DisplayCheck checkDisplay();

}  // namespace pw
