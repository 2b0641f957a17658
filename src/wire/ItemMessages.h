// The player's own items on the wire: the item record, the bag (-36) and the equipped items
// (-37). Layouts and the encode/decode convention: wire/ServerMessage.h.
//
// Item record: int16 template id (-1: an empty slot, nothing follows); int32 quantity; UTF
// info; UTF content; the option count (one unsigned byte, or in the own character's bag and
// box a signed one where a negative count means none); then per option its id (one unsigned
// byte, or int16 with `isShortOptionTemp`) and its param (int32, or uint16 with `isReadInt`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wire/ServerMessage.h"
#include "wire/myWriter.h"

namespace rs::smsg {

// Server-dependent switches of the option fields; the world server uses neither.
struct ItemSwitches {
  bool isShortOptionTemp = false;  // option ids: int16 instead of one unsigned byte
  bool isReadInt = false;          // option params: uint16 instead of int32
  bool operator==(const ItemSwitches&) const = default;
};

struct ItemRecord {
  int16_t templateId = 0;  // not negative: -1 is the empty slot
  int32_t quantity = 1;
  std::string info, content;
  // Option id (0..255; with the wide ids -32768..32767, where -1 is an empty entry) and param.
  std::vector<std::pair<int, int32_t>> options;
  bool operator==(const ItemRecord&) const = default;
};
// An empty entry is an empty slot.
using ItemSlots = std::vector<std::optional<ItemRecord>>;

// How the option count of a record is written.
enum class OptionCount { Unsigned, Signed };

void writeItemRecord(myWriter& w, const std::optional<ItemRecord>& slot, const ItemSwitches& sw = {},
                     OptionCount count = OptionCount::Unsigned);
std::optional<ItemRecord> readItemRecord(myReader& r, const ItemSwitches& sw = {},
                                         OptionCount count = OptionCount::Unsigned);
// `n` records in a row (n already read; a negative n reads none). The smallest record is two
// bytes, so a count the bytes cannot hold is refused before anything is read.
ItemSlots readItemSlots(myReader& r, int n, const ItemSwitches& sw = {}, OptionCount count = OptionCount::Unsigned);

// -36: int8 kind. 0: uint8 n, n records (the whole bag). 2: int8 slot, int32 quantity (0
// empties the slot). Other kinds carry nothing this client reads: only the kind is decoded.
struct Bag {
  static constexpr Cmd kCommand = Cmd::Bag;
  static constexpr int8_t kWhole = 0, kQuantity = 2;
  int8_t kind = kWhole;
  ItemSlots slots;       // kind 0
  int8_t slot = 0;       // kind 2
  int32_t quantity = 0;  // kind 2

  static Bag whole(ItemSlots s) { return {kWhole, std::move(s), 0, 0}; }
  static Bag quantityOf(int8_t slot, int32_t quantity) { return {kQuantity, {}, slot, quantity}; }
  std::vector<int8_t> encode(const ItemSwitches& sw = {}) const;
  static Bag decode(myReader& r, const ItemSwitches& sw = {});
  bool operator==(const Bag&) const = default;
};

// -37: int8 kind; kind 0: int16 head, uint8 n, n records (the equipped items, by item type).
// Other kinds carry nothing this client reads: only the kind is decoded.
struct Body {
  static constexpr Cmd kCommand = Cmd::Body;
  int8_t kind = 0;
  int16_t head = 0;
  ItemSlots slots;
  std::vector<int8_t> encode(const ItemSwitches& sw = {}) const;
  static Body decode(myReader& r, const ItemSwitches& sw = {});
  bool operator==(const Body&) const = default;
};

}  // namespace rs::smsg
