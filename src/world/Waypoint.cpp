/*
 * Takes the player through a map's exits and doors, on contact or by a tap on a label. update()
 * refreshes which labels are in sight and steers a pending walk; tapLabel() passes a tap to
 * perform(), which requests the change or starts such a walk. Changes go through requestChange(),
 * which ends by locking the keys and raising ischangingMap, so further attempts are refused. Doors
 * count only while labelShown is set, so update() has to run before they can be entered.
 */
#include "world/Waypoint.h"

#include <cstdlib>

#include "requests/Service.h"
#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "world/Char.h"
#include "world/PlayInfo.h"
#include "world/TileMap.h"

namespace rs {

namespace {

constexpr int kWalkFrames = 400;  // ~8 s: a walk that has not arrived by then is given up

const mFont* labelFont() { return mFont::S().tahoma_7b_white; }

// The door an enter-exit check finds: isEnter, the given offline kind, holding the player,
// its label in sight.
const Waypoint* doorAt(const Char& me, bool offline) {
  // The first steps of the first task keep the player on its home map.
  const auto& task = PlayInfo::S().taskMaint;
  if (task && task->taskId == 0 && task->index < 6) return nullptr;
  for (const Waypoint& w : TileMap::S().vGo)
    if (w.isEnter && w.isOffline == offline && w.contains(me.cx, me.cy) && w.labelShown) return &w;
  return nullptr;
}

void lockForChange() {
  Char::Statics& cs = Char::S();
  cs.ischangingMap = true;
  cs.isLockKey = true;
  CanvasState::clearKeyHold();
  CanvasState::clearKeyPressed();
  PlayInfo::showWait();
  // Drops a pending tap walk, which would otherwise go on steering the player during the change.
  Waypoint::S().walk.reset();
}

}  // namespace

bool Waypoint::isInWaypoint(const Char& me) {
  const TileMap::Statics& m = TileMap::S();
  // On the air maps the lowest 48 pixels, two tile rows, count as an exit in themselves, before
  // the teleport and plane tests.
  if (TileMap::isInAirMap() && me.cy >= m.pxh - 48) return true;
  if (me.isTeleport || me.isUsePlane) return false;
  for (const Waypoint& w : m.vGo) {
    if (m.mapID == 47 || TileMap::isInAirMap()) {
      // On an air map a nonzero cTypePk answers false at once, without trying the remaining exits.
      if (me.cy <= w.minY + w.maxY && w.minX < me.cx && me.cx < w.maxX)
        return !(TileMap::isInAirMap() && me.cTypePk != 0);
    }
    // Doors with isEnter are left out: they are found by doorAt() and need a deliberate entry.
    if (!w.isEnter && w.contains(me.cx, me.cy)) return true;
  }
  return false;
}

const Waypoint* Waypoint::isInEnterOfflinePoint(const Char& me) { return doorAt(me, true); }
const Waypoint* Waypoint::isInEnterOnlinePoint(const Char& me) { return doorAt(me, false); }

void Waypoint::requestChange(Char& me, bool offline) {
  // Stopped where the report says: a run or a tap walk would carry the body on.
  me.cvx = 0;
  me.currentMovePoint.reset();
  // The position goes out before the request, and after the movement is cleared, so the report
  // matches where the player stays.
  me.reportPosition();
  if (offline)
    Service::gI().getMapOffline();
  else
    Service::gI().requestChangeMap();
  lockForChange();
}

bool Waypoint::enterDoorUnder(Char& me) {
  if (!me.isMe() || Char::S().ischangingMap || Char::isLoadingMap()) return false;
  if (isInEnterOfflinePoint(me)) {
    requestChange(me, true);
    return true;
  }
  if (isInEnterOnlinePoint(me)) {
    requestChange(me, false);
    return true;
  }
  return false;
}

bool Waypoint::checkExit(Char& me) {
  if (!me.isMe() || Char::S().ischangingMap || Char::isLoadingMap()) return false;
  if (!isInWaypoint(me)) return false;
  // The training maps are left without the server's map change.
  requestChange(me, TileMap::isTrainingMap());
  return true;
}

void Waypoint::perform(int action) const {
  Char& me = Char::myCharz();
  if (Char::S().ischangingMap) return;
  Statics& s = S();
  s.walk.reset();
  const auto& go = TileMap::S().vGo;
  // The index comes from the address, so perform() must be called on an element of vGo and not on
  // a copy.
  const int index = static_cast<int>(this - go.data());
  if (action == kWalkOut) {
    // A tall exit is aimed at its middle: minY 100 and maxY 172 give 136. One no taller than a
    // tile uses maxY.
    const int y = maxY - minY > TileMap::size ? (minY + maxY) / 2 : maxY;
    // With no follow-up action, arriving only reports the position.
    s.walk = Walk{(minX + maxX) / 2, y, index, 0, 0};
    me.cdir = s.walk->x >= me.cx ? 1 : -1;
    me.reportPosition();
    return;
  }
  if (action != kEnter) return;
  if (isInEnterOfflinePoint(me) == this) {
    requestChange(me, true);
  } else if (isInEnterOnlinePoint(me) == this) {
    requestChange(me, false);
  } else {
    // Not at the door yet: walk to its middle, and update() calls perform(kEnter) again on
    // arrival.
    s.walk = Walk{(minX + maxX) / 2, maxY, index, kEnter, 0};
    me.cdir = s.walk->x >= me.cx ? 1 : -1;
  }
}

void Waypoint::labelBox(int& x, int& y, int& w, int& h) const {
  const mFont* f = labelFont();
  // Without a font the width is estimated at 6 pixels per byte of the name.
  w = (f ? f->getWidth(name) : 6 * static_cast<int>(name.size())) + 8;
  h = (f ? f->getHeight() : 10) + 4;
  x = labelCentred ? labelX - w / 2 : labelX;
  // The camera never shows the outermost tile column: a label at an edge exit stays inside.
  const int edge = TileMap::size + 2;
  // With pxw 480, a 60-pixel label at x 450 moves to 480 - 26 - 60 = 394. The left limit is
  // applied last, so it wins for a label too wide for both.
  if (x + w > TileMap::S().pxw - edge) x = TileMap::S().pxw - edge - w;
  if (x < edge) x = edge;
  y = labelY - h;
  if (y < 0) y = 0;
}

void Waypoint::update() {
  const Camera& cam = Camera::S();
  for (Waypoint& w : TileMap::S().vGo) {
    int x, y, bw, bh;
    w.labelBox(x, y, bw, bh);
    w.labelShown = x + bw >= cam.cmx && x <= cam.cmx + cam.gW && y + bh >= cam.cmy && y <= cam.cmy + cam.gH;
  }
  Statics& s = S();
  if (!s.walk) return;
  Char& me = Char::myCharz();
  const auto& go = TileMap::S().vGo;
  // The exit index is checked again each time, since vGo may have changed since the walk began.
  // The frame count rises inside this test, once per call.
  if (Char::S().ischangingMap || s.walk->exit < 0 || static_cast<size_t>(s.walk->exit) >= go.size() ||
      ++s.walk->frames > kWalkFrames) {
    s.walk.reset();
    return;
  }
  const int dx = s.walk->x - me.cx;
  // Closer than one step counts as arrived; walking on could overshoot and turn back and forth.
  if (std::abs(dx) > me.cspeed) {
    me.holdDirection(dx > 0 ? 1 : -1);
    return;
  }
  // Copied and cleared first, because perform() resets the walk and may set a new one.
  const Walk done = *s.walk;
  s.walk.reset();
  me.reportPosition();
  if (done.then != 0) go[static_cast<size_t>(done.exit)].perform(done.then);
}

void Waypoint::paintLabels(mGraphics& g) {
  const mFont* f = labelFont();
  if (!f) return;
  for (const Waypoint& w : TileMap::S().vGo) {
    if (!w.labelShown) continue;
    int x, y, bw, bh;
    w.labelBox(x, y, bw, bh);
    // Doors entered by command and plain exits get different background colours.
    g.fillRect(x, y, bw, bh, w.command == kEnter ? 0x3a2a10 : 0x102a3a, 170);
    g.setColor(0xf0e0a0);
    g.drawRect(x, y, bw - 1, bh - 1);
    f->drawString(g, w.name, x + bw / 2, y + 2, mFont::CENTER);
  }
}

bool Waypoint::tapLabel(int x, int y) {
  for (const Waypoint& w : TileMap::S().vGo) {
    if (!w.labelShown) continue;
    int bx, by, bw, bh;
    // The same box that paintLabels() draws. Where boxes overlap, the first exit in vGo takes the
    // tap.
    w.labelBox(bx, by, bw, bh);
    if (x >= bx && x < bx + bw && y >= by && y < by + bh) {
      w.perform(w.command);
      return true;
    }
  }
  return false;
}

}  // namespace rs
