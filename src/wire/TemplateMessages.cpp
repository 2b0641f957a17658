/*
 * Encodes and decodes the template tables and sets field by field, so each decoder must read in
 * exactly the order and widths its encoder writes. Small shared helpers handle lists of shorts,
 * skill frames, pictures and item templates, and the tables and messages build on them. GameData
 * carries its records as plain byte blocks and does not look inside them, so the tables are
 * encoded and decoded in separate calls. Apart from ImageTable::decodeInto, decoders check a count
 * against the bytes left, using the smallest size an entry can have. A new field therefore means
 * changing the encoder, the decoder and that minimum together.
 */
#include "wire/TemplateMessages.h"

#include <algorithm>

#include "wire/Layout.h"

namespace rs::smsg {

namespace {

using layout::bounded;

void writeShorts(myWriter& w, const std::vector<int16_t>& v, const char* what) {
  layout::count16(w, v.size(), what);
  for (int16_t x : v) w.writeShort(x);
}

// Each row carries its own count, so rows may differ in length: {{5, 6}, {}} goes out as the
// shorts 2, 2, 5, 6, 0.
void writeShortRows(myWriter& w, const std::vector<std::vector<int16_t>>& rows, const char* what) {
  layout::count16(w, rows.size(), what);
  for (const auto& r : rows) writeShorts(w, r, what);
}

// The count is consumed before bounded runs, so the check sees only the bytes left for the
// entries: a count of 3 needs at least 6 more. The last argument is the least one entry can take.
// Set too high it would reject valid data; set too low it would let a bad count reach the reserve
// and the reads.
std::vector<int16_t> readShorts(myReader& r) {
  const int n = bounded(r, r.readShort(), 2);
  std::vector<int16_t> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(r.readShort());
  return out;
}

// An empty row still takes the 2 bytes of its own count, hence the minimum here; readShorts then
// checks each row by itself.
std::vector<std::vector<int16_t>> readShortRows(myReader& r) {
  const int n = bounded(r, r.readShort(), 2);
  std::vector<std::vector<int16_t>> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(readShorts(r));
  return out;
}

void writeFrames(myWriter& w, const std::vector<SkillInfoPaint>& frames) {
  layout::count8(w, frames.size(), "skill paint frames");
  for (const auto& f : frames) {
    w.writeSByte(f.status);
    // The order of this list is the wire order. readFrames lists the same twelve fields, and the
    // two must stay in step: all are shorts, so a swap in one of them would put values into the
    // wrong fields without any error.
    for (int16_t v : {f.effS0Id, f.e0dx, f.e0dy, f.effS1Id, f.e1dx, f.e1dy, f.effS2Id, f.e2dx, f.e2dy, f.arrowId,
                      f.adx, f.ady})
      w.writeShort(v);
  }
}

// One status byte and twelve shorts make 25. A frame has no variable part, so this is its exact
// size: four frames need 100 bytes.
constexpr int kFrameBytes = 1 + 12 * 2;

std::vector<SkillInfoPaint> readFrames(myReader& r) {
  const int n = bounded(r, r.readSByte(), kFrameBytes);
  std::vector<SkillInfoPaint> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    SkillInfoPaint p;
    p.status = r.readSByte();
    // The list holds pointers so that the loop fills the fields of p; a list of values would only
    // change copies.
    for (int16_t* v : {&p.effS0Id, &p.e0dx, &p.e0dy, &p.effS1Id, &p.e1dx, &p.e1dy, &p.effS2Id, &p.e2dx, &p.e2dy,
                       &p.arrowId, &p.adx, &p.ady})
      *v = r.readShort();
    out.push_back(p);
  }
  return out;
}

void writePicture(myWriter& w, int16_t id, int8_t dx, int8_t dy) {
  w.writeShort(id);
  w.writeSByte(dx);
  w.writeSByte(dy);
}

void writeItemTemplate(myWriter& w, const ItemTemplatePart::Template& t) {
  w.writeSByte(t.type);
  w.writeSByte(t.gender);
  layout::text(w, t.name);
  layout::text(w, t.description);
  w.writeSByte(t.level);
  w.writeInt(t.strRequire);
  w.writeShort(t.iconID);
  w.writeShort(t.part);
  w.writeBoolean(t.isUpToUp);
}

// Fields in wire order, with name and description counted as empty texts of just a 2-byte length:
// 16 in all. A template with a 5-byte name and a 10-byte description takes 31.
constexpr int kItemTemplateMinBytes = 1 + 1 + 2 + 2 + 1 + 4 + 2 + 2 + 1;

ItemTemplatePart::Template readItemTemplate(myReader& r) {
  ItemTemplatePart::Template t;
  t.type = r.readSByte();
  t.gender = r.readSByte();
  t.name = r.readUTF();
  t.description = r.readUTF();
  t.level = r.readSByte();
  t.strRequire = r.readInt();
  t.iconID = r.readShort();
  t.part = r.readShort();
  t.isUpToUp = r.readBool();
  return t;
}

}  // namespace

