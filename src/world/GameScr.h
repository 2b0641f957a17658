// The play screen: the lists of everything on the current map, the camera that follows the
// player, the order in which the world is updated and painted each frame, and the keys that
// move the player's character. One per instance, registered in CanvasState::S().gameScr; its
// class-wide fields are Statics, so the world model reaches them without the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/mScreen.h"
#include "world/Char.h"
#include "world/FlyText.h"
#include "world/ItemMap.h"
#include "world/Mob.h"
#include "world/Npc.h"

namespace rs {

class GameScr : public mScreen {
 public:
  struct Statics {
    int d = 0;  // culling margin: max(w, h) + 20
    bool isPaint = true;
    bool isPaintChatVip = true;
    // Healing beans in the bag (the sum of their quantities).
    int64_t hpPotion = 0;

    // The world lists, rebuilt at every map arrival. The player's own character is not in
    // vCharInMap. Entries are owned here; others point at them only until the next arrival.
    std::vector<std::unique_ptr<Char>> vCharInMap;
    std::vector<std::unique_ptr<Mob>> vMob, vMobMe;
    std::vector<std::unique_ptr<Npc>> vNpc;
    std::vector<std::unique_ptr<ItemMap>> vItemMap;

    // Another full-screen view covers the map: the camera stands still.
    bool isPaintOther = false;
    bool isChangeZone = false;
    int firstY = 0;
    std::minstd_rand rng{std::random_device{}()};
    // Fighting: the texts rising over the fighters, the frames before another NPC menu may
    // be asked for, the automatic-attack counter, automatic play, the skill selected before.
    FlyTexts flyTexts;
    int tMenuDelay = 0;
    int autoAttack = 0;
    bool isAutoPlay = false, canAutoPlay = false;
    int lastSkillTemplate = -1;
    int tam = 0;  // fire presses
  };
  static Statics& S() { return per<Statics>(); }

  // The instance's play screen; also registers it as CanvasState::S().gameScr.
  static GameScr& gI();
  GameScr() = default;
  ~GameScr() override;

  // Whether the play screen is the current screen.
  static bool isCurrent();

  const char* className() const override { return "GameScr"; }
  void switchToMe() override;
  // Leaving the play screen: the front screens' scenery stands on the screen's edge again.
  void unLoad() override;
  void update() override;
  void updateKey() override;
  // A tap on the map at screen point (xClick, yClick): the player walks (or flies) there.
  static void checkClickMoveTo(int xClick, int yClick);
  void paint(mGraphics& g) override;

  // Empties every world list.
  static void resetAllvector();
  // The view geometry for the canvas size and the camera straight on a target: (-1, -1) the
  // player, else the point given.
  static void loadCamera(bool fullmScreen, int cx, int cy);
  // One frame of the camera's easing, and the range of tiles around the player.
  static void updateCamera();
  // Stands the scenery on the current map's ground line as the camera first shows it.
  static void liftScenery();
  // The fire key (command 8002 on arrival: skipWaypoint) and the skill keys.
  static void doFire(bool isFireByShortCut, bool skipWaypoint);
  static void doSelectSkill(const Skill& skill, bool isShortcut);
  static void paintFlyTexts(mGraphics& g);
  // The character of `charID` in vCharInMap, or null.
  static Char* findCharInMap(int charID);
};

}  // namespace rs
