// A drive alone with our drive ROM, driven through its job queue and through
// the serial byte link as the C64's KERNAL would use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emu/machines/drive1541.h"
#include "emu/rom/rom_traps.h"
#include "emu/rom/serial_link.h"

namespace pw::emu::testing {

class DriveHarness {
 public:
  SerialByteLink link;
  Drive1541 drive;

  DriveHarness() {
    if (!loadDriveRom(drive)) throw std::runtime_error("drive ROM refused");
    installDriveTraps(drive, link);
    drive.reset();
    run(300'000);  // reset code, job loop timer running
  }

  void run(uint64_t cycles) {
    for (uint64_t i = 0; i < cycles; ++i) drive.tick();
  }

  // Runs job `code` on buffer `buffer` for track/sector; the result (1 OK,
  // 2+ errors), or 0 when it did not finish within `limit` cycles.
  int job(int buffer, uint8_t code, int track = 0, int sector = 0, uint64_t limit = 30'000'000) {
    drive.poke(static_cast<uint16_t>(6 + 2 * buffer), static_cast<uint8_t>(track));
    drive.poke(static_cast<uint16_t>(7 + 2 * buffer), static_cast<uint8_t>(sector));
    drive.poke(static_cast<uint16_t>(buffer), code);
    for (uint64_t i = 0; i < limit; i += 64) {
      run(64);
      const uint8_t r = drive.peek(static_cast<uint16_t>(buffer));
      if (r < 0x80) return r;
    }
    return 0;
  }

  [[nodiscard]] std::vector<uint8_t> buffer(int n) const {
    std::vector<uint8_t> out(256);
    for (int i = 0; i < 256; ++i) out[i] = drive.peek(static_cast<uint16_t>(0x300 + 256 * n + i));
    return out;
  }

  // Sends bytes to the drive on a secondary address byte ($6F command channel,
  // $Fx open), as LISTEN / SECOND / CIOUT / UNLSN do.
  void send(uint8_t secondary, const std::vector<uint8_t>& bytes) {
    if (!link.listen(8)) throw std::runtime_error("drive not present");
    link.second(secondary);
    for (uint8_t b : bytes) link.ciout(b);
    link.unlisten();
    run(20'000);
  }
  void send(uint8_t secondary, const std::string& text) { send(secondary, std::vector<uint8_t>(text.begin(), text.end())); }

  // Reads a channel as TALK / TKSA / ACPTR ... UNTLK do, up to EOI or a time-out.
  // *timedOut tells whether it ended without EOI.
  std::vector<uint8_t> read(uint8_t secondary, bool* timedOut = nullptr, std::size_t max = 100000) {
    std::vector<uint8_t> out;
    if (!link.talk(8)) throw std::runtime_error("drive not present");
    link.tksa(secondary);
    uint64_t now = 0;
    bool tout = false;
    while (out.size() < max) {
      uint8_t byte = 0;
      const auto r = link.acptr(now, &byte);
      if (r == SerialByteLink::Reply::NotYet) {
        run(50);
        now += 50;
        continue;
      }
      if (r == SerialByteLink::Reply::NoData) {
        tout = true;
        break;
      }
      out.push_back(byte);
      if (r == SerialByteLink::Reply::LastByte) break;
    }
    link.untalk();
    run(2000);
    if (timedOut) *timedOut = tout;
    return out;
  }

  std::string status() {
    const auto bytes = read(0x6F);
    return std::string(bytes.begin(), bytes.end());
  }
};

}  // namespace pw::emu::testing
