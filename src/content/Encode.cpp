#include <algorithm>

#include "content/Content.h"
#include "wire/myWriter.h"

namespace rs::content {

namespace {


void writeBlob(myWriter& w, const std::vector<int8_t>& blob) {
  w.writeInt(static_cast<int32_t>(blob.size()));
  w.write(blob);
}

// An empty table of a record whose layout starts with an int16 count.
std::vector<int8_t> emptyTable() { return {0, 0}; }

void writeItem(myWriter& w, const ItemKind& k) {
  w.writeByte(k.type);
  w.writeByte(k.gender);
  w.writeUTF(k.name);
  w.writeUTF(k.description);
  w.writeByte(k.level);
  w.writeInt(k.strRequire);
  w.writeShort(k.icon);
  w.writeShort(k.part);
  w.writeBoolean(k.upToUp);
}

}  // namespace

std::vector<int8_t> encodeVersions(const Versions& v, std::span<const int64_t> powerPerLevel) {
  myWriter w;
  w.writeByte(v.data);
  w.writeByte(v.map);
  w.writeByte(v.skill);
  w.writeByte(v.item);
  w.writeByte(0);  // read and not used by the client
  const size_t n = std::min<size_t>(powerPerLevel.size(), 127);
  w.writeByte(static_cast<int>(n));
  for (size_t i = 0; i < n; ++i) w.writeLong(powerPerLevel[i]);
  return w.bytes();
}

std::vector<int8_t> encodeGameData(const Content& c) {
  myWriter w;
  w.writeByte(c.versions.data);
  // In record order: darts, arrows, effects, icons, body parts, skill paints.
  for (const auto& blob : {encodeDarts(c), encodeArrows(c), encodeEffects(c), encodeImages(c), encodeParts(c),
                           encodeSkillPaints(c)})
    writeBlob(w, blob);
  return w.bytes();
}

namespace {

void writeShorts(myWriter& w, const std::vector<int16_t>& v) {
  w.writeShort(static_cast<int>(v.size()));
  for (int16_t x : v) w.writeShort(x);
}

void writeShortRows(myWriter& w, const std::vector<std::vector<int16_t>>& rows) {
  w.writeShort(static_cast<int>(rows.size()));
  for (const auto& r : rows) writeShorts(w, r);
}

void writePlaced(myWriter& w, const PlacedPicture& p) {
  w.writeShort(p.id);
  w.writeByte(p.dx);
  w.writeByte(p.dy);
}

void writeFrames(myWriter& w, const std::vector<SkillPaintFrame>& frames) {
  w.writeByte(static_cast<int>(frames.size()));
  for (const auto& f : frames) {
    w.writeByte(f.status);
    for (int i = 0; i < 3; ++i) {
      w.writeShort(f.eff[i]);
      w.writeShort(f.effDx[i]);
      w.writeShort(f.effDy[i]);
    }
    w.writeShort(f.arrow);
    w.writeShort(f.adx);
    w.writeShort(f.ady);
  }
}

}  // namespace

std::vector<int8_t> encodeDarts(const Content& c) {
  myWriter w;
  w.writeShort(static_cast<int>(c.darts.size()));
  for (const auto& d : c.darts) {
    w.writeShort(d.id);
    w.writeShort(d.nUpdate);
    w.writeShort(d.va);
    w.writeShort(d.xdPercent);
    writeShorts(w, d.tail);
    writeShorts(w, d.tailBorder);
    writeShorts(w, d.xd1);
    writeShorts(w, d.xd2);
    writeShortRows(w, d.head);
    writeShortRows(w, d.headBorder);
  }
  return w.bytes();
}

std::vector<int8_t> encodeArrows(const Content& c) {
  myWriter w;
  w.writeShort(static_cast<int>(c.arrows.size()));
  for (const auto& a : c.arrows) {
    w.writeShort(a.id);
    for (int16_t p : a.pictures) w.writeShort(p);
  }
  return w.bytes();
}

std::vector<int8_t> encodeEffects(const Content& c) {
  myWriter w;
  w.writeShort(static_cast<int>(c.effects.size()));
  for (const auto& e : c.effects) {
    w.writeShort(e.id);
    w.writeByte(static_cast<int>(e.frames.size()));
    for (const auto& f : e.frames) writePlaced(w, f);
  }
  return w.bytes();
}

// The icon record has no layout the client reads yet.
std::vector<int8_t> encodeImages(const Content&) { return emptyTable(); }

std::vector<int8_t> encodeParts(const Content& c) {
  // The client numbers parts by position: ids without a row are sent as picture-less heads.
  const int n = c.parts.empty() ? 0 : c.parts.back().id + 1;
  myWriter w;
  w.writeShort(n);
  size_t next = 0;
  for (int id = 0; id < n; ++id) {
    if (next < c.parts.size() && c.parts[next].id == id) {
      const BodyPart& p = c.parts[next++];
      w.writeByte(p.type);
      for (const auto& pic : p.pictures) writePlaced(w, pic);
    } else {
      w.writeByte(0);
      for (int i = 0; i < partPictureCount(0); ++i) writePlaced(w, {kNoPicture, 0, 0});
    }
  }
  return w.bytes();
}

std::vector<int8_t> encodeSkillPaints(const Content& c) {
  myWriter w;
  w.writeShort(static_cast<int>(c.skillPaints.size()));
  for (const auto& p : c.skillPaints) {
    w.writeShort(p.id);
    w.writeShort(p.hit);
    w.writeByte(p.numEff);
    writeFrames(w, p.stand);
    writeFrames(w, p.fly);
  }
  return w.bytes();
}

std::vector<int8_t> encodeMapTemplates(const Content& c) {
  myWriter w;
  w.writeByte(c.versions.map);
  w.writeUnsignedByte(static_cast<uint8_t>(c.maps.size()));
  for (const auto& m : c.maps) w.writeUTF(m);
  w.writeByte(static_cast<int>(c.npcs.size()));
  for (const auto& n : c.npcs) {
    w.writeUTF(n.name);
    w.writeShort(n.head);
    w.writeShort(n.body);
    w.writeShort(n.leg);
    w.writeByte(static_cast<int>(n.menu.size()));
    for (const auto& row : n.menu) {
      w.writeByte(static_cast<int>(row.size()));
      for (const auto& e : row) w.writeUTF(e);
    }
  }
  w.writeByte(static_cast<int>(c.mobs.size()));
  for (const auto& m : c.mobs) {
    w.writeByte(m.type);
    w.writeUTF(m.name);
    w.writeLong(m.hp);
    w.writeByte(m.rangeMove);
    w.writeByte(m.speed);
    w.writeByte(m.dartType);
  }
  return w.bytes();
}

std::vector<int8_t> encodeSkills(const Content& c) {
  myWriter w;
  w.writeByte(c.versions.skill);
  w.writeByte(static_cast<int>(c.skillOptions.size()));
  for (const auto& o : c.skillOptions) w.writeUTF(o);
  w.writeByte(static_cast<int>(c.classes.size()));
  for (const auto& k : c.classes) {
    w.writeUTF(k.name);
    w.writeByte(static_cast<int>(k.skills.size()));
    for (const auto& s : k.skills) {
      w.writeByte(s.id);
      w.writeUTF(s.name);
      w.writeByte(s.maxPoint);
      w.writeByte(s.manaUseType);
      w.writeByte(s.type);
      w.writeShort(s.icon);
      w.writeUTF(s.damInfo);
      w.writeUTF(s.description);
      w.writeByte(static_cast<int>(s.levels.size()));
      for (const auto& l : s.levels) {
        w.writeShort(l.skillId);
        w.writeByte(l.point);
        w.writeLong(l.powRequire);
        w.writeShort(l.manaUse);
        w.writeInt(l.coolDown);
        w.writeShort(l.dx);
        w.writeShort(l.dy);
        w.writeByte(l.maxFight);
        w.writeShort(l.damage);
        w.writeShort(l.price);
        w.writeUTF(l.moreInfo);
      }
    }
  }
  return w.bytes();
}

std::vector<int8_t> encodeItemOptions(const Content& c, bool shortOptionCount) {
  myWriter w;
  w.writeByte(c.versions.item);
  w.writeByte(0);
  if (shortOptionCount) w.writeShort(static_cast<int>(c.itemOptions.size()));
  else w.writeUnsignedByte(static_cast<uint8_t>(c.itemOptions.size()));
  for (const auto& o : c.itemOptions) {
    w.writeUTF(o.name);
    w.writeByte(o.type);
  }
  return w.bytes();
}

std::vector<int8_t> encodeItemTemplates(const Content& c) {
  myWriter w;
  w.writeByte(c.versions.item);
  w.writeByte(1);
  w.writeShort(static_cast<int>(c.items.size()));
  for (const auto& k : c.items) writeItem(w, k);
  return w.bytes();
}

std::vector<int8_t> encodeItemRange(const Content& c, int start, int end) {
  const int n = static_cast<int>(c.items.size());
  start = std::clamp(start, 0, n);
  end = std::clamp(end, start, n);
  myWriter w;
  w.writeByte(c.versions.item);
  w.writeByte(2);
  w.writeShort(start);
  w.writeShort(end);
  for (int id = start; id < end; ++id) writeItem(w, c.items[id]);
  return w.bytes();
}

std::vector<int8_t> encodeHeads2Fr(const Content& c) {
  myWriter w;
  w.writeByte(c.versions.item);
  w.writeByte(100);
  w.writeShort(static_cast<int>(c.heads2Fr.size()));
  for (const auto& g : c.heads2Fr) {
    w.writeByte(static_cast<int>(g.size()));
    for (int16_t h : g) w.writeShort(h);
  }
  return w.bytes();
}

std::vector<std::vector<int8_t>> encodeItemParts(const Content& c) {
  const int n = static_cast<int>(c.items.size());
  return {encodeItemOptions(c), encodeItemTemplates(c), encodeHeads2Fr(c), encodeItemRange(c, n, n)};
}

}  // namespace rs::content