// ------------------------------------------------------------------ records

std::vector<int8_t> DartTable::encode() const {
  myWriter w;
  layout::count16(w, darts.size(), "darts");
  for (const DartInfo& d : darts) {
    for (int16_t v : {d.id, d.nUpdate, d.va, d.xdPercent}) w.writeShort(v);
    writeShorts(w, d.tail, "dart tail");
    writeShorts(w, d.tailBorder, "dart tail border");
    writeShorts(w, d.xd1, "dart xd1");
    writeShorts(w, d.xd2, "dart xd2");
    writeShortRows(w, d.head, "dart head");
    writeShortRows(w, d.headBorder, "dart head border");
  }
  return w.bytes();
}

DartTable DartTable::decode(myReader& r) {
  DartTable t;
  // The smallest dart is four shorts (8), four empty lists (8) and two empty row lists (4),
  // together 20 bytes.
  const int n = bounded(r, r.readShort(), 20);
  t.darts.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    DartInfo d;
    d.id = r.readShort();
    d.nUpdate = r.readShort();
    d.va = r.readShort();
    d.xdPercent = r.readShort();
    d.tail = readShorts(r);
    d.tailBorder = readShorts(r);
    d.xd1 = readShorts(r);
    d.xd2 = readShorts(r);
    d.head = readShortRows(r);
    d.headBorder = readShortRows(r);
    t.darts.push_back(std::move(d));
  }
  return t;
}

std::vector<int8_t> ArrowTable::encode() const {
  myWriter w;
  layout::count16(w, arrows.size(), "arrows");
  for (const Arrowpaint& a : arrows) {
    w.writeShort(a.id);
    for (int16_t p : a.imgId) w.writeShort(p);
  }
  return w.bytes();
}

ArrowTable ArrowTable::decode(myReader& r) {
  ArrowTable t;
  // The three picture ids have no count on the wire, so an arrow is exactly 2 + 3 × 2 = 8 bytes.
  const int n = bounded(r, r.readShort(), 8);
  t.arrows.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Arrowpaint a;
    a.id = r.readShort();
    for (int16_t& img : a.imgId) img = r.readShort();
    t.arrows.push_back(a);
  }
  return t;
}

std::vector<int8_t> EffectTable::encode() const {
  myWriter w;
  layout::count16(w, effects.size(), "effects");
  for (const EffectCharPaint& e : effects) {
    w.writeShort(e.idEf);
    layout::count8(w, e.arrEfInfo.size(), "effect frames");
    for (const EffectInfoPaint& p : e.arrEfInfo) writePicture(w, p.idImg, p.dx, p.dy);
  }
  return w.bytes();
}

EffectTable EffectTable::decode(myReader& r) {
  EffectTable t;
  // An effect without frames is its id and frame count, 3 bytes. The frames, 4 bytes each, are
  // checked per effect below.
  const int n = bounded(r, r.readShort(), 3);
  t.effects.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    EffectCharPaint e;
    e.idEf = r.readShort();
    const int k = bounded(r, r.readSByte(), 4);
    for (int j = 0; j < k; ++j) {
      EffectInfoPaint p;
      p.idImg = r.readShort();
      p.dx = r.readSByte();
      p.dy = r.readSByte();
      e.arrEfInfo.push_back(p);
    }
    t.effects.push_back(std::move(e));
  }
  return t;
}

