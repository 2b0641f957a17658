// A monster template's pictures (11): the frame sheet that says how its picture is cut into
// pieces and the pieces into frames, and the picture itself; and what happens to the
// monsters of the current map: hit, attacking, dying with their drops, coming back, their
// HP, boss level, body picture and blocking states. A monster is named by its index in the
// map's monster list (uint8). Layouts and the encode/decode convention: wire/ServerMessage.h.
#pragma once

#include <cstdint>
#include <vector>

#include "wire/ServerMessage.h"

namespace rs::smsg {

// The frame sheet, in logical pixels of the picture:
//   int8 n pieces: int8 ID, x0 and y0 (uint8 in forms 0 and 1, int16 in the others), uint8 w, h
//   int16 n frames: int8 k parts, each int16 dx, int16 dy, int8 piece ID
//   int16 m, m × int16: the frame sequence
struct FrameSheet {
  struct Piece {
    int8_t id = 0;
    int16_t x0 = 0, y0 = 0;
    uint8_t w = 0, h = 0;
    bool operator==(const Piece&) const = default;
  };
  struct Part {
    int16_t dx = 0, dy = 0;
    int8_t piece = 0;
    bool operator==(const Part&) const = default;
  };
  std::vector<Piece> pieces;
  std::vector<std::vector<Part>> frames;
  std::vector<int16_t> sequence;
  // `form` 0 is the classic layout; its pieces' corners must fit a byte (so do form 1's).
  std::vector<int8_t> encode(int8_t form) const;
  static FrameSheet decode(myReader& r, int8_t form);
  bool operator==(const FrameSheet&) const = default;
};

// 11: int8 template id; int8 form; int32 length and the frame sheet's bytes; int32 length
// and the picture's bytes (PNG); int8 kind; kinds 1 and 2 go on with int8 n boss
// animations, each int8 k and k int8 frame indexes.
struct MonsterGraphics {
  static constexpr Cmd kCommand = Cmd::MonsterTemplateGraphics;
  int8_t templateId = 0;
  int8_t form = 0;
  std::vector<int8_t> frames;  // a FrameSheet in `form`
  std::vector<int8_t> png;
  int8_t kind = 0;
  std::vector<std::vector<int8_t>> bossAnimations;  // kinds 1 and 2 only
  std::vector<int8_t> encode() const;
  static MonsterGraphics decode(myReader& r);
  bool operator==(const MonsterGraphics&) const = default;
};

// One item a dying monster leaves: int16 itemMapID, itemTemplateID, xEnd, yEnd; int32
// playerId (the owner: -1 anyone).
struct MonsterDrop {
  int16_t itemMapID = 0, itemTemplateID = 0, xEnd = 0, yEnd = 0;
  int32_t playerId = -1;
  bool operator==(const MonsterDrop&) const = default;
};

// -12: uint8 index; int64 damage; bool critical; int8 n drops, MonsterDrop each.
struct MonsterDies {
  static constexpr Cmd kCommand = Cmd::MonsterDies;
  uint8_t index = 0;
  int64_t damage = 0;
  bool critical = false;
  std::vector<MonsterDrop> drops;
  std::vector<int8_t> encode() const;
  static MonsterDies decode(myReader& r);
  bool operator==(const MonsterDies&) const = default;
};

// -13: uint8 index; int8 sys; int8 levelBoss; int64 hp (full again).
struct MonsterRevives {
  static constexpr Cmd kCommand = Cmd::MonsterRevives;
  uint8_t index = 0;
  int8_t sys = 0, levelBoss = 0;
  int64_t hp = 0;
  std::vector<int8_t> encode() const;
  static MonsterRevives decode(myReader& r);
  bool operator==(const MonsterRevives&) const = default;
};

// -9: uint8 index; int64 new hp; int64 damage; bool critical; int8 effect id.
struct MonsterHit {
  static constexpr Cmd kCommand = Cmd::MonsterHit;
  uint8_t index = 0;
  int64_t hp = 0, damage = 0;
  bool critical = false;
  int8_t effect = 0;
  std::vector<int8_t> encode() const;
  static MonsterHit decode(myReader& r);
  bool operator==(const MonsterHit&) const = default;
};

// -11: uint8 index; int64 the player's HP, int64 its MP, to show.
struct MonsterAttacksPlayer {
  static constexpr Cmd kCommand = Cmd::MonsterAttacksPlayer;
  uint8_t index = 0;
  int64_t hp = 0, mp = 0;
  std::vector<int8_t> encode() const;
  static MonsterAttacksPlayer decode(myReader& r);
  bool operator==(const MonsterAttacksPlayer&) const = default;
};

// -10: uint8 index; int32 charID; int64 the character's new HP, int64 its MP.
struct MonsterAttacksOther {
  static constexpr Cmd kCommand = Cmd::MonsterAttacksOther;
  uint8_t index = 0;
  int32_t charID = 0;
  int64_t hp = 0, mp = 0;
  std::vector<int8_t> encode() const;
  static MonsterAttacksOther decode(myReader& r);
  bool operator==(const MonsterAttacksOther&) const = default;
};

// 45 (HP) and -84 (maximum HP): uint8 index; int32 value.
template <Cmd C>
struct MonsterValue {
  static constexpr Cmd kCommand = C;
  uint8_t index = 0;
  int32_t value = 0;
  std::vector<int8_t> encode() const;
  static MonsterValue decode(myReader& r);
  bool operator==(const MonsterValue&) const = default;
};
using MonsterHp = MonsterValue<Cmd::MonsterHpBar>;
using MonsterMaxHp = MonsterValue<Cmd::MonsterMaxHp>;

// -75: uint8 index; int8 levelBoss.
struct MonsterBossLevel {
  static constexpr Cmd kCommand = Cmd::MonsterBossLevel;
  uint8_t index = 0;
  int8_t levelBoss = 0;
  std::vector<int8_t> encode() const;
  static MonsterBossLevel decode(myReader& r);
  bool operator==(const MonsterBossLevel&) const = default;
};

// -112: int8 action; action 1: int8 monster id, int16 small-image id (the body replaced);
// any other action: int8 monster id (the body restored).
struct MonsterBodyImage {
  static constexpr Cmd kCommand = Cmd::MonsterBodyImage;
  int8_t action = 0;
  int8_t mobId = 0;
  int16_t smallImage = 0;  // action 1 only
  std::vector<int8_t> encode() const;
  static MonsterBodyImage decode(myReader& r);
  bool operator==(const MonsterBodyImage&) const = default;
};

// A monster's blocking states, one command each: 81 disabled, 82 cannot move, 85 burning,
// 86 frozen, 87 caught by wind. uint8 index; bool on.
template <Cmd C>
struct MonsterFlag {
  static constexpr Cmd kCommand = C;
  uint8_t index = 0;
  bool on = false;
  std::vector<int8_t> encode() const;
  static MonsterFlag decode(myReader& r);
  bool operator==(const MonsterFlag&) const = default;
};
using MonsterDisabled = MonsterFlag<Cmd::MonsterDisabled>;
using MonsterCannotMove = MonsterFlag<Cmd::MonsterCannotMove>;
using MonsterBurning = MonsterFlag<Cmd::MonsterBurning>;
using MonsterFrozen = MonsterFlag<Cmd::MonsterFrozen>;
using MonsterWind = MonsterFlag<Cmd::MonsterWind>;

// 74, a monster vanishes and leaves an item: uint8 index; int16 itemMapID, itemTemplateID,
// xEnd, yEnd.
struct MonsterLeavesItem {
  static constexpr Cmd kCommand = Cmd::MonsterDropsWithEffect;
  uint8_t index = 0;
  int16_t itemMapID = 0, itemTemplateID = 0, xEnd = 0, yEnd = 0;
  std::vector<int8_t> encode() const;
  static MonsterLeavesItem decode(myReader& r);
  bool operator==(const MonsterLeavesItem&) const = default;
};

}  // namespace rs::smsg
