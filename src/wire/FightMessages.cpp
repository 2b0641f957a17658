#include "wire/FightMessages.h"

#include <string>

#include "wire/Layout.h"

namespace rs::smsg {

using layout::boundedOrNone;

std::vector<int8_t> SkillOnCharacters::encode(int32_t receiverId) const {
  myWriter w;
  w.writeInt(attackerId);
  w.writeUnsignedByte(animationId);
  if (attackerId == receiverId) {
    if (targets.size() != 1)
      throw std::length_error("the receiver's own attack names " + std::to_string(targets.size()) + " targets, not 1");
    w.writeByte(1);
    w.writeInt(targets.front());
  } else {
    layout::count8(w, targets.size(), "targets");
    for (int32_t id : targets) w.writeInt(id);
  }
  w.writeByte(damage ? 1 : 0);
  if (damage) {
    w.writeSByte(damage->kind);
    w.writeLong(damage->damage);
    w.writeBoolean(damage->isDie);
    w.writeBoolean(damage->isCrit);
  }
  return w.bytes();
}

SkillOnCharacters SkillOnCharacters::decode(myReader& r, int32_t receiverId) {
  SkillOnCharacters m;
  m.attackerId = r.readInt();
  m.animationId = static_cast<uint8_t>(r.readUnsignedByte());
  const int8_t count = r.readSByte();
  if (m.attackerId == receiverId) {
    m.targets.push_back(r.readInt());
  } else {
    const int n = boundedOrNone(r, count, 4);
    m.targets.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) m.targets.push_back(r.readInt());
  }
  if (r.readSByte() == 1) {
    CharacterDamage d;
    d.kind = r.readSByte();
    d.damage = r.readLong();
    d.isDie = r.readBool();
    d.isCrit = r.readBool();
    m.damage = d;
  }
  return m;
}

std::vector<int8_t> SkillOnMonsters::encode() const {
  if (chars.size() > kMaxChars) layout::tooLarge("hit characters", chars.size(), kMaxChars);
  myWriter w;
  w.writeInt(charId);
  w.writeUnsignedByte(animationId);
  layout::count8(w, mobs.size(), "monsters");
  for (int8_t i : mobs) w.writeSByte(i);
  for (int32_t id : chars) w.writeInt(id);
  return w.bytes();
}

SkillOnMonsters SkillOnMonsters::decode(myReader& r) {
  SkillOnMonsters m;
  m.charId = r.readInt();
  m.animationId = static_cast<uint8_t>(r.readUnsignedByte());
  const int n = boundedOrNone(r, r.readSByte(), 1);
  const auto mobs = r.readBytes(n);
  m.mobs.assign(mobs.begin(), mobs.end());
  while (m.chars.size() < kMaxChars && r.available() >= 4) m.chars.push_back(r.readInt());
  return m;
}

std::vector<int8_t> UntargetedSkill::encode() const {
  myWriter w;
  w.writeSByte(status);
  w.writeInt(charId);
  w.writeShort(animationId);
  switch (status) {
    case kFreeze:
      layout::count8(w, frozenMobs.size(), "frozen monsters");
      for (const FrozenMob& f : frozenMobs) {
        w.writeSByte(f.index);
        w.writeSByte(f.seconds);
      }
      layout::count8(w, frozenChars.size(), "frozen characters");
      for (const FrozenChar& f : frozenChars) {
        w.writeInt(f.id);
        w.writeSByte(f.seconds);
      }
      break;
    case kChargeTimed:
    case kChargeTimedSound: w.writeShort(value); break;
    case kNewPaint:
      w.writeSByte(typeFrame);
      w.writeSByte(dir);
      w.writeShort(timeGong);
      w.writeSByte(fly);
      w.writeSByte(typePaint);
      w.writeSByte(typeItem);
      w.writeSByte(level);
      break;
    case kAreaPaint:
      w.writeShort(x);
      w.writeShort(y);
      w.writeShort(timeDame);
      w.writeShort(rangeDame);
      w.writeSByte(typePaint);
      layout::count8(w, points.size(), "points");
      for (const Point& p : points) {
        w.writeSByte(p.type);
        if (p.type != 0) {
          w.writeInt(p.id);
        } else {
          if (p.id < -128 || p.id > 127) throw std::length_error("monster point " + std::to_string(p.id) + " beyond a byte");
          w.writeByte(p.id);
        }
      }
      w.writeSByte(typeItem);
      w.writeSByte(level);
      break;
    default: break;
  }
  return w.bytes();
}

