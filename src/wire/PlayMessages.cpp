/*
 * Turns the play screen's information line, task and zone messages into bytes and back, with each
 * decode following the field order of its encode. Messages without bytes are complete in the
 * header.
 */
#include "wire/PlayMessages.h"

#include "wire/Layout.h"
#include "wire/myWriter.h"

namespace rs::smsg {

std::vector<int8_t> InfoLine::encode() const {
  myWriter w;
  layout::text(w, text);
  return w.bytes();
}

InfoLine InfoLine::decode(myReader& r) { return InfoLine{r.readUTF()}; }

std::vector<int8_t> TaskInfo::encode() const {
  // The counts go out without a length of their own, and decode reads exactly one per step, so the
  // two lists must match in size.
  if (counts.size() != steps.size()) layout::tooLarge("task counts (one per step)", counts.size(), steps.size());
  myWriter w;
  w.writeShort(taskId);
  w.writeSByte(index);
  layout::text(w, name);
  layout::text(w, detail);
  layout::count8(w, steps.size(), "task steps");
  for (const Step& s : steps) {
    layout::text(w, s.subName);
    w.writeSByte(s.task);
    w.writeShort(s.map);
    layout::text(w, s.content);
  }
  w.writeShort(count);
  for (int16_t c : counts) w.writeShort(c);
  return w.bytes();
}

TaskInfo TaskInfo::decode(myReader& r) {
  TaskInfo t;
  t.taskId = r.readShort();
  t.index = r.readSByte();
  t.name = r.readUTF();
  t.detail = r.readUTF();
  // A step is at least two empty texts, a byte and a short, and its count.
  const int n = layout::bounded(r, r.readSByte(), 9);
  // Sized only after the count has passed the bound; the steps are then filled in place.
  t.steps.resize(static_cast<size_t>(n));
  for (Step& s : t.steps) {
    s.subName = r.readUTF();
    s.task = r.readSByte();
    s.map = r.readShort();
    s.content = r.readUTF();
  }
  // This single count stands between the steps and their counts; moving it on one side only would
  // shift the values without an error.
  t.count = r.readShort();
  t.counts.resize(static_cast<size_t>(n));
  for (int16_t& c : t.counts) c = r.readShort();
  return t;
}

std::vector<int8_t> TaskProgress::encode() const {
  myWriter w;
  w.writeShort(count);
  return w.bytes();
}

TaskProgress TaskProgress::decode(myReader& r) { return TaskProgress{r.readShort()}; }

std::vector<int8_t> ZoneList::encode() const {
  myWriter w;
  layout::count8(w, zones.size(), "zones");
  for (const Zone& z : zones) {
    w.writeSByte(z.zone);
    w.writeShort(z.players);
    w.writeShort(z.maxPlayers);
  }
  return w.bytes();
}

ZoneList ZoneList::decode(myReader& r) {
  ZoneList l;
  // A zone is a byte and two shorts, so 5 bytes each.
  l.zones.resize(static_cast<size_t>(layout::bounded(r, r.readSByte(), 5)));
  for (Zone& z : l.zones) {
    z.zone = r.readSByte();
    z.players = r.readShort();
    z.maxPlayers = r.readShort();
  }
  return l;
}

}  // namespace rs::smsg
