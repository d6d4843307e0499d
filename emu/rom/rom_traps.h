// Loading our ROM layers into the emulated machines and installing the C++
// traps of the serial byte link (serial_link.h).
#pragma once

#include <cstdint>

#include "emu/machines/c64.h"
#include "emu/machines/drive1541.h"
#include "emu/machines/machine_pair.h"
#include "emu/rom/roms.h"
#include "emu/rom/serial_link.h"

namespace pw::emu {

// Entry points of our ROMs that the harness and tests may trap or call.
namespace rom {
// Drive: the serial byte link.
inline constexpr uint16_t kDriveSerGet = 0xFF00;
inline constexpr uint16_t kDriveSerPut = 0xFF03;
inline constexpr uint16_t kDriveSerNone = 0xFF06;
// C64 KERNAL: the serial bus byte routines (the jump table leads here).
inline constexpr uint16_t kTalk = 0xED09;
inline constexpr uint16_t kListen = 0xED0C;
inline constexpr uint16_t kSecond = 0xEDB9;
inline constexpr uint16_t kTksa = 0xEDC7;
inline constexpr uint16_t kCiout = 0xEDDD;
inline constexpr uint16_t kUntlk = 0xEDEF;
inline constexpr uint16_t kUnlsn = 0xEDFE;
inline constexpr uint16_t kAcptr = 0xEE13;
// C64 BASIC: READY (prints "READY.") and the direct-mode loop, where BASIC
// waits for a typed line: a test can wait for the CPU to get there.
inline constexpr uint16_t kBasicReady = 0xA474;
inline constexpr uint16_t kBasicMain = 0xA480;
// C64 variables.
inline constexpr uint16_t kStatus = 0x0090;
inline constexpr uint16_t kDeviceNumber = 0x00BA;
inline constexpr uint16_t kKeyBuffer = 0x0277;
inline constexpr uint16_t kKeyCount = 0x00C6;
}  // namespace rom

// Loads the 16 KiB drive ROM; false if the machine refused it.
[[nodiscard]] bool loadDriveRom(Drive1541& drive);
// Loads BASIC and KERNAL; false if the machine refused them.
[[nodiscard]] bool loadC64Roms(C64& c64);

// The traps of each side; `link` must outlive the machine's use of them.
void installDriveTraps(Drive1541& drive, SerialByteLink& link);
void installC64Traps(C64& c64, SerialByteLink& link);

// A C64 and drive with our ROMs and the byte link between them: ROMs loaded,
// traps installed, both machines reset; the drive answers on the link while
// pair.driveAttached is true. `link` must outlive `pair`'s use.
[[nodiscard]] bool attachRomLayers(MachinePair& pair, SerialByteLink& link);

}  // namespace pw::emu
