/*
 * Reads big-endian values from a borrowed byte span by moving one cursor, posRead. The throwing
 * readers get their bytes through take, the checked ones through tryTake; both test the range
 * before they form a pointer and advance only on success. When the data runs out, both leave the
 * cursor at the end, so later reads of one byte or more fail too. Strings are a signed 16-bit
 * count followed by bytes, which the UTF-8 sanitizer then repairs.
 */
#include "wire/myReader.h"

#include <algorithm>
#include <cstring>

namespace rs {

void myReader::eof() {
  // The cursor moves before the throw, so a caller that catches the error finds nothing left to
  // read.
  posRead = static_cast<int>(buffer.size());
  throw ReadError(kReadEofText);
}

const int8_t* myReader::take(int n) {
  // posRead is always within [0, size] except after a caller assigned it: treat anything out of
  // range as exhausted.
  if (posRead < 0 || n < 0 || available() < n) eof();
  const int8_t* p = buffer.data() + posRead;
  posRead += n;
  return p;
}

namespace {
// Goes through uint8_t because widening a negative int8_t directly would set the upper bits: -1
// must become 0xFF, not 0xFFFFFFFF, before it is shifted and combined.
inline uint32_t u8(int8_t b) { return static_cast<uint8_t>(b); }
inline uint32_t be32(const int8_t* p) {
  return (u8(p[0]) << 24) | (u8(p[1]) << 16) | (u8(p[2]) << 8) | u8(p[3]);
}
inline uint64_t be64(const int8_t* p) {
  return (static_cast<uint64_t>(be32(p)) << 32) | be32(p + 4);
}
}  // namespace

int8_t myReader::readSByte() { return *take(1); }

int myReader::readUnsignedByte() { return static_cast<int>(u8(*take(1))); }

bool myReader::readBool() { return *take(1) > 0; }

int16_t myReader::readShort() {
  const int8_t* p = take(2);
  // Combined unsigned, then narrowed to get the sign back: FF FE is 65534 as unsigned and -2 here.
  return static_cast<int16_t>((u8(p[0]) << 8) | u8(p[1]));
}

int myReader::readUnsignedShort() {
  const int8_t* p = take(2);
  return static_cast<int>((u8(p[0]) << 8) | u8(p[1]));
}

int32_t myReader::readInt() { return static_cast<int32_t>(be32(take(4))); }

int64_t myReader::readLong() { return static_cast<int64_t>(be64(take(8))); }

// The value on the wire is an integer, not an IEEE double: four bytes 00 00 00 05 read as 5.0.
double myReader::readDouble() { return static_cast<double>(readInt()); }
double myReader::readStatLong() { return static_cast<double>(readLong()); }
double myReader::readIntToLongDQT() { return static_cast<double>(readLong()); }
int64_t myReader::DefShotToLong() { return readLong(); }
int16_t myReader::readShortOptionTemp() { return static_cast<int16_t>(readUnsignedByte()); }
int32_t myReader::ReadParamDQT() { return readInt(); }
int32_t myReader::readByteToInt() { return readInt(); }

std::string_view myReader::utfBytes() {
  // The count is signed, so a length prefix of 80 00 or above arrives negative and is refused
  // before any string byte is taken.
  const int count = readShort();
  if (count < 0) throw ReadError("readUTF: negative length " + std::to_string(count));
  if (count == 0) return {};
  return {reinterpret_cast<const char*>(take(count)), static_cast<size_t>(count)};
}

// The decoder replaces anything that is not valid UTF-8 with U+FFFD.
std::string myReader::readUTF() { return utf8::sanitize(utfBytes()); }

std::span<const int8_t> myReader::readBytes(int n) {
  // Checked ahead of take, which would answer a negative n with the eof error and move the cursor
  // to the end. Here the cursor stays where it was.
  if (n < 0) throw ReadError("readBytes: negative length " + std::to_string(n));
  return {take(n), static_cast<size_t>(n)};
}

// ---- the checked readers ----

bool myReader::tryTake(int n, const int8_t*& p) {
  // failed_ is tested first, which makes the failure sticky: even a zero-length read is refused
  // after an earlier one failed. p is written only on success.
  if (failed_ || posRead < 0 || n < 0 || available() < n) {
    failed_ = true;
    posRead = static_cast<int>(buffer.size());
    return false;
  }
  p = buffer.data() + posRead;
  posRead += n;
  return true;
}

std::optional<int8_t> myReader::tryReadSByte() {
  const int8_t* p = nullptr;
  return tryTake(1, p) ? std::optional<int8_t>(*p) : std::nullopt;
}

std::optional<int> myReader::tryReadUnsignedByte() {
  const int8_t* p = nullptr;
  return tryTake(1, p) ? std::optional<int>(static_cast<int>(u8(*p))) : std::nullopt;
}

std::optional<bool> myReader::tryReadBool() {
  const int8_t* p = nullptr;
  return tryTake(1, p) ? std::optional<bool>(*p > 0) : std::nullopt;
}

std::optional<int16_t> myReader::tryReadShort() {
  const int8_t* p = nullptr;
  return tryTake(2, p) ? std::optional<int16_t>(static_cast<int16_t>((u8(p[0]) << 8) | u8(p[1]))) : std::nullopt;
}

std::optional<int> myReader::tryReadUnsignedShort() {
  const int8_t* p = nullptr;
  return tryTake(2, p) ? std::optional<int>(static_cast<int>((u8(p[0]) << 8) | u8(p[1]))) : std::nullopt;
}

std::optional<int32_t> myReader::tryReadInt() {
  const int8_t* p = nullptr;
  return tryTake(4, p) ? std::optional<int32_t>(static_cast<int32_t>(be32(p))) : std::nullopt;
}

std::optional<int64_t> myReader::tryReadLong() {
  const int8_t* p = nullptr;
  return tryTake(8, p) ? std::optional<int64_t>(static_cast<int64_t>(be64(p))) : std::nullopt;
}

std::optional<std::string_view> myReader::tryReadUTFBytes() {
  // Two steps, each able to fail. If the count reads but the bytes are short, the count is not
  // given back: the cursor goes to the end.
  const auto count = tryReadShort();
  if (!count) return std::nullopt;
  const int8_t* p = nullptr;
  if (!tryTake(*count, p)) return std::nullopt;  // a negative count fails too
  return std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(*count));
}

