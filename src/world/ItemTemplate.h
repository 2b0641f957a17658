// What one kind of item is; the server hands these out with the item data.
#pragma once

#include <cstdint>
#include <string>

namespace rs {

struct ItemTemplate {
  int16_t id = 0;
  int8_t type = 0;
  int8_t gender = 0;
  std::string name;
  std::string description;
  int8_t level = 0;
  int32_t strRequire = 0;
  int16_t iconID = 0;
  int16_t part = 0;  // body part id
  bool isUpToUp = false;
  int w = 0, h = 0;  // icon size, filled by the drawing code
  std::string subName;

  bool operator==(const ItemTemplate&) const = default;
};

}  // namespace rs
