// The world server's request decoder against arbitrary bytes: the first byte is the command,
// the rest the payload. A decoded request must name the command it came from.
#include <cstddef>
#include <cstdint>
#include <span>

#include "wire/RequestTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto command = static_cast<int8_t>(data[0]);
  const auto result = rs::req::decode(command, std::span<const uint8_t>(data + 1, size - 1));
  if (result.ok()) {
    if (result.request->command != command || result.request->row == nullptr) __builtin_trap();
  } else if (result.error.empty()) {
    __builtin_trap();
  }
  return 0;
}
