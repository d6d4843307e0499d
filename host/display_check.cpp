#include "host/display_check.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#if !defined(_WIN32) && !defined(__APPLE__)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace pw {

#if defined(_WIN32) || defined(__APPLE__)

DisplayCheck checkDisplay() { return DisplayCheck{}; }

#else

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Connects to a Unix socket at `path`; a leading '@' names the abstract namespace
// (where X servers on Linux also listen).
bool socketAccepts(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  if (path[0] == '@') address.sun_path[0] = '\0';
  else ++length;  // the terminating zero of a path name
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return connected;
}

// DISPLAY is "[host]:number[.screen]"; an empty host or "unix" means the local
// server's socket /tmp/.X11-unix/X<number>.
DisplayCheck checkX11(const std::string& display) {
  const auto colon = display.rfind(':');
  if (colon == std::string::npos) return {false, "DISPLAY=" + display + " names no display"};
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return {};  // a display on another host: the toolkit finds out
  std::string number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
    return {false, "DISPLAY=" + display + " names no display"};
  const std::string socket = "/tmp/.X11-unix/X" + number;
  if (socketAccepts(socket) || socketAccepts("@" + socket)) return {};
  return {false, "no X server answers on DISPLAY=" + display};
}

DisplayCheck checkWayland(const std::string& display) {
  std::string socket = display;
  if (socket.front() != '/') {
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) return {false, "WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR is not"};
    socket = runtime + "/" + display;
  }
  if (socketAccepts(socket)) return {};
  return {false, "no Wayland compositor answers on WAYLAND_DISPLAY=" + display};
}

}  // namespace

DisplayCheck checkDisplay() {
  const std::string platform = environment("QT_QPA_PLATFORM");
  const std::string wayland = environment("WAYLAND_DISPLAY");
  const std::string x11 = environment("DISPLAY");
  const std::string_view chosen = std::string_view(platform).substr(0, platform.find(':'));
  if (!chosen.empty() && chosen != "xcb" && chosen.rfind("wayland", 0) != 0) return {};  // needs no display
  if (chosen == "xcb") return x11.empty() ? DisplayCheck{false, "DISPLAY is not set"} : checkX11(x11);
  if (!chosen.empty()) return wayland.empty() ? DisplayCheck{false, "WAYLAND_DISPLAY is not set"} : checkWayland(wayland);
  // No platform chosen: the toolkit takes Wayland when it is there, else X11.
  DisplayCheck waylandCheck{false, "WAYLAND_DISPLAY is not set"};
  if (!wayland.empty()) {
    waylandCheck = checkWayland(wayland);
    if (waylandCheck.available) return waylandCheck;
  }
  if (!x11.empty()) return checkX11(x11);
  if (!wayland.empty()) return waylandCheck;
  return {false, "neither DISPLAY nor WAYLAND_DISPLAY is set"};
}

#endif

}  // namespace pw
