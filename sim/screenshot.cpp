/*
 * Encodes an emulated video frame as PNG in memory and only then writes it, so a failed encode
 * leaves the file at the path untouched; without PW_WITH_PNG a save does nothing but return the
 * reason as text.
 */
#include "sim/screenshot.h"

#include "files/file_io.h"
#ifdef PW_WITH_PNG
#include "emu/video/png_codec.h"
#endif

namespace pw::sim {

bool screenshotsAvailable() {
#ifdef PW_WITH_PNG
  return true;
#else
  return false;
#endif
}

std::optional<std::string> saveScreenshot(const emu::VicFrame& frame, const std::string& path) {
#ifdef PW_WITH_PNG
  std::string error;
  const auto png = emu::encodePng({emu::VicFrame::kWidth, emu::VicFrame::kHeight, frame.rgb()}, &error);
  if (!png) return "The screenshot could not be made: " + error;
  if (const auto failed = writeFileAtomic(path, *png)) return failed->text;
  return std::nullopt;
#else
  (void)frame;
  (void)path;
  return std::string("This build of platterwright writes no PNG files (it was built without libpng).");
#endif
}

}  // namespace pw::sim
