// The messages of the map's monsters, ground items and NPCs. Each is decoded whole with its
// wire layout (wire/MobMessages.h, GroundItemMessages.h, NpcMessages.h), then applied by
// the world layer (MobEvents, ItemEvents, NpcEvents).
#pragma once

namespace rs {

class Message;

class MobHandlers {
 public:
  static void bodyImage(Message& msg);      // -112
  static void maxHp(Message& msg);          // -84
  static void bossLevel(Message& msg);      // -75
  static void npcShown(Message& msg);       // -73
  static void itemGone(Message& msg);       // -21
  static void pickedUp(Message& msg);       // -20
  static void otherPickedUp(Message& msg);  // -19
  static void threw(Message& msg);          // -18
  static void characterDrops(Message& msg); // -14
  static void revives(Message& msg);        // -13
  static void dies(Message& msg);           // -12
  static void attacksPlayer(Message& msg);  // -11
  static void attacksOther(Message& msg);   // -10
  static void hit(Message& msg);            // -9
  static void graphics(Message& msg);       // 11
  static void npcDialogue(Message& msg);    // 32
  static void npcMenu(Message& msg);        // 33
  static void npcChat(Message& msg);        // 38
  static void hpBar(Message& msg);          // 45
  static void itemAppears(Message& msg);    // 68
  static void leavesItem(Message& msg);     // 74
  static void disabled(Message& msg);       // 81
  static void cannotMove(Message& msg);     // 82
  static void burning(Message& msg);        // 85
  static void frozen(Message& msg);         // 86
  static void wind(Message& msg);           // 87
};

}  // namespace rs
