#include "protocol/ControllerItems.h"

#include <stdexcept>
#include <string>

#include "wire/Message.h"
#include "wire/myWriter.h"
#include "platform/Log.h"
#include "requests/Service.h"
#include "ui/SmallImage.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/Item.h"
#include "world/Templates.h"
#include "ui/CanvasState.h"

namespace rs {

namespace {

bool isBean(const Item& it) { return it.template_ && it.template_->type == Item::TYPE_DAUTHAN; }

}  // namespace

void ItemMessages::bag(Message& msg) {
  myReader& r = msg.reader();
  const int8_t kind = r.readSByte();
  Char& me = Char::myCharz();
  if (kind == 0) {
    std::vector<std::optional<Item>> slots = readItemSlots(r, r.readUnsignedByte());
    int64_t beans = 0;
    for (const auto& it : slots)
      if (it && isBean(*it)) beans += it->quantity;
    me.arrItemBag = std::move(slots);
    GameScr::S().hpPotion = beans;
  } else if (kind == 2) {
    const int8_t index = r.readSByte();
    const int32_t quantity = r.readInt();
    if (index < 0 || static_cast<size_t>(index) >= me.arrItemBag.size()) {
      plat::logWarn("bag: slot ", static_cast<int>(index), " outside the bag of ", me.arrItemBag.size(), " ignored");
      return;
    }
    std::optional<Item>& slot = me.arrItemBag[static_cast<size_t>(index)];
    if (!slot) {
      plat::logWarn("bag: quantity for the empty slot ", static_cast<int>(index), " ignored");
      return;
    }
    const int32_t before = slot->quantity;
    slot->quantity = quantity;
    // The counter follows the beans both ways, so it stays their sum.
    if (isBean(*slot)) GameScr::S().hpPotion += int64_t{quantity} - before;
    if (quantity == 0) slot.reset();
  }
}

void ItemMessages::body(Message& msg) {
  myReader& r = msg.reader();
  if (r.readSByte() != 0) return;
  const int16_t head = r.readShort();
  std::vector<std::optional<Item>> slots = readItemSlots(r, r.readUnsignedByte());
  Char& me = Char::myCharz();
  me.head = head;
  me.setDefaultPart();
  for (const auto& it : slots) {
    if (!it || !it->template_) continue;
    if (it->template_->type == Item::TYPE_AO) me.body = it->template_->part;
    else if (it->template_->type == Item::TYPE_QUAN) me.leg = it->template_->part;
  }
  me.arrItemBody = std::move(slots);
}

void ItemMessages::readOpt(Message& msg) {
  myReader& r = msg.reader();
  switch (r.readSByte()) {
    case 0:
      // The sound settings' option texts are refreshed here once those settings exist.
      Char::myCharz().idHat = r.readShort();
      break;
    case 2: {
      const int32_t charId = r.readInt();
      const int8_t b = r.readSByte();
      const int16_t banner = r.readShort();
      CanvasState::S().danhHieu[charId] = std::to_string(banner) + "," + std::to_string(b);
      Service::gI().getImgByName("banner_" + std::to_string(banner));
      break;
    }
    case 3: {
      const int16_t icon = r.readShort();
      SmallImage::createImage(icon);
      CanvasState::S().id_water1 = icon;
      break;
    }
    case 4:
      CanvasState::S().messageServer.push_back(r.readUTF());
      break;
    default:  // 1 and unknown kinds carry nothing
      break;
  }
}

namespace items {

namespace {

void writeText(myWriter& w, const std::string& text) {
  if (text.size() > 32767) throw std::length_error("item text of " + std::to_string(text.size()) + " bytes");
  w.writeUTF(text);
}

void writeSlots(myWriter& w, const WireSlots& slots) {
  if (slots.size() > 255) throw std::length_error(std::to_string(slots.size()) + " item slots");
  w.writeUnsignedByte(static_cast<uint8_t>(slots.size()));
  for (const auto& slot : slots) {
    if (!slot) {
      w.writeShort(-1);
      continue;
    }
    if (slot->templateId < 0) throw std::length_error("negative item template id");
    w.writeShort(slot->templateId);
    w.writeInt(slot->quantity);
    writeText(w, slot->info);
    writeText(w, slot->content);
    if (slot->options.size() > 255) throw std::length_error(std::to_string(slot->options.size()) + " options");
    w.writeUnsignedByte(static_cast<uint8_t>(slot->options.size()));
    for (const auto& [id, param] : slot->options) {
      if (id < 0 || id > 255) throw std::length_error("option id " + std::to_string(id) + " needs the wide setting");
      w.writeUnsignedByte(static_cast<uint8_t>(id));
      w.writeInt(param);
    }
  }
}

}  // namespace

std::vector<int8_t> encodeBag(const WireSlots& slots) {
  myWriter w;
  w.writeByte(0);
  writeSlots(w, slots);
  return w.bytes();
}

std::vector<int8_t> encodeBagQuantity(int8_t slot, int32_t quantity) {
  myWriter w;
  w.writeByte(2);
  w.writeSByte(slot);
  w.writeInt(quantity);
  return w.bytes();
}

std::vector<int8_t> encodeBody(int16_t head, const WireSlots& slots) {
  myWriter w;
  w.writeByte(0);
  w.writeShort(head);
  writeSlots(w, slots);
  return w.bytes();
}

}  // namespace items
}  // namespace rs
