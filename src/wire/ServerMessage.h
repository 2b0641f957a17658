// How the messages the server sends are laid out in code: one plain struct per message (per
// message kind where a kind byte selects the layout), with its encoder and decoder side by
// side. The world server encodes with them, the client's handlers decode with them and then
// apply, and the tests build messages with them.
//
// The convention, the same for every message and every record inside one:
//  - `encode()` returns the bytes after the command byte and, for the commands with a
//    sub-command (-28, -29, -30), after the sub-command byte too. It throws std::length_error
//    for a value the layout cannot carry (a count beyond its field, a text over 32767 bytes),
//    so nothing goes out that the client would read differently.
//  - `static X decode(myReader&)` reads the same bytes, whole, into a fresh value and touches
//    nothing else. Short data, a count that the bytes left cannot hold, or a kind without a
//    layout throws rs::ReadError; the reader is then somewhere inside the message, which the
//    handler abandons. Trailing bytes are left unread.
//  - Each message struct names its command (`kCommand`) and, where there is one, its
//    sub-command (`kSub`); `payloadOf` puts the sub-command byte in front.
//  - Values are those of the wire (ids by position stay positions); what the client derives
//    from them (template lookups, display rules) is the client's business.
#pragma once

#include <cstdint>
#include <vector>

#include "wire/Commands.h"
#include "wire/myReader.h"

namespace rs::smsg {

// What follows the command byte on the wire: the sub-command byte where the message has one,
// then encode().
template <class M>
std::vector<int8_t> payloadOf(const M& m) {
  std::vector<int8_t> bytes = m.encode();
  if constexpr (requires { M::kSub; }) bytes.insert(bytes.begin(), code(M::kSub));
  return bytes;
}

}  // namespace rs::smsg
