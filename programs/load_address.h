#pragma once
// Rewriting the two load-address bytes of a program file in place; its data
// and length stay as they are.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "base/message_port.h"

namespace pw {

// The "To Address" slider starts at $0801.
inline constexpr unsigned kInitialNewLoadAddress = 0x0801;

// "$C000": the slider position as "$" and four capital hex digits.
[[nodiscard]] std::string newLoadAddressText(unsigned address);

// The file bytes with bytes 0 and 1 set to the address, low byte first. A file
// of one byte gets only the low byte; an empty file stays empty.
[[nodiscard]] std::vector<std::uint8_t> withLoadAddress(std::span<const std::uint8_t> bytes, unsigned address);

struct LoadAddressChange {
  enum class Status { Changed, Missing, TooBig, ReadError, WriteError };
  Status status = Status::Changed;
  long long size = 0;
  std::optional<IoError> error;  // ReadError / WriteError; the file is unchanged then
};
// Missing file: nothing happens, no message. Over 100000 bytes: the message
// "Error - file is to big!!! - N bytes" and the file is left as it was.
// The new file replaces the old one atomically.
[[nodiscard]] LoadAddressChange changeLoadAddress(const std::string& path, unsigned newAddress, MessagePort& messages);

}  // namespace pw
