/*
 * Turns request structs into wire bytes and back, with the fixed layouts, decoders, rows and
 * encode functions all generated from the one macro list RS_REQUESTS. Encoding walks a request's
 * fixed part with LayoutWriter, then calls its encodeTail if the list declares one. Decoding
 * splits off the sub-command where there is one, narrows the rows through an index built at
 * compile time, picks one by its match rule, and runs the decoder stored at that row's position.
 * Rows, ids and decoders must therefore share one order, which static assertions check in part.
 * Each encodeTail and decodeTail pair has to change together.
 */
#include "wire/RequestTable.h"

#include <algorithm>

#include "wire/myReader.h"

namespace rs::req {

namespace {

// ---- the fixed part of every layout, walked in wire order ----

#define F(name, type) v.field(FieldType::type, q.name, #name);
// The layout entries expand to statements run in list order, so their order in the list is the
// byte order on the wire. TAIL expands to nothing here, since tails are handled after the walk.
#define K(value) v.constant(value);
#define RAW(name, size) v.raw(size, q.name, #name);
#define TAIL(name, type)
// Two overloads share one body: the const one serves LayoutWriter, the mutable one lets
// LayoutReader fill the members. The visitor's field overload is picked by the member's C++ type,
// and FieldType then chooses the width for int members.
#define RS_REQ_LAYOUT(type, op, cmd, sub, rule, ...)   \
  template <class V>                                   \
  void layout(const type& q, V& v) { __VA_ARGS__ }     \
  template <class V>                                   \
  void layout(type& q, V& v) { __VA_ARGS__ }
RS_REQUESTS(RS_REQ_LAYOUT)
#undef RS_REQ_LAYOUT
#undef F
#undef K
#undef RAW
#undef TAIL

// Whether the request has members its own layout functions write and read.
template <class Q> constexpr bool kHasTail = false;
#define F(name, type)
#define K(value)
#define RAW(name, size)
#define TAIL(name, type) || true
// Pastes the entries after "false": a request with one TAIL becomes "false || true", and one
// without stays "false", because the other macros expand to nothing.
#define RS_REQ_HAS_TAIL(type, op, cmd, sub, rule, ...) template <> constexpr bool kHasTail<type> = false __VA_ARGS__;
RS_REQUESTS(RS_REQ_HAS_TAIL)
#undef RS_REQ_HAS_TAIL
#undef F
#undef K
#undef RAW
#undef TAIL

std::span<const int8_t> asSigned(std::span<const uint8_t> b) {
  // A view over the same memory, not a copy, so it must not outlive the bytes passed in.
  return {reinterpret_cast<const int8_t*>(b.data()), b.size()};
}
void writeBytes(myWriter& w, const Bytes& b) { w.write(asSigned(b)); }
// Converts each element back to unsigned, so -1 becomes 255 and the bit pattern is kept.
Bytes copy(std::span<const int8_t> b) { return Bytes(b.begin(), b.end()); }

// Writes the fixed part and remembers whether anything failed. A failure does not stop the walk,
// and bytes already written stay in the writer, so the output is usable only if ok() is true at
// the end.
class LayoutWriter {
 public:
  explicit LayoutWriter(myWriter& w) : w_(w) {}
  bool ok() const { return ok_; }

  void field(FieldType t, int v, const char*) {
    switch (t) {
      case FieldType::Byte: w_.writeByte(v); break;
      case FieldType::Int16: w_.writeShort(v); break;
      case FieldType::Int32: w_.writeInt(v); break;
      case FieldType::Char: w_.writeChar(v); break;
      // An int member declared with any other wire type fails the encode instead of being written
      // at a guessed width.
      default: ok_ = false; break;
    }
  }
  void field(FieldType, bool v, const char*) { w_.writeBoolean(v); }
  // The write comes first in the expression so that it is attempted even after an earlier failure,
  // while "&& ok_" keeps that failure from being forgotten.
  void field(FieldType, const std::string& v, const char*) { ok_ = w_.tryWriteUTF(v) && ok_; }
  void raw(int size, const Bytes& b, const char*) {
    // The block has no length on the wire, so a wrong size would shift every field after it.
    // Nothing is written in that case.
    if (b.size() != static_cast<std::size_t>(size)) {
      ok_ = false;
      return;
    }
    writeBytes(w_, b);
  }
  void constant(int v) { w_.writeByte(v); }

