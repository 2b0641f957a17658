// One character of the account, as the character list lists it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace rs {

struct PlayerData {
  PlayerData() = default;
  PlayerData(int32_t playerID, std::string name, int16_t head, int16_t body, int16_t leg,
             int64_t ppoint)
      : playerID(playerID), name(std::move(name)), head(head), body(body), leg(leg),
        ppoint(ppoint) {}

  int32_t playerID = 0;
  std::string name;
  int16_t head = 0, body = 0, leg = 0;  // part numbers
  int64_t ppoint = 0;                   // power points
};

}  // namespace rs
