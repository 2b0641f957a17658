/*
 * Reads a byte array that follows its int32 length; the two overloads differ in which lengths
 * count as no array and in whether a failed read reaches the caller.
 */
#include "wire/NinjaUtil.h"

#include "wire/Message.h"
#include "wire/myReader.h"
#include "platform/Log.h"

namespace rs {

namespace {
// Nothing is allocated before the bytes are known to be there.
std::vector<int8_t> readBytes(myReader& r, int n) {
  const auto bytes = r.readBytes(n);
  return {bytes.begin(), bytes.end()};
}
}  // namespace

std::optional<std::vector<int8_t>> NinjaUtil::readByteArray(Message& msg) {
  myReader& r = msg.reader();
  const int n = r.readInt();
  if (n <= 1) return std::nullopt;
  return readBytes(r, n);
}

std::optional<std::vector<int8_t>> NinjaUtil::readByteArray(myReader& dos) {
  try {
    // The length is read inside the try too, so running out of data there also gives no array.
    return readBytes(dos, dos.readInt());
  } catch (const std::exception&) {
    plat::logError("LOI DOC readByteArray dos  NINJAUTIL");
  }
  return std::nullopt;
}

}  // namespace rs
