// myWriter: a growing byte array with a write cursor.
//
// Growth rule (the codec tests hold it): before writing n bytes, when posWrite + n > lenght, the
// buffer becomes lenght + n + 1024 bytes (old bytes kept) and lenght grows by n + 1024.
// Default capacity 2048.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace rs {

class myWriter {
 public:
  std::vector<int8_t> buffer;  // buffer.size() == lenght
  int posWrite = 0;            // bytes written so far
  int lenght = 0;              // current capacity

  myWriter() : myWriter(2048) {}
  explicit myWriter(int capacity);  // negative capacity is taken as 0

  void writeSByte(int8_t value);
  void writeSByte(std::span<const int8_t> data) { write(data); }
  void writeByte(int value) { writeSByte(static_cast<int8_t>(value)); }  // low 8 bits
  void writeByte(std::span<const int8_t> data) { write(data); }
  void writeUnsignedByte(uint8_t value) { writeSByte(static_cast<int8_t>(value)); }
  void writeBoolean(bool value) { writeSByte(value ? 1 : 0); }
  void writeShort(int value);   // low 16 bits, big-endian
  void writeInt(int32_t value); // big-endian
  void writeLong(int64_t value);  // big-endian
  // The text's bytes (taken as UTF-8, no BOM): the low 16 bits of the byte count, then the
  // bytes. Texts of 32768+ bytes cannot be read back (readUTF refuses them).
  void writeUTF(std::string_view text);
  // As writeUTF, but a text the peer cannot read back (over kMaxUTFBytes) is refused: false,
  // nothing written.
  bool tryWriteUTF(std::string_view text);
  static constexpr size_t kMaxUTFBytes = 32767;  // the reader takes the count as signed 16 bits
  void writeChar(int ch);       // 0x00, then the low 8 bits (two single-byte writes)
  void write(std::span<const int8_t> data);
  // `count` bytes from data[offset]. Nothing when data is empty or count < 1. offset < 0 or
  // offset + count > data.size() throws std::out_of_range (nothing written).
  void write(std::span<const int8_t> data, int offset, int count);
  // Meant for use after the caller made room; it still grows the buffer (normal rule, n = 1)
  // rather than write past it.
  void writeSByteUncheck(int8_t value);

  void checkLenght(int n);

  // A new array of exactly the first posWrite bytes; nullopt when posWrite is 0.
  std::optional<std::vector<int8_t>> getData() const;
  // The written bytes without a copy (valid until the next write or Close).
  std::span<const int8_t> view() const { return {buffer.data(), static_cast<size_t>(posWrite)}; }
  // A copy of the written bytes; empty when none.
  std::vector<int8_t> bytes() const { return {view().begin(), view().end()}; }
  int size() const { return posWrite; }

  // Drops the buffer: posWrite and lenght become 0; later writes grow it again.
  void Close();
};

}  // namespace rs
