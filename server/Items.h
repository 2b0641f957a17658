// The characters' own items in the database: the bag and the worn items, and the starting
// kit a character gets once. Every change is one transaction.
#pragma once

#include <cstdint>
#include <vector>

#include "Database.h"
#include "content/StartingKit.h"
#include "wire/ItemMessages.h"

namespace rs::world {

struct CharacterItems {
  smsg::ItemSlots bag;   // content::kKitBagSlots slots
  smsg::ItemSlots body;  // content::kKitBodySlots slots, by item type
};

class ItemStore {
 public:
  ItemStore(Database& db, std::vector<content::KitItem> kit) : db_(db), kit_(std::move(kit)) {}

  // Gives the kit of the character's race unless it was given before: the items and the
  // mark go in together, so a lost connection or a crash never leaves half a kit or a
  // second one. True when it was given now.
  bool giveStartingKit(int64_t characterId, int gender);
  // The stored items in their slots; a row outside the slots or with broken options is
  // logged and left out.
  CharacterItems load(int64_t characterId);

 private:
  Database& db_;
  std::vector<content::KitItem> kit_;
};

}  // namespace rs::world
