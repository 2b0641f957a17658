/*
 * Loads the starting kit rows, checks them against the loaded content and picks out those for one
 * race. Each row is checked on its own first, then counted against the bag and worn slots of the
 * races it applies to. A bad row throws RowError, which ends the reading and becomes the error
 * text, so a caller gets the full kit or none.
 */
#include "content/StartingKit.h"

#include <limits>

#include "content/Table.h"

namespace rs::content {

namespace {

constexpr const char* kFile = "starting_kit.tsv";

// Also guards the index into wornTaken, so it must be checked before a worn row is counted.
bool wornType(int type) { return type >= 0 && type < kKitBodySlots; }

}  // namespace

KitLoad loadStartingKit(const std::filesystem::path& dir, const Content& c) {
  KitLoad out;
  std::vector<KitItem> kit;
  // What the rows so far take of each race's bag and worn slots.
  int bagUsed[kAnyRace] = {};
  bool wornTaken[kAnyRace][kKitBodySlots] = {};
  try {
    readTable(dir, kFile, {"race", "item", "quantity", "place", "options"}, [&](const Row& r) {
      KitItem k;
      k.race = r.number<int>("race", 0, kAnyRace);
      // Reading as int16_t limits the id to 32767, so the later cast loses nothing.
      const int id = r.number<int16_t>("item", 0);
      if (id >= static_cast<int>(c.items.size())) r.fail("item: no item " + std::to_string(id));
      const ItemKind& kind = c.items[static_cast<size_t>(id)];
      k.item = static_cast<int16_t>(id);
      k.itemType = kind.type;
      // An item bound to one race needs a row for that same race; a row for kAnyRace is refused
      // too.
      if (kind.gender != kAnyRace && kind.gender != k.race)
        r.fail("item: " + kind.name + " is not for race " + std::to_string(k.race));
      k.quantity = r.number<int32_t>("quantity", 1);
      if (k.quantity > 1 && !kind.upToUp) r.fail("quantity: " + kind.name + " does not stack");
      const std::string& place = r.raw("place");
      if (place == "body") k.worn = true;
      else if (place != "bag") r.fail("place: \"" + place + "\", expected bag or body");
      if (k.worn && !wornType(kind.type)) r.fail("place: " + kind.name + " cannot be worn");
      // "-" stands for no options. An empty cell fails, since it splits into one piece without a
      // colon.
      if (const std::string& options = r.raw("options"); options != "-") {
        for (const auto& pair : splitOn(options, ' ')) {
          const auto parts = splitOn(pair, ':');
          if (parts.size() != 2) r.fail("options: \"" + pair + "\" is not id:value");
          // Option ids go out as one byte.
          const int opt = r.parseNumber<int>(parts[0], "option id", 0, 255);
          if (opt >= static_cast<int>(c.itemOptions.size())) r.fail("options: no option " + std::to_string(opt));
          const auto value = r.parseNumber<int32_t>(parts[1], "option value", std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max());
          k.options.emplace_back(opt, value);
        }
        if (k.options.size() > 255) r.fail("options: more than 255");
      }
      // Every race's kit must fit: one worn item per type, the bag not overfull.
      for (int race = 0; race < kAnyRace; ++race) {
        // A kAnyRace row counts against all three races, so a shared row and a race's own row can
        // clash.
        if (k.race != race && k.race != kAnyRace) continue;
        if (!k.worn) {
          // A row takes one slot whatever its quantity; the 21st bag row for a race fails.
          if (++bagUsed[race] > kKitBagSlots) r.fail("more than " + std::to_string(kKitBagSlots) + " bag items");
          continue;
        }
        bool& taken = wornTaken[race][k.itemType];
        if (taken) r.fail("place: race " + std::to_string(race) + " already wears an item of this kind");
        taken = true;
      }
      kit.push_back(std::move(k));
    });
  } catch (const RowError& e) {
    out.error = e.file + ":" + std::to_string(e.line) + ": " + e.what();
    return out;
  }
  out.kit = std::move(kit);
  return out;
}

std::vector<KitItem> kitFor(const std::vector<KitItem>& kit, int race) {
  std::vector<KitItem> out;
  for (const KitItem& k : kit)
    if (k.race == race || k.race == kAnyRace) out.push_back(k);
  return out;
}

}  // namespace rs::content
