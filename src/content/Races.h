// The look of a new character by race (0..2) and hair style (0..2): one table for the
// creation screen, the character model and the world server.
#pragma once

#include <array>

namespace rs::content {

inline constexpr int kRaces = 3, kHairs = 3;
// Head part shown in the preview and hair value sent, by [race][hair style].
inline constexpr std::array<std::array<int, kHairs>, kRaces> hairID = {
    {{106, 108, 127}, {111, 112, 128}, {105, 107, 126}}};
inline constexpr std::array<std::array<int, kHairs>, kRaces> hairIDOld = {
    {{64, 30, 31}, {9, 29, 32}, {6, 27, 28}}};
inline constexpr std::array<int, kRaces> defaultLeg = {158, 150, 152};
inline constexpr std::array<int, kRaces> defaultBody = {157, 149, 151};

}  // namespace rs::content
