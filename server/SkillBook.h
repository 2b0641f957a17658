// The skills a character knows, the one it has selected (request selectSkill) and when each
// was last used, for the fight to check a report against. A new character knows the first
// level of each skill of its class.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "Combat.h"
#include "content/Content.h"

namespace rs::combat {

class SkillBook {
 public:
  // The first level of every skill of class `classId` (none for an unknown class).
  static SkillBook starting(const content::Content& c, int classId);
  // The levels given by their skill ids (ids the class does not have are dropped).
  static SkillBook of(const content::Content& c, int classId, const std::vector<int16_t>& skillIds);

  // The skill ids as the own character message lists them (-30/0), in the class's order.
  std::vector<int16_t> skillIds() const;
  // selectSkill: false (and no change) for a skill the character does not know.
  bool select(int templateId);
  struct Selected {
    const content::SkillKind* skill = nullptr;
    const content::SkillLevel* level = nullptr;
  };
  // The selected skill; before any selection, the class's first skill.
  std::optional<Selected> selected() const;
  int64_t lastUse(int16_t skillId) const;
  void used(int16_t skillId, int64_t nowMs) { lastUse_[skillId] = nowMs; }

 private:
  std::vector<Selected> known_;  // in the class's order
  int selected_ = 0;             // index into known_
  std::map<int16_t, int64_t> lastUse_;
};

}  // namespace rs::combat
