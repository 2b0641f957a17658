// The one definition of every request the client sends (the list is RequestList.h): its
// typed id, its fields as the members of one struct per request, its command and sub-command
// byte (for the wrapped commands -28, -29, -30) and its payload layout. Service encodes
// through it and the world server decodes with it, so both sides cannot drift apart, and a
// field of another request, a wrong name or a wrong type does not compile.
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
//
// Decoded values: a Bool field reads any non-zero byte as true; strings are the bytes the
// client sent, not re-encoded (passwords are hashed as sent).
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wire/RequestList.h"
#include "wire/myWriter.h"

namespace rs::req {

enum class FieldType : uint8_t {
  Byte,   // signed 8 bits
  Bool,   // one byte, 0 or 1
  Int16,  // big-endian
  Int32,  // big-endian
  Utf,    // 16-bit byte count, then UTF-8
  Char,   // a zero byte, then the low 8 bits of the character
};

using Bytes = std::vector<uint8_t>;
using Ints = std::vector<int>;
using Texts = std::vector<std::string>;

// The member type of a field. Integers are written with the codec's rule (the low 8 or 16
// bits for a Byte or Int16), so they are plain ints.
template <FieldType> struct FieldValue { using type = int; };
template <> struct FieldValue<FieldType::Bool> { using type = bool; };
template <> struct FieldValue<FieldType::Utf> { using type = std::string; };
template <FieldType T> using FieldValueOf = typename FieldValue<T>::type;

// ---- the typed ids ----

enum class Id : uint8_t {
#define RS_REQ_ID(type, ...) type,
  RS_REQUESTS(RS_REQ_ID)
#undef RS_REQ_ID
};

#define RS_REQ_COUNT(...) +1
inline constexpr std::size_t kRequestCount = 0 RS_REQUESTS(RS_REQ_COUNT);
#undef RS_REQ_COUNT

constexpr std::size_t index(Id id) { return static_cast<std::size_t>(id); }

// ---- one struct per request, its fields in wire order ----

// The list's field macros are short; whatever an includer may have named so is kept aside.
#pragma push_macro("F")
#pragma push_macro("K")
#pragma push_macro("RAW")
#pragma push_macro("TAIL")
#undef F
#undef K
#undef RAW
#undef TAIL
#define F(name, type) FieldValueOf<FieldType::type> name{};
#define K(value)
#define RAW(name, size) Bytes name;
#define TAIL(name, type) type name{};
#define RS_REQ_STRUCT(type, op, cmd, sub, rule, ...) \
  struct type {                                      \
    static constexpr Id kId = Id::type;              \
    __VA_ARGS__                                      \
    bool operator==(const type&) const = default;    \
  };
RS_REQUESTS(RS_REQ_STRUCT)
#undef RS_REQ_STRUCT
#undef F
#undef K
#undef RAW
#undef TAIL
#pragma pop_macro("F")
#pragma pop_macro("K")
#pragma pop_macro("RAW")
#pragma pop_macro("TAIL")

template <class Q>
concept Request = requires { { Q::kId } -> std::convertible_to<Id>; };

// A decoded request's fields: the struct of its row (monostate only before a decode).
using Body = std::variant<std::monostate
#define RS_REQ_ALT(type, ...) , type
                          RS_REQUESTS(RS_REQ_ALT)
#undef RS_REQ_ALT
                          >;

// ---- the rows ----

// How a row is chosen among the rows sharing its (command, sub-command).
enum class Match : uint8_t {
  Any,          // always (the group's fallback)
  FirstByte,    // the payload's first byte (after the sub-command) equals value
  Length,       // the payload (after the sub-command) has exactly value bytes
  ByteAt,       // the byte at offset equals value
  TwoUtfThenOne // two strings followed by exactly one byte
};
struct Rule {
  Match match = Match::Any;
  int value = 0;
  int offset = 0;
};
constexpr Rule any() { return {}; }
constexpr Rule firstByte(int v) { return {Match::FirstByte, v, 0}; }
constexpr Rule length(int n) { return {Match::Length, n, 0}; }
constexpr Rule byteAt(int offset, int v) { return {Match::ByteAt, v, offset}; }
constexpr Rule twoUtfThenOne() { return {Match::TwoUtfThenOne, 0, 0}; }

inline constexpr int kNoSub = 1000;

struct Row {
  std::string_view name;  // the Service operation
  Id id{};
  int8_t command = 0;
  int sub = kNoSub;  // the sub-command byte of -28/-29/-30, or kNoSub
  Rule rule;
  constexpr bool hasSub() const { return sub != kNoSub; }
};

// Every row of the table, in catalogue order: rows()[index(id)] is the row of id.
std::span<const Row> rows();
const Row& row(Id id);
template <Request Q> const Row& rowOf() { return row(Q::kId); }

// The rows sharing (command, sub-command), in table order; fast (indexed by command).
std::span<const Row* const> candidates(int8_t command, int sub);

// Whether the command carries a sub-command byte first.
constexpr bool isWrapped(int8_t command) { return command == -28 || command == -29 || command == -30; }

// ---- encoding ----

// Writes the payload that follows the command (and sub-command byte) of the request. False
// when the request cannot be sent as given (a text too long to be read back, a list longer
// than its count field, a token of the wrong size); the writer then holds a partial payload.
#define RS_REQ_ENCODE(type, ...) bool encode(const type& q, myWriter& w);
RS_REQUESTS(RS_REQ_ENCODE)
#undef RS_REQ_ENCODE

// The same payload as bytes.
template <Request Q>
std::optional<Bytes> encode(const Q& q) {
  myWriter w(64);
  if (!encode(q, w)) return std::nullopt;
  const auto v = w.view();
  return Bytes(v.begin(), v.end());
}

// ---- decoding ----

struct DecodedRequest {
  const Row* row = nullptr;
  int8_t command = 0;
  int sub = kNoSub;
  Body body;

  Id id() const { return row->id; }
  std::string_view name() const { return row->name; }
  // The fields when the request is a Q, else null.
  template <Request Q> const Q* as() const { return std::get_if<Q>(&body); }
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

}  // namespace rs::req
