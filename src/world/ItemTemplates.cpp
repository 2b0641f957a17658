/*
 * Looks up item templates without adding an entry for unknown ids.
 */
#include "world/ItemTemplates.h"

namespace rs {

const ItemTemplate* ItemTemplates::get(int id) const {
  const auto it = itemTemplates.find(id);
  return it == itemTemplates.end() ? nullptr : &it->second;
}

}  // namespace rs
