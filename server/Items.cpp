/*
 * Reads and writes the rows of a character's bag and worn items. giveStartingKit() inserts the kit
 * once per character, and load() turns the rows back into slot lists. Options travel between the
 * two as a blob that packOptions() writes and unpackOptions() reads, so the two must change
 * together.
 */
#include "Items.h"

#include <cstdint>

#include "platform/Clock.h"
#include "platform/Log.h"

namespace rs::world {

namespace {

constexpr int kPlaceBag = 0, kPlaceBody = 1;

// Six bytes per option, high byte first: two for the id, four for the value. Option 5 with value
// 1000 becomes 00 05 00 00 03 E8.
std::vector<uint8_t> packOptions(const std::vector<std::pair<int, int32_t>>& options) {
  std::vector<uint8_t> out;
  for (const auto& [id, value] : options) {
    out.push_back(static_cast<uint8_t>(id >> 8));
    out.push_back(static_cast<uint8_t>(id));
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  }
  return out;
}

bool unpackOptions(const std::vector<uint8_t>& blob, std::vector<std::pair<int, int32_t>>& out) {
  // An empty blob passes and means no options.
  if (blob.size() % 6 != 0) return false;
  for (size_t i = 0; i < blob.size(); i += 6) {
    const int id = (blob[i] << 8) | blob[i + 1];
    const uint32_t v = (uint32_t{blob[i + 2]} << 24) | (uint32_t{blob[i + 3]} << 16) | (uint32_t{blob[i + 4]} << 8) |
                       blob[i + 5];
    if (id > 255) return false;  // the client reads option ids as one byte
    out.emplace_back(id, static_cast<int32_t>(v));
  }
  return true;
}

int64_t unixNow() { return plat::nowMillis() / 1000; }

}  // namespace

bool ItemStore::giveStartingKit(int64_t characterId, int gender) {
  Database::Transaction t(db_);
  {
    auto mark = db_.prepare("INSERT OR IGNORE INTO starting_kits (character_id, given_at) VALUES (?1, ?2)");
    mark.bind(1, characterId).bind(2, unixNow()).step();
    // The ignored insert changes no row, which is how a second call is noticed. This needs
    // character_id to be unique in starting_kits.
    if (db_.changes() == 0) return false;  // given before
  }
  int bagSlot = 0;
  for (const content::KitItem& k : content::kitFor(kit_, gender)) {
    auto s = db_.prepare("INSERT INTO character_items (character_id, place, slot, template_id, quantity, options) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, COALESCE(?6, x''))");  // no options binds as NULL
    // Worn items sit in the slot of their kind; the loader checked the kind is a worn one.
    const int64_t slot = k.worn ? int64_t{k.itemType} : bagSlot++;
    s.bind(1, characterId)
        .bind(2, int64_t{k.worn ? kPlaceBody : kPlaceBag})
        .bind(3, slot)
        .bind(4, int64_t{k.item})
        .bind(5, int64_t{k.quantity})
        .bind(6, packOptions(k.options))
        .step();
  }
  t.commit();
  return true;
}

CharacterItems ItemStore::load(int64_t characterId) {
  CharacterItems out;
  out.bag.resize(content::kKitBagSlots);
  out.body.resize(content::kKitBodySlots);
  auto s = db_.prepare("SELECT place, slot, template_id, quantity, options FROM character_items "
                       "WHERE character_id = ?1 ORDER BY place, slot");
  s.bind(1, characterId);
  while (s.step()) {
    const int64_t place = s.getInt(0), slot = s.getInt(1), id = s.getInt(2), quantity = s.getInt(3);
    // Any place other than kPlaceBody is read as the bag.
    smsg::ItemSlots& slots = place == kPlaceBody ? out.body : out.bag;
    smsg::ItemRecord it;
    // The ranges are tested before the narrowing casts below, and the slot before it is used as an
    // index. Options half read from a broken blob vanish with the record.
    const bool fits = slot >= 0 && slot < static_cast<int64_t>(slots.size()) && id >= 0 && id <= INT16_MAX &&
                      quantity >= INT32_MIN && quantity <= INT32_MAX && unpackOptions(s.getBlob(4), it.options);
    if (!fits) {
      plat::logWarn("character ", characterId, ": item row place ", place, " slot ", slot, " left out");
      continue;
    }
    it.templateId = static_cast<int16_t>(id);
    it.quantity = static_cast<int32_t>(quantity);
    slots[static_cast<size_t>(slot)] = std::move(it);
  }
  return out;
}

}  // namespace rs::world
