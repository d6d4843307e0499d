#pragma once
// The build pairs of the installer and the resident loader as the program
// carries them.
#include <optional>

#include "loader/export.h"

namespace pw {

// The pairs of one transfer; nullopt when one of its four builds is not
// carried (an installation fault).
[[nodiscard]] std::optional<LoaderPairs> carriedLoaderPairs(Transfer transfer = Transfer::Timed);

}  // namespace pw
