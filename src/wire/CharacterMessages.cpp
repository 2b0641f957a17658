/*
 * Converts character messages between structs and their wire bytes: the account's character list,
 * the player's own full state, other characters on the map, and small updates of stats and money.
 * An encode writes the fields back to back and the matching decode reads them in the same order.
 * Nothing in the bytes names a field, so a change of order or width on one side shifts everything
 * after it and must be mirrored on the other. Variable lists carry their count in front, and
 * decode passes that count through a layout helper or readItemSlots before looping. CharInfo is a
 * shared block that the enter and look messages embed.
 */
#include "wire/CharacterMessages.h"

#include <stdexcept>
#include <string>

#include "wire/Layout.h"

namespace rs::smsg {

std::vector<int8_t> CharacterList::encode() const {
  myWriter w;
  layout::count8(w, characters.size(), "characters");
  for (const Entry& c : characters) {
    w.writeInt(c.playerID);
    layout::text(w, c.name);
    w.writeShort(c.head);
    w.writeShort(c.body);
    w.writeShort(c.leg);
    w.writeLong(c.ppoint);
  }
  return w.bytes();
}

CharacterList CharacterList::decode(myReader& r) {
  CharacterList m;
  // The last argument is the smallest size of one entry: 4 for the id, 2 for the length prefix of
  // an empty name, 6 for three shorts and 8 for the long, 20 bytes in total. Adding a field to
  // Entry means raising this sum too.
  const int n = layout::boundedOrNone(r, r.readSByte(), 4 + 2 + 3 * 2 + 8);
  // The count must be non-negative by now, since the cast would turn -1 into an enormous
  // reservation.
  m.characters.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Entry e;
    e.playerID = r.readInt();
    e.name = r.readUTF();
    e.head = r.readShort();
    e.body = r.readShort();
    e.leg = r.readShort();
    e.ppoint = r.readLong();
    m.characters.push_back(std::move(e));
  }
  return m;
}

// The switches go only to the item records; no other field here depends on them.
std::vector<int8_t> OwnCharacter::encode(const ItemSwitches& sw) const {
  myWriter w;
  w.writeInt(charID);
  w.writeSByte(ctaskId);
  w.writeSByte(cgender);
  w.writeShort(head);
  layout::text(w, cName);
  w.writeSByte(cPk);
  w.writeSByte(cTypePk);
  w.writeLong(cPower);
  w.writeShort(eff5BuffHp);
  w.writeShort(eff5BuffMp);
  w.writeSByte(classId);
  layout::count8(w, skillIds.size(), "skills");
  for (int16_t id : skillIds) w.writeShort(id);
  w.writeLong(xu);
  // Here luongKhoa precedes luong, while Money and MoneyHpKi send luong first. The widths are
  // equal, so a swap would still decode without error but exchange the two balances.
  w.writeInt(luongKhoa);
  w.writeInt(luong);
  // The equipped list has an unsigned count, read back with readUnsignedByte, while the bag and
  // box counts are signed bytes. A count of 200 read as signed would come out as -56.
  layout::countU8(w, arrItemBody.size(), "equipped items");
  for (const auto& s : arrItemBody) writeItemRecord(w, s, sw);
  // Bag first, then box: both lists have the same format, so only this order tells them apart.
  // Their records also pass OptionCount::Signed, which the equipped items leave at the default,
  // and decode makes the same distinction.
  for (const ItemSlots* list : {&arrItemBag, &arrItemBox}) {
    layout::count8(w, list->size(), "bag or box items");
    for (const auto& s : *list) writeItemRecord(w, s, sw, OptionCount::Signed);
  }
  layout::count16(w, heads.size(), "head table");
  for (const HeadAvatar& h : heads) {
    w.writeShort(h.head);
    w.writeShort(h.avatar);
  }
  // No count is sent for these parts. Decode loops over the member of a newly constructed object,
  // so both sides rely on it having the same length.
  for (int16_t part : infoMeCharId) w.writeShort(part);
  w.writeSByte(isNhapThe);
  w.writeInt(deltaTime);
  w.writeSByte(isNewMember);
  w.writeShort(idAuraEff);
  w.writeSByte(idEff_Set_Item);
  w.writeShort(idHat);
  return w.bytes();
}

