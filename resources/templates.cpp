#include "resources/templates.h"

#include <array>
#include <cstddef>

#include "resources/resource_names.h"

// The template images, produced by pw_make_templates at build time.
extern const unsigned char pw_template_diskd64[];
extern const std::size_t pw_template_diskd64_size;
extern const unsigned char pw_template_diskd264[];
extern const std::size_t pw_template_diskd264_size;
extern const unsigned char pw_template_diskd364[];
extern const std::size_t pw_template_diskd364_size;

namespace pw {
namespace {

const std::array<NamedResource, 3> kTemplates{{
    {"diskd64", pw_template_diskd64, &pw_template_diskd64_size},
    {"diskd264", pw_template_diskd264, &pw_template_diskd264_size},
    {"diskd364", pw_template_diskd364, &pw_template_diskd364_size},
}};

}  // namespace

std::span<const std::uint8_t> findTemplate(std::string_view name) {
  return findNamedResource(kTemplates, name);
}

}  // namespace pw
