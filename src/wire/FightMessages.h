// Fighting: attacks of characters on characters (-60) and on monsters (-4), skills without a
// target (-45), the player's cool-downs (-94), the player's death (-17) and revival in place
// (-16), the player hit (56) and another character revived (84). Layouts and the
// encode/decode convention: wire/ServerMessage.h.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "wire/ServerMessage.h"

namespace rs::smsg {

// The damage a -60 carries for its last target: int8 kind, int64 damage, bool isDie,
// bool isCrit. Kind 0 shows the damage; other kinds only set the values.
struct CharacterDamage {
  int8_t kind = 0;
  int64_t damage = 0;
  bool isDie = false;
  bool isCrit = false;
  bool operator==(const CharacterDamage&) const = default;
};

// -60: int32 attacker id; uint8 animation id; int8 count; then
//   - for the receiving player's own attack: one int32 target id (the count is not used);
//   - for anyone else's: count × int32 target ids (a negative count lists none);
// then int8 flag, and only when it is 1 the damage (CharacterDamage) for the last target.
// Which of the two forms applies depends on who reads it, so both sides name the receiver.
struct SkillOnCharacters {
  static constexpr Cmd kCommand = Cmd::SkillOnCharacters;
  int32_t attackerId = 0;
  uint8_t animationId = 0;
  std::vector<int32_t> targets;
  std::optional<CharacterDamage> damage;  // the flag byte is 1 exactly when set
  // The receiver's own attack needs exactly one target.
  std::vector<int8_t> encode(int32_t receiverId) const;
  static SkillOnCharacters decode(myReader& r, int32_t receiverId);
  bool operator==(const SkillOnCharacters&) const = default;
};

// -4: int32 character id; uint8 animation id; int8 count, count × int8 monster index (a
// negative count lists none); then up to kMaxChars int32 character ids until the payload
// ends (bytes too few for another id end the list, they are not an error).
struct SkillOnMonsters {
  static constexpr Cmd kCommand = Cmd::SkillOnMonsters;
  static constexpr size_t kMaxChars = 10;
  int32_t charId = 0;
  uint8_t animationId = 0;
  std::vector<int8_t> mobs;
  std::vector<int32_t> chars;
  std::vector<int8_t> encode() const;
  static SkillOnMonsters decode(myReader& r);
  bool operator==(const SkillOnMonsters&) const = default;
};

// -45: int8 status, int32 character id, int16 animation id, then by status:
//   0   int8 n, n × (int8 monster index, int8 seconds); int8 m, m × (int32 id, int8 seconds)
//   4,7 int16 value
//   20  int8 typeFrame, int8 dir, int16 timeGong, int8 fly, int8 typePaint, int8 typeItem,
//       int8 level
//   21  int16 x, int16 y, int16 timeDame, int16 rangeDame, int8 typePaint, int8 k,
//       k × (int8 type, then int32 id when type != 0, else int8 id), int8 typeItem, int8 level
//   any other status: nothing more.
struct UntargetedSkill {
  static constexpr Cmd kCommand = Cmd::UntargetedSkill;
  enum Status : int8_t {
    kFreeze = 0, kChargeStart = 1, kChargeEnd = 3, kChargeTimed = 4, kChargeStop = 5, kPlay = 6,
    kChargeTimedSound = 7, kPlayOther = 8, kNewPaint = 20, kAreaPaint = 21, kHide = 22, kShow = 23,
  };
  struct FrozenMob {
    int8_t index = 0, seconds = 0;
    bool operator==(const FrozenMob&) const = default;
  };
  struct FrozenChar {
    int32_t id = 0;
    int8_t seconds = 0;
    bool operator==(const FrozenChar&) const = default;
  };
  struct Point {
    int8_t type = 0;  // 0: a monster index (one byte on the wire), else a character id
    int32_t id = 0;
    bool operator==(const Point&) const = default;
  };
  int8_t status = 0;
  int32_t charId = 0;
  int16_t animationId = 0;
  std::vector<FrozenMob> frozenMobs;    // 0
  std::vector<FrozenChar> frozenChars;  // 0
  int16_t value = 0;                    // 4, 7
  int8_t typeFrame = 0, dir = 0;        // 20
  int16_t timeGong = 0;                 // 20
  int8_t fly = 0;                       // 20
  int16_t x = 0, y = 0, timeDame = 0, rangeDame = 0;  // 21
  std::vector<Point> points;            // 21
  int8_t typePaint = 0, typeItem = 0, level = 0;  // 20, 21
  std::vector<int8_t> encode() const;
  static UntargetedSkill decode(myReader& r);
  bool operator==(const UntargetedSkill&) const = default;
};

// -94: pairs of int16 animation id and int32 remaining milliseconds until the payload ends;
// a pair cut short is an error (nothing of the message is applied).
struct SkillCooldowns {
  static constexpr Cmd kCommand = Cmd::SkillCooldowns;
  struct Entry {
    int16_t skillId = 0;
    int32_t remainingMs = 0;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  std::vector<int8_t> encode() const;
  static SkillCooldowns decode(myReader& r);
  bool operator==(const SkillCooldowns&) const = default;
};

// -17: int8 cPk; int16 toX, int16 toY (where the body lands); int64 cPower.
struct Died {
  static constexpr Cmd kCommand = Cmd::Died;
  int8_t cPk = 0;
  int16_t toX = 0, toY = 0;
  int64_t cPower = 0;
  std::vector<int8_t> encode() const;
  static Died decode(myReader& r);
  bool operator==(const Died&) const = default;
};

// -16, no payload: the player lives again where it lies (or where it was told to wait).
struct RevivedInPlace {
  static constexpr Cmd kCommand = Cmd::RevivedInPlace;
  std::vector<int8_t> encode() const { return {}; }
  static RevivedInPlace decode(myReader&) { return {}; }
  bool operator==(const RevivedInPlace&) const = default;
};

// 56, the player is hit by another character: int32 attacker id; int64 the player's HP after
// the hit; int64 damage (0: a miss); bool isCrit. The HP is the server's; the client shows
// the damage and takes the HP.
struct PlayerHit {
  static constexpr Cmd kCommand = Cmd::PlayerHit;
  int32_t attackerId = 0;
  int64_t hp = 0;
  int64_t damage = 0;
  bool isCrit = false;
  std::vector<int8_t> encode() const;
  static PlayerHit decode(myReader& r);
  bool operator==(const PlayerHit&) const = default;
};

// 84, another character lives again: int32 character id; int64 HP; int16 x, int16 y (where it
// stands up).
struct OtherRevives {
  static constexpr Cmd kCommand = Cmd::OtherRevives;
  int32_t charId = 0;
  int64_t hp = 0;
  int16_t x = 0, y = 0;
  std::vector<int8_t> encode() const;
  static OtherRevives decode(myReader& r);
  bool operator==(const OtherRevives&) const = default;
};

}  // namespace rs::smsg
