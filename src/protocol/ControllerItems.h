// The player's own items and the miscellany command: the bag (-36), the equipped items (-37)
// and read_opt (24). The encoders are the world server's side of the same layouts.
//
// Item record: int16 template id (-1: empty slot, nothing follows); int32 quantity; UTF info;
// UTF content; uint8 n options, each an option id (one byte, or int16 with the wide option
// setting) and a param (int32, or uint16 with the short param setting).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace rs {

class Message;

class ItemMessages {
 public:
  // -36: int8 kind. 0: uint8 n, n item records (the whole bag). 2: int8 slot, int32 quantity.
  static void bag(Message& msg);
  // -37: int8 kind; only 0: int16 head, uint8 n, n item records (the equipped items).
  static void body(Message& msg);
  // 24: int8 kind. 0: int16 hat id. 1: nothing. 2: int32 character id, int8 b, int16 banner
  // id. 3: int16 icon id (the water picture). 4: UTF server message line.
  static void readOpt(Message& msg);
};

namespace items {

inline constexpr int8_t kBagCommand = -36;
inline constexpr int8_t kBodyCommand = -37;
inline constexpr int8_t kReadOptCommand = 24;

// One item as the server writes it, with the default option switches (one-byte ids, int32
// params).
struct WireItem {
  int16_t templateId = 0;
  int32_t quantity = 1;
  std::string info, content;
  std::vector<std::pair<int, int32_t>> options;  // option id 0..255, param
};
using WireSlots = std::vector<std::optional<WireItem>>;

// Throw std::length_error for more than 255 slots or options, or an option id outside 0..255.
std::vector<int8_t> encodeBag(const WireSlots& slots);                 // -36 kind 0
std::vector<int8_t> encodeBagQuantity(int8_t slot, int32_t quantity);  // -36 kind 2
std::vector<int8_t> encodeBody(int16_t head, const WireSlots& slots);  // -37 kind 0

}  // namespace items
}  // namespace rs
