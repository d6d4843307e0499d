#include "resources/engine_builds.h"

#include <array>
#include <cstddef>

#include "resources/resource_names.h"

// The assembled builds, embedded at build time.
extern const unsigned char pw_engine_sync_0900_c000[];
extern const std::size_t pw_engine_sync_0900_c000_size;
extern const unsigned char pw_engine_sync_0a00_c000[];
extern const std::size_t pw_engine_sync_0a00_c000_size;
extern const unsigned char pw_engine_sync_0900_c100[];
extern const std::size_t pw_engine_sync_0900_c100_size;
extern const unsigned char pw_engine_wp_0900_c000[];
extern const std::size_t pw_engine_wp_0900_c000_size;
extern const unsigned char pw_engine_wp_0a00_c000[];
extern const std::size_t pw_engine_wp_0a00_c000_size;
extern const unsigned char pw_engine_wp_0900_c100[];
extern const std::size_t pw_engine_wp_0900_c100_size;
extern const unsigned char pw_engine_silent_0900_c000[];
extern const std::size_t pw_engine_silent_0900_c000_size;
extern const unsigned char pw_engine_silent_0a00_c000[];
extern const std::size_t pw_engine_silent_0a00_c000_size;
extern const unsigned char pw_engine_silent_0900_c100[];
extern const std::size_t pw_engine_silent_0900_c100_size;
extern const unsigned char pw_engine_sync_0900_c000_text1[];
extern const std::size_t pw_engine_sync_0900_c000_text1_size;
extern const unsigned char pw_engine_wp_0900_c000_text1[];
extern const std::size_t pw_engine_wp_0900_c000_text1_size;
extern const unsigned char pw_engine_indicator[];
extern const std::size_t pw_engine_indicator_size;

namespace pw {
namespace {

const std::array<NamedResource, 12> kBuilds{{
    {"sync_0900_c000", pw_engine_sync_0900_c000, &pw_engine_sync_0900_c000_size},
    {"sync_0a00_c000", pw_engine_sync_0a00_c000, &pw_engine_sync_0a00_c000_size},
    {"sync_0900_c100", pw_engine_sync_0900_c100, &pw_engine_sync_0900_c100_size},
    {"wp_0900_c000", pw_engine_wp_0900_c000, &pw_engine_wp_0900_c000_size},
    {"wp_0a00_c000", pw_engine_wp_0a00_c000, &pw_engine_wp_0a00_c000_size},
    {"wp_0900_c100", pw_engine_wp_0900_c100, &pw_engine_wp_0900_c100_size},
    {"silent_0900_c000", pw_engine_silent_0900_c000, &pw_engine_silent_0900_c000_size},
    {"silent_0a00_c000", pw_engine_silent_0a00_c000, &pw_engine_silent_0a00_c000_size},
    {"silent_0900_c100", pw_engine_silent_0900_c100, &pw_engine_silent_0900_c100_size},
    {"sync_0900_c000_text1", pw_engine_sync_0900_c000_text1, &pw_engine_sync_0900_c000_text1_size},
    {"wp_0900_c000_text1", pw_engine_wp_0900_c000_text1, &pw_engine_wp_0900_c000_text1_size},
    {"indicator", pw_engine_indicator, &pw_engine_indicator_size},
}};

}  // namespace

std::span<const std::uint8_t> findEngineBuild(std::string_view name) { return findNamedResource(kBuilds, name); }

}  // namespace pw
