#pragma once
// Texts `platterwright help TOPIC` prints besides the subcommands' usage:
// "loader", the loader reference (docs/loader.md).
#include <optional>
#include <string>
#include <string_view>

namespace pw::app {

// The topic's text, or nullopt for a name that is no topic.
[[nodiscard]] std::optional<std::string> helpTopic(std::string_view name);

// One line per topic for the overview: "  platterwright help loader   ...\n".
[[nodiscard]] std::string helpTopicsLines();

}  // namespace pw::app
