// The one definition of every request the client sends: its command, its sub-command byte
// (for the wrapped commands -28, -29, -30) and its payload layout. Service encodes through
// it and the world server decodes with it, so both sides cannot drift apart.
//
// No client-instance state is used here: the server links this without any instance.
//
// Commands shared by several requests are told apart on decode, deterministically, in this
// order (the first row of the (command, sub-command) group whose rule matches wins):
//   42   two strings and exactly one byte left -> requestAccountRegistration, else charInfo
//   -45  a payload of one byte -> skill_not_focus, else new_skill_not_focus (first byte 20)
//   -38  empty -> finishUpdate, else finishUpdate(playerID)
//   -74  the action byte after the 40-byte token: 4 -> reportResourceProgress, else getResource
//   107  first byte 0..3 -> NhanQuaTamBao, QuayTamBaoMoi, LoadTopTamBao, ResetTopTamBao
//   3    first byte 0 -> PetInfo2, 1 -> pet2Status
//   127  first byte 5 -> SendAuraVisibility, else SendRada (so SendRada never sends i = 5)
//   54, -60, -4, 67 are all sendPlayerAttack (one row per command).
// Requests whose bytes are identical decode to the first of them: androidPack2 as
// androidPack (126), setClientType2 as setClientType (-29/2), getMagicTree as magicTree (-34).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rs {

