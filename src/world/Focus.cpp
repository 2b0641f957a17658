// The player's automatic target: the nearest monster, NPC, character or item in reach, one at
// a time, chosen every other frame by the player's update; and the hand-chosen focus.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>

#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/ItemMap.h"
#include "world/Mob.h"
#include "world/Npc.h"
#include "world/TileMap.h"

namespace rs {

namespace {

int chebyshev(const Char& me, int x, int y) { return std::max(std::abs(x - me.cx), std::abs(y - me.cy)); }

// The box around the player where NPCs and items are talked to and picked up.
bool inNearBox(const Char& me, int x, int y, int halfW, int halfH) {
  return std::abs(x - me.cx) <= halfW && std::abs(y - me.cy) <= halfH;
}

// How far above the feet the reach box starts, by class.
int reachTop(const Char& me) {
  if (!me.nClass) return -20;
  switch (me.nClass->classId) {
    case 2:
    case 4: return -20;
    default: return -60;
  }
}

// The reach of the selected skill, in which monsters and characters are focused.
bool inReach(const Char& me, int x, int y) {
  const int dx = me.myskill ? me.myskill->dx : 0, dy = me.myskill ? me.myskill->dy : 0;
  return x >= me.cx - dx - 10 && x <= me.cx + dx + 10 && y >= me.cy + reachTop(me) - dy &&
         y <= std::max(me.cy + dy + 20, me.cy + 30);
}

bool npcInBox(const Char& me, const Npc& n) {
  const bool small = n.templateId == 6;
  return inNearBox(me, n.cx, n.cy, small ? 20 : 80, small ? 10 : 30);
}

bool charFocusable(const Char& me, const Char& c) {
  return c.statusMe != Char::A_HIDE && !c.isInvisiblez && inReach(me, c.cx, c.cy);
}

template <class T>
bool listed(const std::vector<std::unique_ptr<T>>& list, const T* p) {
  return std::any_of(list.begin(), list.end(), [p](const auto& e) { return e.get() == p; });
}

// Inside the view (with a margin), where a hand-chosen focus stays.
bool inView(int x, int y) {
  const Camera& cam = Camera::S();
  return x >= cam.cmx - 10 && x <= cam.cmx + cam.gW + 10 && y >= cam.cmy && y <= cam.cmy + cam.gH - 39 + 10;
}

}  // namespace

void Char::clearAllFocus() {
  mobFocus = nullptr;
  npcFocus = nullptr;
  charFocus = nullptr;
  itemFocus = nullptr;
}

void Char::ClearFocus(int kind) {
  if (kind != kFocusMob) mobFocus = nullptr;
  if (kind != kFocusNpc) npcFocus = nullptr;
  if (kind != kFocusChar) charFocus = nullptr;
  if (kind != kFocusItem) itemFocus = nullptr;
}

void Char::deFocusNPC() { npcFocus = nullptr; }

void Char::FocusManualTo(Mob* m) {
  mobFocus = m;
  ClearFocus(kFocusMob);
  S().isManualFocus = true;
}
void Char::FocusManualTo(Npc* n) {
  npcFocus = n;
  ClearFocus(kFocusNpc);
  S().isManualFocus = true;
}
void Char::FocusManualTo(Char* c) {
  charFocus = c;
  ClearFocus(kFocusChar);
  S().isManualFocus = true;
}
void Char::FocusManualTo(ItemMap* i) {
  itemFocus = i;
  ClearFocus(kFocusItem);
  S().isManualFocus = true;
}

void Char::dropStaleFocus() {
  const GameScr::Statics& g = GameScr::S();
  if (mobFocus && !listed(g.vMob, mobFocus) && !listed(g.vMobMe, mobFocus)) mobFocus = nullptr;
  if (npcFocus && !listed(g.vNpc, npcFocus)) npcFocus = nullptr;
  if (charFocus && !listed(g.vCharInMap, charFocus)) charFocus = nullptr;
  if (itemFocus && !listed(g.vItemMap, itemFocus)) itemFocus = nullptr;
}

bool Char::isMeCanAttackOtherPlayer(const Char* c) const {
  if (!c) return false;
  const fight::FighterView other = c->fighterView();
  const std::optional<fight::SkillView> v = skillView();
  return fight::isMeCanAttackOtherPlayer(fighterView(), &other, v ? &*v : nullptr, TileMap::S().mapID);
}

bool Char::preferNearItem() {
  if (!npcFocus) return false;
  const int npcDist = chebyshev(*this, npcFocus->cx, npcFocus->cy);
  ItemMap* best = nullptr;
  int bestDist = npcDist;
  for (const auto& i : GameScr::S().vItemMap) {
    if (!i || !inNearBox(*this, i->x, i->y, 80, 30)) continue;
    const int d = chebyshev(*this, i->x, i->y);
    if (d < bestDist) bestDist = d, best = i.get();
  }
  if (!best) return false;
  itemFocus = best;
  ClearFocus(kFocusItem);
  return true;
}

void Char::searchFocus() {
  Statics& s = S();
  if (s.isLockFocus && charFocus) return;
  if (isSkillInFlight) {
    timeFocusToMob = 200;
    return;
  }
  if (timeFocusToMob > 0) {
    --timeFocusToMob;
    return;
  }
  if (s.isManualFocus && charFocus && (charFocus->statusMe == A_HIDE || charFocus->isInvisiblez)) {
    charFocus = nullptr;
    s.isManualFocus = false;
  }
  if (CanvasState::S().gameTick % 2 != 0) return;
  if (charFocus && isMeCanAttackOtherPlayer(charFocus)) return;
  if (s.isManualFocus) {
    const bool kept = (mobFocus && mobFocus->status >= Mob::MA_STANDWAIT && inView(mobFocus->x, mobFocus->y)) ||
                      (npcFocus && inView(npcFocus->cx, npcFocus->cy)) ||
                      (charFocus && inView(charFocus->cx, charFocus->cy)) ||
                      (itemFocus && inView(itemFocus->x, itemFocus->y));
    if (kept) return;
    s.isManualFocus = false;
  }

  const GameScr::Statics& g = GameScr::S();
  // The nearest of each kind; a focus still in its box is kept at once.
  std::array<int, 4> best{INT_MAX, INT_MAX, INT_MAX, INT_MAX};
  Mob* mob = nullptr;
  Npc* npc = nullptr;
  Char* other = nullptr;
  ItemMap* item = nullptr;

  if (npcFocus) {
    if (npcInBox(*this, *npcFocus)) return;
    deFocusNPC();
  }
  for (const auto& n : g.vNpc) {
    if (!n || n->isHide || !npcInBox(*this, *n)) continue;
    const int d = chebyshev(*this, n->cx, n->cy);
    if (d < best[kFocusNpc]) best[kFocusNpc] = d, npc = n.get();
  }
  if (itemFocus && inNearBox(*this, itemFocus->x, itemFocus->y, 80, 30)) return;
  for (const auto& i : g.vItemMap) {
    if (!i || !inNearBox(*this, i->x, i->y, 80, 30)) continue;
    const int d = chebyshev(*this, i->x, i->y);
    if (d < best[kFocusItem]) best[kFocusItem] = d, item = i.get();
  }
  if (mobFocus && mobFocus->status >= Mob::MA_STANDWAIT && inReach(*this, mobFocus->x, mobFocus->y)) return;
  for (const auto* list : {&g.vMob, &g.vMobMe}) {
    for (const auto& m : *list) {
      if (!m || m->status < Mob::MA_STANDWAIT || !inReach(*this, m->x, m->y)) continue;
      const int d = chebyshev(*this, m->x, m->y);
      if (d < best[kFocusMob]) best[kFocusMob] = d, mob = m.get();
    }
  }
  // Nobody is focused while the player waits to be thrown (knocked out).
  if (wdx == 0 && wdy == 0) {
    if (charFocus && charFocusable(*this, *charFocus)) return;
    charFocus = nullptr;
    for (const auto& c : g.vCharInMap) {
      if (!c || !charFocusable(*this, *c)) continue;
      const int d = chebyshev(*this, c->cx, c->cy);
      if (d < best[kFocusChar]) best[kFocusChar] = d, other = c.get();
    }
  }

  // The nearest kind wins; on a tie the lower kind number.
  int kind = -1;
  for (int k = 0; k < 4; ++k)
    if (best[static_cast<size_t>(k)] != INT_MAX && (kind < 0 || best[static_cast<size_t>(k)] < best[static_cast<size_t>(kind)]))
      kind = k;
  switch (kind) {
    case kFocusMob: mobFocus = mob; break;
    case kFocusNpc: npcFocus = npc; break;
    case kFocusChar: charFocus = other; break;
    case kFocusItem: itemFocus = item; break;
    default: clearAllFocus(); return;
  }
  ClearFocus(kind);
  // In a match or a training bout only the opponent counts (and summoned monsters).
  if (cTypePk == PK_THIDAU || cTypePk == PK_LUYENTAP) {
    if (mobFocus && !mobFocus->isMobMe) mobFocus = nullptr;
    npcFocus = nullptr;
    itemFocus = nullptr;
  }
}

}  // namespace rs