OwnCharacter OwnCharacter::decode(myReader& r, const ItemSwitches& sw) {
  OwnCharacter c;
  c.charID = r.readInt();
  c.ctaskId = r.readSByte();
  c.cgender = r.readSByte();
  c.head = r.readShort();
  c.cName = r.readUTF();
  c.cPk = r.readSByte();
  c.cTypePk = r.readSByte();
  c.cPower = r.readLong();
  c.eff5BuffHp = r.readShort();
  c.eff5BuffMp = r.readShort();
  c.classId = r.readSByte();
  // Each skill id is one short, hence 2 bytes per entry.
  const int nSkill = layout::boundedOrNone(r, r.readSByte(), 2);
  c.skillIds.reserve(static_cast<size_t>(nSkill));
  for (int i = 0; i < nSkill; ++i) c.skillIds.push_back(r.readShort());
  c.xu = r.readLong();
  c.luongKhoa = r.readInt();
  c.luong = r.readInt();
  // The three item lists are read in separate statements, which fixes their order; each count is
  // taken from the reader just before its records.
  c.arrItemBody = readItemSlots(r, r.readUnsignedByte(), sw);
  c.arrItemBag = readItemSlots(r, r.readSByte(), sw, OptionCount::Signed);
  c.arrItemBox = readItemSlots(r, r.readSByte(), sw, OptionCount::Signed);
  // The head table's count is a short, not a byte, and each pair of shorts takes 4 bytes.
  const int nHead = layout::boundedOrNone(r, r.readShort(), 4);
  c.heads.reserve(static_cast<size_t>(nHead));
  for (int i = 0; i < nHead; ++i) {
    HeadAvatar h;
    h.head = r.readShort();
    h.avatar = r.readShort();
    c.heads.push_back(h);
  }
  for (int16_t& part : c.infoMeCharId) part = r.readShort();
  c.isNhapThe = r.readSByte();
  c.deltaTime = r.readInt();
  c.isNewMember = r.readSByte();
  c.idAuraEff = r.readShort();
  c.idEff_Set_Item = r.readSByte();
  c.idHat = r.readShort();
  return c;
}

// ---- the other characters ----


namespace {

// The fixed part of an effect: int8, int32, int32, int16.
constexpr int kEffectBytes = 1 + 4 + 4 + 2;
// One entry of 18: int32, int16, int16, int64.
constexpr int kPlacedBytes = 4 + 2 + 2 + 8;

}  // namespace

// Appends to the caller's writer instead of returning bytes, so the block can sit inside a larger
// message. It has no length prefix: a changed field alters both CharEnter and CharLook, and in
// CharEnter it also moves the arrival byte that follows.
void CharInfo::encode(myWriter& w) const {
  w.writeSByte(clevel);
  w.writeBoolean(isInvisiblez);
  w.writeSByte(cTypePk);
  w.writeSByte(classId);
  w.writeSByte(cgender);
  w.writeShort(head);
  layout::text(w, cName);
  w.writeLong(cHP);
  w.writeLong(cHPFull);
  w.writeShort(body);
  w.writeShort(leg);
  w.writeUnsignedByte(bag);
  // This byte must stay in the layout even though it is named unused; without it cx and everything
  // after it would be read one byte early.
  w.writeSByte(unused);
  w.writeShort(cx);
  w.writeShort(cy);
  w.writeShort(eff5BuffHp);
  w.writeShort(eff5BuffMp);
  layout::count8(w, effects.size(), "character effects");
  for (const CharEffect& e : effects) {
    w.writeSByte(e.templateId);
    w.writeInt(e.timeStart);
    w.writeInt(e.timeLength);
    w.writeShort(e.param);
  }
}

