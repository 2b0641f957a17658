/*
 * Writes and reads the full task and the progress update. Each step's count travels apart from the
 * step itself, in a second run after the task's own count, so both directions loop over the steps
 * twice in the same order.
 */
#include "wire/TaskMessages.h"

#include "wire/Layout.h"
#include "wire/myWriter.h"

namespace rs::smsg {

std::vector<int8_t> TaskInFull::encode() const {
  myWriter w;
  w.writeShort(taskId);
  w.writeSByte(index);
  layout::text(w, name);
  layout::text(w, detail);
  layout::count8(w, steps.size(), "task steps");
  for (const Step& s : steps) {
    layout::text(w, s.subName);
    w.writeSByte(s.kind);
    w.writeShort(s.map);
    layout::text(w, s.content);
  }
  w.writeShort(count);
  for (const Step& s : steps) w.writeShort(s.count);
  return w.bytes();
}

TaskInFull TaskInFull::decode(myReader& r) {
  TaskInFull t;
  t.taskId = r.readShort();
  t.index = r.readSByte();
  t.name = r.readUTF();
  t.detail = r.readUTF();
  // The smallest step is two empty texts (4), kind (1) and map (2); its count, sent later, is not
  // included.
  const int n = layout::bounded(r, r.readSByte(), 7);
  t.steps.resize(static_cast<size_t>(n));
  for (Step& s : t.steps) {
    s.subName = r.readUTF();
    s.kind = r.readSByte();
    s.map = r.readShort();
    s.content = r.readUTF();
  }
  t.count = r.readShort();
  for (Step& s : t.steps) s.count = r.readShort();
  return t;
}

std::vector<int8_t> TaskProgress::encode() const {
  myWriter w;
  w.writeShort(count);
  return w.bytes();
}

TaskProgress TaskProgress::decode(myReader& r) { return {r.readShort()}; }

}  // namespace rs::smsg
