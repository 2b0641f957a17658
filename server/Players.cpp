/*
 * Keeps where each connected player stands and tells the others in the same map and zone. enter
 * stores a hidden entry, shown makes it visible in both directions, moved passes positions on, and
 * leave takes it away again; moveTo is a leave followed by a new hidden entry. An entry holds the
 * address of its Connection, so leave must run before that object is destroyed. refusal judges a
 * reported step on its own: moved does not call it and stores what it is given.
 */
#include "Players.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Log.h"

namespace rs::world {

namespace {

template <class M>
void send(Connection& c, const M& m) {
  c.send(code(M::kCommand), smsg::payloadOf(m));
}

// Floor division for pixel to column (a body's edge may lie left of the map).
int column(int px) { return px >= 0 ? px / content::kTileSize : -((-px + content::kTileSize - 1) / content::kTileSize); }

}  // namespace

// Gives the reason a step is refused, or an empty string for an accepted one. y grows downward, so
// y0 - y1 is a rise; a fall has no limit of its own besides the map's edge.
std::string Players::refusal(const content::MapDef& m, int x0, int y0, int x1, int y1) {
  if (x1 < 0 || y1 < 0 || x1 > m.pxw() || y1 > m.pxh()) return "off the map";
  if (std::abs(x1 - x0) > kMaxStepX) return "further than a report covers";
  if (y0 - y1 > kMaxRise) return "higher than a jump and a flight's report";
  // Feet stand on a cell's top edge, so just above them there is never solid ground.
  constexpr int32_t kSolid = content::cell::kWallRight | content::cell::kWallLeft;
  // Both wall flags together mean solid ground; a cell with just one of them blocks from one side
  // and may be stood in. The y1 > 0 test avoids looking above the map.
  if (y1 > 0 && (m.flagsAtPixel(x1, y1 - 1) & kSolid) == kSolid) return "inside the ground";
  // Walls stop the body where it passed: at the head height of the higher of the two points
  // (a jump over a wall is reported at its top).
  const int head = std::max(0, std::min(y0, y1) - kHeadHeight);
  const int t = content::kTileSize;
  if (x1 > x0) {
    // A wall cell whose left edge lies between the body's right edges before and after.
    const int r0 = x0 + kHalfWidth, r1 = x1 + kHalfWidth;
    for (int col = column(r0); col <= column(r1); ++col) {
      const int left = col * t;
      // An edge exactly at r1 is let through, since the body merely touches it. The next step to
      // the right starts with r0 on that edge and is refused, so a wall cannot be passed by
      // stopping at it.
      if (left >= r0 && left < r1 && (m.flagsAtPixel(left, head) & content::cell::kWallRight)) return "through a wall";
    }
  } else if (x1 < x0) {
    const int l0 = x0 - kHalfWidth, l1 = x1 - kHalfWidth;
    for (int col = column(l1); col <= column(l0); ++col) {
      const int right = (col + 1) * t;
      // The mirror image for a step to the left: ending with the body's left edge on the wall's
      // right edge is allowed, going on from there is not. A purely vertical step enters neither
      // branch.
      if (right <= l0 && l1 < right && (m.flagsAtPixel(col * t, head) & content::cell::kWallLeft))
        return "through a wall";
    }
  }
  return {};
}

smsg::CharInfo Players::lookOf(const Character& ch, int x, int y, int8_t cTypePk) {
  smsg::CharInfo info;
  info.cTypePk = cTypePk;
  info.clevel = 1;
  info.classId = static_cast<int8_t>(ch.gender);  // one class per race
  info.cgender = static_cast<int8_t>(ch.gender);
  info.head = static_cast<int16_t>(headOf(ch.gender, ch.hair));
  info.cName = ch.name;
  info.cHP = info.cHPFull = kHp;
  info.body = static_cast<int16_t>(defaultBody(ch.gender));
  info.leg = static_cast<int16_t>(defaultLeg(ch.gender));
  info.cx = static_cast<int16_t>(x);
  info.cy = static_cast<int16_t>(y);
  return info;
}

smsg::Statistics Players::statisticsOf(const Character&) {
  // Every character has the starting values, and runs at the client's pace.
  smsg::Statistics s;
  s.cHPGoc = s.cHPFull = s.cHP = kHp;
  s.cMPGoc = s.cMPFull = s.cMP = kKi;
  s.cDamGoc = s.cDamFull = kDamage;
  s.cspeed = 4;
  s.hpFrom1000TiemNang = s.mpFrom1000TiemNang = s.damFrom1000TiemNang = 1;
  s.expForOneAdd = 1;
  s.more = smsg::Statistics::More{};
  return s;
}

smsg::Money Players::moneyOf(const Character& ch) { return smsg::Money{ch.gold, ch.gems, ch.lockedGems}; }

template <class Fn>
void Players::forOthers(const Entry& e, Fn&& fn) {
  // The player itself is recognised by address, so e must be the element inside entries_; a copy
  // would be sent its own messages.
  for (auto& [id, o] : entries_)
    if (&o != &e && o.shown && o.map == e.map && o.zone == e.zone) fn(o);
}

void Players::enter(Connection& c, const Character& ch, int map, int zone, int x, int y) {
  // If the connection already had a visible entry, its watchers are told that it left before the
  // entry is replaced.
  leave(c.id());
  Entry& e = entries_[c.id()];
  e = Entry{&c, static_cast<int32_t>(ch.id), ch, map, zone, x, y, false};
}

void Players::shown(int connectionId) {
  auto it = entries_.find(connectionId);
  // A second call does nothing, so nobody is sent the same arrival twice.
  if (it == entries_.end() || it->second.shown) return;
  Entry& e = it->second;
  e.shown = true;
  const smsg::CharEnter mine{e.charID, smsg::CharEnter::kNoClan, lookOf(e.character, e.x, e.y, fightMode_),
                             smsg::MapInfo::kNormal};
  // Encoded once, as the same bytes go to all the others; the messages coming back to the newcomer
  // differ per player and are built in the loop.
  const std::vector<int8_t> bytes = smsg::payloadOf(mine);
  size_t n = 0;
  forOthers(e, [&](Entry& o) {
    o.connection->send(code(smsg::CharEnter::kCommand), bytes);
    send(*e.connection, smsg::CharEnter{o.charID, smsg::CharEnter::kNoClan, lookOf(o.character, o.x, o.y, fightMode_),
                                        smsg::MapInfo::kNormal});
    ++n;
  });
  if (n) plat::logInfo("#", connectionId, " ", e.character.name, ": sees and is seen by ", n, " in map ", e.map,
                       " zone ", e.zone);
}

size_t Players::moved(int connectionId, int x, int y) {
  auto it = entries_.find(connectionId);
  if (it == entries_.end()) return 0;
  Entry& e = it->second;
  // The position is stored even while the player is hidden, so shown later announces the latest
  // place.
  e.x = x;
  e.y = y;
  if (!e.shown) return 0;
  const std::vector<int8_t> bytes =
      smsg::payloadOf(smsg::CharMoved{e.charID, static_cast<int16_t>(x), static_cast<int16_t>(y)});
  size_t n = 0;
  forOthers(e, [&](Entry& o) {
    o.connection->send(code(smsg::CharMoved::kCommand), bytes);
    ++n;
  });
  return n;
}

void Players::leave(int connectionId) {
  auto it = entries_.find(connectionId);
  if (it == entries_.end()) return;
  // A copy, because erase destroys the entry whose map, zone and id are still needed. With the
  // entry gone, the loop below cannot meet the leaver itself.
  const Entry e = it->second;
  entries_.erase(it);
  if (!e.shown) return;
  const std::vector<int8_t> bytes = smsg::payloadOf(smsg::CharLeave{e.charID});
  size_t n = 0;
  for (auto& [id, o] : entries_) {
    if (!o.shown || o.map != e.map || o.zone != e.zone) continue;
    o.connection->send(code(smsg::CharLeave::kCommand), bytes);
    ++n;
  }
  if (n) plat::logInfo("#", connectionId, " ", e.character.name, ": left the sight of ", n);
}

void Players::moveTo(int connectionId, int map, int zone, int x, int y) {
  auto it = entries_.find(connectionId);
  if (it == entries_.end()) return;
  // Copied before leave erases the stored entry, which still has the old map and zone, so the old
  // watchers get the message. The copy goes back hidden, and the new zone learns of the player
  // when shown is called again.
  Entry e = it->second;
  leave(connectionId);
  e.map = map;
  e.zone = zone;
  e.x = x;
  e.y = y;
  e.shown = false;
  entries_[connectionId] = e;
}

size_t Players::watchers(int connectionId) const {
  auto it = entries_.find(connectionId);
  if (it == entries_.end() || !it->second.shown) return 0;
  size_t n = 0;
  for (const auto& [id, o] : entries_)
    n += &o != &it->second && o.shown && o.map == it->second.map && o.zone == it->second.zone;
  return n;
}

}  // namespace rs::world
