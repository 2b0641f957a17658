/*
 * Encodes and decodes the login answers field by field; each decode reads in the order its encode
 * writes, since the bytes carry no field names. Texts go out through layout::text, which throws
 * over 32767 bytes.
 */
#include "wire/LoginMessages.h"

#include "wire/Layout.h"

namespace rs::smsg {

std::vector<int8_t> Notice::encode() const {
  myWriter w(static_cast<int>(text.size()) + 2);
  layout::text(w, text);
  return w.bytes();
}

Notice Notice::decode(myReader& r) { return {r.readUTF()}; }

std::vector<int8_t> LoginWait::encode() const {
  myWriter w(2);
  w.writeShort(seconds);
  return w.bytes();
}

LoginWait LoginWait::decode(myReader& r) { return {r.readShort()}; }

std::vector<int8_t> QuickPlayAccount::encode() const {
  myWriter w;
  layout::text(w, name);
  return w.bytes();
}

QuickPlayAccount QuickPlayAccount::decode(myReader& r) { return {r.readUTF()}; }

std::vector<int8_t> RegistrationResult::encode() const {
  myWriter w;
  w.writeBoolean(ok);
  // The flag decides whether a text follows, so decode tests it before reading one.
  if (!ok) layout::text(w, reason);
  return w.bytes();
}

RegistrationResult RegistrationResult::decode(myReader& r) {
  RegistrationResult m;
  m.ok = r.readBool();
  if (!m.ok) m.reason = r.readUTF();
  return m;
}

std::vector<int8_t> DataVersions::encode() const {
  myWriter w;
  for (int8_t v : {data, map, skill, item}) w.writeSByte(v);
  // Holds the place of the byte decode reads and drops; without it the level count would be read
  // one byte early.
  w.writeByte(0);
  layout::count8(w, powerPerLevel.size(), "power levels");
  for (int64_t p : powerPerLevel) w.writeLong(p);
  return w.bytes();
}

DataVersions DataVersions::decode(myReader& r) {
  DataVersions m;
  m.data = r.readSByte();
  m.map = r.readSByte();
  m.skill = r.readSByte();
  m.item = r.readSByte();
  r.readSByte();
  // Ten levels need 80 bytes left, or ReadError is thrown before the reserve.
  const int n = layout::boundedOrNone(r, r.readSByte(), 8);
  m.powerPerLevel.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) m.powerPerLevel.push_back(r.readLong());
  return m;
}

}  // namespace rs::smsg
