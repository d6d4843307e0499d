#include "loader/export.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "base/hex.h"
#include "files/output_files.h"
#include "loader/pages.h"
#include "loader/relocate.h"

namespace pw {

namespace {

std::string nameWithAddress(const char* prefix, unsigned start, Transfer transfer) {
  return prefix + hexDigits(start & 0xFFFFu, 4) + (transfer == Transfer::Paced ? "p" : "");
}

bool offered(const std::vector<unsigned>& pages, unsigned start) {
  return std::find(pages.begin(), pages.end(), start) != pages.end();
}

}  // namespace

std::string pathInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return pathText(nativePath(folder) / nativePath(name));
}

const char* transferName(Transfer transfer) { return transfer == Transfer::Paced ? "paced" : "timed"; }

std::optional<Transfer> transferFromName(const std::string& name) {
  if (name == "timed") return Transfer::Timed;
  if (name == "paced") return Transfer::Paced;
  return std::nullopt;
}

std::string proposedInstallerName(unsigned start, Transfer transfer) {
  return nameWithAddress("inst", start, transfer);
}
std::string proposedLoaderName(unsigned start, Transfer transfer) { return nameWithAddress("ldr", start, transfer); }

LoaderExport prepareLoaderExport(const LoaderPairs& pairs, const LoaderExportChoice& choice) {
  LoaderExport out;
  out.installerName = proposedInstallerName(choice.installerStart, choice.transfer);
  out.loaderName = proposedLoaderName(choice.loaderStart, choice.transfer);

  if (auto fault = pairFault(pairs.installer)) {
    out.status = LoaderExport::Status::BuildsFaulty;
    out.message = "The installer builds carried by this program are faulty: " + *fault + ".";
    return out;
  }
  if (auto fault = pairFault(pairs.loader)) {
    out.status = LoaderExport::Status::BuildsFaulty;
    out.message = "The loader builds carried by this program are faulty: " + *fault + ".";
    return out;
  }
  if (!choice.twoMhz) {
    std::optional<std::string> fault = twoMhzSwitchFault(pairs.installer);
    if (!fault && (!pairs.twoMhzOffset || twoMhzSwitchOffsets(pairs.installer.first).front() != *pairs.twoMhzOffset))
      fault = "the installer's label list does not name the switch's offset (TWOMHZ_OFFSET)";
    if (fault) {
      out.status = LoaderExport::Status::BuildsFaulty;
      out.message = "The installer builds carried by this program cannot leave out the 2 MHz switch: " + *fault + ".";
      return out;
    }
  }

  // Both addresses are checked before anything is made, so a refusal names every problem at once.
  const auto instPages = installerPages(pairs.installer.first.size());
  const auto ldrPages = loaderPages(pairs.loader.first.size());
  std::string refusal;
  if (!offered(instPages, choice.installerStart))
    refusal += "The installer cannot start at " + addressText(choice.installerStart) +
               "; it can start at " + offeredRangesText(instPages) + ".";
  if (!offered(ldrPages, choice.loaderStart)) {
    if (!refusal.empty()) refusal += "\n";
    refusal += "The loader cannot start at " + addressText(choice.loaderStart) + "; it can start at " +
               offeredRangesText(ldrPages) + " (its buffer takes the page below it).";
  }
  if (!refusal.empty()) {
    out.status = LoaderExport::Status::NotOffered;
    out.message = refusal;
    return out;
  }

  Relocated installer = relocateToPage(pairs.installer, choice.installerStart);
  Relocated loader = relocateToPage(pairs.loader, choice.loaderStart);
  if (!installer.ok() || !loader.ok()) {
    // An offered page at which a moved byte would wrap: the builds do not fit the offered list.
    out.status = LoaderExport::Status::BuildsFaulty;
    out.message = "The carried builds cannot be moved there: " + (installer.ok() ? loader.error : installer.error) + ".";
    return out;
  }
  if (!choice.twoMhz) disableTwoMhzAt(installer.image, *pairs.twoMhzOffset);  // there: checked above
  out.installer = std::move(installer.image);
  out.loader = std::move(loader.image);
  return out;
}

LoaderExportWrite writeLoaderExport(const LoaderExport& ready, const std::string& folder) {
  LoaderExportWrite w;
  w.installerPath = pathInFolder(folder, ready.installerName + ".prg");
  w.loaderPath = pathInFolder(folder, ready.loaderName + ".prg");
  if (ready.status != LoaderExport::Status::Ready) return w;
  // Both files are made complete beside their targets before either replaces
  // one, so a failed export leaves the folder's earlier pair as it was.
  const OutputFile outputs[] = {{w.installerPath, ready.installer}, {w.loaderPath, ready.loader}};
  const OutputsWritten written = writeOutputsTogether(outputs);
  for (const auto& p : written.replaced) {
    if (p == w.installerPath) w.installerWritten = true;
    if (p == w.loaderPath) w.loaderWritten = true;
  }
  if (written.error) w.error = IoError{written.mismatched() ? mismatchMessage(written) : written.error->text};
  return w;
}

}  // namespace pw
