// The item template table, keyed by template id. One table lives in Templates::Statics
// per client instance; decoders build fresh tables and the owner swaps them in.
#pragma once

#include <cstddef>
#include <map>

#include "world/ItemTemplate.h"

namespace rs {

class ItemTemplates {
 public:
  std::map<int, ItemTemplate> itemTemplates;

  // Replaces any template with the same id.
  void add(const ItemTemplate& it) { itemTemplates[it.id] = it; }
  // Null when the id is unknown.
  const ItemTemplate* get(int id) const;
  void clear() { itemTemplates.clear(); }
  std::size_t size() const { return itemTemplates.size(); }

  bool operator==(const ItemTemplates&) const = default;
};

}  // namespace rs
