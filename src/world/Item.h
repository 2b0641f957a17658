// The player's own items (bag, body, box) and their options.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "world/ItemOptionTemplate.h"
#include "world/ItemTemplate.h"

namespace rs {

class myReader;

struct ItemOption {
  int optionTemplateId = -1;
  std::optional<ItemOptionTemplate> optionTemplate;  // empty when the id is unknown
  int32_t param = 0;
  bool active = false;
  int8_t activeCard = 0;

  ItemOption() = default;
  // Ids 22, 23, 251 and 252 carry their value in thousands and are shown as 6, 7, 0 and 47.
  ItemOption(int optionTemplateId, int32_t param, std::span<const ItemOptionTemplate> templates);

  std::string getOptionString() const;  // name with "#" replaced by the value
  std::string getOptiongColor() const;  // name with "$" removed
  bool IsValidOption() const;           // false for the display-only ids

  bool operator==(const ItemOption&) const = default;
};

// int16 template id, int32 param (inside other messages). Logs and yields nothing on a
// short read.
std::optional<ItemOption> readItemOption(myReader& r, std::span<const ItemOptionTemplate> templates);

class Item {
 public:
  static constexpr int TYPE_BODY_MIN = 0;
  static constexpr int TYPE_BODY_MAX = 6;
  static constexpr int TYPE_AO = 0;
  static constexpr int TYPE_QUAN = 1;
  static constexpr int TYPE_GANGTAY = 2;
  static constexpr int TYPE_GIAY = 3;
  static constexpr int TYPE_RADA = 4;
  static constexpr int TYPE_HAIR = 5;
  static constexpr int TYPE_DAUTHAN = 6;
  static constexpr int TYPE_SACH = 7;
  static constexpr int TYPE_NHIEMVU = 8;
  static constexpr int TYPE_GOLD = 9;
  static constexpr int TYPE_DIAMOND = 10;
  static constexpr int TYPE_BALO = 11;
  static constexpr int TYPE_TINHVAN = 12;
  static constexpr int TYPE_MOUNT = 23;
  static constexpr int TYPE_MOUNT_VIP = 24;
  static constexpr int TYPE_TRAINSUIT = 32;
  static constexpr int TYPE_DIAMOND_LOCK = 34;
  static constexpr int TYPE_HAT = 35;

  static constexpr int OPT_STAR = 34;
  static constexpr int OPT_MOON = 35;
  static constexpr int OPT_SUN = 36;
  static constexpr int OPT_COLORNAME = 41;
  static constexpr int OPT_LVITEM = 72;
  static constexpr int OPT_STARSLOT = 102;
  static constexpr int OPT_MAXSTARSLOT = 107;

  static constexpr int UI_WEAPON = 2;
  static constexpr int UI_BAG = 3;
  static constexpr int UI_BOX = 4;
  static constexpr int UI_BODY = 5;
  static constexpr int UI_STACK = 6;
  static constexpr int UI_STACK_LOCK = 7;
  static constexpr int UI_GROCERY = 8;
  static constexpr int UI_GROCERY_LOCK = 9;
  static constexpr int UI_UPGRADE = 10;
  static constexpr int UI_UPPEARL = 11;
  static constexpr int UI_UPPEARL_LOCK = 12;
  static constexpr int UI_SPLIT = 13;
  static constexpr int UI_STORE = 14;
  static constexpr int UI_BOOK = 15;
  static constexpr int UI_LIEN = 16;
  static constexpr int UI_NHAN = 17;
  static constexpr int UI_NGOCBOI = 18;
  static constexpr int UI_PHU = 19;
  static constexpr int UI_NONNAM = 20;
  static constexpr int UI_NONNU = 21;
  static constexpr int UI_AONAM = 22;
  static constexpr int UI_AONU = 23;
  static constexpr int UI_GANGTAYNAM = 24;
  static constexpr int UI_GANGTAYNU = 25;
  static constexpr int UI_QUANNAM = 26;
  static constexpr int UI_QUANNU = 27;
  static constexpr int UI_GIAYNAM = 28;
  static constexpr int UI_GIAYNU = 29;
  static constexpr int UI_TRADE = 30;
  static constexpr int UI_UPGRADE_GOLD = 31;
  static constexpr int UI_FASHION = 32;
  static constexpr int UI_CONVERT = 33;

  int16_t templateId = -1;
  std::optional<ItemTemplate> template_;  // a copy; empty when the id is not in the table
  int32_t quantity = 0;
  std::string info;
  std::string content;
  std::vector<std::optional<ItemOption>> itemOption;  // an entry stays empty for id -1
  int indexUI = -1;
  int compare = 0;

  bool operator==(const Item&) const = default;
};

}  // namespace rs