 private:
  myWriter& w_;
  bool ok_ = true;
};

// Reads on after a short field (the reader's failure is sticky) and keeps the first fault.
class LayoutReader {
 public:
  explicit LayoutReader(myReader& r) : r_(r) {}
  // Null while no fault has occurred. The text may live inside this object, so decodeAs copies it
  // into a string before the reader goes out of scope.
  const char* fault() const { return fault_; }

  // The member keeps its earlier value when the read fails. Char is read unsigned and Int16
  // signed, so the bytes FF FF give 65535 for one and -1 for the other.
  void field(FieldType t, int& v, const char* name) {
    std::optional<int> x;
    switch (t) {
      case FieldType::Byte: x = r_.tryReadSByte(); break;
      case FieldType::Int16: x = r_.tryReadShort(); break;
      case FieldType::Int32: x = r_.tryReadInt(); break;
      case FieldType::Char: x = r_.tryReadUnsignedShort(); break;
      default: break;
    }
    if (x) v = *x;
    else truncated(name);
  }
  void field(FieldType, bool& v, const char* name) {
    const auto b = r_.tryReadUnsignedByte();
    // Any nonzero byte counts as true, not just 1.
    if (b) v = *b != 0;
    else truncated(name);
  }
  void field(FieldType, std::string& v, const char* name) {
    const auto s = r_.tryReadUTFBytes();
    if (s) v.assign(*s);
    else truncated(name);
  }
  void raw(int size, Bytes& v, const char* name) {
    const auto b = r_.tryReadBytes(size);
    if (b) v = copy(*b);
    else truncated(name);
  }
  // The byte is read signed, so the constant in the list must lie in -128 to 127: a 200 would
  // arrive as -56 and not match.
  void constant(int k) {
    const auto b = r_.tryReadSByte();
    if (!b) truncated("the selector byte");
    else if (*b != k && !fault_) fault_ = "an unexpected selector byte";
  }

