#include "world/Char.h"

#include <stdexcept>
#include <string>

#include "wire/myReader.h"
#include "content/Races.h"
#include "world/Templates.h"
#include "ui/CanvasState.h"

namespace rs {

namespace {

// A count from the wire, refused when the bytes left cannot hold that many entries.
int boundedCount(const myReader& r, int n, int minBytes) {
  if (n < 0) return 0;
  if (static_cast<int64_t>(n) * minBytes > r.available())
    throw std::runtime_error("count " + std::to_string(n) + " exceeds the payload");
  return n;
}

}  // namespace

bool& Char::isLoadingMap() { return CanvasState::S().isLoadingMap; }

void Char::setDefaultPart() {
  // The creation screen's preview parts are the races' unclothed look.
  if (cgender < 0 || cgender >= content::kRaces) {
    body = leg = -1;
    return;
  }
  body = static_cast<int16_t>(content::defaultBody[static_cast<size_t>(cgender)]);
  leg = static_cast<int16_t>(content::defaultLeg[static_cast<size_t>(cgender)]);
}

OwnCharacter decodeOwnCharacter(myReader& r) {
  const Templates::Statics& t = Templates::S();
  OwnCharacter out;
  Char& c = out.me;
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
  if (c.classId >= 0 && static_cast<size_t>(c.classId) < t.skills.nClasss.size())
    c.nClass = t.skills.nClasss[static_cast<size_t>(c.classId)];

  const int nSkill = boundedCount(r, r.readSByte(), 2);
  for (int i = 0; i < nSkill; ++i) {
    const int16_t id = r.readShort();
    c.skillIds.push_back(id);
    const auto found = t.skills.skills.find(id);
    if (found == t.skills.skills.end()) continue;
    c.vSkill.push_back(found->second);
    if (!c.myskill) c.myskill = found->second;
  }

  c.xu = r.readLong();
  c.luongKhoa = r.readInt();
  c.luong = r.readInt();

  // The option count is unsigned in the equipment list, signed in the bag and the box.
  c.arrItemBody = readItemSlots(r, r.readUnsignedByte());
  c.arrItemBag = readItemSlots(r, r.readSByte(), true);
  c.arrItemBox = readItemSlots(r, r.readSByte(), true);

  const int nHead = boundedCount(r, r.readShort(), 4);
  out.idHead.reserve(static_cast<size_t>(nHead));
  out.idAvatar.reserve(static_cast<size_t>(nHead));
  for (int i = 0; i < nHead; ++i) {
    out.idHead.push_back(r.readShort());
    out.idAvatar.push_back(r.readShort());
  }

  for (int16_t& part : c.infoMeCharId) part = r.readShort();

  c.isNhapThe = r.readSByte() != 0;
  c.deltaTime = r.readInt();
  c.isNewMember = r.readSByte();
  c.isTichXanh = c.isNewMember == 1;

  c.idAuraEff = r.readShort();
  c.idEff_Set_Item = r.readSByte();
  c.idHat = r.readShort();
  return out;
}

}  // namespace rs
