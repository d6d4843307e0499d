// The ROM images of our own for the emulated C64 and 1541, assembled from the
// 64tass sources beside this header at build time.
//
// They are not copies of the Commodore ROMs: they provide the entry points,
// variables and behaviour that our own 6502 programs (the deterministic
// loader, the directory loaders, the change-disk engine) call, at the
// addresses those programs name. Each source says what it models and what not.
#pragma once

#include <cstdint>
#include <span>

namespace pw::emu {

inline constexpr std::size_t kDriveRomSize = 16384;  // $C000-$FFFF
inline constexpr std::size_t kC64BasicRomSize = 8192;  // $A000-$BFFF
inline constexpr std::size_t kC64KernalRomSize = 8192;  // $E000-$FFFF

[[nodiscard]] std::span<const uint8_t> driveRomImage();      // 16384 bytes, $C000-$FFFF
[[nodiscard]] std::span<const uint8_t> c64BasicRomImage();   // 8192 bytes, $A000-$BFFF
[[nodiscard]] std::span<const uint8_t> c64KernalRomImage();  // 8192 bytes, $E000-$FFFF

}  // namespace pw::emu