 private:
  void truncated(const char* name) {
    if (fault_) return;
    text_ = std::string("truncated at ") + name;
    // Points into text_, which is assigned once at most because of the check above. A second
    // assignment could leave the pointer dangling.
    fault_ = text_.c_str();
  }
  myReader& r_;
  std::string text_;
  const char* fault_ = nullptr;
};

// ---- the tails: what follows each fixed part that depends on values ----

bool writeTexts(myWriter& w, const Texts& texts) {
  for (const auto& s : texts)
    if (!w.tryWriteUTF(s)) return false;
  return true;
}
// Appends to out and may leave it partly filled on failure; decodeAs then drops the whole request.
bool readTexts(myReader& r, int n, Texts& out) {
  for (int i = 0; i < n; ++i) {
    const auto s = r.tryReadUTFBytes();
    if (!s) return false;
    out.emplace_back(*s);
  }
  return true;
}
bool readBytesAsInts(myReader& r, int n, Ints& out) {
  for (int i = 0; i < n; ++i) {
    const auto v = r.tryReadSByte();
    if (!v) return false;
    out.push_back(*v);
  }
  return true;
}
// A count that must not be negative.
std::optional<int> count(std::optional<int> n) { return n && *n >= 0 ? n : std::nullopt; }

// combine: for action 1 the item count and each item's slot.
bool encodeTail(myWriter& w, const Combine& q) {
  if (q.action != 1) return true;
  if (q.indexUI.size() > 127) return false;
  w.writeByte(static_cast<int>(q.indexUI.size()));
  for (int i : q.indexUI) w.writeByte(i);
  return true;
}
// Depends on q.action, which the walk over the fixed part must already have filled in. For other
// actions nothing is read, and leftover bytes are reported by decodeAs.
bool decodeTail(myReader& r, Combine& q) {
  if (q.action != 1) return true;
  const auto n = count(r.tryReadSByte());
  return n && readBytesAsInts(r, *n, q.indexUI);
}

// Actions 0 and 1 carry the player id, 2 carries index and amount, 4 carries the index alone; any
// other action adds no bytes. The decoder below mirrors these conditions.
bool encodeTail(myWriter& w, const Giaodich& q) {
  if (q.action == 0 || q.action == 1) w.writeInt(q.playerID);
  if (q.action == 2) {
    w.writeByte(q.index);
    w.writeInt(q.num);
  }
  if (q.action == 4) w.writeByte(q.index);
  return true;
}
bool decodeTail(myReader& r, Giaodich& q) {
  if (q.action == 0 || q.action == 1) q.playerID = r.tryReadInt().value_or(0);
  if (q.action == 2) {
    q.index = r.tryReadSByte().value_or(0);
    q.num = r.tryReadInt().value_or(0);
  }
  if (q.action == 4) q.index = r.tryReadSByte().value_or(0);
  return true;  // a short read shows in the reader's failure
}

// A byte count, then that many strings.
bool encodeTail(myWriter& w, const SendClientInput& q) {
  if (q.texts.size() > 127) return false;
  w.writeByte(static_cast<int>(q.texts.size()));
  return writeTexts(w, q.texts);
}
bool decodeTail(myReader& r, SendClientInput& q) {
  const auto n = count(r.tryReadSByte());
  return n && readTexts(r, *n, q.texts);
}

// Action 0 names a player, while 1 and 2 carry the clan id and code. Other actions add nothing.
bool encodeTail(myWriter& w, const ClanInvite& q) {
  if (q.action == 0) w.writeInt(q.playerID);
  if (q.action == 1 || q.action == 2) {
    w.writeInt(q.clanID);
    w.writeInt(q.code);
  }
  return true;
}
// Returns true even after a short read, with zeros in the members; decodeAs rejects the request
// through r.failed().
bool decodeTail(myReader& r, ClanInvite& q) {
  if (q.action == 0) q.playerID = r.tryReadInt().value_or(0);
  if (q.action == 1 || q.action == 2) {
    q.clanID = r.tryReadInt().value_or(0);
    q.code = r.tryReadInt().value_or(0);
  }
  return true;
}

// Client description: the packaged info blob, length-prefixed, only when it exists.
template <class Q>
bool encodeInfo(myWriter& w, const Q& q) {
  // An unset blob writes no bytes at all, while a present but empty one writes a length of 0. The
  // decoder tells the two apart by whether any bytes remain.
  if (!q.info) return true;
  if (q.info->size() > 32767) return false;
  w.writeShort(static_cast<int>(q.info->size()));
  writeBytes(w, *q.info);
  return true;
}
template <class Q>
bool decodeInfo(myReader& r, Q& q) {
  // Absence is visible only as the end of the payload, so nothing may follow this tail on the
  // wire.
  if (r.available() == 0) return true;
  const auto n = count(r.tryReadShort());
  const auto info = n ? r.tryReadBytes(*n) : std::nullopt;
  if (!info) return false;
  q.info = copy(*info);
  return true;
}
bool encodeTail(myWriter& w, const SetClientType& q) { return encodeInfo(w, q); }
bool decodeTail(myReader& r, SetClientType& q) { return decodeInfo(r, q); }
bool encodeTail(myWriter& w, const SetClientType2& q) { return encodeInfo(w, q); }
bool decodeTail(myReader& r, SetClientType2& q) { return decodeInfo(r, q); }

// requestRegister: the quick-play name and password only when the name is not empty.
bool encodeTail(myWriter& w, const RequestRegister& q) {
  // The password is dropped along with an empty name, since the two travel as a pair.
  if (q.usernameAo.empty()) return true;
  return w.tryWriteUTF(q.usernameAo) && w.tryWriteUTF(q.passAo);
}
bool decodeTail(myReader& r, RequestRegister& q) {
  // No bytes left means no quick-play pair. Once there are some, both strings must be readable, or
  // the request is rejected.
  if (r.available() == 0) return true;
  const auto name = r.tryReadUTFBytes();
  const auto pass = r.tryReadUTFBytes();
  if (!name || !pass) return false;
  q.usernameAo = *name;
  q.passAo = *pass;
  return true;
}

// charMove: y follows only when it changed (the caller sets it only then).
bool encodeTail(myWriter& w, const CharMove& q) {
  if (q.y) w.writeShort(*q.y);
  return true;
}
bool decodeTail(myReader& r, CharMove& q) {
  // If a single byte is left, the read fails and y stays empty; the failure check in decodeAs then
  // turns this into an error, so it is not mistaken for "y unchanged".
  if (r.available() > 0) q.y = r.tryReadShort();
  return true;
}

// buyItem: the quantity only when it is 2 or more.
bool encodeTail(myWriter& w, const BuyItem& q) {
  // A quantity of 1 is left out just like an unset one, so it decodes as unset: the receiver has
  // to treat a missing quantity as one item.
  if (q.quantity && *q.quantity >= 2) w.writeShort(*q.quantity);
  return true;
}
bool decodeTail(myReader& r, BuyItem& q) {
  if (r.available() > 0) q.quantity = r.tryReadShort();
  return true;
}

// One byte per entry, as many as there are.
bool writeByteList(myWriter& w, const Ints& v) {
  for (int b : v) w.writeByte(b);
  return true;
}
bool encodeTail(myWriter& w, const CrystalCollectLock& q) { return writeByteList(w, q.indexUI); }
bool decodeTail(myReader& r, CrystalCollectLock& q) { return readBytesAsInts(r, r.available(), q.indexUI); }
bool encodeTail(myWriter& w, const ChangeOnKeyScr& q) { return writeByteList(w, q.slots); }
bool decodeTail(myReader& r, ChangeOnKeyScr& q) { return readBytesAsInts(r, r.available(), q.slots); }

// sendPlayerAttack on monsters (54): per monster its id byte, or -1 and its id as int32 for
// a summoned one; then the direction.
bool encodeTail(myWriter& w, const SendPlayerAttackMobs& q) {
  // mobId and summoned are parallel lists, and entry i of one describes entry i of the other.
  if (q.mobId.size() != q.summoned.size()) return false;
  for (std::size_t i = 0; i < q.mobId.size(); ++i) {
    if (q.summoned[i] != 0) {
      w.writeByte(-1);
      w.writeInt(q.mobId[i]);
    } else {
      w.writeByte(q.mobId[i]);
    }
  }
  w.writeByte(q.cdir);
  return true;
}
bool decodeTail(myReader& r, SendPlayerAttackMobs& q) {
  // Stops with one byte left, which is the direction. For the bytes 5, -1, 0, 0, 0, 9, 1 the loop
  // reads monster 5, then the marker and summoned id 9, and leaves 1 as the direction.
  while (r.available() > 1) {
    const int b = *r.tryReadSByte();
    if (b == -1) {
      const auto id = r.tryReadInt();
      if (!id) return false;
      q.mobId.push_back(*id);
      q.summoned.push_back(1);
    } else {
      q.mobId.push_back(b);
      q.summoned.push_back(0);
    }
  }
  // An attack has to name at least one monster, so a payload with nothing but a direction is
  // refused.
  if (q.mobId.empty()) return false;
  // The direction can be missing even here: a marker with its four id bytes uses up a five-byte
  // payload completely.
  const auto dir = r.tryReadSByte();
  q.cdir = dir.value_or(0);
  return dir.has_value();
}

// sendPlayerAttack on characters (-60): per character its id; then the direction.
bool encodeTail(myWriter& w, const SendPlayerAttackChars& q) {
  for (int id : q.charID) w.writeInt(id);
  w.writeByte(q.cdir);
  return true;
}
bool decodeTail(myReader& r, SendPlayerAttackChars& q) {
  // There is no count, so the length must be 4 bytes per id plus 1, with at least one id: 9 bytes
  // hold two ids, 8 are refused. This check is also what lets the reads below dereference their
  // results without testing them.
  if (r.available() < 5 || (r.available() - 1) % 4 != 0) return false;
  while (r.available() > 1) q.charID.push_back(*r.tryReadInt());
  q.cdir = *r.tryReadSByte();
  return true;
}

// sendPlayerAttack on both (-4, 67): monster count, monster ids, character ids, direction.
template <class Q>
bool encodeBoth(myWriter& w, const Q& q) {
  if (q.mobId.size() > 127) return false;
  // Only the monsters need a count, as it marks where the one-byte ids end and the four-byte ids
  // begin. The number of characters follows from the length.
  w.writeByte(static_cast<int>(q.mobId.size()));
  for (int id : q.mobId) w.writeByte(id);
  for (int id : q.charID) w.writeInt(id);
  w.writeByte(q.cdir);
  return true;
}
template <class Q>
bool decodeBoth(myReader& r, Q& q) {
  const auto n = count(r.tryReadSByte());
  if (!n || !readBytesAsInts(r, *n, q.mobId)) return false;
  // After the monster ids, 1 byte left means no characters and 5 means one. A remainder such as 3
  // cannot be split into whole ids and a direction.
  if (r.available() < 1 || (r.available() - 1) % 4 != 0) return false;
  while (r.available() > 1) q.charID.push_back(*r.tryReadInt());
  q.cdir = *r.tryReadSByte();
  return true;
}
bool encodeTail(myWriter& w, const SendPlayerAttackBoth1& q) { return encodeBoth(w, q); }
bool decodeTail(myReader& r, SendPlayerAttackBoth1& q) { return decodeBoth(r, q); }
bool encodeTail(myWriter& w, const SendPlayerAttackBoth2& q) { return encodeBoth(w, q); }
bool decodeTail(myReader& r, SendPlayerAttackBoth2& q) { return decodeBoth(r, q); }

// imageSource: an int16 count, then each id string.
bool encodeTail(myWriter& w, const ImageSource& q) {
  if (q.vID.size() > 32767) return false;
  w.writeShort(static_cast<int>(q.vID.size()));
  return writeTexts(w, q.vID);
}
bool decodeTail(myReader& r, ImageSource& q) {
  // The count is 16 bits here and is also read signed, hence the encoder's limit of 32767.
  const auto n = count(r.tryReadShort());
  return n && readTexts(r, *n, q.vID);
}

// sendServerData: for action 1 the id, the data length and the data.
bool encodeTail(myWriter& w, const SendServerData& q) {
  if (q.action != 1) return true;
  if (q.data.size() > 32767) return false;
  w.writeInt(q.id);
  w.writeShort(static_cast<int>(q.data.size()));
  writeBytes(w, q.data);
  return true;
}
bool decodeTail(myReader& r, SendServerData& q) {
  if (q.action != 1) return true;
  // A short read here needs no test of its own: the failure is sticky, so the length read next
  // fails too and the function returns false.
  q.id = r.tryReadInt().value_or(0);
  const auto n = count(r.tryReadShort());
  const auto data = n ? r.tryReadBytes(*n) : std::nullopt;
  if (!data) return false;
  q.data = copy(*data);
  return true;
}

// SendCrackBall: the count only when it is not 0.
bool encodeTail(myWriter& w, const SendCrackBall& q) {
  // A count of 0 looks the same on the wire as an unset one, and both decode as unset.
  if (q.soluong && *q.soluong != 0) w.writeByte(*q.soluong);
  return true;
}
bool decodeTail(myReader& r, SendCrackBall& q) {
  if (r.available() > 0) q.soluong = r.tryReadSByte();
  return true;
}

// The action decides which members go out and how wide they are: money is an int32 for actions 0
// and 3 but one byte for 4. Unlisted actions add no bytes. The decoder's cases must keep the same
// members, widths and order.
bool encodeTail(myWriter& w, const Kigui& q) {
  switch (q.action) {
    case 0:
      w.writeShort(q.itemId);
      w.writeByte(q.moneyType);
      w.writeInt(q.money);
      w.writeInt(q.quaintly);
      break;
    case 1:
    case 2:
    case 5:
      w.writeShort(q.itemId);
      break;
    case 3:
      w.writeShort(q.itemId);
      w.writeByte(q.moneyType);
      w.writeInt(q.money);
      break;
    case 4:  // browse: the tab and the page
      w.writeByte(q.moneyType);
      w.writeByte(q.money);
      break;
    default:
      break;
  }
  return true;
}
// Missing values become 0 and the result is still true; decodeAs catches the short read
// afterwards.
bool decodeTail(myReader& r, Kigui& q) {
  switch (q.action) {
    case 0:
      q.itemId = r.tryReadShort().value_or(0);
      q.moneyType = r.tryReadSByte().value_or(0);
      q.money = r.tryReadInt().value_or(0);
      q.quaintly = r.tryReadInt().value_or(0);
      break;
    case 1:
    case 2:
    case 5:
      q.itemId = r.tryReadShort().value_or(0);
      break;
    case 3:
      q.itemId = r.tryReadShort().value_or(0);
      q.moneyType = r.tryReadSByte().value_or(0);
      q.money = r.tryReadInt().value_or(0);
      break;
    case 4:
      q.moneyType = r.tryReadSByte().value_or(0);
      // The page is one signed byte, so it survives the round trip only from -128 to 127, although
      // the member is an int.
      q.money = r.tryReadSByte().value_or(0);
      break;
    default:
      break;
  }
  return true;
}

// getResource: for action 2 with a list, an int16 count and the int16 values.
bool encodeTail(myWriter& w, const GetResource& q) {
  if (!q.vResourceIndex) return true;
  // A list with any other action is an error, not silently dropped, because the decoder reads a
  // list for action 2 only.
  if (q.action != 2 || q.vResourceIndex->size() > 32767) return false;
  w.writeShort(static_cast<int>(q.vResourceIndex->size()));
  for (int v : *q.vResourceIndex) w.writeShort(v);
  return true;
}
bool decodeTail(myReader& r, GetResource& q) {
  // For other actions any remaining bytes are left unread on purpose of the caller's check:
  // decodeAs reports them as trailing.
  if (r.available() == 0 || q.action != 2) return true;
  const auto n = count(r.tryReadShort());
  if (!n) return false;
  Ints list;
  for (int i = 0; i < *n; ++i) {
    const auto v = r.tryReadShort();
    if (!v) return false;
    list.push_back(*v);
  }
  // Set only once the whole list has been read. A count of 0 gives a present but empty list, which
  // differs from no list.
  q.vResourceIndex = std::move(list);
  return true;
}

// ---- the generic encoder and decoder ----

template <class Q>
bool encodeAs(const Q& q, myWriter& w) {
  LayoutWriter lw(w);
  layout(q, lw);
  if (!lw.ok()) return false;
  // The constexpr test drops this call for types without a tail, so they need no encodeTail
  // overload. Adding TAIL to a list entry makes both tail functions mandatory.
  if constexpr (kHasTail<Q>) return encodeTail(w, q);
  return true;
}

// Builds the request locally and moves it into body as the last step, so body is untouched on
// failure. All decoders share this signature, which lets them sit in one table.
template <class Q>
bool decodeAs(myReader& r, Body& body, std::string& error) {
  Q q{};
  LayoutReader lr(r);
  layout(q, lr);
  if (lr.fault()) {
    error = lr.fault();
    return false;
  }
  if constexpr (kHasTail<Q>) {
    // The second test is essential, since several tails replace missing values with 0 and return
    // true.
    if (!decodeTail(r, q) || r.failed()) {
      error = "truncated or malformed payload";
      return false;
    }
  }
  // A request must use up its payload exactly; bytes left over suggest the wrong layout was
  // chosen.
  if (r.available() != 0) {
    error = std::to_string(r.available()) + " trailing bytes";
    return false;
  }
  body.template emplace<Q>(std::move(q));
  return true;
}

using Decoder = bool (*)(myReader&, Body&, std::string&);
#define RS_REQ_DECODER(type, ...) &decodeAs<type>,
// Comes from the same list as kRows, so entry i decodes the request described by row i.
constexpr Decoder kDecoders[] = {RS_REQUESTS(RS_REQ_DECODER)};
#undef RS_REQ_DECODER

// ---- the rows and their index by command ----

constexpr int N = kNoSub;
#define RS_REQ_ROW(type, op, cmd, sub, rule, ...) Row{op, Id::type, cmd, sub, rule},
constexpr Row kRows[] = {RS_REQUESTS(RS_REQ_ROW)};
#undef RS_REQ_ROW

constexpr std::size_t kRowCount = std::size(kRows);
static_assert(kRowCount == kRequestCount && std::size(kDecoders) == kRequestCount);
static_assert(kRowCount <= 255, "the ids are one byte");

// Proves at compile time that a row's id equals its position, which is what allows row() and
// decode() to index the tables directly with no search.
constexpr bool rowsFollowTheIds() {
  for (std::size_t i = 0; i < kRowCount; ++i)
    if (index(kRows[i].id) != i) return false;
  return true;
}
static_assert(rowsFollowTheIds());

// Rows ordered by (command, sub-command, table position), with where each command starts.
struct Index {
  // Holds pointers into kRows, so the rows themselves stay in id order.
  std::array<const Row*, kRowCount> order{};
  // One entry per command value plus a closing one, so that start[c + 1] also exists for command
  // 255.
  std::array<uint16_t, 257> start{};
};

// Gives rows without a sub-command the key -1, the same key candidates() uses for commands that
// are not wrapped.
constexpr int subKey(const Row& r) { return r.hasSub() ? r.sub : -1; }

constexpr Index buildIndex() {
  Index ix;
  for (std::size_t i = 0; i < kRowCount; ++i) ix.order[i] = &kRows[i];
  auto less = [](const Row* a, const Row* b) {
    // Commands are signed but index the start table, so they are ordered by their unsigned value:
    // -60 sorts as 196.
    const auto ca = static_cast<uint8_t>(a->command), cb = static_cast<uint8_t>(b->command);
    if (ca != cb) return ca < cb;
    if (subKey(*a) != subKey(*b)) return subKey(*a) < subKey(*b);
    // Both pointers lie in kRows, so this compares table positions. It keeps list order within a
    // group, and decode() relies on that when several specific rules match.
    return a < b;
  };
  for (std::size_t i = 1; i < kRowCount; ++i)  // insertion sort: stable, constexpr
    for (std::size_t j = i; j > 0 && less(ix.order[j], ix.order[j - 1]); --j) std::swap(ix.order[j], ix.order[j - 1]);
  std::size_t k = 0;
  // Stores for each c the position of the first row whose command is at least c. If the lowest
  // command is 5 and has two rows, start[0] to start[5] are 0 and start[6] is 2. A command without
  // rows gets two equal bounds, hence an empty range.
  for (int c = 0; c <= 256; ++c) {
    while (k < kRowCount && static_cast<uint8_t>(ix.order[k]->command) < c) ++k;
    ix.start[static_cast<std::size_t>(c)] = static_cast<uint16_t>(k);
  }
  return ix;
}

constexpr Index kIndex = buildIndex();

// Tests the body without the sub-command byte, so rule offsets and lengths count from after it.
bool matches(const Row& row, std::span<const uint8_t> body) {
  const Rule& rule = row.rule;
  switch (rule.match) {
    case Match::Any:
      return true;
    case Match::FirstByte:
      // The byte is compared signed, so a rule value of -1 matches 0xFF.
      return !body.empty() && static_cast<int8_t>(body[0]) == rule.value;
    case Match::Length:
      return body.size() == static_cast<std::size_t>(rule.value);
    case Match::ByteAt:
      return body.size() > static_cast<std::size_t>(rule.offset) &&
             static_cast<int8_t>(body[static_cast<std::size_t>(rule.offset)]) == rule.value;
    case Match::TwoUtfThenOne: {
      // Uses a reader of its own, so the trial parse does not move the one that decodes the
      // request later.
      myReader r(asSigned(body));
      return r.tryReadUTFBytes() && r.tryReadUTFBytes() && r.available() == 1;
    }
  }
  return false;
}

}  // namespace

std::span<const Row> rows() { return kRows; }

const Row& row(Id id) { return kRows[index(id)]; }

// Returns the rows for one command and sub-command in table order, possibly none. The span points
// into the static index and stays valid. For a command that is not wrapped, sub is ignored.
std::span<const Row* const> candidates(int8_t command, int sub) {
  const auto c = static_cast<uint8_t>(command);
  const Row* const* b = kIndex.order.data() + kIndex.start[c];
  // Adding an unsigned 1 widens the sum, so command 255 reaches entry 256 and does not wrap to 0.
  const Row* const* e = kIndex.order.data() + kIndex.start[c + 1u];
  const int key = isWrapped(command) ? sub : -1;
  while (b != e && subKey(**b) < key) ++b;
  // Rows are sorted by sub-command within a command, so those with an equal key are adjacent and
  // one forward scan finds the end.
  const Row* const* end = b;
  while (end != e && subKey(**end) == key) ++end;
  return {b, end};
}

// Defines one public encode overload per request. It writes the body alone: the command, and the
// sub-command that decode() strips, are not added here. After a false result the writer may hold a
// partial body.
#define RS_REQ_ENCODE(type, ...) \
  bool encode(const type& q, myWriter& w) { return encodeAs(q, w); }
RS_REQUESTS(RS_REQ_ENCODE)
#undef RS_REQ_ENCODE

DecodeResult decode(int8_t command, std::span<const uint8_t> payload) {
  DecodeResult out;
  int sub = kNoSub;
  std::span<const uint8_t> body = payload;
  // For wrapped commands the first payload byte is the sub-command, read signed, and the body
  // starts after it.
  if (isWrapped(command)) {
    if (payload.empty()) {
      out.error = "missing sub-command";
      return out;
    }
    sub = static_cast<int8_t>(payload[0]);
    body = payload.subspan(1);
  }
  const auto group = candidates(command, sub);
  const Row* row = nullptr;
  for (const Row* r : group)  // the specific rules first, then the fallback
    if (r->rule.match != Match::Any && matches(*r, body)) {
      row = r;
      break;
    }
  // A Match::Any row is considered only when no specific rule matched, so its position in the
  // table does not let it hide the others.
  if (!row)
    for (const Row* r : group)
      if (r->rule.match == Match::Any) {
        row = r;
        break;
      }
  if (!row) {
    out.error = "unknown request " + std::to_string(command) + (sub != kNoSub ? "/" + std::to_string(sub) : "");
    return out;
  }

  DecodedRequest d{row, command, sub, {}};
  myReader r(asSigned(body));
  std::string error;
  // The row's id selects the decoder generated from the same list entry. On failure the error is
  // prefixed with the row's name and out.request is left unset.
  if (!kDecoders[index(row->id)](r, d.body, error)) {
    out.error = std::string(row->name) + ": " + error;
    return out;
  }
  out.request = std::move(d);
  return out;
}

}  // namespace rs::req
