// Signed protocol bytes for tests: written out as numbers, taken from the client's own
// writer, or made into a message for the dispatch (by hand, or from a wire layout).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "wire/Message.h"
#include "wire/ServerMessage.h"
#include "wire/myWriter.h"

namespace rs::test {

// Each number as one byte: 0xFF and -1 are the same byte.
inline std::vector<int8_t> signedBytes(std::initializer_list<int> v) {
  std::vector<int8_t> out;
  out.reserve(v.size());
  for (int x : v) out.push_back(static_cast<int8_t>(x));
  return out;
}

// What `w` holds.
inline std::vector<int8_t> bytesOf(const myWriter& w) { return w.bytes(); }

using Write = std::function<void(myWriter&)>;

// A message of `command` with what `write` writes as its payload (none: an empty one).
inline std::unique_ptr<Message> msg(int8_t command, const Write& write = {}) {
  myWriter w;
  if (write) write(w);
  return std::make_unique<Message>(command, bytesOf(w));
}

// The message a server would send for `m` (a struct of the wire layer), as received.
template <class M>
std::unique_ptr<Message> messageOf(const M& m) {
  return std::make_unique<Message>(code(M::kCommand), smsg::payloadOf(m));
}

}  // namespace rs::test
