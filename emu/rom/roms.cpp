#include "emu/rom/roms.h"

#include <cstddef>

extern const unsigned char pw_drive_rom[];
extern const std::size_t pw_drive_rom_size;
extern const unsigned char pw_c64_basic_rom[];
extern const std::size_t pw_c64_basic_rom_size;
extern const unsigned char pw_c64_kernal_rom[];
extern const std::size_t pw_c64_kernal_rom_size;

namespace pw::emu {

std::span<const uint8_t> driveRomImage() { return {pw_drive_rom, pw_drive_rom_size}; }
std::span<const uint8_t> c64BasicRomImage() { return {pw_c64_basic_rom, pw_c64_basic_rom_size}; }
std::span<const uint8_t> c64KernalRomImage() { return {pw_c64_kernal_rom, pw_c64_kernal_rom_size}; }

}  // namespace pw::emu
