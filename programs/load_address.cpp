#include "programs/load_address.h"

#include "base/hex.h"
#include "programs/split.h"

namespace pw {

std::string newLoadAddressText(unsigned address) {
  return dollarHex(address & 0xFFFFu, 4);
}

std::vector<std::uint8_t> withLoadAddress(std::span<const std::uint8_t> bytes, unsigned address) {
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  if (!out.empty()) out[0] = static_cast<std::uint8_t>(address & 0xFF);
  if (out.size() > 1) out[1] = static_cast<std::uint8_t>((address >> 8) & 0xFF);
  return out;
}

LoadAddressChange changeLoadAddress(const std::string& path, unsigned newAddress, MessagePort& messages) {
  LoadAddressChange change;
  if (!fileExists(path)) {
    change.status = LoadAddressChange::Status::Missing;
    return change;
  }
  const auto size = fileSize(path);
  if (!size) {
    change.status = LoadAddressChange::Status::ReadError;
    change.error = IoError{"Cannot open file \"" + path + "\"."};
    return change;
  }
  change.size = *size;
  if (*size > kMaxUtilityFileSize) {
    // Reported like the splitter's save, so the user knows why nothing changed.
    messages.show(fileTooBigMessage(*size));
    change.status = LoadAddressChange::Status::TooBig;
    return change;
  }
  ReadResult read = readWholeFile(path);
  if (read.error) {
    change.status = LoadAddressChange::Status::ReadError;
    change.error = std::move(read.error);
    return change;
  }
  change.size = static_cast<long long>(read.bytes.size());
  if (change.size > kMaxUtilityFileSize) {
    messages.show(fileTooBigMessage(change.size));
    change.status = LoadAddressChange::Status::TooBig;
    return change;
  }
  if (auto err = writeFileAtomic(path, withLoadAddress(read.bytes, newAddress))) {
    change.status = LoadAddressChange::Status::WriteError;
    change.error = std::move(err);
  }
  return change;
}

}  // namespace pw
