// A character of the world. One per instance is the player's own (`myCharz()`), decoded in
// full from the server's own-character message; the others stand in the play screen's list.
// Each runs its state machine once per frame (update) and is drawn from its parts (paint).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/Image.h"
#include "world/Item.h"
#include "world/NClass.h"
#include "world/SkillTemplate.h"

namespace rs {

class mGraphics;

class Char {
 public:
  // States (statusMe).
  static constexpr int A_STAND = 1, A_RUN = 2, A_JUMP = 3, A_FALL = 4, A_DEADFLY = 5, A_NOTHING = 6, A_ATTK = 7,
                       A_INJURE = 8, A_AUTOJUMP = 9, A_FLY = 10, SKILL_STAND = 12, SKILL_FALL = 13, A_DEAD = 14,
                       A_HIDE = 15, A_RESETPOINT = 16;

  struct Statics {
    // Head id -> avatar id pairs of the own-character message, index by index.
    std::vector<int16_t> idHead, idAvatar;
    bool ischangingMap = false;  // a map change is pending
    bool isLockKey = false;      // the player's input is locked
    ImagePtr imgShadow;          // under every figure, centred on the feet
    bool shadowTried = false;
  };
  static Statics& S() { return per<Statics>(); }

  // The loading overlay flag; the canvas owns the one flag both name.
  static bool& isLoadingMap();

  // The player's own character of the current instance (created on first use).
  static Char& myCharz() { return per<Char>(); }
  bool isMe() const { return this == &myCharz(); }

  // identity
  int32_t charID = 0;
  int8_t ctaskId = 0;
  int8_t cgender = 0;
  int16_t head = 0;
  std::string cName;
  int8_t cPk = 0;
  int8_t cTypePk = 0;
  int64_t cPower = 0;
  // buffs
  int16_t eff5BuffHp = 0, eff5BuffMp = 0;
  // class: the id as sent, the class itself when the skill tables know it
  int8_t classId = 0;
  std::optional<NClass> nClass;
  // skills: every id sent; the known ones as skills, the first of them in use
  std::vector<int16_t> skillIds;
  std::vector<Skill> vSkill;
  std::optional<Skill> myskill;
  // money
  int64_t xu = 0;
  int32_t luongKhoa = 0, luong = 0;
  // look: body and leg part ids (-1: none; setDefaultPart gives the race's own)
  int16_t body = -1, leg = -1;
  // items: an empty entry is an empty slot
  std::vector<std::optional<Item>> arrItemBody, arrItemBag, arrItemBox;
  // the information bar's avatar parts for this character's gender
  std::array<int16_t, 3> infoMeCharId{};
  // state
  bool isNhapThe = false;
  int32_t deltaTime = 0;
  int8_t isNewMember = 0;
  bool isTichXanh = false;
  // effects
  int16_t idAuraEff = -1;
  int8_t idEff_Set_Item = -1;
  int16_t idHat = -1;
  // statistics shown by the play screen
  int64_t cHP = 0, cHPFull = 0, cMP = 0, cMPFull = 0, cMPGoc = 0;

  // motion: (cx, cy) is the point between the feet
  int cx = 24, cy = 24, cvx = 0, cvy = 0;
  int cdir = 1;  // 1 facing right, -1 facing left
  int statusMe = A_NOTHING;
  int cf = 0;  // animation frame, a row of the frame table
  int cp1 = 0, cp2 = 0, cp3 = 0;
  int cspeed = 4;
  int cBonusSpeed = 0;
  int delayFall = 0, cyStartFall = 0;
  int tick = 0;
  bool isTeleport = false, isUsePlane = false;
  int isMonkey = 0;
  // the last reported position, the focus point and the shadow
  int cxSend = 0, cySend = 0, cdirSend = 1, statusMeSend = 0;
  int cxFocus = 0, cyFocus = 0, xSd = 0, ySd = 0;
  // the camera follows this character
  bool cmtoChar = false;
  // body box
  int cw = 22, ch = 32, chw = 11, chh = 16;

  // The race's own body and leg, as before anything is worn.
  void setDefaultPart();

  // Puts the character at (x, y) as the last reported, focus and shadow position too.
  void placeAt(int x, int y);
  // One frame of the state machine.
  void update();
  // The player holds a direction (-1 left, 1 right): on the ground it runs that way.
  void holdDirection(int dir);
  // Reports the position to the server when it changed (Service.charMove); true when sent.
  bool reportPosition();

  void paint(mGraphics& g);
  void paintShadow(mGraphics& g) const;
  // The body pieces of frame `cf` at (x, y) facing `dir`.
  void paintCharBody(mGraphics& g, int x, int y, int dir, int frame) const;

 private:
  void updateCharStand();
  void updateCharRun();
  void updateCharFall();
  // The player's own upkeep before its state handler: the map's edges, the distant report.
  void updateMe();
};

}  // namespace rs
