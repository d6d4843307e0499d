#pragma once
// The build pairs of the installer and the resident loader as the program
// carries them.
#include <optional>

#include "loader/export.h"

namespace pw {

// nullopt when one of the four builds is not carried (an installation fault).
[[nodiscard]] std::optional<LoaderPairs> carriedLoaderPairs();

}  // namespace pw
