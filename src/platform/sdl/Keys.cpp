/*
 * Translates key codes and modifier bits between the engine's numbering and SDL's, in both
 * directions. Character keys keep their number; the others are looked up in one table of pairs,
 * and modifiers in a second. Each direction reads the same rows, so changing a row changes both.
 * There is no state, and input without a counterpart comes out as the unknown key or as no bit.
 */
#include "platform/sdl/Sdl.h"

#include <iterator>

namespace rs::plat::sdl {

namespace {

struct Pair {
  Key ours;
  SDL_Keycode sdl;
};
// Keys that type nothing; the others are their character in both numberings.
constexpr Pair kNamed[] = {
    {Key::Up, SDLK_UP},           {Key::Down, SDLK_DOWN},         {Key::Left, SDLK_LEFT},
    {Key::Right, SDLK_RIGHT},     {Key::F1, SDLK_F1},             {Key::F2, SDLK_F2},
    {Key::F3, SDLK_F3},           {Key::F4, SDLK_F4},             {Key::F5, SDLK_F5},
    {Key::F6, SDLK_F6},           {Key::F7, SDLK_F7},             {Key::F8, SDLK_F8},
    {Key::F9, SDLK_F9},           {Key::F10, SDLK_F10},           {Key::F11, SDLK_F11},
    {Key::F12, SDLK_F12},         {Key::KpEnter, SDLK_KP_ENTER},  {Key::Kp0, SDLK_KP_0},
    {Key::Kp1, SDLK_KP_1},        {Key::Kp2, SDLK_KP_2},          {Key::Kp3, SDLK_KP_3},
    {Key::Kp4, SDLK_KP_4},        {Key::Kp5, SDLK_KP_5},          {Key::Kp6, SDLK_KP_6},
    {Key::Kp7, SDLK_KP_7},        {Key::Kp8, SDLK_KP_8},          {Key::Kp9, SDLK_KP_9},
    {Key::Insert, SDLK_INSERT},   {Key::Delete, SDLK_DELETE},     {Key::Home, SDLK_HOME},
    {Key::End, SDLK_END},         {Key::PageUp, SDLK_PAGEUP},     {Key::PageDown, SDLK_PAGEDOWN},
    {Key::LShift, SDLK_LSHIFT},   {Key::RShift, SDLK_RSHIFT},     {Key::LCtrl, SDLK_LCTRL},
    {Key::RCtrl, SDLK_RCTRL},     {Key::LAlt, SDLK_LALT},         {Key::RAlt, SDLK_RALT},
    {Key::LGui, SDLK_LGUI},       {Key::RGui, SDLK_RGUI},         {Key::CapsLock, SDLK_CAPSLOCK},
};

struct ModPair {
  uint16_t ours, sdl;
};
// Left and right are separate bits on both sides. SDL bits without a row, such as KMOD_NUM and
// KMOD_CAPS, are dropped.
constexpr ModPair kMods[] = {
    {mod::LShift, KMOD_LSHIFT}, {mod::RShift, KMOD_RSHIFT}, {mod::LCtrl, KMOD_LCTRL}, {mod::RCtrl, KMOD_RCTRL},
    {mod::LAlt, KMOD_LALT},     {mod::RAlt, KMOD_RALT},     {mod::LGui, KMOD_LGUI},   {mod::RGui, KMOD_RGUI},
};

}  // namespace

Key keyFromSdl(SDL_Keycode k) {
  // The table is searched before the character rule because SDLK_DELETE lacks the scancode bit and
  // would otherwise pass as character 127. SDLK_a is in no row and comes out as 97, while SDLK_F13
  // carries the scancode bit and becomes Unknown.
  for (const Pair& p : kNamed)
    if (p.sdl == k) return p.ours;  // Delete is character 127 to SDL
  // SDL's keys that type a character are that character (lower case, Unicode) like ours.
  if (k > 0 && (k & SDLK_SCANCODE_MASK) == 0) return static_cast<Key>(k);
  return Key::Unknown;
}

SDL_Keycode keyToSdl(Key k) {
  const int32_t c = code(k);
  // Codes between zero and Key::Named are characters and pass unchanged, 97 staying 97, without a
  // table search.
  if (c > 0 && c < code(Key::Named)) return static_cast<SDL_Keycode>(c);
  for (const Pair& p : kNamed)
    if (p.ours == k) return p.sdl;
  return SDLK_UNKNOWN;
}

uint16_t modFromSdl(uint16_t m) {
  uint16_t out = mod::None;
  // Bits are tested one by one, so combinations survive: 0x0081 (KMOD_LSHIFT and KMOD_RCTRL) gives
  // mod::LShift | mod::RCtrl.
  for (const ModPair& p : kMods)
    if (m & p.sdl) out |= p.ours;
  return out;
}

uint16_t modToSdl(uint16_t m) {
  uint16_t out = KMOD_NONE;
  for (const ModPair& p : kMods)
    if (m & p.ours) out |= p.sdl;
  return out;
}

}  // namespace rs::plat::sdl
