// The starting kit of new characters, from content/starting_kit.tsv (same line format as the
// other content files). Read after the main content, whose items and options it names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/Content.h"

namespace rs::content {

inline constexpr int kAnyRace = 3;
inline constexpr int kKitBagSlots = 20;   // bag slots a character has
inline constexpr int kKitBodySlots = 5;   // worn slots, by item type (shirt .. radar)

struct KitItem {
  int race = kAnyRace;
  int16_t item = 0;
  int8_t itemType = 0;  // the item's type: a worn item's slot
  int32_t quantity = 1;
  bool worn = false;
  std::vector<std::pair<int, int32_t>> options;  // option id, value
};

struct KitLoad {
  std::optional<std::vector<KitItem>> kit;
  std::string error;  // "<file>:<line>: <what>" on failure
  bool ok() const { return kit.has_value(); }
};

// Checks every row against `c`: item and option ids exist, the item's race fits, worn items
// are of a worn type with at most one per type and race, the bag holds them all.
KitLoad loadStartingKit(const std::filesystem::path& dir, const Content& c);

// The rows that apply to a character of `race`, in file order.
std::vector<KitItem> kitFor(const std::vector<KitItem>& kit, int race);

}  // namespace rs::content
