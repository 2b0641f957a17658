/*
 * Carries a notice as one length-prefixed UTF string; the size given to the writer counts two
 * bytes for that prefix.
 */
#include "wire/ServerMessages.h"

#include <stdexcept>

#include "wire/myWriter.h"

namespace rs::smsg {

std::vector<int8_t> encodeNotice(std::string_view text) {
  if (text.size() > 32767) throw std::length_error("notice text over 32767 bytes");
  myWriter w(static_cast<int>(text.size()) + 2);
  w.writeUTF(text);
  return w.bytes();
}

std::string decodeNotice(myReader& reader) { return reader.readUTF(); }

}  // namespace rs::smsg
