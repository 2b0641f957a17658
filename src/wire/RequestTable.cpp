#include "wire/RequestTable.h"

#include <algorithm>

namespace rs::req {

// ---- payload writer and reader ----

void PayloadWriter::writeShort(int64_t v) {
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
  bytes_.push_back(static_cast<uint8_t>(v));
}

void PayloadWriter::writeInt(int64_t v) {
  for (int s = 24; s >= 0; s -= 8) bytes_.push_back(static_cast<uint8_t>(v >> s));
}

bool PayloadWriter::writeUTF(std::string_view text) {
  // The peer reads the count as a signed 16-bit value.
  if (text.size() > 32767) return false;
  writeShort(static_cast<int64_t>(text.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return true;
}

void PayloadWriter::writeChar(int64_t c) {
  bytes_.push_back(0);
  bytes_.push_back(static_cast<uint8_t>(c));
}

bool PayloadReader::need(std::size_t n) {
  if (failed_ || data_.size() - pos_ < n) {
    failed_ = true;
    return false;
  }
  return true;
}

std::optional<int64_t> PayloadReader::readByte() {
  if (!need(1)) return std::nullopt;
  return static_cast<int8_t>(data_[pos_++]);
}

std::optional<int64_t> PayloadReader::readUnsignedByte() {
  if (!need(1)) return std::nullopt;
  return data_[pos_++];
}

std::optional<int64_t> PayloadReader::readBool() {
  if (!need(1)) return std::nullopt;
  return data_[pos_++] != 0 ? 1 : 0;
}

std::optional<int64_t> PayloadReader::readShort() {
  if (!need(2)) return std::nullopt;
  const auto v = static_cast<int16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
  pos_ += 2;
  return v;
}

std::optional<int64_t> PayloadReader::readInt() {
  if (!need(4)) return std::nullopt;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | data_[pos_ + i];
  pos_ += 4;
  return static_cast<int32_t>(v);
}

std::optional<std::string> PayloadReader::readUTF() {
  const auto n = readShort();
  if (!n || *n < 0) {
    failed_ = true;
    return std::nullopt;
  }
  if (!need(static_cast<std::size_t>(*n))) return std::nullopt;
  std::string s(reinterpret_cast<const char*>(data_.data() + pos_), static_cast<std::size_t>(*n));
  pos_ += static_cast<std::size_t>(*n);
  return s;
}

std::optional<int64_t> PayloadReader::readChar() {
  if (!need(2)) return std::nullopt;
  const int64_t v = (data_[pos_] << 8) | data_[pos_ + 1];
  pos_ += 2;
  return v;
}

std::optional<Bytes> PayloadReader::read(std::size_t n) {
  if (!need(n)) return std::nullopt;
  Bytes b(data_.begin() + static_cast<std::ptrdiff_t>(pos_), data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
  pos_ += n;
  return b;
}

namespace {

// ---- argument access for the custom layouts ----

const int64_t* intAt(std::span<const Value> a, std::size_t i) {
  return i < a.size() ? std::get_if<int64_t>(&a[i]) : nullptr;
}
const std::string* strAt(std::span<const Value> a, std::size_t i) {
  return i < a.size() ? std::get_if<std::string>(&a[i]) : nullptr;
}
const std::vector<int64_t>* intsAt(std::span<const Value> a, std::size_t i) {
  return i < a.size() ? std::get_if<std::vector<int64_t>>(&a[i]) : nullptr;
}
const std::vector<std::string>* strsAt(std::span<const Value> a, std::size_t i) {
  return i < a.size() ? std::get_if<std::vector<std::string>>(&a[i]) : nullptr;
}
const Bytes* bytesAt(std::span<const Value> a, std::size_t i) {
  return i < a.size() ? std::get_if<Bytes>(&a[i]) : nullptr;
}
int64_t fieldInt(const std::vector<NamedValue>& f, std::size_t i) {
  if (i >= f.size()) return 0;
  const auto* v = std::get_if<int64_t>(&f[i].value);
  return v ? *v : 0;
}

// Reads and appends one field; false on a short payload.
bool take(PayloadReader& r, std::vector<NamedValue>& out, std::string_view name, std::optional<int64_t> v) {
  if (!v) return false;
  out.push_back({std::string(name), *v});
  return true;
}
bool takeUtf(PayloadReader& r, std::vector<NamedValue>& out, std::string_view name) {
  auto s = r.readUTF();
  if (!s) return false;
  out.push_back({std::string(name), std::move(*s)});
  return true;
}

// ---- custom layouts (what follows each row's fixed prefix) ----

// combine: for action 1 the item count and each item's slot.
bool encCombine(PayloadWriter& w, std::span<const Value> a) {
  const auto* action = intAt(a, 0);
  if (!action) return false;
  if (*action != 1) return true;
  const auto* items = intsAt(a, 1);
  if (!items || items->size() > 127) return false;
  w.writeByte(static_cast<int64_t>(items->size()));
  for (int64_t i : *items) w.writeByte(i);
  return true;
}
bool decCombine(PayloadReader& r, std::vector<NamedValue>& f) {
  if (fieldInt(f, 0) != 1) return true;
  const auto n = r.readByte();
  if (!n || *n < 0) return false;
  std::vector<int64_t> items;
  for (int64_t i = 0; i < *n; ++i) {
    const auto v = r.readByte();
    if (!v) return false;
    items.push_back(*v);
  }
  f.push_back({"indexUI", std::move(items)});
  return true;
}

// giaodich(action, playerID, index, num)
bool encGiaodich(PayloadWriter& w, std::span<const Value> a) {
  const auto *action = intAt(a, 0), *playerID = intAt(a, 1), *index = intAt(a, 2), *num = intAt(a, 3);
  if (!action || !playerID || !index || !num) return false;
  if (*action == 0 || *action == 1) w.writeInt(*playerID);
  if (*action == 2) {
    w.writeByte(*index);
    w.writeInt(*num);
  }
  if (*action == 4) w.writeByte(*index);
  return true;
}
bool decGiaodich(PayloadReader& r, std::vector<NamedValue>& f) {
  const int64_t action = fieldInt(f, 0);
  if (action == 0 || action == 1) return take(r, f, "playerID", r.readInt());
  if (action == 2) return take(r, f, "index", r.readByte()) && take(r, f, "num", r.readInt());
  if (action == 4) return take(r, f, "index", r.readByte());
  return true;
}

// A byte count, then that many strings.
bool encTexts(PayloadWriter& w, std::span<const Value> a) {
  const auto* t = strsAt(a, 0);
  if (!t || t->size() > 127) return false;
  w.writeByte(static_cast<int64_t>(t->size()));
  for (const auto& s : *t)
    if (!w.writeUTF(s)) return false;
  return true;
}
bool decTexts(PayloadReader& r, std::vector<NamedValue>& f) {
  const auto n = r.readByte();
  if (!n || *n < 0) return false;
  std::vector<std::string> t;
  for (int64_t i = 0; i < *n; ++i) {
    auto s = r.readUTF();
    if (!s) return false;
    t.push_back(std::move(*s));
  }
  f.push_back({"texts", std::move(t)});
  return true;
}

// clanInvite(action, playerID, clanID, code)
bool encClanInvite(PayloadWriter& w, std::span<const Value> a) {
  const auto *action = intAt(a, 0), *playerID = intAt(a, 1), *clanID = intAt(a, 2), *code = intAt(a, 3);
  if (!action || !playerID || !clanID || !code) return false;
  if (*action == 0) w.writeInt(*playerID);
  if (*action == 1 || *action == 2) {
    w.writeInt(*clanID);
    w.writeInt(*code);
  }
  return true;
}
bool decClanInvite(PayloadReader& r, std::vector<NamedValue>& f) {
  const int64_t action = fieldInt(f, 0);
  if (action == 0) return take(r, f, "playerID", r.readInt());
  if (action == 1 || action == 2) return take(r, f, "clanID", r.readInt()) && take(r, f, "code", r.readInt());
  return true;
}

// requestRegister: the quick-play name and password only when the name is not empty.
bool encRegister(PayloadWriter& w, std::span<const Value> a) {
  const auto *ao = strAt(a, 2), *passAo = strAt(a, 3);
  if (!ao || !passAo) return false;
  if (ao->empty()) return true;
  return w.writeUTF(*ao) && w.writeUTF(*passAo);
}
bool decRegister(PayloadReader& r, std::vector<NamedValue>& f) {
  if (r.available() == 0) return true;
  return takeUtf(r, f, "usernameAo") && takeUtf(r, f, "passAo");
}

// A trailing optional int: written only when the caller passes it.
template <std::size_t Index, void (PayloadWriter::*Write)(int64_t)>
bool encOptionalInt(PayloadWriter& w, std::span<const Value> a) {
  if (a.size() <= Index) return true;
  const auto* v = intAt(a, Index);
  if (!v) return false;
  (w.*Write)(*v);
  return true;
}

// charMove: y follows only when it changed (the encoder is given it only then).
bool decCharMove(PayloadReader& r, std::vector<NamedValue>& f) {
  if (r.available() == 0) return true;
  return take(r, f, "y", r.readShort());
}

// buyItem: quantity only when it is 2 or more.
bool encBuyItem(PayloadWriter& w, std::span<const Value> a) {
  const auto* q = intAt(a, 2);
  if (!q) return false;
  if (*q >= 2) w.writeShort(*q);
  return true;
}
bool decBuyItem(PayloadReader& r, std::vector<NamedValue>& f) {
  if (r.available() == 0) return true;
  return take(r, f, "quantity", r.readShort());
}

// One byte per entry, as many as there are.
bool encByteList(PayloadWriter& w, std::span<const Value> a) {
  const auto* v = intsAt(a, 0);
  if (!v) return false;
  for (int64_t b : *v) w.writeByte(b);
  return true;
}
template <const char* Name>
bool decByteList(PayloadReader& r, std::vector<NamedValue>& f) {
  std::vector<int64_t> v;
  while (r.available() > 0) v.push_back(*r.readByte());
  f.push_back({Name, std::move(v)});
  return true;
}
constexpr char kIndexUI[] = "indexUI";
constexpr char kSlots[] = "slots";

// sendPlayerAttack on monsters (54): per monster its id byte, or -1 and its id as int32 for
// a summoned one; then the direction.
bool encAttackMobs(PayloadWriter& w, std::span<const Value> a) {
  const auto *ids = intsAt(a, 0), *summoned = intsAt(a, 1);
  const auto* dir = intAt(a, 2);
  if (!ids || !summoned || !dir || ids->size() != summoned->size()) return false;
  for (std::size_t i = 0; i < ids->size(); ++i) {
    if ((*summoned)[i] != 0) {
      w.writeByte(-1);
      w.writeInt((*ids)[i]);
    } else {
      w.writeByte((*ids)[i]);
    }
  }
  w.writeByte(*dir);
  return true;
}
bool decAttackMobs(PayloadReader& r, std::vector<NamedValue>& f) {
  std::vector<int64_t> ids, summoned;
  while (r.available() > 1) {
    const int64_t b = *r.readByte();
    if (b == -1) {
      const auto id = r.readInt();
      if (!id) return false;
      ids.push_back(*id);
      summoned.push_back(1);
    } else {
      ids.push_back(b);
      summoned.push_back(0);
    }
  }
  if (ids.empty()) return false;
  f.push_back({"mobId", std::move(ids)});
  f.push_back({"summoned", std::move(summoned)});
  return take(r, f, "cdir", r.readByte());
}

// sendPlayerAttack on characters (-60): per character its id; then the direction.
bool encAttackChars(PayloadWriter& w, std::span<const Value> a) {
  const auto* ids = intsAt(a, 0);
  const auto* dir = intAt(a, 1);
  if (!ids || !dir) return false;
  for (int64_t id : *ids) w.writeInt(id);
  w.writeByte(*dir);
  return true;
}
bool decAttackChars(PayloadReader& r, std::vector<NamedValue>& f) {
  if (r.available() < 5 || (r.available() - 1) % 4 != 0) return false;
  std::vector<int64_t> ids;
  while (r.available() > 1) ids.push_back(*r.readInt());
  f.push_back({"charID", std::move(ids)});
  return take(r, f, "cdir", r.readByte());
}

// sendPlayerAttack on both (-4, 67): monster count, monster ids, character ids, direction.
bool encAttackBoth(PayloadWriter& w, std::span<const Value> a) {
  const auto *mobs = intsAt(a, 0), *chars = intsAt(a, 1);
  const auto* dir = intAt(a, 2);
  if (!mobs || !chars || !dir || mobs->size() > 127) return false;
  w.writeByte(static_cast<int64_t>(mobs->size()));
  for (int64_t id : *mobs) w.writeByte(id);
  for (int64_t id : *chars) w.writeInt(id);
  w.writeByte(*dir);
  return true;
}
bool decAttackBoth(PayloadReader& r, std::vector<NamedValue>& f) {
  const auto n = r.readByte();
  if (!n || *n < 0) return false;
  std::vector<int64_t> mobs, chars;
  for (int64_t i = 0; i < *n; ++i) {
    const auto v = r.readByte();
    if (!v) return false;
    mobs.push_back(*v);
  }
  if (r.available() < 1 || (r.available() - 1) % 4 != 0) return false;
  while (r.available() > 1) chars.push_back(*r.readInt());
  f.push_back({"mobId", std::move(mobs)});
  f.push_back({"charID", std::move(chars)});
  return take(r, f, "cdir", r.readByte());
}

// imageSource: an int16 count, then each id string.
bool encImageSource(PayloadWriter& w, std::span<const Value> a) {
  const auto* ids = strsAt(a, 0);
  if (!ids || ids->size() > 32767) return false;
  w.writeShort(static_cast<int64_t>(ids->size()));
  for (const auto& s : *ids)
    if (!w.writeUTF(s)) return false;
  return true;
}
bool decImageSource(PayloadReader& r, std::vector<NamedValue>& f) {
  const auto n = r.readShort();
  if (!n || *n < 0) return false;
  std::vector<std::string> ids;
  for (int64_t i = 0; i < *n; ++i) {
    auto s = r.readUTF();
    if (!s) return false;
    ids.push_back(std::move(*s));
  }
  f.push_back({"vID", std::move(ids)});
  return true;
}

// sendServerData: for action 1 the id, the data length and the data.
bool encServerData(PayloadWriter& w, std::span<const Value> a) {
  const auto *action = intAt(a, 0), *id = intAt(a, 1);
  const auto* data = bytesAt(a, 2);
  if (!action || !id || !data) return false;
  if (*action != 1) return true;
  if (data->size() > 32767) return false;
  w.writeInt(*id);
  w.writeShort(static_cast<int64_t>(data->size()));
  w.write(*data);
  return true;
}
bool decServerData(PayloadReader& r, std::vector<NamedValue>& f) {
  if (fieldInt(f, 0) != 1) return true;
  if (!take(r, f, "id", r.readInt())) return false;
  const auto n = r.readShort();
  if (!n || *n < 0) return false;
  auto data = r.read(static_cast<std::size_t>(*n));
  if (!data) return false;
  f.push_back({"data", std::move(*data)});
  return true;
}

// SendCrackBall: the count only when it is not 0.
bool encCrackBall(PayloadWriter& w, std::span<const Value> a) {
  const auto* n = intAt(a, 1);
  if (!n) return false;
  if (*n != 0) w.writeByte(*n);
  return true;
}
bool decCrackBall(PayloadReader& r, std::vector<NamedValue>& f) {
  if (r.available() == 0) return true;
  return take(r, f, "soluong", r.readByte());
}

// kigui(action, itemId, moneyType, money, quaintly)
bool encKigui(PayloadWriter& w, std::span<const Value> a) {
  const auto *action = intAt(a, 0), *itemId = intAt(a, 1), *moneyType = intAt(a, 2), *money = intAt(a, 3),
             *quaintly = intAt(a, 4);
  if (!action || !itemId || !moneyType || !money || !quaintly) return false;
  switch (*action) {
    case 0:
      w.writeShort(*itemId);
      w.writeByte(*moneyType);
      w.writeInt(*money);
      w.writeInt(*quaintly);
      break;
    case 1:
    case 2:
    case 5:
      w.writeShort(*itemId);
      break;
    case 3:
      w.writeShort(*itemId);
      w.writeByte(*moneyType);
      w.writeInt(*money);
      break;
    case 4:
      w.writeByte(*moneyType);
      w.writeByte(*money);
      break;
    default:
      break;
  }
  return true;
}
bool decKigui(PayloadReader& r, std::vector<NamedValue>& f) {
  switch (fieldInt(f, 0)) {
    case 0:
      return take(r, f, "itemId", r.readShort()) && take(r, f, "moneyType", r.readByte()) &&
             take(r, f, "money", r.readInt()) && take(r, f, "quaintly", r.readInt());
    case 1:
    case 2:
    case 5:
      return take(r, f, "itemId", r.readShort());
    case 3:
      return take(r, f, "itemId", r.readShort()) && take(r, f, "moneyType", r.readByte()) &&
             take(r, f, "money", r.readInt());
    case 4:
      return take(r, f, "moneyType", r.readByte()) && take(r, f, "money", r.readByte());
    default:
      return true;
  }
}

// getResource: for action 2 with a list, an int16 count and the int16 values.
bool encGetResource(PayloadWriter& w, std::span<const Value> a) {
  const auto* action = intAt(a, 1);
  if (!action) return false;
  if (a.size() <= 2) return true;
  const auto* list = intsAt(a, 2);
  if (!list || *action != 2 || list->size() > 32767) return false;
  w.writeShort(static_cast<int64_t>(list->size()));
  for (int64_t v : *list) w.writeShort(v);
  return true;
}
bool decGetResource(PayloadReader& r, std::vector<NamedValue>& f) {
  if (r.available() == 0 || fieldInt(f, 1) != 2) return true;
  const auto n = r.readShort();
  if (!n || *n < 0) return false;
  std::vector<int64_t> list;
  for (int64_t i = 0; i < *n; ++i) {
    const auto v = r.readShort();
    if (!v) return false;
    list.push_back(*v);
  }
  f.push_back({"vResourceIndex", std::move(list)});
  return true;
}

// Client description: the packaged info blob, length-prefixed, only when it exists.
bool encClientInfo(PayloadWriter& w, std::span<const Value> a) {
  if (a.size() <= 8) return true;
  const auto* info = bytesAt(a, 8);
  if (!info || info->size() > 32767) return false;
  w.writeShort(static_cast<int64_t>(info->size()));
  w.write(*info);
  return true;
}
bool decClientInfo(PayloadReader& r, std::vector<NamedValue>& f) {
  if (r.available() == 0) return true;
  const auto n = r.readShort();
  if (!n || *n < 0) return false;
  auto info = r.read(static_cast<std::size_t>(*n));
  if (!info) return false;
  f.push_back({"info", std::move(*info)});
  return true;
}

constexpr Custom kCombine{encCombine, decCombine};
constexpr Custom kGiaodich{encGiaodich, decGiaodich};
constexpr Custom kTexts{encTexts, decTexts};
constexpr Custom kClanInvite{encClanInvite, decClanInvite};
constexpr Custom kRegister{encRegister, decRegister};
constexpr Custom kCharMove{encOptionalInt<2, &PayloadWriter::writeShort>, decCharMove};
constexpr Custom kBuyItem{encBuyItem, decBuyItem};
constexpr Custom kCrystal{encByteList, decByteList<kIndexUI>};
constexpr Custom kKeySlots{encByteList, decByteList<kSlots>};
constexpr Custom kAttackMobs{encAttackMobs, decAttackMobs};
constexpr Custom kAttackChars{encAttackChars, decAttackChars};
constexpr Custom kAttackBoth{encAttackBoth, decAttackBoth};
constexpr Custom kImageSource{encImageSource, decImageSource};
constexpr Custom kServerData{encServerData, decServerData};
constexpr Custom kCrackBall{encCrackBall, decCrackBall};
constexpr Custom kKigui{encKigui, decKigui};
constexpr Custom kGetResource{encGetResource, decGetResource};
constexpr Custom kClientInfo{encClientInfo, decClientInfo};

using T = FieldType;
constexpr Field B(std::string_view n) { return {n, T::Byte}; }
constexpr Field BO(std::string_view n) { return {n, T::Bool}; }
constexpr Field S16(std::string_view n) { return {n, T::Int16}; }
constexpr Field I32(std::string_view n) { return {n, T::Int32}; }
constexpr Field U(std::string_view n) { return {n, T::Utf}; }
constexpr Field CH(std::string_view n) { return {n, T::Char}; }
constexpr Field RAW(std::string_view n, int size) { return {n, T::Raw, size}; }
constexpr Field K(int v) { return {"", T::Const, v}; }
constexpr int N = kNoSub;

constexpr Row kRows[] = {
    {"gotoPlayer", 18, N, {I32("id")}},
    {"androidPack", 126, N, {U("android_pack")}},
    {"androidPack2", 126, N, {U("android_pack")}},
    {"charInfo", 42, N,
     {U("day"), U("month"), U("year"), U("address"), U("cmnd"), U("dayCmnd"), U("noiCapCmnd"), U("sdt"),
      U("name")}},
    {"combine", -81, N, {B("action")}, &kCombine},
    {"giaodich", -86, N, {B("action")}, &kGiaodich},
    {"sendClientInput", -125, N, {}, &kTexts},
    {"speacialSkill", 112, N, {B("index")}},
    {"mobCapcha", -85, N, {CH("ch")}},
    {"friend", -80, N, {B("action"), I32("playerId")}},
    {"getArchivemnt", -76, N, {B("index")}},
    {"getPlayerMenu", -79, N, {I32("playerID")}},
    {"clanImage", -62, N, {B("id")}},
    {"skill_not_focus", -45, N, {B("status")}, nullptr, Match::Length, 1},
    {"new_skill_not_focus", -45, N,
     {K(20), B("idTemplateSkill"), S16("myX"), S16("myY"), B("dir"), S16("x"), S16("y")}},
    {"clanDonate", -54, N, {I32("id")}},
    {"clanMessage", -51, N, {B("type"), I32("clanID"), U("text")}},
    {"useItem", -43, N, {B("type"), B("where"), B("index"), S16("template")}},
    {"joinClan", -49, N, {I32("id"), B("action")}},
    {"clanMember", -50, N, {I32("id")}},
    {"searchClan", -47, N, {U("text")}},
    {"clanRemote", -56, N, {I32("id"), B("role")}},
    {"leaveClan", -55, N, {}},
    {"clanInvite", -57, N, {B("action")}, &kClanInvite},
    {"getClan", -46, N, {B("action"), B("id"), U("text")}},
    {"updateCaption", -41, N, {B("gender")}},
    {"getItem", -40, N, {B("type"), B("id")}},
    {"setClientType", -29, 2,
     {B("typeClient"), B("zoomLevel"), BO("flag"), I32("w"), I32("h"), BO("isQwerty"), BO("isTouch"),
      U("platform")},
     &kClientInfo},
    {"setClientType2", -29, 2,
     {B("typeClient"), B("zoomLevel"), BO("flag"), I32("w"), I32("h"), BO("isQwerty"), BO("isTouch"),
      U("platform")},
     &kClientInfo},
    {"sendCheckController", -120, N, {}},
    {"sendCheckMap", -121, N, {}},
    {"login", -29, 0, {U("username"), U("pass"), U("version"), B("type")}},
    {"requestRegister", -29, 1, {U("username"), U("pass")}, &kRegister},
    {"requestAccountRegistration", 42, N, {U("username"), U("password"), BO("acceptedTerms")}, nullptr,
     Match::TwoUtfThenOne},
    {"requestChangeMap", -23, N, {}},
    {"magicTree", -34, N, {B("type")}},
    {"getMagicTree", -34, N, {B("action")}},
    {"requestChangeZone", 21, N, {B("zoneId")}},
    {"checkMMove", -78, N, {I32("second")}},
    {"charMove", -7, N, {B("state"), S16("x")}, &kCharMove},
    {"createChar", -28, 2, {U("name"), B("gender"), B("hair")}},
    {"requestModTemplate", 11, N, {B("modTemplateId")}},
    {"saleItem", 7, N, {B("action"), B("type"), S16("id")}},
    {"buyItem", 6, N, {B("type"), S16("id")}, &kBuyItem},
    {"selectSkill", 34, N, {S16("skillTemplateId")}},
    {"getEffData", -66, N, {S16("id")}},
    {"openUIZone", 29, N, {}},
    {"confirmMenu", 32, N, {S16("npcID"), B("select")}},
    {"openMenu", 33, N, {S16("npcId")}},
    {"menu", 22, N, {B("npcId"), B("menuId"), B("optionId")}},
    {"menuId", 27, N, {S16("menuId")}},
    {"textBoxId", 88, N, {S16("menuId"), U("str")}},
    {"crystalCollectLock", 13, N, {}, &kCrystal},
    {"acceptInviteTrade", 37, N, {I32("playerMapId")}},
    {"cancelInviteTrade", 50, N, {}},
    {"sendPlayerAttack", 54, N, {}, &kAttackMobs},
    {"sendPlayerAttack", -60, N, {}, &kAttackChars},
    {"sendPlayerAttack", -4, N, {}, &kAttackBoth},
    {"sendPlayerAttack", 67, N, {}, &kAttackBoth},
    {"pickItem", -20, N, {S16("itemMapId")}},
    {"returnTownFromDead", -15, N, {}},
    {"wakeUpFromDead", -16, N, {}},
    {"chat", 44, N, {U("text")}},
    {"updateData", -87, N, {}},
    {"updateMap", -28, 6, {}},
    {"updateSkill", -28, 7, {}},
    {"updateItem", -28, 8, {}},
    {"clientOk", -28, 13, {}},
    {"addFriend", 53, N, {U("name")}},
    {"addPartyAccept", 76, N, {I32("charId")}},
    {"addPartyCancel", 77, N, {I32("charId")}},
    {"player_vs_player", -59, N, {B("action"), B("type"), I32("playerId")}},
    {"requestMaptemplate", -28, 10, {B("maptemplateId")}},
    {"acceptPleaseParty", 17, N, {U("str")}},
    {"chatPlayer", -72, N, {I32("id"), U("text")}},
    {"chatGlobal", -71, N, {U("text")}},
    {"sendCardInfo", -28, 16, {U("NAP"), U("PIN")}},
    {"changeName", -28, 18, {I32("id"), U("name")}},
    {"requestIcon", -67, N, {I32("id")}},
    {"activeAccProtect", -28, 37, {I32("pass")}},
    {"clearAccProtect", -28, 41, {I32("pass")}},
    {"openLockAccProtect", -28, 39, {I32("pass2")}},
    {"getBgTemplate", -32, N, {S16("id")}},
    {"getMapOffline", -33, N, {}},
    {"finishUpdate", -38, N, {}, nullptr, Match::Length, 0},
    {"finishUpdate(playerID)", -38, N, {I32("playerID")}},
    {"finishLoadMap", -39, N, {}},
    {"requestBagImage", -63, N, {B("ID")}},
    {"login2", -101, N, {U("user"), K(1)}},
    {"upPotential", -30, 16, {B("typePotential"), S16("num")}},
    {"upPotential", -30, 18, {B("typePotential"), S16("num")}},
    {"reportResourceProgress", -74, N, {RAW("token", 40), K(4), I32("savedFiles")}, nullptr, Match::ByteAt, 4,
     40},
    {"getResource", -74, N, {RAW("token", 40), B("action")}, &kGetResource},
    {"requestMapSelect", -91, N, {B("selected")}},
    {"loadMocTamBao", 106, N, {}},
    {"NhanQuaTamBao", 107, N, {K(0), I32("id")}, nullptr, Match::FirstByte, 0},
    {"QuayTamBaoMoi", 107, N, {K(1), I32("soLan")}, nullptr, Match::FirstByte, 1},
    {"LoadTopTamBao", 107, N, {K(2)}, nullptr, Match::FirstByte, 2},
    {"ResetTopTamBao", 107, N, {K(3)}, nullptr, Match::FirstByte, 3},
    {"loadPhucLoi", 103, N, {}},
    {"ActivePhucLoi", 105, N, {I32("id")}},
    {"LoadBossAlive", 108, N, {}},
    {"petInfo", -107, N, {}},
    {"PetInfo2", 3, N, {K(0)}, nullptr, Match::FirstByte, 0},
    {"pet2Status", 3, N, {K(1), B("status")}, nullptr, Match::FirstByte, 1},
    {"petStatus", -108, N, {B("status")}},
    {"sendTop", -96, N, {U("topName"), B("selected")}},
    {"enemy", -99, N, {B("b"), I32("charID")}},
    {"kigui", -100, N, {B("action")}, &kKigui},
    {"getFlag", -103, N, {B("action"), B("flagType")}},
    {"setLockInventory", -104, N, {I32("pass")}},
    {"transportNow", -105, N, {}},
    {"funsion", 125, N, {B("type")}},
    {"imageSource", -111, N, {}, &kImageSource},
    {"sendServerData", -110, N, {B("action")}, &kServerData},
    {"changeOnKeyScr", -113, N, {}, &kKeySlots},
    {"requestPean", -114, N, {}},
    {"sendThachDau", -118, N, {I32("id")}},
    {"messagePlayerMenu", -30, 63, {I32("charId")}},
    {"playerMenuAction", -30, 64, {I32("charId"), S16("select")}},
    {"getImgByName", 66, N, {U("nameImg")}},
    {"SendCrackBall", -127, N, {B("type")}, &kCrackBall},
    {"SendAuraVisibility", 127, N, {K(5), B("hidePowerAura"), B("hideCollectionAura")}, nullptr, Match::FirstByte,
     5},
    {"SendRada", 127, N, {B("i"), S16("id")}},
    {"sendDelAcc", 69, N, {}},
};

constexpr std::size_t kRowCount = std::size(kRows);

// Rows ordered by (command, sub-command, table position), with where each command starts.
struct Index {
  std::array<const Row*, kRowCount> order{};
  std::array<uint16_t, 257> start{};
};

constexpr int subKey(const Row& r) { return r.hasSub() ? r.sub : -1; }

constexpr Index buildIndex() {
  Index ix;
  for (std::size_t i = 0; i < kRowCount; ++i) ix.order[i] = &kRows[i];
  auto less = [](const Row* a, const Row* b) {
    const auto ca = static_cast<uint8_t>(a->command), cb = static_cast<uint8_t>(b->command);
    if (ca != cb) return ca < cb;
    if (subKey(*a) != subKey(*b)) return subKey(*a) < subKey(*b);
    return a < b;
  };
  for (std::size_t i = 1; i < kRowCount; ++i)  // insertion sort: stable, constexpr
    for (std::size_t j = i; j > 0 && less(ix.order[j], ix.order[j - 1]); --j) std::swap(ix.order[j], ix.order[j - 1]);
  std::size_t k = 0;
  for (int c = 0; c <= 256; ++c) {
    while (k < kRowCount && static_cast<uint8_t>(ix.order[k]->command) < c) ++k;
    ix.start[static_cast<std::size_t>(c)] = static_cast<uint16_t>(k);
  }
  return ix;
}

constexpr Index kIndex = buildIndex();

bool matches(const Row& row, std::span<const uint8_t> body) {
  switch (row.match) {
    case Match::Any:
      return true;
    case Match::FirstByte:
      return !body.empty() && static_cast<int8_t>(body[0]) == row.matchValue;
    case Match::Length:
      return body.size() == static_cast<std::size_t>(row.matchValue);
    case Match::ByteAt:
      return body.size() > static_cast<std::size_t>(row.matchOffset) &&
             static_cast<int8_t>(body[static_cast<std::size_t>(row.matchOffset)]) == row.matchValue;
    case Match::TwoUtfThenOne: {
      PayloadReader r(body);
      return r.readUTF() && r.readUTF() && r.available() == 1;
    }
  }
  return false;
}

}  // namespace

std::span<const Row> rows() { return kRows; }

const Row* find(std::string_view name) {
  for (const Row& r : kRows)
    if (r.name == name) return &r;
  return nullptr;
}

const Row* find(std::string_view name, int8_t command, int sub) {
  for (const Row& r : kRows)
    if (r.name == name && r.command == command && r.sub == sub) return &r;
  return nullptr;
}

std::span<const Row* const> candidates(int8_t command, int sub) {
  const auto c = static_cast<uint8_t>(command);
  const Row* const* b = kIndex.order.data() + kIndex.start[c];
  const Row* const* e = kIndex.order.data() + kIndex.start[c + 1u];
  const int key = isWrapped(command) ? sub : -1;
  while (b != e && subKey(**b) < key) ++b;
  const Row* const* end = b;
  while (end != e && subKey(**end) == key) ++end;
  return {b, end};
}

std::optional<Bytes> encode(const Row& row, std::span<const Value> args) {
  PayloadWriter w;
  std::size_t next = 0;
  for (const Field& f : row.layout()) {
    if (f.type == T::Const) {
      w.writeByte(f.size);
      continue;
    }
    if (next >= args.size()) return std::nullopt;
    const Value& v = args[next++];
    if (f.type == T::Utf) {
      const auto* s = std::get_if<std::string>(&v);
      if (!s || !w.writeUTF(*s)) return std::nullopt;
      continue;
    }
    if (f.type == T::Raw) {
      const auto* b = std::get_if<Bytes>(&v);
      if (!b || b->size() != static_cast<std::size_t>(f.size)) return std::nullopt;
      w.write(*b);
      continue;
    }
    const auto* i = std::get_if<int64_t>(&v);
    if (!i) return std::nullopt;
    switch (f.type) {
      case T::Byte: w.writeByte(*i); break;
      case T::Bool: w.writeBool(*i != 0); break;
      case T::Int16: w.writeShort(*i); break;
      case T::Int32: w.writeInt(*i); break;
      case T::Char: w.writeChar(*i); break;
      default: return std::nullopt;
    }
  }
  if (row.custom) {
    if (!row.custom->encode(w, args)) return std::nullopt;
  } else if (next != args.size()) {
    return std::nullopt;  // more arguments than the layout holds: a caller fault
  }
  return w.take();
}

DecodeResult decode(int8_t command, std::span<const uint8_t> payload) {
  DecodeResult out;
  int sub = kNoSub;
  std::span<const uint8_t> body = payload;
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
    if (r->match != Match::Any && matches(*r, body)) {
      row = r;
      break;
    }
  if (!row)
    for (const Row* r : group)
      if (r->match == Match::Any) {
        row = r;
        break;
      }
  if (!row) {
    out.error = "unknown request " + std::to_string(command) + (sub != kNoSub ? "/" + std::to_string(sub) : "");
    return out;
  }

  DecodedRequest d{std::string(row->name), command, sub, {}, row};
  PayloadReader r(body);
  for (const Field& f : row->layout()) {
    std::optional<int64_t> v;
    switch (f.type) {
      case T::Byte: v = r.readByte(); break;
      case T::Bool: v = r.readBool(); break;
      case T::Int16: v = r.readShort(); break;
      case T::Int32: v = r.readInt(); break;
      case T::Char: v = r.readChar(); break;
      case T::Const:
        v = r.readByte();
        if (v && *v != f.size) {
          out.error = std::string(row->name) + ": unexpected selector byte";
          return out;
        }
        continue;
      case T::Utf: {
        auto s = r.readUTF();
        if (!s) break;
        d.fields.push_back({std::string(f.name), std::move(*s)});
        continue;
      }
      case T::Raw: {
        auto b = r.read(static_cast<std::size_t>(f.size));
        if (!b) break;
        d.fields.push_back({std::string(f.name), std::move(*b)});
        continue;
      }
    }
    if (!v) {
      out.error = std::string(row->name) + ": truncated at " + std::string(f.name);
      return out;
    }
    d.fields.push_back({std::string(f.name), *v});
  }
  if (r.failed() || (row->custom && !row->custom->decode(r, d.fields)) || r.failed()) {
    out.error = std::string(row->name) + ": truncated or malformed payload";
    return out;
  }
  if (r.available() != 0) {
    out.error = std::string(row->name) + ": " + std::to_string(r.available()) + " trailing bytes";
    return out;
  }
  out.request = std::move(d);
  return out;
}

}  // namespace rs::req
