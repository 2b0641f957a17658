// An NPC of the current map (GameScr's vNpc): a character drawn from its template's parts,
// with its name, what it last said, and its menu. Talking to it asks the server for its
// menu (openMenu); the answer (32) opens the canvas menu, whose choice goes back as
// confirmMenu; 38 is a text without a menu, -73 shows or hides it.
#pragma once

#include <cstdint>
#include <string>

#include "base/ClientInstance.h"
#include "ui/IActionListener.h"
#include "wire/NpcMessages.h"
#include "world/Char.h"

namespace rs {

class mGraphics;

class Npc : public Char {
 public:
  // The action of a menu entry of an NPC's menu.
  static constexpr int kActionMenu = 11057;
  // Frames between two talks, and how long a text stays over the NPC.
  static constexpr int kMenuDelay = 50, kChatFrames = 250;
  // How near the player must be for the fire key to talk or pick up (as the focus box).
  static constexpr int kNearX = 80, kNearY = 30;

  // Chosen menu entries report here.
  class MenuListener : public IActionListener {
   public:
    void perform(int idAction, const std::any& p) override;
  };
  struct Statics {
    MenuListener listener;
    int tMenuDelay = 0;
    // The newest text an NPC said (the state log shows it), and who said it.
    std::string lastTalk;
    int lastTalkNpc = -1;
  };
  static Statics& S() { return per<Statics>(); }

  Npc() = default;
  Npc(int npcId, int8_t status, int cx, int cy, int templateId, int16_t avatar);

  int npcId = 0;  // its index in the arrival's list
  int templateId = 0;
  int8_t status = 0;
  int16_t avatar = 0;
  bool isHide = false, isFocus = false;
  int idItem = 0;  // non-zero: the NPC stands for a ground item
  std::string name;
  std::string chat;  // over its head while chatFrames runs
  int chatFrames = 0;

  void update();
  void paint(mGraphics& g);
  void paintName(mGraphics& g) const;
  void say(const std::string& text);

  static void updateAll();
  static void paintAll(mGraphics& g);
  static void paintNames(mGraphics& g);
  // The NPC of that template in vNpc, or null.
  static Npc* byTemplate(int templateId);
  // The fire key without a focus model: the nearest NPC or ground item around the player
  // (NPCs win a tie) is talked to or picked up. True when a request went out.
  static bool actNearby();
  // Asks the server for the NPC's menu, reporting the player's place first.
  static bool talkTo(Npc& npc);
};

}  // namespace rs

namespace rs::NpcEvents {

void dialogue(const smsg::NpcDialogue& m);  // 32
void menu(const smsg::NpcMenu& m);          // 33
void chat(const smsg::NpcChat& m);          // 38
void shown(const smsg::NpcShown& m);        // -73

}  // namespace rs::NpcEvents
