// The world server's request decoder against arbitrary bytes: the first byte is the command,
// the rest the payload. A decoded request must name the command it came from, and its typed
// fields must encode again into bytes that decode to the same request: encoding what was
// decoded is a fixed point after one round (optional parts the encoder leaves out, such as a
// buy quantity below 2, drop in that round).
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "wire/RequestTable.h"

namespace {

std::optional<rs::req::Bytes> reencode(const rs::req::Body& body) {
  return std::visit(
      [](const auto& q) -> std::optional<rs::req::Bytes> {
        if constexpr (rs::req::Request<std::decay_t<decltype(q)>>) return rs::req::encode(q);
        else return std::nullopt;
      },
      body);
}

// The payload after the command, with the sub-command byte of a wrapped one.
rs::req::Bytes framed(const rs::req::Row& row, rs::req::Bytes body) {
  if (row.hasSub()) body.insert(body.begin(), static_cast<uint8_t>(row.sub));
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto command = static_cast<int8_t>(data[0]);
  const auto result = rs::req::decode(command, std::span<const uint8_t>(data + 1, size - 1));
  if (!result.ok()) {
    if (result.error.empty()) __builtin_trap();
    return 0;
  }
  const rs::req::DecodedRequest& first = *result.request;
  if (first.command != command || first.row == nullptr || first.row->command != command) __builtin_trap();
  if (first.body.index() != rs::req::index(first.id()) + 1) __builtin_trap();

  const auto bytes = reencode(first.body);
  if (!bytes) __builtin_trap();  // whatever decodes can be sent
  const auto again = rs::req::decode(command, framed(*first.row, *bytes));
  if (!again.ok() || again.request->id() != first.id()) __builtin_trap();
  const auto twice = reencode(again.request->body);
  if (!twice || *twice != *bytes) __builtin_trap();
  return 0;
}
