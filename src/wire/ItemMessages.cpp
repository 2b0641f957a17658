/*
 * Turns item records and the bag and body messages into bytes and back. Both encoders go through
 * writeSlots and writeItemRecord, both decoders through readItemSlots and readItemRecord, so a
 * change to the record must be made in the writer and the reader together. Nothing in the bytes
 * tells which switches or count form were used: the two sides must be given the same ones, or the
 * fields shift.
 */
#include "wire/ItemMessages.h"

#include "wire/Layout.h"

namespace rs::smsg {

namespace {

// Exact size of one option, the minimum readItemRecord checks its count against: 1 + 4 = 5 bytes
// by default, 2 + 2 = 4 with both switches on.
int optionBytes(const ItemSwitches& sw) { return (sw.isShortOptionTemp ? 2 : 1) + (sw.isReadInt ? 2 : 4); }

void writeSlots(myWriter& w, const ItemSlots& slots, const ItemSwitches& sw) {
  layout::countU8(w, slots.size(), "item slots");
  for (const auto& s : slots) writeItemRecord(w, s, sw);
}

}  // namespace

void writeItemRecord(myWriter& w, const std::optional<ItemRecord>& slot, const ItemSwitches& sw, OptionCount count) {
  if (!slot) {
    w.writeShort(-1);
    return;
  }
  // A written -1 would read back as an empty slot, and the fields after it would be taken for the
  // next record.
  if (slot->templateId < 0) throw std::length_error("negative item template id");
  w.writeShort(slot->templateId);
  w.writeInt(slot->quantity);
  layout::text(w, slot->info);
  layout::text(w, slot->content);
  // The signed form stops at 127: a byte for 200 would read back as -56, which means no options.
  if (count == OptionCount::Signed) layout::count8(w, slot->options.size(), "item options");
  else layout::countU8(w, slot->options.size(), "item options");
  for (const auto& [id, param] : slot->options) {
    if (sw.isShortOptionTemp) {
      if (id < INT16_MIN || id > INT16_MAX) throw std::length_error("option id " + std::to_string(id));
      w.writeShort(id);
    } else {
      if (id < 0 || id > 255) throw std::length_error("option id " + std::to_string(id) + " needs the wide ids");
      w.writeUnsignedByte(static_cast<uint8_t>(id));
    }
    if (sw.isReadInt) {
      // Read back unsigned, so 65535 passes and a negative param cannot be carried.
      if (param < 0 || param > UINT16_MAX) throw std::length_error("option param " + std::to_string(param));
      w.writeShort(param);
    } else {
      w.writeInt(param);
    }
  }
}

std::optional<ItemRecord> readItemRecord(myReader& r, const ItemSwitches& sw, OptionCount count) {
  const int16_t id = r.readShort();
  if (id == -1) return std::nullopt;
  ItemRecord it;
  it.templateId = id;
  it.quantity = r.readInt();
  it.info = r.readUTF();
  it.content = r.readUTF();
  // With 5-byte options, a count of 20 needs 100 bytes left; fewer throw ReadError before the
  // reserve.
  const int n = count == OptionCount::Signed ? layout::boundedOrNone(r, r.readSByte(), optionBytes(sw))
                                             : layout::bounded(r, r.readUnsignedByte(), optionBytes(sw));
  it.options.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int optId = sw.isShortOptionTemp ? r.readShort() : r.readUnsignedByte();
    const int32_t param = sw.isReadInt ? r.readUnsignedShort() : r.readInt();
    it.options.emplace_back(optId, param);
  }
  return it;
}

ItemSlots readItemSlots(myReader& r, int n, const ItemSwitches& sw, OptionCount count) {
  n = layout::boundedOrNone(r, n, 2);
  ItemSlots slots;
  slots.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) slots.push_back(readItemRecord(r, sw, count));
  return slots;
}

std::vector<int8_t> Bag::encode(const ItemSwitches& sw) const {
  myWriter w;
  w.writeSByte(kind);
  if (kind == kWhole) {
    writeSlots(w, slots, sw);
  } else if (kind == kQuantity) {
    w.writeSByte(slot);
    w.writeInt(quantity);
  }
  return w.bytes();
}

Bag Bag::decode(myReader& r, const ItemSwitches& sw) {
  Bag b;
  b.kind = r.readSByte();
  if (b.kind == kWhole) {
    b.slots = readItemSlots(r, r.readUnsignedByte(), sw);
  } else if (b.kind == kQuantity) {
    b.slot = r.readSByte();
    b.quantity = r.readInt();
  }
  return b;
}

std::vector<int8_t> Body::encode(const ItemSwitches& sw) const {
  myWriter w;
  w.writeSByte(kind);
  if (kind == 0) {
    w.writeShort(head);
    writeSlots(w, slots, sw);
  }
  return w.bytes();
}

Body Body::decode(myReader& r, const ItemSwitches& sw) {
  Body b;
  b.kind = r.readSByte();
  if (b.kind != 0) return b;
  b.head = r.readShort();
  b.slots = readItemSlots(r, r.readUnsignedByte(), sw);
  return b;
}

}  // namespace rs::smsg