std::vector<int8_t> ImageTable::encode() const {
  // A region has a fixed size of 9 bytes, so the payload size is known up front: 100 regions and
  // the count make 902.
  myWriter w(static_cast<int>(regions.size()) * 9 + 2);
  layout::count16(w, regions.size(), "icon regions");
  for (const IconRegion& e : regions) {
    w.writeUnsignedByte(e.sheet);
    for (int16_t v : {e.x, e.y, e.w, e.h}) w.writeShort(v);
  }
  return w.bytes();
}

// Appends to out and keeps what it already holds. A count larger than the data is not refused up
// front, so that the entries that did arrive are kept: with a count of 5 and 30 bytes left, three
// regions are added before the fourth runs out of bytes.
void ImageTable::decodeInto(myReader& r, std::vector<IconRegion>& out) {
  const int n = r.readShort();
  if (n < 0) throw ReadError("negative count " + std::to_string(n));
  // The count is still unproven here, so the reserve is capped by what the bytes can hold: a count
  // of 30000 with 90 bytes left reserves room for 10 more.
  out.reserve(out.size() + static_cast<size_t>(std::min(n, r.available() / 9)));
  for (int i = 0; i < n; ++i) {
    IconRegion e;
    // Read unsigned to match the encoder: sheet 200 stays 200, where a signed read would give -56.
    e.sheet = static_cast<uint8_t>(r.readUnsignedByte());
    e.x = r.readShort();
    e.y = r.readShort();
    e.w = r.readShort();
    e.h = r.readShort();
    // Added only after all five fields are read, so out does not receive a half-filled region.
    out.push_back(e);
  }
}

ImageTable ImageTable::decode(myReader& r) {
  // Whole or nothing: the count must fit before anything is read.
  const int at = r.posRead;
  layout::bounded(r, r.readShort(), 9);
  // decodeInto reads the count itself, so the position goes back to it. Otherwise the first two
  // bytes of region data would be taken for the count.
  r.posRead = at;
  ImageTable t;
  decodeInto(r, t.regions);
  return t;
}

std::vector<int8_t> PartTable::encode() const {
  myWriter w;
  layout::count16(w, parts.size(), "parts");
  for (const Part& p : parts) {
    // The picture count is not sent; the reader derives it from the type, so any other number
    // would shift everything after this part. An unknown type gives -1, which no size equals, so
    // it is refused here as well.
    if (partPictureCount(p.type) != static_cast<int>(p.pi.size()))
      throw std::length_error("part of type " + std::to_string(p.type) + " with " + std::to_string(p.pi.size()) +
                              " pictures");
    w.writeSByte(p.type);
    for (const PartImage& im : p.pi) writePicture(w, im.id, im.dx, im.dy);
  }
  return w.bytes();
}

PartTable PartTable::decode(myReader& r) {
  PartTable t;
  // Type 3 has the fewest pictures, two of 4 bytes, which with the type byte makes 9. A new type
  // with fewer pictures would need a lower minimum.
  const int n = bounded(r, r.readShort(), 1 + 2 * 4);
  t.parts.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Part p;
    p.type = r.readSByte();
    const int pics = partPictureCount(p.type);
    // Without a picture count the start of the next part cannot be found, so an unknown type
    // cannot be skipped. The test also has to come before the reserve, where -1 cast to size_t
    // would be a huge number.
    if (pics < 0) throw ReadError("unknown part type " + std::to_string(p.type));
    // Checks the real size for this type: a body needs 17 × 4 = 68 bytes, far more than the 9
    // assumed above.
    bounded(r, pics, 4);
    p.pi.reserve(static_cast<size_t>(pics));
    for (int j = 0; j < pics; ++j) {
      PartImage im;
      im.id = r.readShort();
      im.dx = r.readSByte();
      im.dy = r.readSByte();
      p.pi.push_back(im);
    }
    t.parts.push_back(std::move(p));
  }
  return t;
}

std::vector<int8_t> SkillPaintTable::encode() const {
  myWriter w;
  layout::count16(w, paints.size(), "skill paints");
  for (const SkillPaintRecord& p : paints) {
    w.writeShort(p.id);
    w.writeShort(p.effectHappenOnMob);
    w.writeSByte(p.numEff);
    writeFrames(w, p.skillStand);
    writeFrames(w, p.skillfly);
  }
  return w.bytes();
}

