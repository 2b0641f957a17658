// An item option kind: its display text has "#" where the value goes.
#pragma once

#include <string>

namespace rs {

struct ItemOptionTemplate {
  int id = 0;
  std::string name;
  int type = 0;

  bool operator==(const ItemOptionTemplate&) const = default;
};

}  // namespace rs
