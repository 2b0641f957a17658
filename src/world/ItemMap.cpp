/*
 * Moves, draws and lists the items on the ground, and applies the server's item messages to them.
 * The message handlers add items to GameScr's vItemMap or send them flying to a character;
 * updateAll then advances each one and removes those that have arrived. The list owns the items,
 * and its ids stay unique as long as items enter through add.
 */
#include "world/ItemMap.h"

#include <algorithm>
#include <cmath>

#include "ui/SmallImage.h"
#include "ui/mGraphics.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/Item.h"
#include "world/Templates.h"

namespace rs {

namespace {

// One axis of a flight: towards `end` by `v`, never past it; a zero speed jumps there.
int towards(int at, int end, int v) {
  if (v == 0) return end;
  // With v = 5, going from 98 to 100 gives 103, which is past the end and becomes 100. A speed
  // pointing away from the end also lands there at once.
  const int next = at + v;
  return (v > 0) == (next > end) ? end : next;
}

}  // namespace

ItemMap::ItemMap(int id, int templateId, int x0, int y0, int xEnd0, int yEnd0) {
  itemMapID = id;
  itemTemplateID = templateId;
  x = xEnd0;  // straight above where it lands, at the height it fell from
  y = y0;
  xEnd = xEnd0;
  yEnd = yEnd0;
  // x already equals xEnd, so this speed moves nothing: towards returns the end at once.
  vx = (xEnd0 - x0) >> 2;
  vy = 5;
  status = 0;
}

// The speeds stay 0 and the position equals the end point, so update leaves the item where it is.
std::unique_ptr<ItemMap> ItemMap::resting(int32_t owner, int id, int templateId, int x0, int y0, int r) {
  auto it = std::make_unique<ItemMap>();
  it->playerId = owner;
  it->itemMapID = id;
  it->itemTemplateID = templateId;
  it->x = it->xEnd = x0;
  it->y = it->yEnd = y0;
  it->status = 1;
  // The wire carries a radius for placed aura items only; the template may say so too.
  if (owner == kAuraOwner || templateType(templateId) == kAuraType) it->rO = r;
  return it;
}

int ItemMap::templateType(int templateId) {
  const ItemTemplate* t = Templates::S().itemTemplates.get(templateId);
  return t ? t->type : -1;
}

void ItemMap::setPoint(int xEnd0, int yEnd0) {
  xEnd = xEnd0;
  yEnd = yEnd0;
  // A quarter of the distance, rounded down: 40 pixels take four frames of 10, while 3 pixels give
  // speed 0 and are jumped in one. The target is fixed here and does not follow a picker who walks
  // on.
  vx = (xEnd0 - x) >> 2;
  vy = (yEnd0 - y) >> 2;
  status = 2;
}

bool ItemMap::update() {
  if (rO > 0) angle = (angle + 3) % 360;
  if (status <= 0) {
    // From 0 the status goes to -4, -8 and -12; the fourth call would reach -16 and makes the hop
    // instead. After that the item falls 5 pixels a frame.
    const int next = status - 4;
    if (next < -13) {
      status = 1;
      y -= 12;  // the hop
    } else {
      status = static_cast<int8_t>(next);
    }
    return false;
  }
  x = towards(x, xEnd, vx);
  y = towards(y, yEnd, vy);
  // Only a pick-up flight reports arrival; a dropped item that has landed keeps status 1 and stays
  // listed.
  return status == 2 && x == xEnd && y == yEnd;
}

void ItemMap::paint(mGraphics& g) const {
  if (rO > 0) {
    // The aura item's circle of dots, turning.
    g.setColor(0xF0E070);
    for (int a = 0; a < 360; a += 30) {
      const double rad = (a + angle) * 3.14159265 / 180.0;
      // Half the radius vertically flattens the circle into an ellipse, as if it lay on the
      // ground.
      g.fillRect(x + static_cast<int>(rO * std::cos(rad)) - 1, y - static_cast<int>(rO / 2 * std::sin(rad)) - 1, 2, 2);
    }
  }
  const ItemTemplate* t = Templates::S().itemTemplates.get(itemTemplateID);
  if (t && SmallImage::canDraw(t->iconID)) {
    SmallImage::drawSmallImage(g, t->iconID, x, y, 0, mGraphics::BOTTOM | mGraphics::HCENTER);
    return;
  }
  // Without its icon: a small bag of the right place.
  g.setColor(0xE8C050);
  g.fillRect(x - 5, y - 10, 10, 10, 3);
}

// The list keeps ownership, so the pointer is good only until the item is removed.
ItemMap* ItemMap::find(int id) {
  for (const auto& it : GameScr::S().vItemMap)
    if (it && it->itemMapID == id) return it.get();
  return nullptr;
}

bool ItemMap::add(std::unique_ptr<ItemMap> item) {
  // A refused duplicate is destroyed here and the listed item stays unchanged.
  if (!item || find(item->itemMapID)) return false;
  GameScr::S().vItemMap.push_back(std::move(item));
  return true;
}

void ItemMap::remove(int id) {
  std::erase_if(GameScr::S().vItemMap, [id](const auto& it) { return !it || it->itemMapID == id; });
}

void ItemMap::updateAll() {
  auto& list = GameScr::S().vItemMap;
  // Ids are collected first because remove erases from the list this loop is walking.
  std::vector<int> arrived;
  for (const auto& it : list)
    if (it && it->update()) arrived.push_back(it->itemMapID);
  for (int id : arrived) remove(id);
}

void ItemMap::paintAll(mGraphics& g) {
  for (const auto& it : GameScr::S().vItemMap)
    if (it) it->paint(g);
}

}  // namespace rs

