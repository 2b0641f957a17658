// Shared helpers; for now only the byte-array blob reader: a signed 32-bit
// length, then that many raw bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace rs {

class Message;
class myReader;

class NinjaUtil {
 public:
  // Length <= 1: no array, only the length field is consumed. Otherwise the bytes; when they
  // are not all there the eof rs::ReadError propagates (posRead at the end; nothing is
  // allocated for lengths beyond the data).
  static std::optional<std::vector<int8_t>> readByteArray(Message& msg);
  // Always reads the length and that many bytes (length 0 gives an empty array). On any
  // failure (short data, negative length) logs "LOI DOC readByteArray dos  NINJAUTIL" (error
  // level, platform log) and yields no array; never throws.
  static std::optional<std::vector<int8_t>> readByteArray(myReader& dos);
};

}  // namespace rs
