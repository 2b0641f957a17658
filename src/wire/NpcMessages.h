// What the NPCs of the current map say and show: a text with a menu (32), a bare menu
// (33), a text without a menu (38), and an NPC shown or hidden (-73). Layouts and the
// encode/decode convention: wire/ServerMessage.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/ServerMessage.h"

namespace rs::smsg {

// 32: int16 NPC template id; UTF text; int8 n; n × UTF captions; int16 avatar. The avatar
// is for an NPC the map does not show; a message that ends before it has none.
struct NpcDialogue {
  static constexpr Cmd kCommand = Cmd::NpcDialogue;
  int16_t npcTemplateId = 0;
  std::string text;
  std::vector<std::string> captions;
  std::optional<int16_t> avatar;
  std::vector<int8_t> encode() const;
  static NpcDialogue decode(myReader& r);
  bool operator==(const NpcDialogue&) const = default;
};

// 33: int16 NPC template id; int8 n; n × UTF captions.
struct NpcMenu {
  static constexpr Cmd kCommand = Cmd::NpcMenu;
  int16_t npcTemplateId = 0;
  std::vector<std::string> captions;
  std::vector<int8_t> encode() const;
  static NpcMenu decode(myReader& r);
  bool operator==(const NpcMenu&) const = default;
};

// 38: int16 NPC template id; UTF text; int16 avatar (as in 32).
struct NpcChat {
  static constexpr Cmd kCommand = Cmd::NpcChat;
  int16_t npcTemplateId = 0;
  std::string text;
  std::optional<int16_t> avatar;
  std::vector<int8_t> encode() const;
  static NpcChat decode(myReader& r);
  bool operator==(const NpcChat&) const = default;
};

// -73: int8 NPC template id; int8 flag (non-zero: shown).
struct NpcShown {
  static constexpr Cmd kCommand = Cmd::NpcShown;
  int8_t npcTemplateId = 0;
  int8_t flag = 0;
  std::vector<int8_t> encode() const;
  static NpcShown decode(myReader& r);
  bool operator==(const NpcShown&) const = default;
};

}  // namespace rs::smsg