std::optional<std::string> myReader::tryReadUTF(utf8::Rules rules) {
  const auto raw = tryReadUTFBytes();
  if (!raw) return std::nullopt;
  return utf8::sanitize(*raw, rules);
}

std::optional<std::span<const int8_t>> myReader::tryReadBytes(int n) {
  const int8_t* p = nullptr;
  if (!tryTake(n, p)) return std::nullopt;
  return std::span<const int8_t>(p, static_cast<size_t>(n));
}

int myReader::read(std::span<int8_t> data) {
  if (data.empty()) return 0;
  // Keeps the size within int, the type of the cursor and of the result.
  const int n = static_cast<int>(std::min<size_t>(data.size(), 0x7FFFFFFF));
  // Needed before available() is used below: a negative posRead would make it larger than the
  // buffer and let the copy start before the data.
  if (posRead < 0 || posRead > static_cast<int>(buffer.size())) eof();
  if (available() < n) {
    const int have = available();
    if (have > 0) std::memcpy(data.data(), buffer.data() + posRead, static_cast<size_t>(have));
    eof();
  }
  std::memcpy(data.data(), take(n), static_cast<size_t>(n));
  return n;
}

void myReader::read(std::span<int8_t> data, int offset, int count) {
  if (data.empty() || count < 1) return;
  // The offset is compared first, so the subtraction after it cannot wrap below zero.
  if (offset < 0 || static_cast<size_t>(offset) > data.size() ||
      static_cast<size_t>(count) > data.size() - static_cast<size_t>(offset))
    throw std::out_of_range("myReader::read: offset/count outside the destination array");
  read(data.subspan(static_cast<size_t>(offset), static_cast<size_t>(count)));
}

void myReader::readFully(std::span<int8_t> data) {
  if (data.empty() || posRead < 0) return;
  // Too little data is not an error here: neither data nor posRead changes, so a caller that must
  // know has to compare posRead or available() itself.
  if (static_cast<size_t>(std::max(available(), 0)) < data.size()) return;
  std::memcpy(data.data(), buffer.data() + posRead, data.size());
  posRead += static_cast<int>(data.size());
}

void myReader::Close() {
  // Drops only the view. The bytes belong to someone else and are not freed.
  buffer = {};
  posRead = 0;
  posMark = 0;
  failed_ = false;
}

}  // namespace rs
