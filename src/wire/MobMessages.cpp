/*
 * Turns the monster messages into bytes and back. Each encode fills a writer of its own field by
 * field, and the matching decode reads the same fields in the same order, so the two must change
 * together. Fields carry no tags: a list's count, the kind or the action is read first and decides
 * what follows. Counts from the wire go through bounded, with the fewest bytes one element can
 * take, before memory is reserved for them. The graphics message carries its frame sheet as bytes
 * encoded beforehand.
 */
#include "wire/MobMessages.h"

#include "wire/Layout.h"
#include "wire/myWriter.h"

namespace rs::smsg {

using layout::bounded;

namespace {

// FrameSheet's encode and decode both ask here, so they cannot disagree on the width of a corner.
bool byteCorners(int8_t form) { return form == 0 || form == 1; }
// Kinds whose message goes on after the kind byte; with another kind that byte is the last.
bool withBossAnimations(int8_t kind) { return kind == 1 || kind == 2; }

// The size is compared before the cast, since one beyond 0x7FFFFFFF does not fit the signed 32-bit
// length written ahead of the bytes.
void byteArray(myWriter& w, const std::vector<int8_t>& bytes, const char* what) {
  if (bytes.size() > 0x7FFFFFFF) layout::tooLarge(what, bytes.size(), 0x7FFFFFFF);
  w.writeInt(static_cast<int32_t>(bytes.size()));
  w.write(bytes);
}

// Counterpart of the writer above: the int32 length is checked at one byte per element before the
// bytes are read and copied out.
std::vector<int8_t> byteArray(myReader& r) {
  const int n = bounded(r, r.readInt(), 1);
  const auto bytes = r.readBytes(n);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

// The form shapes the bytes but is not written among them, so decode must be given the same value;
// MonsterGraphics carries it in a field of its own.
std::vector<int8_t> FrameSheet::encode(int8_t form) const {
  myWriter w;
  layout::count8(w, pieces.size(), "pieces");
  for (const Piece& p : pieces) {
    w.writeSByte(p.id);
    if (byteCorners(form)) {
      // Corners are int16 in memory, so 300 or -1 can get here; the casts below would turn them
      // into 44 and 255, hence the exception.
      if (p.x0 < 0 || p.x0 > 255 || p.y0 < 0 || p.y0 > 255)
        throw std::length_error("piece corner (" + std::to_string(p.x0) + ", " + std::to_string(p.y0) +
                                ") beyond a byte in form " + std::to_string(form));
      w.writeUnsignedByte(static_cast<uint8_t>(p.x0));
      w.writeUnsignedByte(static_cast<uint8_t>(p.y0));
    } else {
      w.writeShort(p.x0);
      w.writeShort(p.y0);
    }
    w.writeUnsignedByte(p.w);
    w.writeUnsignedByte(p.h);
  }
  layout::count16(w, frames.size(), "frames");
  for (const auto& f : frames) {
    layout::count8(w, f.size(), "frame parts");
    for (const Part& p : f) {
      w.writeShort(p.dx);
      w.writeShort(p.dy);
      w.writeSByte(p.piece);
    }
  }
  layout::count16(w, sequence.size(), "frame sequence");
  for (int16_t v : sequence) w.writeShort(v);
  return w.bytes();
}

FrameSheet FrameSheet::decode(myReader& r, int8_t form) {
  FrameSheet s;
  // The smallest piece: id, width and height take three bytes, and the two corners add two in the
  // byte forms or four in the others, giving 5 or 7.
  const int nPiece = bounded(r, r.readSByte(), byteCorners(form) ? 5 : 7);
  s.pieces.reserve(static_cast<size_t>(nPiece));
  for (int i = 0; i < nPiece; ++i) {
    Piece p;
    p.id = r.readSByte();
    if (byteCorners(form)) {
      // Read unsigned, so a corner of 200 comes back as 200 and not as -56.
      p.x0 = static_cast<int16_t>(r.readUnsignedByte());
      p.y0 = static_cast<int16_t>(r.readUnsignedByte());
    } else {
      p.x0 = r.readShort();
      p.y0 = r.readShort();
    }
    p.w = static_cast<uint8_t>(r.readUnsignedByte());
    p.h = static_cast<uint8_t>(r.readUnsignedByte());
    s.pieces.push_back(p);
  }
  // A frame without parts is just its count byte, so 1 is the least here; a part is two shorts and
  // a byte, hence the 5 inside the loop.
  const int nFrame = bounded(r, r.readShort(), 1);
  s.frames.reserve(static_cast<size_t>(nFrame));
  for (int i = 0; i < nFrame; ++i) {
    const int k = bounded(r, r.readSByte(), 5);
    std::vector<Part> f;
    f.reserve(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j) {
      Part p;
      p.dx = r.readShort();
      p.dy = r.readShort();
      p.piece = r.readSByte();
      f.push_back(p);
    }
    s.frames.push_back(std::move(f));
  }
  const int m = bounded(r, r.readShort(), 2);
  s.sequence.reserve(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) s.sequence.push_back(r.readShort());
  return s;
}

// The sheet goes in as opaque bytes and is not checked against the form. The caller must have made
// it with FrameSheet::encode and this same form, or the receiver will read its corners at the
// wrong width.
std::vector<int8_t> MonsterGraphics::encode() const {
  myWriter w;
  w.writeSByte(templateId);
  w.writeSByte(form);
  byteArray(w, frames, "frame sheet bytes");
  byteArray(w, png, "picture bytes");
  w.writeSByte(kind);
  if (withBossAnimations(kind)) {
    layout::count8(w, bossAnimations.size(), "boss animations");
    for (const auto& a : bossAnimations) {
      layout::count8(w, a.size(), "boss animation frames");
      for (int8_t f : a) w.writeSByte(f);
    }
  } else if (!bossAnimations.empty()) {
    // The layout has no place for animations with this kind. Leaving them out silently would make
    // decode return a different message from the one encoded.
    throw std::length_error("boss animations with kind " + std::to_string(kind));
  }
  return w.bytes();
}

// Leaves the sheet undecoded: to get at the pieces, run FrameSheet::decode over the frames with
// the form read here.
MonsterGraphics MonsterGraphics::decode(myReader& r) {
  MonsterGraphics g;
  g.templateId = r.readSByte();
  g.form = r.readSByte();
  g.frames = byteArray(r);
  g.png = byteArray(r);
  g.kind = r.readSByte();
  if (withBossAnimations(g.kind)) {
    const int n = bounded(r, r.readSByte(), 1);
    g.bossAnimations.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // Frame indexes are one byte each, so a whole animation is read in one call; with k = 0 it
      // stays in the list as an empty one.
      const int k = bounded(r, r.readSByte(), 1);
      const auto bytes = r.readBytes(k);
      g.bossAnimations.emplace_back(bytes.begin(), bytes.end());
    }
  }
  return g;
}

// ---- the monsters of the map ----

std::vector<int8_t> MonsterDies::encode() const {
  myWriter w;
  w.writeUnsignedByte(index);
  w.writeLong(damage);
  w.writeBoolean(critical);
  layout::count8(w, drops.size(), "drops");
  for (const MonsterDrop& d : drops) {
    w.writeShort(d.itemMapID);
    w.writeShort(d.itemTemplateID);
    w.writeShort(d.xEnd);
    w.writeShort(d.yEnd);
    w.writeInt(d.playerId);
  }
  return w.bytes();
}

MonsterDies MonsterDies::decode(myReader& r) {
  MonsterDies m;
  m.index = static_cast<uint8_t>(r.readUnsignedByte());
  m.damage = r.readLong();
  m.critical = r.readBoolean();
  // A drop is four shorts and an int, 4 × 2 + 4 = 12 bytes, so a count of 3 needs 36 more bytes.
  const int n = bounded(r, r.readSByte(), 12);
  m.drops.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    MonsterDrop d;
    d.itemMapID = r.readShort();
    d.itemTemplateID = r.readShort();
    d.xEnd = r.readShort();
    d.yEnd = r.readShort();
    d.playerId = r.readInt();
    m.drops.push_back(d);
  }
  return m;
}

std::vector<int8_t> MonsterRevives::encode() const {
  myWriter w;
  w.writeUnsignedByte(index);
  w.writeSByte(sys);
  w.writeSByte(levelBoss);
  w.writeLong(hp);
  return w.bytes();
}

MonsterRevives MonsterRevives::decode(myReader& r) {
  MonsterRevives m;
  m.index = static_cast<uint8_t>(r.readUnsignedByte());
  m.sys = r.readSByte();
  m.levelBoss = r.readSByte();
  m.hp = r.readLong();
  return m;
}

std::vector<int8_t> MonsterHit::encode() const {
  myWriter w;
  w.writeUnsignedByte(index);
  // HP and damage are both int64, so swapping them on one side only would still decode without an
  // error, with the values exchanged.
  w.writeLong(hp);
  w.writeLong(damage);
  w.writeBoolean(critical);
  w.writeSByte(effect);
  return w.bytes();
}

MonsterHit MonsterHit::decode(myReader& r) {
  MonsterHit m;
  m.index = static_cast<uint8_t>(r.readUnsignedByte());
  m.hp = r.readLong();
  m.damage = r.readLong();
  m.critical = r.readBoolean();
  m.effect = r.readSByte();
  return m;
}

std::vector<int8_t> MonsterAttacksPlayer::encode() const {
  myWriter w;
  w.writeUnsignedByte(index);
  w.writeLong(hp);
  w.writeLong(mp);
  return w.bytes();
}

MonsterAttacksPlayer MonsterAttacksPlayer::decode(myReader& r) {
  MonsterAttacksPlayer m;
  m.index = static_cast<uint8_t>(r.readUnsignedByte());
  m.hp = r.readLong();
  m.mp = r.readLong();
  return m;
}

// MonsterAttacksPlayer's layout with the int32 charID put in after the index: 21 bytes instead of
// 17.
std::vector<int8_t> MonsterAttacksOther::encode() const {
  myWriter w;
  w.writeUnsignedByte(index);
  w.writeInt(charID);
  w.writeLong(hp);
  w.writeLong(mp);
  return w.bytes();
}

MonsterAttacksOther MonsterAttacksOther::decode(myReader& r) {
  MonsterAttacksOther m;
  m.index = static_cast<uint8_t>(r.readUnsignedByte());
  m.charID = r.readInt();
  m.hp = r.readLong();
  m.mp = r.readLong();
  return m;
}

// The command C is not part of the bytes; both instantiations share this five-byte layout and
// differ only in kCommand.
template <Cmd C>
std::vector<int8_t> MonsterValue<C>::encode() const {
  myWriter w;
  w.writeUnsignedByte(index);
  w.writeInt(value);
  return w.bytes();
}

template <Cmd C>
MonsterValue<C> MonsterValue<C>::decode(myReader& r) {
  MonsterValue m;
  m.index = static_cast<uint8_t>(r.readUnsignedByte());
  m.value = r.readInt();
  return m;
}

// The member templates are defined in this source file, so other sources can link only against the
// instantiations listed here. A MonsterValue for another command needs its own line.
template struct MonsterValue<Cmd::MonsterHpBar>;
template struct MonsterValue<Cmd::MonsterMaxHp>;

std::vector<int8_t> MonsterBossLevel::encode() const {
  myWriter w;
  w.writeUnsignedByte(index);
  w.writeSByte(levelBoss);
  return w.bytes();
}

MonsterBossLevel MonsterBossLevel::decode(myReader& r) {
  MonsterBossLevel m;
  m.index = static_cast<uint8_t>(r.readUnsignedByte());
  m.levelBoss = r.readSByte();
  return m;
}

// The action comes first because it decides the length: action 1 with image 300 takes four bytes,
// another action two. The monster's number is a signed byte here, unlike the unsigned index of the
// other map messages.
std::vector<int8_t> MonsterBodyImage::encode() const {
  myWriter w;
  w.writeSByte(action);
  w.writeSByte(mobId);
  if (action == 1) w.writeShort(smallImage);
  else if (smallImage != 0) throw std::length_error("a body picture with action " + std::to_string(action));
  return w.bytes();
}

MonsterBodyImage MonsterBodyImage::decode(myReader& r) {
  MonsterBodyImage m;
  m.action = r.readSByte();
  m.mobId = r.readSByte();
  // With another action smallImage keeps its default 0, the one value encode accepts there.
  if (m.action == 1) m.smallImage = r.readShort();
  return m;
}

template <Cmd C>
std::vector<int8_t> MonsterFlag<C>::encode() const {
  myWriter w;
  w.writeUnsignedByte(index);
  w.writeBoolean(on);
  return w.bytes();
}

template <Cmd C>
MonsterFlag<C> MonsterFlag<C>::decode(myReader& r) {
  MonsterFlag m;
  m.index = static_cast<uint8_t>(r.readUnsignedByte());
  m.on = r.readBoolean();
  return m;
}

// As with MonsterValue, each flag command must be instantiated here to be usable from other
// sources.
template struct MonsterFlag<Cmd::MonsterDisabled>;
template struct MonsterFlag<Cmd::MonsterCannotMove>;
template struct MonsterFlag<Cmd::MonsterBurning>;
template struct MonsterFlag<Cmd::MonsterFrozen>;
template struct MonsterFlag<Cmd::MonsterWind>;

// The same four shorts as a MonsterDrop, in the same order, but with no owner after them.
std::vector<int8_t> MonsterLeavesItem::encode() const {
  myWriter w;
  w.writeUnsignedByte(index);
  w.writeShort(itemMapID);
  w.writeShort(itemTemplateID);
  w.writeShort(xEnd);
  w.writeShort(yEnd);
  return w.bytes();
}

MonsterLeavesItem MonsterLeavesItem::decode(myReader& r) {
  MonsterLeavesItem m;
  m.index = static_cast<uint8_t>(r.readUnsignedByte());
  m.itemMapID = r.readShort();
  m.itemTemplateID = r.readShort();
  m.xEnd = r.readShort();
  m.yEnd = r.readShort();
  return m;
}

}  // namespace rs::smsg
