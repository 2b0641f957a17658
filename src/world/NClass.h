// A character class with its skill templates.
#pragma once

#include <string>
#include <vector>

#include "world/SkillTemplate.h"

namespace rs {

struct NClass {
  int classId = 0;
  std::string name;
  std::vector<SkillTemplate> skillTemplates;

  bool operator==(const NClass&) const = default;
};

}  // namespace rs
