// An item lying on the ground of the current map (GameScr's vItemMap): listed by the map
// arrival, dropped by a monster or a character (it hops once, then falls to its landing
// point), flown to whoever picks it up (then gone), or removed by the server.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/ClientInstance.h"
#include "wire/GroundItemMessages.h"

namespace rs {

class mGraphics;

class ItemMap {
 public:
  static constexpr int32_t kAnyone = -1, kAuraOwner = -2;
  static constexpr int8_t kAuraType = 22;  // template type of an aura item

  struct Statics {
    std::string lastPickUp;  // the text of the player's newest pick-up, for the info line
  };
  static Statics& S() { return per<Statics>(); }

  ItemMap() = default;
  // A dropped item: from (x, y) to its landing point (xEnd, yEnd), shown straight above it.
  ItemMap(int itemMapID, int itemTemplateID, int x, int y, int xEnd, int yEnd);
  // A resting item (the map arrival's, 68); an aura item (template type 22) has radius r.
  static std::unique_ptr<ItemMap> resting(int32_t playerId, int itemMapID, int itemTemplateID, int x, int y, int r);

  int itemMapID = 0;       // the server's id
  int itemTemplateID = 0;
  int32_t playerId = kAnyone;  // owner
  int x = 0, y = 0, xEnd = 0, yEnd = 0;
  int vx = 0, vy = 0;
  int8_t status = 1;  // <= 0 waiting before its hop, 1 resting or falling, 2 flying to a picker
  int rO = 0;         // an aura item's radius
  int angle = 0;      // the aura's turn
  int countAutoPick = 0;

  // The pick-up flight: about four frames to (xEnd, yEnd), then the item is gone.
  void setPoint(int xEnd, int yEnd);
  // One frame; true when the item has arrived at its picker and is to go.
  bool update();
  void paint(mGraphics& g) const;

  // The list's item of that id, or null.
  static ItemMap* find(int itemMapID);
  // Adds to vItemMap unless an item of that id is there already.
  static bool add(std::unique_ptr<ItemMap> item);
  static void remove(int itemMapID);
  // Every item's frame, the arrived ones removed; and their paint.
  static void updateAll();
  static void paintAll(mGraphics& g);
  // Template type of an item template (-1 unknown).
  static int templateType(int itemTemplateID);
};

}  // namespace rs

namespace rs::ItemEvents {

// The ground item commands, decoded whole, applied to vItemMap. An unknown id changes nothing.
void gone(const smsg::GroundItemGone& m);            // -21
void pickedUp(const smsg::PickedUp& m);              // -20
void otherPickedUp(const smsg::OtherPickedUp& m);    // -19
void threw(const smsg::Threw& m);                    // -18
void characterDrops(const smsg::CharacterDrops& m);  // -14
void appears(const smsg::GroundItemAppears& m);      // 68
// Whether -20 for this item carries an amount (the item is money).
bool pickUpCarriesAmount(int16_t itemMapID);

}  // namespace rs::ItemEvents
