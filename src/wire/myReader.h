// myReader: a cursor over a byte array it does NOT own. Big-endian values,
// one-byte booleans, 16-bit-length-prefixed UTF-8 strings.
//
// Two styles over the same bytes, both bounds-checked:
// - the throwing readers (readInt, readUTF, ...), used by the message handlers: a read past the
//   end sets posRead to the buffer length and throws rs::ReadError whose what() is exactly
//   " loi doc sbyte eof " (kReadEofText). The codec never catches it: it propagates to whoever
//   decodes the message.
// - the checked readers (tryReadInt, tryReadUTF, ...), used by decoders that must not throw
//   (the request table, string records): a read the data cannot satisfy yields nullopt, sets
//   posRead to the buffer length and marks the reader failed; the failure is sticky, so a
//   decoder may read on and look at failed() once at the end.
//
// The caller keeps the viewed bytes alive for the reader's lifetime (a Message owns the
// payload its reader views).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "wire/Utf8.h"

namespace rs {

// A read that the data cannot satisfy (past the end, or a negative string length).
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kReadEofText = " loi doc sbyte eof ";

class myReader {
 public:
  std::span<const int8_t> buffer;  // viewed, not owned
  int posRead = 0;                 // index of the next byte
  int posMark = 0;                 // saved by mark(), restored by reset()

  myReader() = default;
  explicit myReader(std::span<const int8_t> data) : buffer(data) {}

  // --- the value readers ---
  int8_t readSByte();
  int8_t readByte() { return readSByte(); }
  int readUnsignedByte();                 // 0..255
  bool readBool();                        // true exactly when the signed byte is > 0
  bool readBoolean() { return readBool(); }
  int16_t readShort();
  int readUnsignedShort();                // 0..65535
  int32_t readInt();
  int64_t readLong();
  // Signed 16-bit byte count, then that many bytes of UTF-8. Count 0 -> "". A negative count
  // throws ReadError (posRead stays after the count); a count beyond the data throws the eof
  // error. Malformed UTF-8 decodes to U+FFFD; the result is always valid UTF-8.
  std::string readUTF();
  std::string readStringUTF() { return readUTF(); }
  double readDouble();                    // 4 bytes: int32 converted to double
  double readStatLong();                  // 8 bytes: int64 as double
  double readIntToLongDQT();              // 8 bytes: int64 as double
  int64_t DefShotToLong();                // 8 bytes
  int16_t readShortOptionTemp();          // 1 byte as 0..255
  int32_t ReadParamDQT();                 // 4 bytes
  int32_t readByteToInt();                // 4 bytes
  // The next n bytes without a copy (valid while the viewed bytes are); n < 0 throws ReadError.
  std::span<const int8_t> readBytes(int n);

  // --- the checked readers: never throw (see the header comment) ---
  bool failed() const { return failed_; }
  std::optional<int8_t> tryReadSByte();
  std::optional<int> tryReadUnsignedByte();
  std::optional<bool> tryReadBool();       // as readBool
  std::optional<int16_t> tryReadShort();
  std::optional<int> tryReadUnsignedShort();
  std::optional<int32_t> tryReadInt();
  std::optional<int64_t> tryReadLong();
  // As readUTF (a negative count fails too), decoded under `rules`.
  std::optional<std::string> tryReadUTF(utf8::Rules rules = utf8::kStandard);
  // A string's bytes as they were sent, not decoded (a view into the buffer): for values that
  // are kept or compared byte for byte.
  std::optional<std::string_view> tryReadUTFBytes();
  std::optional<std::span<const int8_t>> tryReadBytes(int n);

  // --- stream operations ---
  int available() const { return static_cast<int>(buffer.size()) - posRead; }
  void mark(int readlimit) { posMark = posRead; }
  void reset() { posRead = posMark; }
  // Fills the whole of `data` and returns its size (0 for an empty span). When fewer bytes
  // remain, the remaining bytes are stored, posRead goes to the end and the eof error is thrown.
  int read(std::span<int8_t> data);
  // Stores `count` bytes into data[offset..]. Nothing when data is empty or count < 1.
  // Caller-array bounds: offset < 0 or offset + count > data.size() THROWS std::out_of_range
  // before anything is read (a caller bug, not a stream error). Past the end of the stream it
  // behaves like read(data): what is there is stored, then the eof error.
  void read(std::span<int8_t> data, int offset, int count);
  // Fills `data` only when it is non-empty and at least data.size() bytes remain; otherwise
  // reads nothing and reports nothing.
  void readFully(std::span<int8_t> data);
  // Drops the buffer (the reader then views nothing; reads fail with the eof error) and
  // clears failed().
  void Close();

  static int convertSbyteToByte(int8_t value) { return static_cast<uint8_t>(value); }

 private:
  [[noreturn]] void eof();
  // The next n bytes (bounds-checked, advances posRead).
  const int8_t* take(int n);
  // The same for the checked readers: false (and failed) instead of the eof error.
  bool tryTake(int n, const int8_t*& p);
  // The string after its count, not decoded; throws like the other readers.
  std::string_view utfBytes();

  bool failed_ = false;
};

}  // namespace rs
