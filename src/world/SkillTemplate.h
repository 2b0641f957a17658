// Skills: the option kinds, one template per skill and one Skill per level of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rs {

struct SkillOptionTemplate {
  int id = 0;
  std::string name;
  bool operator==(const SkillOptionTemplate&) const = default;
};

struct SkillOption {
  int param = 0;
  int optionTemplateId = -1;
  std::string optionString;
  bool operator==(const SkillOption&) const = default;
};

// One level of a skill. The template is referred to by (classId, templateId) rather than by
// pointer, so a level stays valid when the class table is rebuilt.
struct Skill {
  static constexpr int ATT_STAND = 0;
  static constexpr int ATT_FLY = 1;
  static constexpr int SKILL_AUTO_USE = 0;
  static constexpr int SKILL_CLICK_USE_ATTACK = 1;
  static constexpr int SKILL_CLICK_USE_BUFF = 2;
  static constexpr int SKILL_CLICK_NPC = 3;
  static constexpr int SKILL_CLICK_LIVE = 4;

  int classId = 0;
  int8_t templateId = 0;
  int16_t skillId = 0;
  int point = 0;
  int64_t powRequire = 0;
  int32_t coolDown = 0;
  int64_t lastTimeUseThisSkill = 0;
  int dx = 0, dy = 0;
  int maxFight = 0;
  int manaUse = 0;
  std::vector<SkillOption> options;
  int16_t damage = 0;
  std::string moreInfo;
  int16_t price = 0;
  int16_t curExp = 0;
  bool paintCanNotUseSkill = false;  // a use was refused by the cool-down: the skill bar shows it

  bool operator==(const Skill&) const = default;
};

struct SkillTemplate {
  int8_t id = 0;
  int classId = 0;
  std::string name;
  int maxPoint = 0;
  int manaUseType = 0;
  int type = 0;
  int iconId = 0;
  std::string descriptionText;           // as received; `description` is it split for display
  std::vector<std::string> description;
  std::string damInfo;
  std::vector<Skill> skills;

  bool isAttackSkill() const { return type == 1; }
  bool isBuffToPlayer() const { return type == 2; }
  bool isUseAlone() const { return type == 3; }
  bool isSkillSpec() const { return type == 4; }

  bool operator==(const SkillTemplate&) const = default;
};

}  // namespace rs
