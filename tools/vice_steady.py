"""Makes a vicemon session steady on a busy machine (used by the VICE lanes).

vicemon drops stale monitor output for 10 ms before each command. On a loaded machine the
second prompt that follows a stop of the emulation can come later than that; the next
command then takes the stale prompt for its own and returns before VICE has done it (a
memory dump whose file is not there yet). steady() waits until the monitor has been quiet
for a while instead, and takes a dump or a screenshot again when its file did not come.
Its monitor port comes from the process number, so two lanes run at once can meet on one
port (one then talks to the other's VICE): steady() asks the system for a free port and
starts VICE again on another one when its monitor did not answer.
"""
import os
import socket
import subprocess
import time

QUIET_S = 0.05  # the monitor counts as quiet after this long without output
TRIES = 5


def steady(vicemon):
    vice = vicemon.Vice
    if getattr(vice, "_pw_steady", False):
        return vicemon
    plain_mem, plain_screenshot, plain_start = vice.mem, vice.screenshot, vice.start

    def free_port():
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
            probe.bind(("127.0.0.1", 0))
            return probe.getsockname()[1]

    def start(self):
        for attempt in range(TRIES):
            self.port = free_port()
            try:
                return plain_start(self)
            except (OSError, RuntimeError):
                if self.proc is not None:
                    self.proc.kill()
                    try:
                        self.proc.wait(10)
                    except subprocess.TimeoutExpired:
                        pass
                if self.sock is not None:
                    self.sock.close()
                    self.sock = None
                if attempt == TRIES - 1:
                    raise
                time.sleep(0.5)

    def drain(self):
        self.sock.setblocking(False)
        try:
            while True:
                time.sleep(QUIET_S)
                got = b""
                try:
                    while True:
                        chunk = self.sock.recv(65536)
                        if not chunk:
                            break
                        got += chunk
                except (BlockingIOError, OSError):
                    pass
                if not got:
                    break
        finally:
            self.sock.setblocking(True)

    def mem(self, addr, n, dev="c"):
        for attempt in range(TRIES):
            try:
                return plain_mem(self, addr, n, dev)
            except (FileNotFoundError, RuntimeError):
                if attempt == TRIES - 1:
                    raise
                time.sleep(0.2)

    def screenshot(self, path):
        for _ in range(TRIES):
            if os.path.exists(path):
                os.remove(path)
            plain_screenshot(self, path)
            for _ in range(50):
                if os.path.exists(path) and os.path.getsize(path) > 0:
                    time.sleep(QUIET_S)  # let VICE finish the file
                    return
                time.sleep(0.1)
        raise RuntimeError("VICE wrote no screenshot " + path)

    vice.drain, vice.mem, vice.screenshot, vice.start = drain, mem, screenshot, start
    vice._pw_steady = True
    return vicemon