void SkillPaintTable::decodeInto(myReader& r, std::vector<SkillPaintRecord>& out) {
  // The count is checked before the first record, so one that the data cannot hold adds nothing to
  // out; a failure further on leaves the records already added. The minimum of 7 is two shorts
  // (4), numEff (1) and two empty frame counts (2).
  const int n = bounded(r, r.readShort(), 7);
  out.reserve(out.size() + static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    SkillPaintRecord p;
    p.id = r.readShort();
    p.effectHappenOnMob = r.readShort();
    p.numEff = r.readSByte();
    p.skillStand = readFrames(r);
    p.skillfly = readFrames(r);
    out.push_back(std::move(p));
  }
}

// Filling a local table makes this the whole-or-nothing form: if decodeInto throws, the records
// read so far are dropped with t.
SkillPaintTable SkillPaintTable::decode(myReader& r) {
  SkillPaintTable t;
  decodeInto(r, t.paints);
  return t;
}

// ------------------------------------------------------------------ messages

std::vector<int8_t> GameData::encode() const {
  // Without records the payload is the version byte alone. Otherwise all six must be present,
  // because their number is not sent and the reader expects kRecordCount blocks; a single record
  // may still be empty.
  if (!records.empty() && records.size() != kRecordCount)
    throw std::length_error("game data with " + std::to_string(records.size()) + " records");
  myWriter w;
  w.writeSByte(version);
  for (const auto& rec : records) {
    if (rec.size() > INT32_MAX) layout::tooLarge("record bytes", rec.size(), INT32_MAX);
    w.writeInt(static_cast<int32_t>(rec.size()));
    w.write(rec);
  }
  return w.bytes();
}

GameData GameData::decode(myReader& r, bool withRecords) {
  GameData d;
  d.version = r.readSByte();
  // Nothing in the payload says whether records follow, so the caller has to know. Asking for them
  // in a version-only message fails at the first length.
  if (!withRecords) return d;
  d.records.reserve(kRecordCount);
  for (size_t i = 0; i < kRecordCount; ++i) {
    // The length counts single bytes, hence the minimum of 1. Checking it before the vector is
    // made keeps a corrupt length from asking for up to 2 GB.
    const int len = bounded(r, r.readInt(), 1);
    std::vector<int8_t> rec(static_cast<size_t>(len));
    r.read(rec);
    d.records.push_back(std::move(rec));
  }
  return d;
}

std::vector<int8_t> MapTemplateSet::encode() const {
  myWriter w;
  w.writeSByte(version);
  // This count is unsigned and reaches 255, while the other counts in this set are signed bytes
  // and stop at 127. The decoder has to read it unsigned too, or 200 maps would come back as -56.
  layout::countU8(w, mapNames.size(), "map names");
  for (const auto& m : mapNames) layout::text(w, m);
  layout::count8(w, npcs.size(), "NPCs");
  for (const Npc& n : npcs) {
    layout::text(w, n.name);
    w.writeShort(n.headId);
    w.writeShort(n.bodyId);
    w.writeShort(n.legId);
    layout::count8(w, n.menu.size(), "menu rows");
    for (const auto& row : n.menu) {
      layout::count8(w, row.size(), "menu entries");
      for (const auto& e : row) layout::text(w, e);
    }
  }
  layout::count8(w, mobs.size(), "monsters");
  for (const Mob& m : mobs) {
    w.writeSByte(m.type);
    layout::text(w, m.name);
    w.writeLong(m.hp);
    w.writeSByte(m.rangeMove);
    w.writeSByte(m.speed);
    w.writeSByte(m.dartType);
  }
  return w.bytes();
}

