#include "wire/CharacterMessages.h"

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
  const int n = layout::boundedOrNone(r, r.readSByte(), 4 + 2 + 3 * 2 + 8);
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
  w.writeInt(luongKhoa);
  w.writeInt(luong);
  layout::countU8(w, arrItemBody.size(), "equipped items");
  for (const auto& s : arrItemBody) writeItemRecord(w, s, sw);
  for (const ItemSlots* list : {&arrItemBag, &arrItemBox}) {
    layout::count8(w, list->size(), "bag or box items");
    for (const auto& s : *list) writeItemRecord(w, s, sw, OptionCount::Signed);
  }
  layout::count16(w, heads.size(), "head table");
  for (const HeadAvatar& h : heads) {
    w.writeShort(h.head);
    w.writeShort(h.avatar);
  }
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
  const int nSkill = layout::boundedOrNone(r, r.readSByte(), 2);
  c.skillIds.reserve(static_cast<size_t>(nSkill));
  for (int i = 0; i < nSkill; ++i) c.skillIds.push_back(r.readShort());
  c.xu = r.readLong();
  c.luongKhoa = r.readInt();
  c.luong = r.readInt();
  c.arrItemBody = readItemSlots(r, r.readUnsignedByte(), sw);
  c.arrItemBag = readItemSlots(r, r.readSByte(), sw, OptionCount::Signed);
  c.arrItemBox = readItemSlots(r, r.readSByte(), sw, OptionCount::Signed);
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

}  // namespace rs::smsg
