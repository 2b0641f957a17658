// The round trip every message layout is held to: whatever decodes must encode to bytes that
// decode to the same value and nothing more, unless the encoder refuses to send the value
// (std::length_error, e.g. a negative template id: decoded, never sent).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "wire/myReader.h"

namespace rs::fuzzing {

template <class M, class Decode, class Encode>
void roundTripWith(std::span<const int8_t> in, Decode decode, Encode encode) {
  myReader r(in);
  M value;
  try {
    value = decode(r);
  } catch (const ReadError&) {
    return;
  }
  std::vector<int8_t> bytes;
  try {
    bytes = encode(value);
  } catch (const std::length_error&) {
    return;
  }
  myReader again(bytes);
  if (!(decode(again) == value) || again.available() != 0) __builtin_trap();
}

// decode(r, sw...) and encode(sw...), or encode() for a message whose switches only decode.
template <class M, class... Switches>
void roundTrip(std::span<const int8_t> in, Switches... sw) {
  roundTripWith<M>(
      in, [&](myReader& r) { return M::decode(r, sw...); },
      [&](const M& m) {
        if constexpr (requires { m.encode(sw...); }) return m.encode(sw...);
        else return m.encode();
      });
}

}  // namespace rs::fuzzing
