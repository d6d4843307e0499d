#pragma once
// The builds of the loader's C64 programs carried inside the program,
// looked up by name without regard to letter case: "inst_0900", "inst_0a00"
// (the installer assembled at $0900 and at $0A00) and "ldr_0900", "ldr_0a00"
// (the resident loader), with the timed transfer; "inst_paced_0900" and so on
// with the paced one. Each is a program file, load address first. The build
// checked each pair before embedding it (equal lengths, differences of +1).
// "inst_labels" and "inst_paced_labels" are the installers' label lists (64tass
// text, one "NAME = value" a line).
#include <cstdint>
#include <span>
#include <string_view>

namespace pw {

// An empty span when no build of that name is carried.
[[nodiscard]] std::span<const std::uint8_t> findLoaderBuild(std::string_view name);

}  // namespace pw