CharInfo CharInfo::decode(myReader& r) {
  CharInfo c;
  c.clevel = r.readSByte();
  c.isInvisiblez = r.readBool();
  c.cTypePk = r.readSByte();
  c.classId = r.readSByte();
  c.cgender = r.readSByte();
  c.head = r.readShort();
  c.cName = r.readUTF();
  c.cHP = r.readLong();
  c.cHPFull = r.readLong();
  c.body = r.readShort();
  c.leg = r.readShort();
  // Read unsigned to match the encoder: a bag value of 200 would otherwise become -56.
  c.bag = static_cast<uint8_t>(r.readUnsignedByte());
  c.unused = r.readSByte();
  c.cx = r.readShort();
  c.cy = r.readShort();
  c.eff5BuffHp = r.readShort();
  c.eff5BuffMp = r.readShort();
  // An effect has a fixed size of 11 bytes, so the count can be checked against that before the
  // reservation.
  const int n = layout::bounded(r, r.readSByte(), kEffectBytes);
  c.effects.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    CharEffect e;
    e.templateId = r.readSByte();
    e.timeStart = r.readInt();
    e.timeLength = r.readInt();
    e.param = r.readShort();
    c.effects.push_back(e);
  }
  return c;
}

std::vector<int8_t> CharEnter::encode() const {
  myWriter w;
  w.writeInt(charID);
  w.writeInt(clanID);
  info.encode(w);
  w.writeSByte(arrival);
  return w.bytes();
}

CharEnter CharEnter::decode(myReader& r) {
  CharEnter m;
  m.charID = r.readInt();
  m.clanID = r.readInt();
  // Leaves the reader just past the last effect, which is where the arrival byte begins.
  m.info = CharInfo::decode(r);
  m.arrival = r.readSByte();
  return m;
}

std::vector<int8_t> CharLeave::encode() const {
  myWriter w;
  w.writeInt(charID);
  return w.bytes();
}

CharLeave CharLeave::decode(myReader& r) { return CharLeave{r.readInt()}; }

// Eight bytes: id, x, y. CharMovesFast has exactly the same layout, so the bytes alone cannot tell
// the two apart and the caller must pick the right decoder.
std::vector<int8_t> CharMoved::encode() const {
  myWriter w;
  w.writeInt(charID);
  w.writeShort(x);
  w.writeShort(y);
  return w.bytes();
}

CharMoved CharMoved::decode(myReader& r) {
  CharMoved m;
  m.charID = r.readInt();
  m.x = r.readShort();
  m.y = r.readShort();
  return m;
}

std::vector<int8_t> CharFalls::encode() const {
  myWriter w;
  w.writeInt(charID);
  // The extra byte sits between the id and the position, so this message cannot be read with the
  // CharMoved decoder.
  w.writeSByte(cPk);
  w.writeShort(x);
  w.writeShort(y);
  return w.bytes();
}

CharFalls CharFalls::decode(myReader& r) {
  CharFalls m;
  m.charID = r.readInt();
  m.cPk = r.readSByte();
  m.x = r.readShort();
  m.y = r.readShort();
  return m;
}

std::vector<int8_t> CharsPlaced::encode() const {
  myWriter w;
  layout::count8(w, chars.size(), "placed characters");
  for (const Entry& e : chars) {
    w.writeInt(e.charID);
    w.writeShort(e.x);
    w.writeShort(e.y);
    w.writeLong(e.hp);
  }
  return w.bytes();
}

CharsPlaced CharsPlaced::decode(myReader& r) {
  CharsPlaced m;
  // Each entry is 16 bytes, so two placed characters need 32 bytes after the count.
  const int n = layout::bounded(r, r.readSByte(), kPlacedBytes);
  m.chars.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Entry e;
    e.charID = r.readInt();
    e.x = r.readShort();
    e.y = r.readShort();
    e.hp = r.readLong();
    m.chars.push_back(e);
  }
  return m;
}

std::vector<int8_t> CharMovesFast::encode() const {
  myWriter w;
  w.writeInt(charID);
  w.writeShort(x);
  w.writeShort(y);
  return w.bytes();
}

CharMovesFast CharMovesFast::decode(myReader& r) {
  CharMovesFast m;
  m.charID = r.readInt();
  m.x = r.readShort();
  m.y = r.readShort();
  return m;
}

