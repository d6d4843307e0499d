#include "loader/pages.h"

#include "base/hex.h"

namespace pw {

std::vector<unsigned> offeredPages(std::size_t size, const PageRun (&runs)[2]) {
  std::vector<unsigned> pages;
  for (const PageRun& run : runs)
    for (unsigned a = run.first; a + size < run.limit; a += 0x100) pages.push_back(a);
  return pages;
}

std::vector<unsigned> installerPages(std::size_t installerSize) { return offeredPages(installerSize, kInstallerRuns); }
std::vector<unsigned> loaderPages(std::size_t loaderSize) { return offeredPages(loaderSize, kLoaderRuns); }

std::string offeredRangesText(const std::vector<unsigned>& pages) {
  std::string text;
  std::size_t i = 0;
  while (i < pages.size()) {
    std::size_t j = i;
    while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 0x100) ++j;
    if (!text.empty()) text += ", ";
    text += addressText(pages[i]);
    if (j > i) {
      text += '-';
      text += addressText(pages[j]);
    }
    i = j + 1;
  }
  return text.empty() ? "none" : text;
}

}  // namespace pw
