// Whether one character may fight another, once for the client (what the fire key attempts)
// and the world server (what it accepts): fighting modes, the duel partner, the last killer
// or victim outside the safe maps, and the flags. Header only, on nothing but the standard
// library.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace rs::pk {

inline constexpr int32_t kNobody = -9999;  // no duel partner, no killer or victim

// The safe maps: a last killer or victim is not fair game there.
inline constexpr std::array<int, 10> kSafeMaps = {1, 10, 17, 22, 27, 32, 38, 43, 48, 72};
constexpr bool isSafeMap(int mapId) { return std::find(kSafeMaps.begin(), kSafeMaps.end(), mapId) != kSafeMaps.end(); }

struct Side {
  int32_t id = 0;
  int8_t cTypePk = 0;  // fighting mode
  int8_t cFlag = 0;    // flag colour, 0 none
  int32_t testCharId = kNobody;
  int32_t killCharId = kNobody;
};

// Between two living characters, in this order: both in mode 3; either in mode 5; both in
// mode 1; both in mode 4; a duel; the last victim or killer outside the safe maps; flag 8
// against any flag; otherwise different non-zero flags.
constexpr bool mayAttack(const Side& me, const Side& o, int mapId) {
  if ((me.cTypePk == 3 && o.cTypePk == 3) || me.cTypePk == 5 || o.cTypePk == 5 || (me.cTypePk == 1 && o.cTypePk == 1) ||
      (me.cTypePk == 4 && o.cTypePk == 4))
    return true;
  if (me.testCharId >= 0 && me.testCharId == o.id) return true;
  if (!isSafeMap(mapId) && (me.killCharId == o.id || o.killCharId == me.id)) return true;
  if ((me.cFlag == 8 && o.cFlag != 0) || (me.cFlag != 0 && o.cFlag == 8)) return true;
  return me.cFlag != 0 && o.cFlag != 0 && me.cFlag != o.cFlag;
}

}  // namespace rs::pk
