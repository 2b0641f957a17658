/*
 * Turns the NPC messages into bytes and back, each decode reading the fields in the order its
 * encode wrote them. The two messages with a menu share the caption helpers, and the two with a
 * text share the optional avatar, which has no presence flag: the end of the data tells that it is
 * absent.
 */
#include "wire/NpcMessages.h"

#include "wire/Layout.h"
#include "wire/myWriter.h"

namespace rs::smsg {

using layout::bounded;

namespace {

void captionsOut(myWriter& w, const std::vector<std::string>& captions) {
  layout::count8(w, captions.size(), "menu captions");
  for (const std::string& c : captions) layout::text(w, c);
}

// Even an empty caption takes the two length bytes of its UTF text, hence the 2.
std::vector<std::string> captionsIn(myReader& r) {
  const int n = bounded(r, r.readSByte(), 2);
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(r.readUTF());
  return out;
}

// Must be the last read of a message, since any later field would be taken for the avatar.
std::optional<int16_t> avatarIn(myReader& r) {
  if (r.available() < 2) return std::nullopt;
  return r.readShort();
}

}  // namespace

std::vector<int8_t> NpcDialogue::encode() const {
  myWriter w;
  w.writeShort(npcTemplateId);
  layout::text(w, text);
  captionsOut(w, captions);
  if (avatar) w.writeShort(*avatar);
  return w.bytes();
}

NpcDialogue NpcDialogue::decode(myReader& r) {
  NpcDialogue m;
  m.npcTemplateId = r.readShort();
  m.text = r.readUTF();
  m.captions = captionsIn(r);
  m.avatar = avatarIn(r);
  return m;
}

std::vector<int8_t> NpcMenu::encode() const {
  myWriter w;
  w.writeShort(npcTemplateId);
  captionsOut(w, captions);
  return w.bytes();
}

NpcMenu NpcMenu::decode(myReader& r) {
  NpcMenu m;
  m.npcTemplateId = r.readShort();
  m.captions = captionsIn(r);
  return m;
}

std::vector<int8_t> NpcChat::encode() const {
  myWriter w;
  w.writeShort(npcTemplateId);
  layout::text(w, text);
  if (avatar) w.writeShort(*avatar);
  return w.bytes();
}

NpcChat NpcChat::decode(myReader& r) {
  NpcChat m;
  m.npcTemplateId = r.readShort();
  m.text = r.readUTF();
  m.avatar = avatarIn(r);
  return m;
}

// The template id is a single signed byte here, not the short of the other NPC messages.
std::vector<int8_t> NpcShown::encode() const {
  myWriter w;
  w.writeSByte(npcTemplateId);
  w.writeSByte(flag);
  return w.bytes();
}

NpcShown NpcShown::decode(myReader& r) {
  NpcShown m;
  m.npcTemplateId = r.readSByte();
  m.flag = r.readSByte();
  return m;
}

}  // namespace rs::smsg
