/*
 * Builds a character's skill list from its class and tracks the selection and the last use of each
 * skill. The entries point into the Content passed in, which must outlive the book and keep its
 * skills in place.
 */
#include "SkillBook.h"

#include <algorithm>

namespace rs::combat {

namespace {

const content::CharClass* classOf(const content::Content& c, int classId) {
  for (const auto& k : c.classes)
    if (k.id == classId) return &k;
  return nullptr;
}

}  // namespace

SkillBook SkillBook::starting(const content::Content& c, int classId) {
  SkillBook b;
  if (const content::CharClass* k = classOf(c, classId))
    for (const auto& s : k->skills) {
      // The lowest `point` wins wherever it stands in the list; a skill without levels is left
      // out.
      const auto first = std::min_element(s.levels.begin(), s.levels.end(),
                                          [](const auto& x, const auto& y) { return x.point < y.point; });
      if (first != s.levels.end()) b.known_.push_back({&s, &*first});
    }
  return b;
}

SkillBook SkillBook::of(const content::Content& c, int classId, const std::vector<int16_t>& skillIds) {
  SkillBook b;
  if (const content::CharClass* k = classOf(c, classId))
    for (const auto& s : k->skills) {
      // With ids for points 1 and 3 of one skill listed, only the level with point 3 is kept.
      const content::SkillLevel* best = nullptr;  // one level per skill: the highest listed
      for (const auto& l : s.levels)
        if (std::find(skillIds.begin(), skillIds.end(), l.skillId) != skillIds.end() && (!best || l.point > best->point))
          best = &l;
      if (best) b.known_.push_back({&s, best});
    }
  return b;
}

std::vector<int16_t> SkillBook::skillIds() const {
  std::vector<int16_t> ids;
  for (const Selected& s : known_) ids.push_back(s.level->skillId);
  return ids;
}

// Takes the skill's template id, not the level's skillId that lastUse() goes by.
bool SkillBook::select(int templateId) {
  for (size_t i = 0; i < known_.size(); ++i)
    if (known_[i].skill->id == templateId) {
      selected_ = static_cast<int>(i);
      return true;
    }
  return false;
}

// The index is valid whenever the list is not empty: it starts at 0 and only select() changes it.
std::optional<SkillBook::Selected> SkillBook::selected() const {
  if (known_.empty()) return std::nullopt;
  return known_[static_cast<size_t>(selected_)];
}

int64_t SkillBook::lastUse(int16_t skillId) const {
  const auto it = lastUse_.find(skillId);
  return it == lastUse_.end() ? kNeverUsed : it->second;
}

}  // namespace rs::combat
