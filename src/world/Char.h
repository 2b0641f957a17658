// A character of the world. One per instance is the player's own (`myCharz()`), decoded in
// full from the server's own-character message.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "world/Item.h"
#include "world/NClass.h"
#include "world/SkillTemplate.h"

namespace rs {

class Char {
 public:
  struct Statics {
    // Head id -> avatar id pairs of the own-character message, index by index.
    std::vector<int16_t> idHead, idAvatar;
  };
  static Statics& S() { return per<Statics>(); }

  // The loading overlay flag; the canvas owns the one flag both name.
  static bool& isLoadingMap();

  // The player's own character of the current instance (created on first use).
  static Char& myCharz() { return per<Char>(); }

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

  // The race's own body and leg, as before anything is worn.
  void setDefaultPart();
};

}  // namespace rs
