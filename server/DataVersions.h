// The versions of the four template sets the server hands out, and the power needed per
// level, kept in one place: the client downloads a set again whenever its version changes.
#pragma once

#include <array>
#include <cstdint>

namespace rs::world {

struct DataVersions {
  int8_t data = 1;
  int8_t map = 1;
  int8_t skill = 1;
  int8_t item = 1;
};

inline constexpr DataVersions kDataVersions{};

inline constexpr std::array<int64_t, 10> kPowerPerLevel = {
    0, 1'000, 3'000, 15'000, 40'000, 90'000, 170'000, 340'000, 700'000, 1'500'000};

}  // namespace rs::world
