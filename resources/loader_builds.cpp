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
extern const unsigned char pw_loader_inst_paced_0900[];
extern const std::size_t pw_loader_inst_paced_0900_size;
extern const unsigned char pw_loader_inst_paced_0a00[];
extern const std::size_t pw_loader_inst_paced_0a00_size;
extern const unsigned char pw_loader_ldr_paced_0900[];
extern const std::size_t pw_loader_ldr_paced_0900_size;
extern const unsigned char pw_loader_ldr_paced_0a00[];
extern const std::size_t pw_loader_ldr_paced_0a00_size;
extern const unsigned char pw_loader_inst_labels[];
extern const std::size_t pw_loader_inst_labels_size;
extern const unsigned char pw_loader_inst_paced_labels[];
extern const std::size_t pw_loader_inst_paced_labels_size;

namespace pw {
namespace {

const std::array<NamedResource, 10> kBuilds{{
    {"inst_0900", pw_loader_inst_0900, &pw_loader_inst_0900_size},
    {"inst_0a00", pw_loader_inst_0a00, &pw_loader_inst_0a00_size},
    {"ldr_0900", pw_loader_ldr_0900, &pw_loader_ldr_0900_size},
    {"ldr_0a00", pw_loader_ldr_0a00, &pw_loader_ldr_0a00_size},
    {"inst_paced_0900", pw_loader_inst_paced_0900, &pw_loader_inst_paced_0900_size},
    {"inst_paced_0a00", pw_loader_inst_paced_0a00, &pw_loader_inst_paced_0a00_size},
    {"ldr_paced_0900", pw_loader_ldr_paced_0900, &pw_loader_ldr_paced_0900_size},
    {"ldr_paced_0a00", pw_loader_ldr_paced_0a00, &pw_loader_ldr_paced_0a00_size},
    {"inst_labels", pw_loader_inst_labels, &pw_loader_inst_labels_size},
    {"inst_paced_labels", pw_loader_inst_paced_labels, &pw_loader_inst_paced_labels_size},
}};

}  // namespace

std::span<const std::uint8_t> findLoaderBuild(std::string_view name) {
  return findNamedResource(kBuilds, name);
}

}  // namespace pw