namespace req {

enum class FieldType : uint8_t {
  Byte,   // signed 8 bits
  Bool,   // one byte, 0 or 1
  Int16,  // big-endian
  Int32,  // big-endian
  Utf,    // 16-bit byte count, then UTF-8
  Char,   // a zero byte, then the low 8 bits of the character
  Raw,    // a fixed number of bytes (Field::size)
  Const,  // a fixed byte (Field::size holds it); selects the operation, takes no argument
};

struct Field {
  std::string_view name;
  FieldType type = FieldType::Byte;
  int size = 0;  // byte count for Raw, the value for Const
};

// An argument or a decoded field. Integers (byte, bool, int16, int32, char) are int64_t;
// strings are std::string; raw bytes are Bytes; repeated fields are lists.
using Bytes = std::vector<uint8_t>;
using Value = std::variant<int64_t, std::string, Bytes, std::vector<int64_t>, std::vector<std::string>>;

struct NamedValue {
  std::string name;
  Value value;
  bool operator==(const NamedValue&) const = default;
};

// Bounded big-endian writer and reader of payload bytes. The reader never reads past its
// end: a read that does not fit fails and every later read fails too.
class PayloadWriter {
 public:
  void writeByte(int64_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
  void writeBool(bool v) { bytes_.push_back(v ? 1 : 0); }
  void writeShort(int64_t v);
  void writeInt(int64_t v);
  // Fails (returns false) for texts the peer cannot read back (over 32767 bytes).
  bool writeUTF(std::string_view text);
  void writeChar(int64_t c);
  void write(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  const Bytes& bytes() const { return bytes_; }
  Bytes take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

class PayloadReader {
 public:
  explicit PayloadReader(std::span<const uint8_t> data) : data_(data) {}
  std::optional<int64_t> readByte();
  std::optional<int64_t> readUnsignedByte();
  std::optional<int64_t> readBool();
  std::optional<int64_t> readShort();
  std::optional<int64_t> readInt();
  std::optional<std::string> readUTF();
  std::optional<int64_t> readChar();
  std::optional<Bytes> read(std::size_t n);
  std::size_t available() const { return failed_ ? 0 : data_.size() - pos_; }
  std::size_t position() const { return pos_; }
  bool failed() const { return failed_; }
  // A peek at byte i (from the start of the data), without moving.
  std::optional<uint8_t> at(std::size_t i) const {
    return i < data_.size() ? std::optional<uint8_t>(data_[i]) : std::nullopt;
  }

 private:
  bool need(std::size_t n);
  std::span<const uint8_t> data_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// A layout that depends on values: it writes and reads what follows the row's fixed prefix.
// encode sees every argument (prefix ones included); decode sees the fields decoded so far.
struct Custom {
  bool (*encode)(PayloadWriter& w, std::span<const Value> args);
  bool (*decode)(PayloadReader& r, std::vector<NamedValue>& fields);
};

// How a row is chosen among the rows sharing its (command, sub-command).
enum class Match : uint8_t {
  Any,          // always (the group's fallback)
  FirstByte,    // the payload's first byte (after the sub-command) equals matchValue
  Length,       // the payload (after the sub-command) has exactly matchValue bytes
  ByteAt,       // the byte at offset matchOffset equals matchValue
  TwoUtfThenOne // two strings followed by exactly one byte
};

inline constexpr int kNoSub = 1000;
inline constexpr std::size_t kMaxFields = 12;

struct Row {
  std::string_view name;  // the Service operation
  int8_t command = 0;
  int sub = kNoSub;       // the sub-command byte of -28/-29/-30, or kNoSub
  std::array<Field, kMaxFields> fields{};
  uint8_t fieldCount = 0;
  const Custom* custom = nullptr;
  Match match = Match::Any;
  int matchValue = 0;
  int matchOffset = 0;

  constexpr Row(std::string_view n, int cmd, int subCommand, std::initializer_list<Field> f,
                const Custom* c = nullptr, Match m = Match::Any, int mv = 0, int mo = 0)
      : name(n), command(static_cast<int8_t>(cmd)), sub(subCommand), custom(c), match(m), matchValue(mv),
        matchOffset(mo) {
    for (const Field& x : f) fields[fieldCount++] = x;
  }
  constexpr std::span<const Field> layout() const { return {fields.data(), fieldCount}; }
  constexpr bool hasSub() const { return sub != kNoSub; }
};

// Every row of the table, in catalogue order.
std::span<const Row> rows();

// The row of an operation; for sendPlayerAttack and upPotential (several rows) give the
// command (and sub-command) too. Null when there is none.
const Row* find(std::string_view name);
const Row* find(std::string_view name, int8_t command, int sub = kNoSub);

// Encodes the payload that follows the command (and sub-command byte) of a row. Fails when an
// argument is missing, of the wrong kind, or when a text is too long to be read back.
std::optional<Bytes> encode(const Row& row, std::span<const Value> args);

struct DecodedRequest {
  std::string name;
  int8_t command = 0;
  int sub = kNoSub;
  std::vector<NamedValue> fields;
  const Row* row = nullptr;

  // The named field, or null; the typed forms give 0 / "" when it is absent or of another type.
  const Value* field(std::string_view fieldName) const {
    for (const auto& f : fields)
      if (f.name == fieldName) return &f.value;
    return nullptr;
  }
  int64_t intField(std::string_view fieldName) const {
    const Value* v = field(fieldName);
    const int64_t* i = v ? std::get_if<int64_t>(v) : nullptr;
    return i ? *i : 0;
  }
  std::string textField(std::string_view fieldName) const {
    const Value* v = field(fieldName);
    const std::string* t = v ? std::get_if<std::string>(v) : nullptr;
    return t ? *t : std::string();
  }
};

struct DecodeResult {
  std::optional<DecodedRequest> request;
  std::string error;  // set when request is empty
  bool ok() const { return request.has_value(); }
};

// Decodes one received message: its command and the payload that follows it (for -28, -29
// and -30 the payload starts with the sub-command byte). Any bytes are accepted; a payload
// that is truncated, malformed or carries trailing bytes yields an error.
DecodeResult decode(int8_t command, std::span<const uint8_t> payload);

// The rows sharing (command, sub-command), in table order; fast (indexed by command).
std::span<const Row* const> candidates(int8_t command, int sub);

// Whether the command carries a sub-command byte first.
constexpr bool isWrapped(int8_t command) { return command == -28 || command == -29 || command == -30; }

}  // namespace req

}  // namespace rs