MapTemplateSet MapTemplateSet::decode(myReader& r) {
  MapTemplateSet t;
  t.version = r.readSByte();
  const int nMap = bounded(r, r.readUnsignedByte(), 2);
  t.mapNames.reserve(static_cast<size_t>(nMap));
  for (int i = 0; i < nMap; ++i) t.mapNames.push_back(r.readUTF());
  // The smallest NPC is an empty name (2), three shorts (6) and a menu row count (1).
  const int nNpc = bounded(r, r.readSByte(), 9);
  t.npcs.reserve(static_cast<size_t>(nNpc));
  for (int i = 0; i < nNpc; ++i) {
    Npc n;
    n.name = r.readUTF();
    n.headId = r.readShort();
    n.bodyId = r.readShort();
    n.legId = r.readShort();
    // A menu row may be empty and then takes only its entry count, 1 byte; each entry takes at
    // least the 2 bytes of an empty text.
    const int k = bounded(r, r.readSByte(), 1);
    for (int j = 0; j < k; ++j) {
      const int e = bounded(r, r.readSByte(), 2);
      std::vector<std::string> entries;
      entries.reserve(static_cast<size_t>(e));
      for (int x = 0; x < e; ++x) entries.push_back(r.readUTF());
      n.menu.push_back(std::move(entries));
    }
    t.npcs.push_back(std::move(n));
  }
  // The smallest monster is type (1), an empty name (2), hp (8) and three single bytes, 14 in all.
  const int nMob = bounded(r, r.readSByte(), 14);
  t.mobs.reserve(static_cast<size_t>(nMob));
  for (int i = 0; i < nMob; ++i) {
    Mob m;
    m.type = r.readSByte();
    m.name = r.readUTF();
    m.hp = r.readLong();
    m.rangeMove = r.readSByte();
    m.speed = r.readSByte();
    m.dartType = r.readSByte();
    t.mobs.push_back(std::move(m));
  }
  return t;
}

// Levels nest in skills and skills in classes, with each count written just before its list, so
// the decoder can rebuild the tree in one forward pass.
std::vector<int8_t> SkillTemplateSet::encode() const {
  myWriter w;
  w.writeSByte(version);
  layout::count8(w, options.size(), "skill options");
  for (const auto& o : options) layout::text(w, o);
  layout::count8(w, classes.size(), "classes");
  for (const Class& k : classes) {
    layout::text(w, k.name);
    layout::count8(w, k.skills.size(), "skills");
    for (const Skill& s : k.skills) {
      w.writeSByte(s.id);
      layout::text(w, s.name);
      w.writeSByte(s.maxPoint);
      w.writeSByte(s.manaUseType);
      w.writeSByte(s.type);
      w.writeShort(s.iconId);
      layout::text(w, s.damInfo);
      layout::text(w, s.description);
      layout::count8(w, s.levels.size(), "skill levels");
      for (const Level& l : s.levels) {
        w.writeShort(l.skillId);
        w.writeSByte(l.point);
        w.writeLong(l.powRequire);
        w.writeShort(l.manaUse);
        w.writeInt(l.coolDown);
        w.writeShort(l.dx);
        w.writeShort(l.dy);
        w.writeSByte(l.maxFight);
        w.writeShort(l.damage);
        w.writeShort(l.price);
        layout::text(w, l.moreInfo);
      }
    }
  }
  return w.bytes();
}

SkillTemplateSet SkillTemplateSet::decode(myReader& r) {
  SkillTemplateSet t;
  t.version = r.readSByte();
  const int nOpt = bounded(r, r.readSByte(), 2);
  t.options.reserve(static_cast<size_t>(nOpt));
  for (int i = 0; i < nOpt; ++i) t.options.push_back(r.readUTF());
  const int nClass = bounded(r, r.readSByte(), 3);
  t.classes.reserve(static_cast<size_t>(nClass));
  for (int c = 0; c < nClass; ++c) {
    Class k;
    k.name = r.readUTF();
    // The smallest skill is four single bytes, iconId (2), three empty texts (6) and the level
    // count (1), 13 in all.
    const int nSkill = bounded(r, r.readSByte(), 13);
    k.skills.reserve(static_cast<size_t>(nSkill));
    for (int j = 0; j < nSkill; ++j) {
      Skill s;
      s.id = r.readSByte();
      s.name = r.readUTF();
      s.maxPoint = r.readSByte();
      s.manaUseType = r.readSByte();
      s.type = r.readSByte();
      s.iconId = r.readShort();
      s.damInfo = r.readUTF();
      s.description = r.readUTF();
      // The smallest level is powRequire (8), coolDown (4), six shorts (12), two single bytes and
      // an empty moreInfo (2), 28 in all.
      const int nLevel = bounded(r, r.readSByte(), 28);
      s.levels.reserve(static_cast<size_t>(nLevel));
      for (int l = 0; l < nLevel; ++l) {
        Level v;
        v.skillId = r.readShort();
        v.point = r.readSByte();
        v.powRequire = r.readLong();
        v.manaUse = r.readShort();
        v.coolDown = r.readInt();
        v.dx = r.readShort();
        v.dy = r.readShort();
        v.maxFight = r.readSByte();
        v.damage = r.readShort();
        v.price = r.readShort();
        v.moreInfo = r.readUTF();
        s.levels.push_back(std::move(v));
      }
      k.skills.push_back(std::move(s));
    }
    t.classes.push_back(std::move(k));
  }
  return t;
}

