// The character messages: the other characters of the map entering, leaving, moving, knocked
// out, placed, coming back and changing their look (-5, -6, -7, -8, 18, 58, 84, -30/7 ..
// -30/12, -30/35), the player's position put back (46), and the player's statistics and
// money (-42, -3, -2, -1, -68, -69, -97, 19, 6, -30/4 .. -30/6). Each is decoded whole with
// its wire layout (wire/CharacterMessages.h), then applied.
#pragma once

#include <cstddef>

namespace rs {

class Message;

class CharMessages {
 public:
  // A map holds at most this many other characters; more entering are left out.
  static constexpr size_t kMaxCharsInMap = 256;

  static void enter(Message& msg);       // -5
  static void leave(Message& msg);       // -6
  static void move(Message& msg);        // -7
  static void knockedOut(Message& msg);  // -8
  static void placed(Message& msg);      // 18
  static void moveFast(Message& msg);    // 58
  static void revive(Message& msg);      // 84
  static void look(Message& msg);        // -30/7
  static void speed(Message& msg);       // -30/8
  static void hp(Message& msg);          // -30/9
  static void weapon(Message& msg);      // -30/10
  static void body(Message& msg);        // -30/11
  static void leg(Message& msg);         // -30/12
  static void pkType(Message& msg);      // -30/35
  static void resetPosition(Message& msg);  // 46

  static void statistics(Message& msg);      // -42
  static void experience(Message& msg);      // -3
  static void secondCurrency(Message& msg);  // -2
  static void goldFromSecond(Message& msg);  // -1
  static void stamina(Message& msg);         // -68
  static void maxStamina(Message& msg);      // -69
  static void activity(Message& msg);        // -97
  static void killCounter(Message& msg);     // 19
  static void money(Message& msg);           // 6
  static void moneyHpKi(Message& msg);       // -30/4
  static void ownHp(Message& msg);           // -30/5
  static void ownKi(Message& msg);           // -30/6
};

}  // namespace rs
