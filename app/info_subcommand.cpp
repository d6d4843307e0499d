// `platterwright info DISK.d64 [--json]`: what a D64 holds and whether its
// chains and its BAM agree, for a disk built here or by another tool.
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/option_parser.h"
#include "app/subcommand.h"
#include "base/hex.h"
#include "disk/block_table.h"
#include "disk/image_info.h"
#include "base/ascii.h"
#include "files/file_io.h"
#include "files/output_files.h"

namespace pw::app {

namespace {

constexpr const char* kInfoUsage =
    "  platterwright info DISK.d64 [--json]\n"
    "      Shows the header, the directory, the loader table of 18/2, the BAM with the\n"
    "      free blocks per track, and checks that every file's chain and the BAM agree\n"
    "      (and, with a loader table, that each of its files follows the block order of\n"
    "      the disk's interleave). Exit status 0: consistent; 1: findings (listed);\n"
    "      2: the file is no readable D64 (174848 bytes, or 175531 with error bytes).\n";

// The file is no disk image we read: as a usage problem, nothing was done.
constexpr int kExitUnreadable = kExitUsage;

using Json = nlohmann::ordered_json;

struct InfoLine {
  std::string image;
  bool json = false;
  std::string error;
};

InfoLine parseInfoLine(const std::vector<std::string>& args) {
  InfoLine line;
  std::vector<std::string> images;
  OptionParser options("info");
  options.flag("--json", line.json).operands(images, 1, "info takes one disk image.");
  options.isOptionWord = [](const std::string& w) { return w.size() > 1 && w.rfind("--", 0) == 0; };
  line.error = options.parse(args);
  if (!images.empty()) line.image = images.front();
  if (line.error.empty() && line.image.empty()) line.error = "info needs DISK.d64.";
  return line;
}

Json sectorJson(SectorRef s) { return Json{{"track", s.track}, {"sector", s.sector}}; }

Json sectorsJson(const std::vector<SectorRef>& sectors) {
  Json out = Json::array();
  for (const SectorRef s : sectors) out.push_back(sectorJson(s));
  return out;
}

Json infoJson(const std::string& path, std::size_t size, const DiskInfo& info) {
  Json j;
  j["file"] = path;
  j["bytes"] = size;
  j["errorBytes"] = info.errorBytes;
  j["header"] = {{"name", info.name}, {"id", info.id}, {"dosVersion", info.dosVersion}};
  j["directorySectors"] = sectorsJson(info.directorySectors);
  Json dir = Json::array();
  for (const DirectoryEntryInfo& e : info.directory)
    dir.push_back({{"index", e.index},
                   {"name", e.name},
                   {"type", e.typeName},
                   {"typeByte", e.type},
                   {"closed", e.closed},
                   {"locked", e.locked},
                   {"track", e.start.track},
                   {"sector", e.start.sector},
                   {"blocks", e.blocks}});
  j["directory"] = dir;
  if (info.hasLoaderTable) {
    Json table = Json::array();
    for (const LoaderTableEntry& e : info.loaderTable)
      table.push_back({{"file", e.file},
                       {"track", e.start.track},
                       {"sector", e.start.sector},
                       {"blocks", e.blocks},
                       {"loadAddress", e.loadAddress}});
    j["loaderTable"] = table;
  } else {
    j["loaderTable"] = nullptr;
  }
  if (info.interleave)
    j["interleave"] = {{"value", *info.interleave},
                       {"shownByFirstBlock", info.interleaveShown},
                       {"markedOn18_2", info.interleaveMarked}};
  else
    j["interleave"] = nullptr;
  Json files = Json::array();
  for (const DiskFile& f : info.files)
    files.push_back({{"label", f.label},
                     {"track", f.start.track},
                     {"sector", f.start.sector},
                     {"chainBlocks", f.chain.size()},
                     {"chainSound", f.chainSound},
                     {"chain", sectorsJson(f.chain)},
                     {"directoryEntries", f.directoryEntries},
                     {"tableEntries", f.tableEntries}});
  j["files"] = files;
  Json bam = Json::array();
  for (const TrackBam& t : info.bam)
    bam.push_back({{"track", t.track}, {"free", t.freeCount}, {"freeSectors", t.freeSectors}});
  j["bam"] = bam;
  j["blocksFree"] = info.blocksFree;
  j["usedOutsideChains"] = sectorsJson(info.usedOutsideChains);
  j["sectorsWithErrorCodes"] = sectorsJson(info.sectorsWithErrorCodes);
  j["notes"] = info.notes;
  Json findings = Json::array();
  for (const InfoFinding& f : info.findings)
    findings.push_back({{"file", f.file}, {"track", f.at.track}, {"sector", f.at.sector}, {"text", f.text}});
  j["findings"] = findings;
  j["consistent"] = info.consistent();
  return j;
}


void printText(const std::string& path, std::size_t size, const DiskInfo& info) {
  std::printf("%s: %zu bytes%s\n", terminalText(path).c_str(), size, info.errorBytes ? " (with error bytes)" : "");
  std::printf("Header: \"%s\" ID \"%s\", DOS version %s\n", info.name.c_str(), info.id.c_str(),
              dollarHex(info.dosVersion, 2).c_str());
  std::printf("\nDirectory (%zu sector%s):\n", info.directorySectors.size(),
              info.directorySectors.size() == 1 ? "" : "s");
  for (const DirectoryEntryInfo& e : info.directory)
    std::printf("  %-5d \"%s\"%*s %s%s%s  %d/%d\n", e.blocks, e.name.c_str(),
                static_cast<int>(e.name.size() < 16 ? 16 - e.name.size() : 0), "", e.closed ? "" : "*",
                e.typeName.c_str(), e.locked ? "<" : "", e.start.track, e.start.sector);
  if (info.hasLoaderTable) {
    std::printf("\nLoader table (18/2), %zu files:\n", info.loaderTable.size());
    for (const LoaderTableEntry& e : info.loaderTable)
      std::printf("  file %-2d  %2d/%-2d  %3d blocks  load %s\n", e.file, e.start.track, e.start.sector, e.blocks,
                  dollarHex(e.loadAddress, 4).c_str());
  }
  if (info.interleave)
    std::printf("Interleave: %s (%s)\n", dollarHex(static_cast<unsigned>(*info.interleave), 2).c_str(),
                info.interleaveMarked        ? "marked on 18/2"
                : !info.interleaveShown      ? "best fit; 1/0 shows none"
                : *info.interleave == kMaxInterleave ? "from the links of 1/0 and 19/0"
                                                     : "from the link of 1/0");
  std::printf("\nFiles:\n");
  for (const DiskFile& f : info.files)
    std::printf("  %s: %d/%d, chain of %zu blocks%s\n", f.label.c_str(), f.start.track, f.start.sector,
                f.chain.size(), f.chainSound ? "" : " (broken)");
  std::printf("\nBAM, free blocks per track:\n");
  for (const TrackBam& t : info.bam)
    std::printf("  %2d:%3d%s", t.track, t.freeCount, t.track % 7 == 0 || t.track == kTrackCount ? "\n" : "");
  std::printf("%d BLOCKS FREE.\n", info.blocksFree);
  if (!info.usedOutsideChains.empty())
    std::printf("%zu sectors used in the BAM outside every chain and system sector.\n", info.usedOutsideChains.size());
  if (!info.sectorsWithErrorCodes.empty())
    std::printf("%zu sectors carry an error code.\n", info.sectorsWithErrorCodes.size());
  for (const auto& n : info.notes) std::printf("Note: %s\n", n.c_str());
  if (info.consistent()) {
    std::printf("\nConsistent: the chains and the BAM agree.\n");
    return;
  }
  std::printf("\n%zu finding%s:\n", info.findings.size(), info.findings.size() == 1 ? "" : "s");
  for (const InfoFinding& f : info.findings)
    std::printf("  %s, sector %d/%d: %s\n", f.file.c_str(), f.at.track, f.at.sector, f.text.c_str());
}

int runInfo(const std::vector<std::string>& args, MessagePort& messages) {
  const InfoLine line = parseInfoLine(args);
  if (!line.error.empty()) return usageError(messages, line.error, "info");
  // A build killed while it replaced this image and its include file is
  // finished (or its leftovers removed) before the image is read.
  settleOutputs({line.image});
  // One byte more than the largest image is enough to refuse a larger file
  // without reading it whole.
  const HeadOrWholeRead read =
      readHeadOrWhole(line.image, static_cast<long long>(kDiskImageWithErrorsSize), kDiskImageWithErrorsSize + 1);
  if (!read.found) {
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(nativePath(line.image), ec);
    messages.show("Cannot read " + line.image + (folder ? ": it is a folder, not a disk image." : ": no such file."));
    return kExitUnreadable;
  }
  if (read.error) {
    messages.show(read.error->text);
    return kExitUnreadable;
  }
  const ImageBytes image = imageFromBytes(read.bytes);
  if (!image.image) {
    messages.show(line.image + ": " + (read.whole ? image.error : "not a 35-track D64 image: too large"));
    return kExitUnreadable;
  }
  const DiskInfo info = inspectDisk(*image.image, image.errorBytes);
  if (line.json)
    std::printf("%s\n", infoJson(line.image, read.bytes.size(), info)
                            .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                            .c_str());
  else
    printText(line.image, read.bytes.size(), info);
  return info.consistent() ? kExitSuccess : kExitFailure;
}

}  // namespace

const SubcommandEntry& infoSubcommand() {
  static const SubcommandEntry entry{"info", "shows a disk image and checks its chains and BAM", kInfoUsage, runInfo};
  return entry;
}

}  // namespace pw::app