// Same block as CharEnter, but without the clan id before it and the arrival byte after it.
std::vector<int8_t> CharLook::encode() const {
  myWriter w;
  w.writeInt(charID);
  info.encode(w);
  return w.bytes();
}

CharLook CharLook::decode(myReader& r) {
  CharLook m;
  m.charID = r.readInt();
  m.info = CharInfo::decode(r);
  return m;
}

std::vector<int8_t> CharSpeed::encode() const {
  myWriter w;
  w.writeInt(charID);
  w.writeSByte(speed);
  return w.bytes();
}

CharSpeed CharSpeed::decode(myReader& r) {
  CharSpeed m;
  m.charID = r.readInt();
  m.speed = r.readSByte();
  return m;
}

std::vector<int8_t> CharHp::encode() const {
  myWriter w;
  w.writeInt(charID);
  w.writeLong(cHP);
  w.writeLong(cHPFull);
  return w.bytes();
}

CharHp CharHp::decode(myReader& r) {
  CharHp m;
  m.charID = r.readInt();
  m.cHP = r.readLong();
  m.cHPFull = r.readLong();
  return m;
}

std::vector<int8_t> CharPkType::encode() const {
  myWriter w;
  w.writeInt(charID);
  w.writeSByte(cTypePk);
  return w.bytes();
}

CharPkType CharPkType::decode(myReader& r) {
  CharPkType m;
  m.charID = r.readInt();
  m.cTypePk = r.readSByte();
  return m;
}

std::vector<int8_t> ResetPosition::encode() const {
  myWriter w;
  w.writeShort(x);
  w.writeShort(y);
  return w.bytes();
}

ResetPosition ResetPosition::decode(myReader& r) {
  ResetPosition m;
  m.x = r.readShort();
  m.y = r.readShort();
  return m;
}

// ---- the player's own ----

std::vector<int8_t> Statistics::encode() const {
  myWriter w;
  // The order inside the braces is the wire order, and decode lists the same members in the same
  // sequence.
  for (int64_t v : {cHPGoc, cMPGoc, cDamGoc, cHPFull, cMPFull, cHP, cMP}) w.writeLong(v);
  w.writeSByte(cspeed);
  w.writeSByte(hpFrom1000TiemNang);
  w.writeSByte(mpFrom1000TiemNang);
  w.writeSByte(damFrom1000TiemNang);
  w.writeLong(cDamFull);
  w.writeLong(cDefull);
  w.writeSByte(cCriticalFull);
  w.writeLong(cTiemNang);
  w.writeShort(expForOneAdd);
  w.writeLong(cDefGoc);
  w.writeSByte(cCriticalGoc);
  // The tail is written whole or not at all. Without it the message simply ends after
  // cCriticalGoc; no flag announces which form was sent.
  if (more) {
    for (int32_t v : {more->tlDef, more->tlPst, more->tlNeDon, more->tlHutHp, more->tlHutMp, more->tileGiamGlare,
                      more->timeGiamGlare})
      w.writeInt(v);
    for (bool b : {more->khangGlare, more->isKhongLanh, more->wearingVoHinh, more->teleport}) w.writeBoolean(b);
    w.writeInt(more->setNailCritDame);
  }
  return w.bytes();
}

Statistics Statistics::decode(myReader& r) {
  Statistics m;
  // Loops over pointers so that each long lands directly in its member.
  for (int64_t* v : {&m.cHPGoc, &m.cMPGoc, &m.cDamGoc, &m.cHPFull, &m.cMPFull, &m.cHP, &m.cMP}) *v = r.readLong();
  m.cspeed = r.readSByte();
  m.hpFrom1000TiemNang = r.readSByte();
  m.mpFrom1000TiemNang = r.readSByte();
  m.damFrom1000TiemNang = r.readSByte();
  m.cDamFull = r.readLong();
  m.cDefull = r.readLong();
  m.cCriticalFull = r.readSByte();
  m.cTiemNang = r.readLong();
  m.expForOneAdd = r.readShort();
  m.cDefGoc = r.readLong();
  m.cCriticalGoc = r.readSByte();
  // Older servers stop here: the rest is all there or counts as absent.
  constexpr int kMoreBytes = 7 * 4 + 4 + 4;
  // The tail is seven ints, four one-byte booleans and a final int: 28 + 4 + 4 = 36 bytes. With 35
  // left, more stays empty and those bytes remain unread. The test looks at whatever the reader
  // still holds, so nothing else may follow Statistics in the same reader.
  if (r.available() >= kMoreBytes) {
    More x;
    for (int32_t* v : {&x.tlDef, &x.tlPst, &x.tlNeDon, &x.tlHutHp, &x.tlHutMp, &x.tileGiamGlare, &x.timeGiamGlare})
      *v = r.readInt();
    for (bool* b : {&x.khangGlare, &x.isKhongLanh, &x.wearingVoHinh, &x.teleport}) *b = r.readBool();
    x.setNailCritDame = r.readInt();
    m.more = x;
  }
  return m;
}

