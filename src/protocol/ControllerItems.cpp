/*
 * Keeps the player's bag and equipment in step with the server and handles a command carrying
 * several small settings. Item lists are built aside and moved into the player once complete. The
 * bag also feeds a potion counter, which must equal the total quantity of beans in the slots, so
 * whole-bag and single-slot updates both maintain it.
 */
#include "protocol/ControllerItems.h"

#include <string>

#include "wire/Message.h"
#include "wire/ItemMessages.h"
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

// Items without a template are not counted as beans.
bool isBean(const Item& it) { return it.template_ && it.template_->type == Item::TYPE_DAUTHAN; }

}  // namespace

void ItemMessages::bag(Message& msg) {
  const smsg::Bag bag = smsg::Bag::decode(msg.reader(), Templates::S().readOptions);
  Char& me = Char::myCharz();
  if (bag.kind == smsg::Bag::kWhole) {
    std::vector<std::optional<Item>> slots = itemsOf(bag.slots);
    int64_t beans = 0;
    for (const auto& it : slots)
      if (it && isBean(*it)) beans += it->quantity;
    me.arrItemBag = std::move(slots);
    GameScr::S().hpPotion = beans;
  } else if (bag.kind == smsg::Bag::kQuantity) {
    const int8_t index = bag.slot;
    // The slot is a signed byte, so negative values are refused before the cast to an unsigned
    // index.
    if (index < 0 || static_cast<size_t>(index) >= me.arrItemBag.size()) {
      plat::logWarn("bag: slot ", static_cast<int>(index), " outside the bag of ", me.arrItemBag.size(), " ignored");
      return;
    }
    std::optional<Item>& slot = me.arrItemBag[static_cast<size_t>(index)];
    if (!slot) {
      plat::logWarn("bag: quantity for the empty slot ", static_cast<int>(index), " ignored");
      return;
    }
    // Kept because the next line overwrites it and the counter needs the difference. With a
    // counter of 30, a bean slot going from 10 to 7 gives 30 + (7 - 10) = 27.
    const int32_t before = slot->quantity;
    slot->quantity = bag.quantity;
    // The counter follows the beans both ways, so it stays their sum.
    if (isBean(*slot)) GameScr::S().hpPotion += int64_t{bag.quantity} - before;
    // Emptied last, since the bean test above still reads the item.
    if (bag.quantity == 0) slot.reset();
  }
}

void ItemMessages::body(Message& msg) {
  const smsg::Body body = smsg::Body::decode(msg.reader(), Templates::S().readOptions);
  if (body.kind != 0) return;
  std::vector<std::optional<Item>> slots = itemsOf(body.slots);
  Char& me = Char::myCharz();
  me.head = body.head;
  // Comes before the loop so that worn items override the default parts; a part with no item keeps
  // its default.
  me.setDefaultPart();
  for (const auto& it : slots) {
    if (!it || !it->template_) continue;
    if (it->template_->type == Item::TYPE_AO) me.body = it->template_->part;
    else if (it->template_->type == Item::TYPE_QUAN) me.leg = it->template_->part;
  }
  // The loop reads the slots, so they are moved away only after it.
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
      // The text puts the banner first, the reverse of the reading order: b 3 and banner 12 give
      // "12,3". A later message for the same character replaces it.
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
      // Lines are added behind the earlier ones and do not replace them.
      CanvasState::S().messageServer.push_back(r.readUTF());
      break;
    default:  // 1 and unknown kinds carry nothing
      break;
  }
}

}  // namespace rs