// Writes only the list that part selects and silently leaves out whatever the other lists hold, so
// a value survives encode and decode unchanged only if those are empty. The switches affect the
// option templates alone.
std::vector<int8_t> ItemTemplatePart::encode(const ItemSwitches& sw) const {
  myWriter w;
  w.writeSByte(version);
  w.writeSByte(part);
  switch (part) {
    case kOptions:
      // The payload does not tell which width was used, so encode and decode must be given the
      // same switch. One byte reaches 255 options, the short 32767.
      if (sw.isShortOptionTemp) layout::count16(w, options.size(), "item options");
      else layout::countU8(w, options.size(), "item options");
      for (const Option& o : options) {
        layout::text(w, o.name);
        w.writeSByte(o.type);
      }
      break;
    case kAll:
      layout::count16(w, templates.size(), "item templates");
      for (const Template& t : templates) writeItemTemplate(w, t);
      break;
    case kRange: {
      // Has to come before the cast below, which would turn a negative start into a huge size_t.
      if (start < 0) throw std::length_error("negative item template id");
      const size_t end = static_cast<size_t>(start) + templates.size();
      // The sum is made in size_t, so it cannot wrap as a short would: start 32760 with 7
      // templates ends at 32767 and passes, with 8 it is refused.
      if (end > 32767) layout::tooLarge("item template ids", end, 32767);
      w.writeShort(start);
      // The end is exclusive: start 10 with 3 templates sends 10 and 13.
      w.writeShort(static_cast<int>(end));
      for (const Template& t : templates) writeItemTemplate(w, t);
      break;
    }
    case kHeads2Fr:
      layout::count16(w, heads2Fr.size(), "two-frame head groups");
      for (const auto& g : heads2Fr) {
        layout::count8(w, g.size(), "two-frame heads");
        for (int16_t h : g) w.writeShort(h);
      }
      break;
    default:
      throw std::length_error("no layout for item part " + std::to_string(part));
  }
  return w.bytes();
}

ItemTemplatePart ItemTemplatePart::decode(myReader& r, const ItemSwitches& sw) {
  ItemTemplatePart p;
  p.version = r.readSByte();
  p.part = r.readSByte();
  switch (p.part) {
    case kOptions: {
      const int n = bounded(r, sw.isShortOptionTemp ? r.readShort() : r.readUnsignedByte(), 3);
      p.options.reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        Option o;
        o.name = r.readUTF();
        o.type = r.readSByte();
        p.options.push_back(std::move(o));
      }
      break;
    }
    case kAll: {
      const int n = bounded(r, r.readShort(), kItemTemplateMinBytes);
      p.templates.reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) p.templates.push_back(readItemTemplate(r));
      break;
    }
    case kRange: {
      p.start = r.readShort();
      const int end = r.readShort();
      if (p.start < 0) throw ReadError("negative template id " + std::to_string(p.start));
      // The number of templates is not sent but is the distance between the bounds: 10 and 13 give
      // 3. An end at or before start gives 0, so bounded is not handed a negative count.
      const int n = end > p.start ? bounded(r, end - p.start, kItemTemplateMinBytes) : 0;
      p.templates.reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) p.templates.push_back(readItemTemplate(r));
      break;
    }
    case kHeads2Fr: {
      // An empty group is just its own count, 1 byte; the heads inside, 2 bytes each, are checked
      // group by group.
      const int n = bounded(r, r.readShort(), 1);
      p.heads2Fr.reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        const int k = bounded(r, r.readSByte(), 2);
        std::vector<int16_t> group;
        group.reserve(static_cast<size_t>(k));
        for (int j = 0; j < k; ++j) group.push_back(r.readShort());
        p.heads2Fr.push_back(std::move(group));
      }
      break;
    }
    default:
      throw ReadError("unknown item part " + std::to_string(p.part));
  }
  return p;
}

}  // namespace rs::smsg