namespace rs::ItemEvents {

void gone(const smsg::GroundItemGone& m) { ItemMap::remove(m.itemMapID); }

// These are the three types that pickedUp credits; a new kind of money has to be added in both
// places.
bool pickUpCarriesAmount(int16_t itemMapID) {
  const ItemMap* it = ItemMap::find(itemMapID);
  if (!it) return false;
  const int t = ItemMap::templateType(it->itemTemplateID);
  return t == Item::TYPE_GOLD || t == Item::TYPE_DIAMOND || t == Item::TYPE_DIAMOND_LOCK;
}

void pickedUp(const smsg::PickedUp& m) {
  ItemMap* it = ItemMap::find(m.itemMapID);
  // An item that is not listed changes nothing, neither the money nor the pick-up text.
  if (!it) return;
  Char& me = Char::myCharz();
  const int type = ItemMap::templateType(it->itemTemplateID);
  it->setPoint(me.cx, me.cy - 10);
  if (m.amount) {
    if (type == Item::TYPE_GOLD) me.xu += *m.amount;
    else if (type == Item::TYPE_DIAMOND) me.luong += *m.amount;
    else if (type == Item::TYPE_DIAMOND_LOCK) me.luongKhoa += *m.amount;
  }
  ItemMap::S().lastPickUp = m.text;
}

void otherPickedUp(const smsg::OtherPickedUp& m) {
  ItemMap* it = ItemMap::find(m.itemMapID);
  const Char* c = GameScr::findCharInMap(m.charID);
  if (it && c) it->setPoint(c->cx, c->cy - 10);
}

void threw(const smsg::Threw& m) {
  Char& me = Char::myCharz();
  if (m.bagIndex < 0 || static_cast<size_t>(m.bagIndex) >= me.arrItemBag.size() || !me.arrItemBag[static_cast<size_t>(m.bagIndex)])
    return;
  // The template id is read before the bag slot is emptied below. The reset keeps the slot itself,
  // so the other bag indexes stay valid.
  const int templateId = me.arrItemBag[static_cast<size_t>(m.bagIndex)]->templateId;
  ItemMap::add(std::make_unique<ItemMap>(m.itemMapID, templateId, me.cx, me.cy, m.xEnd, m.yEnd));
  me.arrItemBag[static_cast<size_t>(m.bagIndex)].reset();
}

void characterDrops(const smsg::CharacterDrops& m) {
  const Char* c = GameScr::findCharInMap(m.charID);
  if (!c) return;  // not in the map
  ItemMap::add(std::make_unique<ItemMap>(m.itemMapID, m.itemTemplateID, c->cx, c->cy, m.xEnd, m.yEnd));
}

void appears(const smsg::GroundItemAppears& m) {
  // The radius is 0, so an item arriving this way shows no circle of dots.
  ItemMap::add(ItemMap::resting(m.playerId, m.itemMapID, m.itemTemplateID, m.x, m.y, 0));
}

}  // namespace rs::ItemEvents
