/*
 * Appends big-endian values to a byte vector that it owns. The writers end in a few primitives
 * that first make room through checkLenght and then store at posWrite and advance it. The vector's
 * size, lenght, is capacity and not content: the bytes written so far are the first posWrite, and
 * only those are handed out. Growing can move the storage, so pointers into the buffer are taken
 * after the check.
 */
#include "wire/myWriter.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace rs {

myWriter::myWriter(int capacity) {
  lenght = capacity < 0 ? 0 : capacity;
  buffer.assign(static_cast<size_t>(lenght), 0);
}

void myWriter::checkLenght(int n) {
  if (n < 0) return;
  // Summed in 64 bits so that a cursor near the int limit cannot overflow.
  const int64_t need = static_cast<int64_t>(posWrite) + n;
  if (need <= lenght) return;
  // Grows from the capacity, not from the cursor: at capacity 2048 and posWrite 2046, writing 4
  // bytes needs 2050 and gives 2048 + 4 + 1024 = 3076.
  const int64_t grown = static_cast<int64_t>(lenght) + n + 1024;
  if (grown > std::numeric_limits<int>::max()) throw std::length_error("myWriter: too large");
  lenght = static_cast<int>(grown);
  buffer.resize(static_cast<size_t>(lenght), 0);
}

void myWriter::writeSByte(int8_t value) {
  checkLenght(1);
  buffer[static_cast<size_t>(posWrite++)] = value;
}

void myWriter::writeSByteUncheck(int8_t value) {
  if (posWrite >= lenght) checkLenght(1);
  buffer[static_cast<size_t>(posWrite++)] = value;
}

void myWriter::writeShort(int value) {
  checkLenght(2);
  int8_t* p = buffer.data() + posWrite;
  p[0] = static_cast<int8_t>(value >> 8);
  p[1] = static_cast<int8_t>(value);
  posWrite += 2;
}

void myWriter::writeLong(int64_t value) {
  const auto u = static_cast<uint64_t>(value);
  // High half first for big-endian order. Room is made per half, so a growth here counts n = 4,
  // not 8.
  writeInt(static_cast<int32_t>(u >> 32));
  writeInt(static_cast<int32_t>(u & 0xffffffffu));
}

void myWriter::writeInt(int32_t value) {
  checkLenght(4);
  int8_t* p = buffer.data() + posWrite;
  const auto u = static_cast<uint32_t>(value);
  p[0] = static_cast<int8_t>(u >> 24);
  p[1] = static_cast<int8_t>(u >> 16);
  p[2] = static_cast<int8_t>(u >> 8);
  p[3] = static_cast<int8_t>(u);
  posWrite += 4;
}

void myWriter::writeUTF(std::string_view text) {
  // The 2 leaves space for the count in front of the text.
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max() - 2))
    throw std::length_error("myWriter::writeUTF: text too large");
  // Only the low 16 bits are kept: a 40000-byte text writes 9C40, which a signed reader sees as
  // -25536.
  writeShort(static_cast<int>(text.size()));
  write(std::span<const int8_t>(reinterpret_cast<const int8_t*>(text.data()), text.size()));
}

bool myWriter::tryWriteUTF(std::string_view text) {
  if (text.size() > kMaxUTFBytes) return false;
  writeUTF(text);
  return true;
}

void myWriter::writeChar(int ch) {
  writeSByte(0);
  writeSByte(static_cast<int8_t>(ch));
}

void myWriter::write(std::span<const int8_t> data) {
  if (data.empty()) return;
  if (data.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw std::length_error("myWriter::write: array too large");
  const int n = static_cast<int>(data.size());
  // data must not view this writer's own buffer, because growing may move it before the copy.
  checkLenght(n);
  std::memcpy(buffer.data() + posWrite, data.data(), data.size());
  posWrite += n;
}

void myWriter::write(std::span<const int8_t> data, int offset, int count) {
  if (data.empty() || count < 1) return;
  if (offset < 0 || static_cast<size_t>(offset) > data.size() ||
      static_cast<size_t>(count) > data.size() - static_cast<size_t>(offset))
    throw std::out_of_range("myWriter::write: offset/count outside the source array");
  // Room is made one byte at a time, so the capacities follow the growth rule.
  for (int i = 0; i < count; ++i) {
    checkLenght(1);
    buffer[static_cast<size_t>(posWrite++)] = data[static_cast<size_t>(offset + i)];
  }
}

std::optional<std::vector<int8_t>> myWriter::getData() const {
  if (posWrite <= 0) return std::nullopt;
  return std::vector<int8_t>(buffer.begin(), buffer.begin() + posWrite);
}

void myWriter::Close() {
  buffer = {};
  posWrite = 0;
  lenght = 0;
}

}  // namespace rs
