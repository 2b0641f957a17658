// The fighting messages: attacks on characters (-60) and monsters (-4), skills without a
// target (-45), the player's cool-downs (-94), death (-17), revival in place (-16) and the
// player hit by another character (56). Each is decoded whole with its wire layout
// (wire/FightMessages.h), then applied; an id the map does not hold changes nothing.
#pragma once

namespace rs {

class Message;

class FightMessages {
 public:
  static void onCharacters(Message& msg);  // -60
  static void onMonsters(Message& msg);    // -4
  static void untargeted(Message& msg);    // -45
  static void cooldowns(Message& msg);     // -94
  static void died(Message& msg);          // -17
  static void revived(Message& msg);       // -16
  static void playerHit(Message& msg);     // 56
};

}  // namespace rs
