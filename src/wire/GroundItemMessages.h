// The items lying on the ground of the current map: one appears (68), falls from a
// character (-14) or from the player's bag (-18), is picked up by the player (-20) or by
// someone else (-19), or disappears (-21). Layouts and the encode/decode convention:
// wire/ServerMessage.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/ServerMessage.h"

namespace rs::smsg {

// -21: int16 itemMapID.
struct GroundItemGone {
  static constexpr Cmd kCommand = Cmd::GroundItemGone;
  int16_t itemMapID = 0;
  std::vector<int8_t> encode() const;
  static GroundItemGone decode(myReader& r);
  bool operator==(const GroundItemGone&) const = default;
};

// -20: int16 itemMapID; UTF text; int16 quantity; for money (gold, gems, locked gems: the
// item's template says so) int16 amount. The decoder is told whether the amount follows.
struct PickedUp {
  static constexpr Cmd kCommand = Cmd::PickedUp;
  int16_t itemMapID = 0;
  std::string text;
  int16_t quantity = 0;
  std::optional<int16_t> amount;
  std::vector<int8_t> encode() const;
  static PickedUp decode(myReader& r, bool money);
  bool operator==(const PickedUp&) const = default;
};

// -19: int16 itemMapID; int32 charID.
struct OtherPickedUp {
  static constexpr Cmd kCommand = Cmd::OtherPickedUp;
  int16_t itemMapID = 0;
  int32_t charID = 0;
  std::vector<int8_t> encode() const;
  static OtherPickedUp decode(myReader& r);
  bool operator==(const OtherPickedUp&) const = default;
};

// -18: int8 bag index; int16 itemMapID, xEnd, yEnd.
struct Threw {
  static constexpr Cmd kCommand = Cmd::Threw;
  int8_t bagIndex = 0;
  int16_t itemMapID = 0, xEnd = 0, yEnd = 0;
  std::vector<int8_t> encode() const;
  static Threw decode(myReader& r);
  bool operator==(const Threw&) const = default;
};

// -14: int32 charID; int16 itemMapID, itemTemplateID, xEnd, yEnd.
struct CharacterDrops {
  static constexpr Cmd kCommand = Cmd::CharacterDrops;
  int32_t charID = 0;
  int16_t itemMapID = 0, itemTemplateID = 0, xEnd = 0, yEnd = 0;
  std::vector<int8_t> encode() const;
  static CharacterDrops decode(myReader& r);
  bool operator==(const CharacterDrops&) const = default;
};

// 68, an item comes to rest on the ground: int16 itemMapID, itemTemplateID, x, y; int32
// playerId (the owner: -1 anyone).
struct GroundItemAppears {
  static constexpr Cmd kCommand = Cmd::GroundItemAppears;
  int16_t itemMapID = 0, itemTemplateID = 0, x = 0, y = 0;
  int32_t playerId = -1;
  std::vector<int8_t> encode() const;
  static GroundItemAppears decode(myReader& r);
  bool operator==(const GroundItemAppears&) const = default;
};

}  // namespace rs::smsg
