#include "programs/split.h"

#include <algorithm>

#include "files/output_files.h"

namespace pw {

std::string fileTooBigMessage(long long size) {
  return "Error - file is to big!!! - " + std::to_string(size) + " bytes";
}

std::string fileTooShortToSplitMessage(long long size) {
  return "Error - file is too short to split!!! - " + std::to_string(size) +
         " bytes; a split needs at least 4 bytes (load address and one data byte per part)";
}

long long maxSplitPoint(long long size) { return size - 1; }

long long initialSplitPoint(long long size) {
  if (!canSplit(size)) return kMinSplitPoint;
  return std::clamp(size / 2, kMinSplitPoint, maxSplitPoint(size));
}

SplitView splitView(unsigned loadAddress, long long size, long long point) {
  SplitView v;
  v.loadAddress = loadAddress & 0xFFFFu;
  v.size = size;
  v.point = point;
  v.whole = factsFor(size, v.loadAddress);
  v.first = factsFor(point, v.loadAddress);
  // The second part starts where its first data byte belonged; the display is
  // not reduced to 16 bits, only the bytes written are.
  const long long secondSize = size - point + 2;
  const long long secondLoad = static_cast<long long>(v.loadAddress) + point - 2;
  v.second = factsFor(secondSize, 0);
  v.second.loadAddress = static_cast<unsigned>(secondLoad);
  v.second.endAddress = secondLoad + secondSize - 2;
  return v;
}

SplitParts splitBytes(std::span<const std::uint8_t> source, long long point) {
  SplitParts parts;
  const auto n = static_cast<long long>(source.size());
  if (!canSplit(n) || point < kMinSplitPoint || point > maxSplitPoint(n)) return parts;
  const auto p = static_cast<std::size_t>(point);
  parts.first.assign(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(p));
  const unsigned load = source[0] + 256u * source[1];
  const unsigned secondLoad = (load + static_cast<unsigned>(point) - 2) & 0xFFFFu;
  parts.second.reserve(source.size() - p + 2);
  parts.second.push_back(static_cast<std::uint8_t>(secondLoad & 0xFF));
  parts.second.push_back(static_cast<std::uint8_t>(secondLoad >> 8));
  parts.second.insert(parts.second.end(), source.begin() + static_cast<std::ptrdiff_t>(p), source.end());
  return parts;
}

PreparedSplit prepareSplit(const std::string& sourcePath, long long point, MessagePort& messages) {
  PreparedSplit prepared;
  const auto size = fileSize(sourcePath);
  if (!fileExists(sourcePath) || !size) {
    prepared.status = PreparedSplit::Status::ReadError;
    prepared.error = IoError{"Cannot open file \"" + sourcePath + "\"."};
    return prepared;
  }
  prepared.size = *size;
  if (*size > kMaxUtilityFileSize) {
    messages.show(fileTooBigMessage(*size));
    prepared.status = PreparedSplit::Status::TooBig;
    return prepared;
  }
  if (!canSplit(*size)) {
    messages.show(fileTooShortToSplitMessage(*size));
    prepared.status = PreparedSplit::Status::TooShort;
    return prepared;
  }
  ReadResult read = readWholeFile(sourcePath);
  if (read.error) {
    prepared.status = PreparedSplit::Status::ReadError;
    prepared.error = std::move(read.error);
    return prepared;
  }
  // The file may have changed since its size was taken; the bytes read decide.
  prepared.size = static_cast<long long>(read.bytes.size());
  if (!canSplit(prepared.size) || point < kMinSplitPoint || point > maxSplitPoint(prepared.size)) {
    prepared.status = canSplit(prepared.size) ? PreparedSplit::Status::BadPoint : PreparedSplit::Status::TooShort;
    if (prepared.status == PreparedSplit::Status::TooShort) messages.show(fileTooShortToSplitMessage(prepared.size));
    return prepared;
  }
  prepared.parts = splitBytes(read.bytes, point);
  return prepared;
}

SplitSave saveSplitFiles(const std::string& sourcePath, long long point, const std::string& firstPath,
                         const std::optional<std::string>& secondPath, MessagePort& messages) {
  SplitSave save;
  PreparedSplit prepared = prepareSplit(sourcePath, point, messages);
  save.status = prepared.status;
  if (prepared.status != PreparedSplit::Status::Ready) {
    save.error = std::move(prepared.error);
    return save;
  }
  // Both parts replace their targets only when both are complete, so a failed
  // second part never leaves a new first part beside an old second one.
  std::vector<OutputFile> outputs{{firstPath, prepared.parts.first}};
  if (secondPath) outputs.push_back({*secondPath, prepared.parts.second});
  const OutputsWritten written = writeOutputsTogether(outputs);
  save.firstWritten = !written.replaced.empty();
  save.secondWritten = written.replaced.size() > 1;
  if (written.mismatched()) save.error = IoError{mismatchMessage(written)};
  else if (written.error) save.error = written.error;
  return save;
}

}  // namespace pw