std::vector<int8_t> Experience::encode() const {
  myWriter w;
  w.writeSByte(kind);
  // The kind decides the width of the amount, 8 bytes or 4, so it has to be written and read
  // first.
  if (isLong(kind)) {
    w.writeLong(amount);
  } else {
    // Without this check the cast would silently change the value: 3000000000 would be sent as
    // -1294967296.
    if (amount < INT32_MIN || amount > INT32_MAX)
      throw std::length_error("experience amount " + std::to_string(amount) + " beyond 32 bits for kind " +
                              std::to_string(kind));
    w.writeInt(static_cast<int32_t>(amount));
  }
  return w.bytes();
}

Experience Experience::decode(myReader& r) {
  Experience m;
  m.kind = r.readSByte();
  // A 32-bit amount is widened with its sign, so -5 stays -5.
  m.amount = isLong(m.kind) ? r.readLong() : r.readInt();
  return m;
}

std::vector<int8_t> SecondCurrency::encode() const {
  myWriter w;
  w.writeInt(amount);
  return w.bytes();
}

SecondCurrency SecondCurrency::decode(myReader& r) { return SecondCurrency{r.readInt()}; }

std::vector<int8_t> GoldFromSecond::encode() const {
  myWriter w;
  w.writeInt(amount);
  return w.bytes();
}

GoldFromSecond GoldFromSecond::decode(myReader& r) { return GoldFromSecond{r.readInt()}; }

std::vector<int8_t> ActivityPoints::encode() const {
  myWriter w;
  w.writeInt(points);
  return w.bytes();
}

ActivityPoints ActivityPoints::decode(myReader& r) { return ActivityPoints{r.readInt()}; }

std::vector<int8_t> KillCounter::encode() const {
  myWriter w;
  w.writeShort(countKill);
  w.writeShort(countKillMax);
  return w.bytes();
}

KillCounter KillCounter::decode(myReader& r) {
  KillCounter m;
  // Read unsigned, so a count of 40000 does not come back as -25536.
  m.countKill = static_cast<uint16_t>(r.readUnsignedShort());
  m.countKillMax = static_cast<uint16_t>(r.readUnsignedShort());
  return m;
}

std::vector<int8_t> Money::encode() const {
  myWriter w;
  w.writeLong(xu);
  w.writeInt(luong);
  w.writeInt(luongKhoa);
  return w.bytes();
}

Money Money::decode(myReader& r) {
  Money m;
  m.xu = r.readLong();
  m.luong = r.readInt();
  m.luongKhoa = r.readInt();
  return m;
}

std::vector<int8_t> MoneyHpKi::encode() const {
  myWriter w;
  w.writeLong(xu);
  w.writeInt(luong);
  w.writeLong(cHP);
  w.writeLong(cMP);
  // luongKhoa comes last, after HP and KI, so this message is not Money with two fields appended.
  w.writeInt(luongKhoa);
  return w.bytes();
}

MoneyHpKi MoneyHpKi::decode(myReader& r) {
  MoneyHpKi m;
  m.xu = r.readLong();
  m.luong = r.readInt();
  m.cHP = r.readLong();
  m.cMP = r.readLong();
  m.luongKhoa = r.readInt();
  return m;
}

}  // namespace rs::smsg
