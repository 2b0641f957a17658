/*
 * Turns the ground-item messages into payload bytes and back. Each encode() appends its fields to
 * a fresh myWriter and returns the bytes, while the matching decode() takes them from the caller's
 * myReader in the same order and widths. The payload carries no field tags, so a changed order or
 * width on one side must be mirrored on the other.
 */
#include "wire/GroundItemMessages.h"

#include "wire/Layout.h"
#include "wire/myWriter.h"

namespace rs::smsg {

std::vector<int8_t> GroundItemGone::encode() const {
  myWriter w;
  w.writeShort(itemMapID);
  return w.bytes();
}

GroundItemGone GroundItemGone::decode(myReader& r) { return {r.readShort()}; }

std::vector<int8_t> PickedUp::encode() const {
  myWriter w;
  w.writeShort(itemMapID);
  layout::text(w, text);
  w.writeShort(quantity);
  // Nothing in the payload marks these two extra bytes: set amount exactly when the receiver will
  // decode with money true.
  if (amount) w.writeShort(*amount);
  return w.bytes();
}

PickedUp PickedUp::decode(myReader& r, bool money) {
  PickedUp m;
  m.itemMapID = r.readShort();
  m.text = r.readUTF();
  m.quantity = r.readShort();
  // With money false, amount stays empty and r is left just after quantity.
  if (money) m.amount = r.readShort();
  return m;
}

std::vector<int8_t> OtherPickedUp::encode() const {
  myWriter w;
  w.writeShort(itemMapID);
  w.writeInt(charID);
  return w.bytes();
}

OtherPickedUp OtherPickedUp::decode(myReader& r) {
  OtherPickedUp m;
  m.itemMapID = r.readShort();
  m.charID = r.readInt();
  return m;
}

std::vector<int8_t> Threw::encode() const {
  myWriter w;
  w.writeSByte(bagIndex);
  w.writeShort(itemMapID);
  w.writeShort(xEnd);
  w.writeShort(yEnd);
  return w.bytes();
}

Threw Threw::decode(myReader& r) {
  Threw m;
  m.bagIndex = r.readSByte();
  m.itemMapID = r.readShort();
  m.xEnd = r.readShort();
  m.yEnd = r.readShort();
  return m;
}

std::vector<int8_t> CharacterDrops::encode() const {
  myWriter w;
  // The int32 comes first here but last in GroundItemAppears; both payloads take 12 bytes, so
  // length alone can't tell them apart.
  w.writeInt(charID);
  w.writeShort(itemMapID);
  w.writeShort(itemTemplateID);
  w.writeShort(xEnd);
  w.writeShort(yEnd);
  return w.bytes();
}

CharacterDrops CharacterDrops::decode(myReader& r) {
  CharacterDrops m;
  m.charID = r.readInt();
  m.itemMapID = r.readShort();
  m.itemTemplateID = r.readShort();
  m.xEnd = r.readShort();
  m.yEnd = r.readShort();
  return m;
}

std::vector<int8_t> GroundItemAppears::encode() const {
  myWriter w;
  w.writeShort(itemMapID);
  w.writeShort(itemTemplateID);
  w.writeShort(x);
  w.writeShort(y);
  w.writeInt(playerId);
  return w.bytes();
}

GroundItemAppears GroundItemAppears::decode(myReader& r) {
  GroundItemAppears m;
  m.itemMapID = r.readShort();
  m.itemTemplateID = r.readShort();
  m.x = r.readShort();
  m.y = r.readShort();
  m.playerId = r.readInt();
  return m;
}

}  // namespace rs::smsg
