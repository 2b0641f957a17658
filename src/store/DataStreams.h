// DataInputStream / DataOutputStream: the message codec over packaged data files and local
// storage records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace rs {

// "Missing resource: " + name.
class MissingResource : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DataInputStream {
 public:
  // Per client instance (not process-wide): resource name -> its bytes; entries are added on
  // first load and never removed. With no client instance current on the thread (e.g. the
  // world server), resources are loaded without caching.
  struct Statics {
    std::unordered_map<std::string, std::shared_ptr<const std::vector<int8_t>>> resourceDataCache;
  };
  static Statics& S();

  myReader r;

  // Over the caller's bytes (not copied: keep them alive while reading).
  explicit DataInputStream(std::span<const int8_t> data);
  // Over bytes the stream takes ownership of.
  explicit DataInputStream(std::vector<int8_t>&& data);
  // Over the packaged resource `name` (plat::readAsset(name, 0); the name carries no
  // extension), served from resourceDataCache after the first load. Throws MissingResource
  // ("Missing resource: " + name) when there is no such resource.
  explicit DataInputStream(const std::string& name);
  explicit DataInputStream(const char* name) : DataInputStream(std::string(name)) {}

  DataInputStream(const DataInputStream&) = delete;
  DataInputStream& operator=(const DataInputStream&) = delete;

  // A stream over the named resource, or null when it is missing.
  static std::unique_ptr<DataInputStream> getResourceAsStream(const std::string& name);

  int read() { return myReader::convertSbyteToByte(r.readSByte()); }  // 0..255
  int8_t readByte() { return r.readSByte(); }
  int readUnsignedByte() { return r.readUnsignedByte(); }
  bool readBoolean() { return r.readBool(); }
  int16_t readShort() { return r.readShort(); }
  int readUnsignedShort() { return r.readUnsignedShort(); }
  int32_t readInt() { return r.readInt(); }
  std::string readUTF() { return r.readUTF(); }
  int read(std::span<int8_t> data) { return r.read(data); }
  int available() const { return r.available(); }
  void close() { r.Close(); }

 private:
  std::shared_ptr<const std::vector<int8_t>> owned_;
};

class DataOutputStream {
 public:
  myWriter w;

  DataOutputStream() : w(2048) {}
  explicit DataOutputStream(int capacity) : w(capacity) {}

  void writeByte(int value) { w.writeByte(value); }
  void writeBoolean(bool value) { w.writeBoolean(value); }
  void writeShort(int value) { w.writeShort(value); }
  void writeInt(int32_t value) { w.writeInt(value); }
  void writeUTF(std::string_view text) { w.writeUTF(text); }
  void write(std::span<const int8_t> data) { w.write(data); }
  // The written bytes, nullopt when nothing was written.
  std::optional<std::vector<int8_t>> toByteArray() const { return w.getData(); }
  void close() { w.Close(); }
};

}  // namespace rs
