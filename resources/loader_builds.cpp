#include "resources/loader_builds.h"

#include <array>
#include <cstddef>

#include "resources/resource_names.h"

// The assembled builds, embedded at build time after the pair check.
extern const unsigned char pw_loader_inst_0900[];
extern const std::size_t pw_loader_inst_0900_size;
extern const unsigned char pw_loader_inst_0a00[];
extern const std::size_t pw_loader_inst_0a00_size;
extern const unsigned char pw_loader_ldr_0900[];
extern const std::size_t pw_loader_ldr_0900_size;
extern const unsigned char pw_loader_ldr_0a00[];
extern const std::size_t pw_loader_ldr_0a00_size;

namespace pw {
namespace {

struct NamedBuild {
  std::string_view name;  // lower case
  const unsigned char* bytes;
  const std::size_t* size;
};

const std::array<NamedBuild, 4> kBuilds{{
    {"inst_0900", pw_loader_inst_0900, &pw_loader_inst_0900_size},
    {"inst_0a00", pw_loader_inst_0a00, &pw_loader_inst_0a00_size},
    {"ldr_0900", pw_loader_ldr_0900, &pw_loader_ldr_0900_size},
    {"ldr_0a00", pw_loader_ldr_0a00, &pw_loader_ldr_0a00_size},
}};

}  // namespace

std::span<const std::uint8_t> findLoaderBuild(std::string_view name) {
  for (const NamedBuild& b : kBuilds)
    if (resourceNameMatches(name, b.name)) return {reinterpret_cast<const std::uint8_t*>(b.bytes), *b.size};
  return {};
}

}  // namespace pw
