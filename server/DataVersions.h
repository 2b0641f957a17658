// The power needed per level, sent with the data versions. The versions themselves are
// those of the content folder (content/versions.txt).
#pragma once

#include <array>
#include <cstdint>

namespace rs::world {

inline constexpr std::array<int64_t, 10> kPowerPerLevel = {
    0, 1'000, 3'000, 15'000, 40'000, 90'000, 170'000, 340'000, 700'000, 1'500'000};

}  // namespace rs::world
