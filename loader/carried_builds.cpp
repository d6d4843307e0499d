#include "loader/carried_builds.h"

#include <span>
#include <string>
#include <vector>

#include "resources/loader_builds.h"

namespace pw {

namespace {

std::optional<std::vector<std::uint8_t>> carried(const std::string& name) {
  const std::span<const std::uint8_t> bytes = findLoaderBuild(name);
  if (bytes.empty()) return std::nullopt;
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

std::optional<LoaderPairs> carriedLoaderPairs(Transfer transfer) {
  const std::string tag = transfer == Transfer::Paced ? "_paced" : "";
  auto inst0900 = carried("inst" + tag + "_0900");
  auto inst0a00 = carried("inst" + tag + "_0a00");
  auto ldr0900 = carried("ldr" + tag + "_0900");
  auto ldr0a00 = carried("ldr" + tag + "_0a00");
  if (!inst0900 || !inst0a00 || !ldr0900 || !ldr0a00) return std::nullopt;
  const std::span<const std::uint8_t> labels = findLoaderBuild("inst" + tag + "_labels");
  const auto offset = labelValue(std::string_view(reinterpret_cast<const char*>(labels.data()), labels.size()),
                                 "TWOMHZ_OFFSET");
  return LoaderPairs{BuildPair{std::move(*inst0900), std::move(*inst0a00)},
                     BuildPair{std::move(*ldr0900), std::move(*ldr0a00)},
                     offset ? std::optional<std::size_t>(*offset) : std::nullopt};
}

}  // namespace pw