UntargetedSkill UntargetedSkill::decode(myReader& r) {
  UntargetedSkill m;
  m.status = r.readSByte();
  m.charId = r.readInt();
  m.animationId = r.readShort();
  switch (m.status) {
    case kFreeze: {
      const int n = boundedOrNone(r, r.readSByte(), 2);
      for (int i = 0; i < n; ++i) {
        FrozenMob f;
        f.index = r.readSByte();
        f.seconds = r.readSByte();
        m.frozenMobs.push_back(f);
      }
      const int k = boundedOrNone(r, r.readSByte(), 5);
      for (int i = 0; i < k; ++i) {
        FrozenChar f;
        f.id = r.readInt();
        f.seconds = r.readSByte();
        m.frozenChars.push_back(f);
      }
      break;
    }
    case kChargeTimed:
    case kChargeTimedSound: m.value = r.readShort(); break;
    case kNewPaint:
      m.typeFrame = r.readSByte();
      m.dir = r.readSByte();
      m.timeGong = r.readShort();
      m.fly = r.readSByte();
      m.typePaint = r.readSByte();
      m.typeItem = r.readSByte();
      m.level = r.readSByte();
      break;
    case kAreaPaint: {
      m.x = r.readShort();
      m.y = r.readShort();
      m.timeDame = r.readShort();
      m.rangeDame = r.readShort();
      m.typePaint = r.readSByte();
      const int k = boundedOrNone(r, r.readSByte(), 2);
      for (int i = 0; i < k; ++i) {
        Point p;
        p.type = r.readSByte();
        p.id = p.type != 0 ? r.readInt() : r.readSByte();
        m.points.push_back(p);
      }
      m.typeItem = r.readSByte();
      m.level = r.readSByte();
      break;
    }
    default: break;
  }
  return m;
}

std::vector<int8_t> SkillCooldowns::encode() const {
  myWriter w;
  for (const Entry& e : entries) {
    w.writeShort(e.skillId);
    w.writeInt(e.remainingMs);
  }
  return w.bytes();
}

SkillCooldowns SkillCooldowns::decode(myReader& r) {
  SkillCooldowns m;
  while (r.available() > 0) {
    Entry e;
    e.skillId = r.readShort();
    e.remainingMs = r.readInt();
    m.entries.push_back(e);
  }
  return m;
}

std::vector<int8_t> Died::encode() const {
  myWriter w;
  w.writeSByte(cPk);
  w.writeShort(toX);
  w.writeShort(toY);
  w.writeLong(cPower);
  return w.bytes();
}

Died Died::decode(myReader& r) {
  Died m;
  m.cPk = r.readSByte();
  m.toX = r.readShort();
  m.toY = r.readShort();
  m.cPower = r.readLong();
  return m;
}

std::vector<int8_t> PlayerHit::encode() const {
  myWriter w;
  w.writeInt(attackerId);
  w.writeLong(hp);
  w.writeLong(damage);
  w.writeBoolean(isCrit);
  return w.bytes();
}

PlayerHit PlayerHit::decode(myReader& r) {
  PlayerHit m;
  m.attackerId = r.readInt();
  m.hp = r.readLong();
  m.damage = r.readLong();
  m.isCrit = r.readBool();
  return m;
}

std::vector<int8_t> OtherRevives::encode() const {
  myWriter w;
  w.writeInt(charId);
  w.writeLong(hp);
  w.writeShort(x);
  w.writeShort(y);
  return w.bytes();
}

OtherRevives OtherRevives::decode(myReader& r) {
  OtherRevives m;
  m.charId = r.readInt();
  m.hp = r.readLong();
  m.x = r.readShort();
  m.y = r.readShort();
  return m;
}

}  // namespace rs::smsg
