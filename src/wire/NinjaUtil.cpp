#include "wire/NinjaUtil.h"

#include "wire/Message.h"
#include "wire/myReader.h"
#include "platform/Log.h"

namespace rs {

namespace {
// Reads `n` bytes (n >= 0) without allocating when they are not all there.
std::vector<int8_t> readBytes(myReader& r, int n) {
  if (n > r.available()) {
    r.posRead = static_cast<int>(r.buffer.size());
    throw ReadError(kReadEofText);
  }
  std::vector<int8_t> data(static_cast<size_t>(n));
  r.read(data);
  return data;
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
    const int n = dos.readInt();
    if (n < 0) throw ReadError("negative length");
    return readBytes(dos, n);
  } catch (const std::exception&) {
    plat::logError("LOI DOC readByteArray dos  NINJAUTIL");
  }
  return std::nullopt;
}

}  // namespace rs
