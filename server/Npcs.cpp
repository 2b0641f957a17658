/*
 * Runs NPC conversations from one session per connection, which holds the menu last shown and the
 * player's task progress. openMenu records the menu it sends; confirm uses up that record and
 * either sends a row's choices or passes the chosen caption to act. act turns the talking captions
 * into a task event and words the reply from the progress before and after it. A refused choice
 * comes back as an empty Answer.
 */
#include "Npcs.h"

#include <cstdlib>

namespace rs::world {

namespace {

constexpr const char* kLeave = "Rời đi";
constexpr const char* kTalk = "Nói chuyện";
constexpr const char* kTask = "Nhận nhiệm vụ";

}  // namespace

Npcs::Npcs(const content::Content& content, GroundItems& items) : content_(content), items_(items) {}

// The reach is a box with its borders included: with kReachX at 100, an NPC at x 300 serves
// players from 200 to 400. Null covers both an unknown map and an NPC too far away.
const content::NpcPlacement* Npcs::inReach(const Where& w, int16_t npc) const {
  const content::MapDef* m = content_.world.find(w.map);
  if (!m) return nullptr;
  for (const content::NpcPlacement& p : m->npcs)
    if (p.npc == npc && std::abs(p.x - w.x) <= kReachX && std::abs(p.y - w.y) <= kReachY) return &p;
  return nullptr;
}

std::optional<smsg::NpcDialogue> Npcs::openMenu(const Where& w, int16_t npcTemplateId) {
  if (!inReach(w, npcTemplateId)) return std::nullopt;
  const content::NpcKind& k = content_.npcs.at(static_cast<size_t>(npcTemplateId));
  smsg::NpcDialogue d{npcTemplateId, "", {}, k.head};
  // Empty rows are skipped, so a caption's position can differ from its row number. With row 1 of
  // three empty, the second caption stands for row 2; confirm has to skip the same rows to read
  // the choice correctly.
  for (const auto& row : k.menu)
    if (!row.empty()) d.captions.push_back(row.front());
  Session& s = sessions_[w.connection];
  d.text = s.progress == task::Progress{} ? "Chào cháu! Lại đây nói chuyện với ta nào." : "Cháu cần gì nữa?";
  // With nothing to choose from, the menu opened earlier is forgotten too, so a late choice cannot
  // be matched against it.
  if (d.captions.empty()) {
    s.open.reset();
    return smsg::NpcDialogue{npcTemplateId, "...", {}, k.head};
  }
  s.open = Open{npcTemplateId, -1};
  return d;
}

Npcs::Answer Npcs::confirm(const Where& w, int16_t npcTemplateId, int8_t select, int64_t nowMs) {
  auto it = sessions_.find(w.connection);
  if (it == sessions_.end() || !it->second.open || it->second.open->npc != npcTemplateId) return {};
  const Open open = *it->second.open;
  // The record is cleared before the remaining checks, so a menu takes one answer even if that
  // answer is refused. The copy above keeps its row readable afterwards.
  it->second.open.reset();
  if (!inReach(w, npcTemplateId)) return {};
  const content::NpcKind& k = content_.npcs.at(static_cast<size_t>(npcTemplateId));
  // The captions as they were shown: the rows' first entries, or one row's choices.
  std::vector<int> rows;
  for (size_t r = 0; r < k.menu.size(); ++r)
    if (!k.menu[r].empty()) rows.push_back(static_cast<int>(r));
  if (open.row < 0) {
    if (select < 0 || static_cast<size_t>(select) >= rows.size()) return {};
    const auto& row = k.menu[static_cast<size_t>(rows[static_cast<size_t>(select)])];
    if (row.size() > 1) {
      it->second.open = Open{npcTemplateId, rows[static_cast<size_t>(select)]};
      return {smsg::NpcDialogue{npcTemplateId, row.front(), {row.begin() + 1, row.end()}, k.head}, std::nullopt};
    }
    return act(w, k, row.front(), nowMs);
  }
  const auto& row = k.menu[static_cast<size_t>(open.row)];
  // Entry 0 is the row's heading, so choice 0 means entry 1. In a row of three entries, choices 0
  // and 1 pass, and choice 2 fails because 2 + 1 is not below 3.
  if (select < 0 || static_cast<size_t>(select) + 1 >= row.size()) return {};
  return act(w, k, row[static_cast<size_t>(select) + 1], nowMs);
}

Npcs::Answer Npcs::act(const Where& w, const content::NpcKind& npc, const std::string& caption, int64_t nowMs) {
  const int16_t id = static_cast<int16_t>(npc.id);
  if (caption == kLeave) return {};
  if (caption == kTalk || caption == kTask) {
    // This is a copy, so it still holds the old progress after event has advanced the session's
    // own.
    const task::Progress before = progressOf(w.connection);
    Answer a = event(w, isHome(w.map) ? task::Event::TalkAtHome : task::Event::TalkAway, nowMs);
    const task::Progress now = progressOf(w.connection);
    std::string text;
    if (now == before)
      text = now.task < task::kSkillsFree ? "Hãy ra ngoài làng, đánh bại vài con quái rồi quay lại gặp ta."
                                          : "Cháu cứ tự luyện tập thêm nhé.";
    else if (before.task == 0)
      text = "Ta là " + npc.name + ". Cầm lấy chút vàng này mà lên đường!";
    else
      text = "Giỏi lắm! Từ nay cháu đã dùng được mọi chiêu thức.";
    a.chat = smsg::NpcChat{id, text, npc.head};
    return a;
  }
  return {std::nullopt, smsg::NpcChat{id, caption + ": chức năng này chưa mở.", npc.head}};
}

Npcs::Answer Npcs::event(const Where& w, task::Event e, int64_t nowMs) {
  task::Progress& p = sessions_[w.connection].progress;
  // The reward is read before advance changes p; afterwards it would be looked up for the new
  // progress.
  const int32_t reward = task::rewardOf(p);
  const task::Outcome o = task::advance(p, e);
  if (o == task::Outcome::None) return {};
  // The reward lies at the player's feet and is the player's alone for a while.
  if (o != task::Outcome::Counted && reward > 0 && items_.goldKind() >= 0)
    items_.drop(w.map, w.zone, items_.goldKind(), w.x, w.y, w.charId, reward, nowMs, true);
  Answer a;
  a.nextStep = o == task::Outcome::NextStep;
  a.counted = o == task::Outcome::Counted;
  a.wholeTask = o == task::Outcome::NextTask;
  return a;
}

bool Npcs::isHome(int map) const {
  for (const content::Home& h : content_.world.homes)
    if (h.map == map) return true;
  return false;
}

void Npcs::enter(int connection, task::Progress progress) {
  // Replaces the whole session, so a menu left open from before is gone as well.
  sessions_[connection] = Session{std::nullopt, task::clamp(progress)};
}

void Npcs::leave(int connection) { sessions_.erase(connection); }

task::Progress Npcs::progressOf(int connection) const {
  // Looks up without operator[], so asking about an unknown connection creates no session and
  // gives the starting progress.
  auto it = sessions_.find(connection);
  return it == sessions_.end() ? task::Progress{} : it->second.progress;
}

}  // namespace rs::world
