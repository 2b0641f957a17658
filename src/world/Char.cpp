/*
 * Moves and draws a character on the tile map, one step per update call. Update switches on
 * statusMe; the step for that state moves cx and cy, picks the body frame cf and may hand over to
 * another state. The player's own character follows keys or a tapped target and reports its
 * position to the server, while the others work through a queue of reported points. The counters
 * cp1, cp2 and cp3 are shared between states with different meanings, so a change of state has to
 * reset the ones the next state reads.
 */
#include "world/Char.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

#include "content/CharInfo.h"
#include "content/Races.h"
#include "content/WorldAssets.h"
#include "requests/Service.h"
#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "ui/Image.h"
#include "ui/SmallImage.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "world/GameScr.h"
#include "world/Templates.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"

namespace rs {

namespace ci = content::charinfo;

namespace {

// Rounds down to the tile's edge. Integer division truncates towards zero, so a small negative v
// gives 0 and not the tile before it.
int tile(int v) { return v / TileMap::size * TileMap::size; }
bool groundAt(int x, int y) { return (TileMap::tileTypeAtPixel(x, y) & TileMap::T_TOP) == TileMap::T_TOP; }

// The part of `id` when the parts table has a row for it.
const Part* partOf(int id) {
  // Null covers -1, the value for nothing worn, as well as ids past the table; the painters skip
  // such a part.
  const std::vector<Part>& parts = Templates::S().parts;
  return id >= 0 && static_cast<size_t>(id) < parts.size() ? &parts[static_cast<size_t>(id)] : nullptr;
}

}  // namespace

// Hands out the canvas state's own flag by reference, so assigning through it changes the flag for
// everyone.
bool& Char::isLoadingMap() { return CanvasState::S().isLoadingMap; }

void Char::setDefaultPart() {
  // The creation screen's preview parts are the races' unclothed look.
  if (cgender < 0 || cgender >= content::kRaces) {
    body = leg = -1;
    return;
  }
  body = static_cast<int16_t>(content::defaultBody[static_cast<size_t>(cgender)]);
  leg = static_cast<int16_t>(content::defaultLeg[static_cast<size_t>(cgender)]);
}

void Char::applyInfo(const smsg::CharInfo& info) {
  clevel = info.clevel;
  isInvisiblez = info.isInvisiblez;
  cTypePk = info.cTypePk;
  classId = info.classId;
  // Cleared first, so that a class id outside the table leaves no class rather than the previous
  // one.
  nClass.reset();
  const std::vector<NClass>& classes = Templates::S().skills.nClasss;
  if (info.classId >= 0 && static_cast<size_t>(info.classId) < classes.size())
    nClass = classes[static_cast<size_t>(info.classId)];
  cgender = info.cgender;
  head = info.head;
  // The marker name is swapped for "$", which paint() does not draw.
  isOwnNewPet = info.cName == smsg::CharInfo::kOwnNewPet;
  cName = isOwnNewPet ? "$" : info.cName;
  cHP = cHPShow = info.cHP;
  cHPFull = info.cHPFull;
  // Standing near the bottom of the map as the look arrives: it lifts off (a new arrival).
  isFlyUp = TileMap::S().pxh > 0 && cy >= TileMap::S().pxh - 100;
  body = info.body;
  leg = info.leg;
  bag = info.bag;
  cx = xSd = info.cx;
  cy = ySd = info.cy;
  eff5BuffHp = info.eff5BuffHp;
  eff5BuffMp = info.eff5BuffMp;
  vEff.clear();
  for (const smsg::CharEffect& e : info.effects) vEff.push_back({e.templateId, e.timeStart, e.timeLength, e.param});
  // Nothing worn: the race's own parts.
  if (cgender >= 0 && cgender < content::kRaces) {
    if (body < 0) body = static_cast<int16_t>(content::defaultBody[static_cast<size_t>(cgender)]);
    if (leg < 0) leg = static_cast<int16_t>(content::defaultLeg[static_cast<size_t>(cgender)]);
  }
  isShadown = true;
  // A character that arrives without HP starts out lying dead, with no death flight.
  if (cHP <= 0) statusMe = A_DEAD;
}

void Char::placeAt(int x, int y) {
  // The sent position is set along with the real one, so the distance checks see no movement and
  // send no report for the placement.
  cx = cxSend = cxFocus = xSd = x;
  cy = cySend = cyFocus = ySd = y;
}

// ---- the state machine ----

void Char::update() {
  tick = (tick + 1) % 100;
  if (shadowLife > 0) --shadowLife;
  // Input comes before the state's step: what the tapped target or the next reported point sets in
  // statusMe and the speeds takes effect in the switch of this same frame. The others look at
  // their points only while idle or standing, so a run or jump under way is not cut short here.
  if (isMe()) {
    updateMe();
  } else if (statusMe == A_NOTHING || statusMe == A_STAND) {
    followMovePoints();
  }
  switch (statusMe) {
    case A_STAND: updateCharStand(); break;
    case A_RUN: updateCharRun(); break;
    case A_JUMP: updateCharJump(); break;
    case A_FALL: updateCharFall(); break;
    case A_DEADFLY: updateCharDeadFly(); break;
    case A_NOTHING: updateCharNothing(); break;
    case A_AUTOJUMP: updateCharAutoJump(); break;
    case A_FLY: updateCharFly(); break;
    case SKILL_STAND: updateSkillStand(); break;
    case A_DEAD: updateCharDead(); break;
    case A_RESETPOINT: updateResetPoint(); break;
    default: break;  // attacking, hit, casting in the air, hidden: no movement step
  }
  updateSkill();
  // After the movement, so the shadow belongs to this frame's position.
  updateShadowPoint();
  if (cmtoChar) {
    // The camera looks ahead in the facing direction unless the touch pad steers.
    Camera& cam = Camera::S();
    cam.cmtoX = cx - cam.gW2 + (CanvasState::S().isTouchControl ? 0 : cdir * cam.gW6);
    cam.cmtoY = cy - cam.gH23;
  }
}

void Char::updateMe() {
  dropStaleFocus();
  const TileMap::Statics& m = TileMap::S();
  // Keeps the body 10 pixels inside the map's sides. The right edge is applied only when the map
  // is wider than 20 pixels, as the two limits would otherwise cross.
  if (cx < 10) {
    cx = 10;
    cvx = 0;
  } else if (m.pxw > 20 && cx > m.pxw - 10) {
    cx = m.pxw - 10;
    cvx = 0;
  }
  if (Waypoint::checkExit(*this)) return;
  // Both axes are summed: 40 across and 30 up make 70 and are reported. Falls are left to the
  // landing, which sends its own report.
  if (statusMe != A_FALL && std::abs(cx - cxSend) + std::abs(cy - cySend) >= 70 && cy <= cySend) reportPosition();
  // Before updateTapToMove, which would otherwise still act on the target.
  if (isLockMove) currentMovePoint.reset();
  updateTapToMove();
  searchFocus();
}

void Char::holdDirection(int dir) {
  if (dir == 0) return;
  cdir = dir > 0 ? 1 : -1;
  // The run and fly steps of the player's own character take 1 off cvx each frame, so a held key
  // has to call this every frame to keep the speed.
  if (statusMe == A_FLY) {
    // Flying, a held direction keeps the flight going that way.
    cvx = cdir * cspeed;
    return;
  }
  if (statusMe != A_STAND && statusMe != A_RUN) return;
  cvx = cdir * cspeed;
  statusMe = A_RUN;
}

void Char::pressUp(int dir) {
  if (statusMe == A_FLY) {
    if (!canFly) return;
    // A new push is given only once the climb has slowed to 3 or less; a faster one is left alone.
    if (cvy >= -3) {
      ++cp1;
      cvy = -7;
    }
    if (dir != 0) {
      cdir = dir > 0 ? 1 : -1;
      cvx = cdir * cspeed;
    }
    return;
  }
  if ((statusMe != A_STAND && statusMe != A_RUN) || !groundAt(cx, cy)) return;
  // Brings the server's height up to date before the jump starts changing it.
  if (std::abs(cy - cySend) >= 25) reportPosition();
  currentMovePoint.reset();
  // updateCharJump adds cvy and then raises it by 1, so an unobstructed jump lasts ten frames and
  // climbs 10 + 9 + ... + 1 = 55 pixels.
  cvy = -10;
  statusMe = A_JUMP;
  cp1 = 0;
  cvx = 0;
  if (dir != 0) {
    cdir = dir > 0 ? 1 : -1;
    cvx = cdir * 4;
  }
}

bool Char::reportPosition() {
  Service::MoveState s;
  s.cx = cx;
  s.cy = cy;
  s.cxSend = cxSend;
  s.cySend = cySend;
  s.cdir = cdir;
  s.statusMe = statusMe;
  s.cdirSend = cdirSend;
  s.statusMeSend = statusMeSend;
  s.isTeleport = isTeleport;
  s.onSolidTile = groundAt(cx, cy);
  s.flyingWithoutMount = statusMe == A_FLY && !isMount;
  s.isMonkey = isMonkey;
  s.cMP = cMP;
  s.cMPGoc = cMPGoc;
  // On false nothing is copied back. The sent position stays old, so the distance checks go on
  // measuring from the last report that succeeded.
  if (!Service::gI().charMove(s)) return false;
  cxSend = s.cxSend;
  cySend = s.cySend;
  cdirSend = s.cdirSend;
  statusMeSend = s.statusMeSend;
  cMP = s.cMP;
  return true;
}

// Looks one tile below the top of the head, not above it, so the ceiling counts once the head has
// entered it.
bool Char::ceilingAbove() const { return TileMap::tileTypeAt(cx, cy - ch + TileMap::size, TileMap::T_CEILING); }

void Char::applyBridge() {
  if (!isMe() || CanvasState::S().lowGraphic) return;
  if (!TileMap::tileTypeAt(cx, cy, TileMap::T_BRIDGE)) return;
  // The piece under the feet sinks a pixel; its neighbours come back up.
  TileMap::setTileTypeAtPixel(cx, cy, TileMap::T_BRIDGE_DOWN);
  // Feet resting on a tile's edge belong to the lower tile; the sample 2 pixels up reaches the one
  // above.
  TileMap::setTileTypeAtPixel(cx, cy - 2, TileMap::T_BRIDGE_DOWN);
  for (int side : {-TileMap::size, TileMap::size}) {
    TileMap::killTileTypeAt(cx + side, cy, TileMap::T_BRIDGE_DOWN);
    TileMap::killTileTypeAt(cx + side, cy - 2, TileMap::T_BRIDGE_DOWN);
  }
}

void Char::updateCharStand() {
  isAttFly = false;
  if (++cp1 >= 31) cp1 = 0;
  // In each 15 counts the first 5 show kStand0 and the other 10 kStand1.
  cf = cp1 % 15 > 4 ? ci::kStand1 : ci::kStand0;
  cvx = cvy = 0;
  applyBridge();
  // Another character that has stood for 51 frames forgets its target, so a point that was never
  // reached does not hold up the queue.
  if (!isMe() && ++cp3 >= 51) {
    currentMovePoint.reset();
    cp3 = 0;
  }
}

int Char::distanceToPoint() const { return currentMovePoint ? std::abs(currentMovePoint->xEnd - cx) : 0; }

void Char::updateCharRun() {
  const int m = (isMonkey == 1 && !isMe()) ? 2 : 1;
  ty = 0;
  // Kept from before the step: if the distance has grown afterwards, the character has run past
  // its target.
  const int before = distanceToPoint();
  if (++cp1 >= 10) {
    cp1 = 0;
    cBonusSpeed = 0;
  }
  // cp1 runs from 0 to 9, so five running frames are shown for two updates each.
  cf = cp1 / 2 + ci::kRunFirst;
  // Water halves the step.
  if (TileMap::tileTypeAt(cx, cy - 1, TileMap::T_WATER))
    cx += (cvx * m) >> 1;
  else
    cx += cvx * m;
  // Walls at head height stop the body at the wall's face.
  const int head = cy - chh;
  bool wall = false;
  if (cdir == 1 && TileMap::tileTypeAt(cx + chw, head, TileMap::T_WALL_RIGHT)) {
    // Puts the body's right side exactly on the left face of the wall tile; the other branch adds
    // a tile to reach the right face.
    cx = tile(cx + chw) - chw;
    wall = true;
  } else if (cdir == -1 && TileMap::tileTypeAt(cx - chw - 1, head, TileMap::T_WALL_LEFT)) {
    cx = tile(cx - chw - 1) + TileMap::size + chw;
    wall = true;
  }
  if (wall) {
    cvx = 0;
    if (!isMe()) {
      // Back to idle, so that the next update goes through followMovePoints again instead of
      // running into the wall.
      statusMe = A_NOTHING;
      cp3 = 0;
      return;
    }
  }
  if (isMe()) {
    // Released keys let the speed run out; holding one sets it again every frame.
    if (cvx > 0) --cvx;
    else if (cvx < 0) ++cvx;
    if (cvx == 0) {
      // Reported only if x has changed since the last report, so stopping on the spot sends
      // nothing.
      if (cx != cxSend) reportPosition();
      statusMe = A_STAND;
      cBonusSpeed = 0;
    }
  }
  if (!groundAt(cx, cy)) {
    if (isMe()) {
      // Sent before the state changes, so the report still carries the edge the fall starts from
      // and the running state.
      reportPosition();
      cf = ci::kJump;
      delayFall = 0;
      statusMe = A_FALL;
      cvx = 3 * cdir;
      cp2 = 0;
    } else {
      statusMe = A_NOTHING;
      cp3 = 0;
    }
    return;
  }
  // Example: 3 pixels short and moving 8 leaves it 5 past; 5 > 3, so it stops. followMovePoints
  // then snaps it onto the point.
  if (!isMe() && currentMovePoint && distanceToPoint() > before) {
    statusMe = A_NOTHING;
    cp3 = 0;
    return;
  }
  applyBridge();
}

int Char::stepTowardsPoint(int step) {
  if (isMe() || !currentMovePoint) return step;
  const int rest = currentMovePoint->xEnd - cx;
  // Never steps past the target, and takes the direction from the target rather than from the sign
  // of step: a step of -6 with the point 4 pixels to the right gives +4. The player's own
  // character gets its step back unchanged.
  const int size = std::min(std::abs(step), std::abs(rest));
  return rest >= 0 ? size : -size;
}

// Pushes the body out of a wall at foot level while jumping or falling. The 12-pixel limit applies
// it only while the centre is near the face it came from; deeper inside, the body is not moved.
void Char::wallsAtFeet() {
  if (cdir == 1 && TileMap::tileTypeAt(cx + chw, cy - 1, TileMap::T_WALL_RIGHT) && cx <= tile(cx + chw) + 12) {
    cx = tile(cx + chw) - chw;
    cvx = 0;
  } else if (cdir == -1 && TileMap::tileTypeAt(cx - chw, cy - 1, TileMap::T_WALL_LEFT) &&
             cx >= tile(cx - chw) + 12) {
    cx = tile(cx - chw + TileMap::size) + chw;
    cvx = 0;
  }
}

void Char::updateCharJump() {
  cx += stepTowardsPoint(cvx);
  cy += cvy;
  bool top = false;
  if (cy < 0) {
    cy = 0;
    top = true;
  }
  // Speed 0 marks the top of the arc, whether it ran out or the map's upper edge was hit.
  if (++cvy >= 0 || top) cvy = 0;
  wallsAtFeet();
  if (cvy == 0) {
    // At the top the player's own character goes over to flight, while the others turn idle and
    // pick up their points again.
    if (isMe() || isAttFly) {
      setCharFallFromJump();
    } else {
      statusMe = A_NOTHING;
      cvx = cvy = 0;
      cp3 = 0;
    }
  }
  if (Waypoint::checkExit(*this)) return;
  // Runs after the top-of-arc case and overrides it: a head against the ceiling falls, even if
  // flight was just chosen.
  if (statusMe != A_RESETPOINT && (ceilingAbove() || top)) {
    cp2 = 0;
    statusMe = A_FALL;
    cvy = 1;
    cp1 = 0;
    delayFall = 0;
    cy = tile(std::max(cy, 0) + 25);
    if (isMe()) CanvasState::clearKeyHold();
  }
  cf = ci::kJump;
  if (!isMe() && currentMovePoint && cy < currentMovePoint->yEnd && statusMe == A_JUMP) {
    statusMe = A_NOTHING;
    cp3 = 0;
  }
}

void Char::setCharFallFromJump() {
  // The state entered is flight, not falling. The height is saved before cy is moved to 12 pixels
  // below its tile's edge; updateCharFall later uses it to refuse a landing on a tile above that
  // height.
  statusMe = A_FLY;
  cp2 = 0;
  cvy = 0;
  cp1 = 0;
  cyStartFall = cy;
  cvx = 4 * cdir;
  cy = tile(cy) + 12;
  if (isMe()) reportIfFlownFar();
}

void Char::reportIfFlownFar() {
  // Limits how often flight is reported: over 96 pixels across, or 25 up or down, since the last
  // report.
  if (std::abs(cx - cxSend) > 96 || std::abs(cy - cySend) >= 25) reportPosition();
}

// Looks for ground at tile steps down to 144 pixels. If there is some, the fall starts at once; if
// not, or if the map's bottom comes first, the character hovers for 40 frames.
void Char::checkDelayFallIfTooHigh() {
  const int bottom = TileMap::S().tmh * TileMap::size - TileMap::size;
  for (int d = 0; d <= 144; d += TileMap::size) {
    if (cy + d > bottom) break;
    if (groundAt(cx, cy + d)) return;
  }
  delayFall = 40;
}

void Char::updateCharFly() {
  const int m = (isMonkey == 1 && !isMe()) ? 2 : 1;
  if (statusMe != A_RESETPOINT && (ceilingAbove() || cy < 0)) {
    // Keeps the head from rising above the map, as ch is the distance from feet to head.
    cy = std::max(cy, ch);
    cvx = 0;
    cp2 = 0;
    cf = ci::kJump;
    statusMe = A_FALL;
    currentMovePoint.reset();
    return;
  }
  if (++cp1 >= 9) {
    cp1 = 0;
    // The others' flight speed lasts for one count of 9 and is then dropped; the line for speeds
    // up to 1 below replaces it with a slow drift.
    if (!isMe()) cvx = cvy = 0;
    cBonusSpeed = 0;
  }
  cf = ci::kFly;
  const bool tapped = isMe() && currentMovePoint.has_value();
  if (isMe() && std::abs(cvx) <= 4) {
    if (tapped) {
      const int dx = std::abs(currentMovePoint->xEnd - cx), dy = std::abs(currentMovePoint->yEnd - cy);
      // Mostly sideways gets the flying pose: 200 across and 10 up passes since 200 > 100, and 60
      // by 40 passes the second test. 40 by 40 shows the jump pose.
      cf = (dx > 10 * dy || (dy >= 33 && dx >= 49 && dx > dy)) ? ci::kFly : ci::kJump;
    } else {
      cf = ci::kJump;
    }
  }
  if (!isMe()) {
    if (std::abs(cvx) <= 1) cvx = 2 * m * cdir;
    if (cvy != 0) cf = ci::kJump;
    // Thirty-three slow frames with no new flight end in a fall. cp2 is the counter, so whoever
    // starts a flight has to zero it.
    if (std::abs(cvx) <= 2 && ++cp2 >= 33) {
      statusMe = A_FALL;
      cvx = cvy = 0;
      return;
    }
  }
  const bool wallRight = cdir == 1 && TileMap::tileTypeAt(cx + chw, cy - 1, TileMap::T_WALL_RIGHT);
  const bool wallLeft = cdir == -1 && TileMap::tileTypeAt(cx - chw - 1, cy - 1, TileMap::T_WALL_LEFT);
  if (wallRight || wallLeft) {
    cx = wallRight ? tile(cx + chw) - chw : tile(cx - chw - 1) + TileMap::size + chw;
    cvx = 0;
    // With no climb left the wall cannot be passed, so the target is dropped; while rising it is
    // kept, as the character may still get over.
    if (cvy == 0) currentMovePoint.reset();
  }
  cx += cvx * m;
  cy += cvy * m;
  if (isMe() && !tapped && std::abs(cvx) <= 4) {
    // A press of the up key lifts for the frame it is held; hovering holds the height.
    cvy = std::clamp(cvy, 0, 16);
  }
  if (!isMount && cvy == 0) {
    ++ty;
    ++wt;
    // The hover offset fy moves one pixel a frame and turns round every 10, a 10-pixel swing that
    // leaves cy alone. After 21 such frames the fall to come gets a 10-frame delay.
    fy += wy ? -1 : 1;
    if (wt >= 10) {
      wt = 0;
      wy = !wy;
    }
    if (ty >= 21) delayFall = 10;
  }
  if (!isMe()) return;
  if (cvx > 0) --cvx;
  else if (cvx < 0) ++cvx;
  if (cvx == 0 && cvy == 0) {
    statusMe = A_FALL;
    // Only after statusMe is set to falling: the delay chosen here is used up by updateCharFall.
    checkDelayFallIfTooHigh();
    reportPosition();
  }
  if (groundAt(cx, cy + 20) || groundAt(cx, cy + 40)) {
    // Near the ground the hover delay is cancelled, so the character lands straight away. Clearing
    // cyStartFall lifts the limit on which tile it may land on.
    if (cvy == 0) delayFall = 0;
    cyStartFall = 0;
    cvx = cvy = 0;
    statusMe = A_FALL;
  }
  reportIfFlownFar();
}

void Char::updateCharFall() {
  // While someone holds the character, gravity and landing are both suspended.
  if (holder) return;
  ty = 0;
  const TileMap::Statics& m = TileMap::S();
  // The bottom of the map counts as floor, even without a ground tile there.
  if (cy + 4 >= m.pxh) {
    statusMe = A_STAND;
    cvx = cvy = 0;
    cp3 = 0;
    return;
  }
  // Landing on a tile's top edge.
  if (cy % TileMap::size == 0 && groundAt(cx, cy)) {
    delayFall = 0;
    cvx = cvy = 0;
    if (isMe()) {
      if (cy - cySend >= 1 || cx != cxSend) reportPosition();
      statusMe = A_STAND;
      cp1 = cp2 = cp3 = 0;
    } else {
      statusMe = A_NOTHING;
      cf = 0;
    }
    return;
  }
  if (delayFall > 0) {
    --delayFall;
    // Bobs while waiting: in ten frames six go up and four down. A delay of 40 therefore lifts the
    // character by 24 - 16 = 8 pixels before it drops.
    cy += delayFall % 10 < 6 ? -1 : 1;
    return;
  }
  cx += stepTowardsPoint(cvx);
  cvy = std::min(cvy + 1, 8);
  cy += cvy;
  wallsAtFeet();
  // The landing looks 3 pixels ahead and needs a speed of 4, which a fall from rest reaches on its
  // fourth frame. A non-zero cyStartFall also requires the tile to lie level with or below the
  // height where the fall began.
  if (cvy >= 4 && (cyStartFall == 0 || cyStartFall <= tile(cy + 3)) && groundAt(cx, cy + 3)) {
    cy = tile(cy + 3);
    cvx = cvy = 0;
    if (isMe()) {
      cyStartFall = 0;
      statusMe = A_STAND;
      cp3 = 0;
      reportPosition();
    } else {
      statusMe = A_NOTHING;
      cf = 0;
    }
    return;
  }
  cf = ci::kFall;
  if (!isMe()) {
    if (groundAt(cx, cy + 1)) cf = 0;
    // Sunk past the target's height, so the rest of the way is left to followMovePoints.
    if (currentMovePoint && cy > currentMovePoint->yEnd) {
      statusMe = A_NOTHING;
      cp3 = 0;
    }
  }
}

void Char::updateCharNothing() {
  if (isInjure > 0) {
    --isInjure;
    // Hurt in flight, it keeps drifting at its old speed; on the ground it alternates between
    // frames 0 and 1.
    if (statusBeforeNothing == A_FLY) {
      cx += cvx;
    } else if (cf <= 1) {
      if (++cp1 >= 11) cp1 = 0;
      cf = cp1 < 7 ? 1 : 0;
    }
  } else if (isMe() || !currentMovePoint) {
    cf = 0;
  }
  // The jump and fall frames are exempt because followMovePoints sets them while it glides a
  // character through the air; without the test each glide would turn into a fall.
  if (cf != ci::kJump && cf != ci::kFall && !groundAt(cx, cy + 1)) {
    statusMe = A_FALL;
    cvx = cvy = 0;
    cf = ci::kJump;
    return;
  }
  if (isMe()) return;
  ++cp3;
  // moveTo sets cp3 to 0, so these limits count frames since the last reported point: from 11 on
  // the character sinks 5 pixels a frame to the ground, and at 51 it forgets its target.
  if (cp3 >= 11) {
    if (!groundAt(cx, cy + 1)) cy += 5;
    else if (!currentMovePoint) cf = 0;
  }
  if (cp3 >= 51) {
    currentMovePoint.reset();
    cp3 = 0;
  }
}

// Thrown back, and the reset point: each frame a quarter of the way to (cp2, cp3), along an
// upward arc for the first frames.
bool Char::flyTowardsLanding() {
  cx += (cp2 - cx) / 4;
  // With cp1 starting from 0, the first seven frames rise 9, 8, ... 3 pixels, 42 in all.
  if (cp1 < 7) cy += cp1 - 9;
  else cy += (cp3 - cy) / 4;
  ++cp1;
  cf = ci::kThrown;
  // A gap of 3 or less divided by 4 gives 0 and would never close, so that much counts as arrived
  // and the exact point is set below.
  if (std::abs(cx - cp2) > 3 || std::abs(cy - cp3) > 9) return false;
  cx = cp2;
  cy = cp3;
  return true;
}

void Char::updateCharDeadFly() {
  isFreez = false;
  if (isCharge) {
    // Cleared before the call, so the message goes out once and not on each frame of the flight.
    isCharge = false;
    if (isMe()) Service::gI().skill_not_focus(3);
  }
  // deadFly works on its own copy of the position: it is copied in, stepped and copied out, so any
  // change made to cx or cy between frames is respected.
  deadFly.cx = cx;
  deadFly.cy = cy;
  deadFly.step();
  cx = deadFly.cx;
  cy = deadFly.cy;
  cp1 = deadFly.cp1;
  cf = fight::DeadFly::kBodyFrame;
  if (!deadFly.landed) return;
  statusMe = A_DEAD;
  cp1 = 0;
  if (isMe()) reportPosition();
}

void Char::updateCharDead() {
  if (++cp1 > 30) cp1 = 0;
  cf = cp1 % 15 > 4 ? 1 : 0;
}

void Char::updateResetPoint() {
  if (isMe()) {
    currentMovePoint.reset();
    // Repeated on each frame of the flight, so that taps made meanwhile do not start a walk after
    // landing.
    CanvasState::clearAllPointerEvent();
  }
  if (!flyTowardsLanding()) return;
  statusMe = A_STAND;
  cp3 = 0;
  cvx = cvy = 0;
  if (isMe()) {
    S().ischangingMap = false;
    reportPosition();
  }
}

void Char::updateCharAutoJump() {
  cx += cdir * cvx;
  cy += cvyJump;
  // Keeps the value that moved cy this frame. Starting from -4 the jump rises 4 + 3 + 2 + 1 = 10
  // pixels and ends on -1.
  const int old = cvyJump++;
  cf = cp1 == 0 ? ci::kJump : ci::kThrown;
  switch (old) {
    case -4: cf = ci::kFly; break;
    case -3: cf = ci::kRollFirst; break;
    case -2: cf = ci::kRollFirst + 1; break;
    case -1:
      statusMe = A_NOTHING;
      cp3 = 0;
      cf = ci::kRollLast;
      isJump = true;
      cvy = 1;
      cp1 = 0;
      // The next queued point is turned into a fall, so that takeNextMovePoint brings the
      // character down from the jump.
      if (!vMovePoints.empty()) vMovePoints.front().status = MovePoint::kFall;
      break;
    default: break;
  }
}

void Char::updateSkillStand() {
  ++cp1;
  const int head = cy - chh;
  if ((cdir == 1 && TileMap::tileTypeAt(cx + chw, head, TileMap::T_WALL_RIGHT)) ||
      (cdir == -1 && TileMap::tileTypeAt(cx - chw - 1, head, TileMap::T_WALL_LEFT)))
    cvx = 0;
  if (cy > ch && ceilingAbove()) {
    if (groundAt(cx, cy)) {
      cy = tile(cy);
    } else {
      statusMe = A_FALL;
      cvy = 1;
      return;
    }
  }
  cx += cvx;
  cy = std::max(0, cy + cvy);
  // Nothing underneath and no vertical speed left: the skill pose ends and it falls forward at
  // half its walking speed.
  if (cvy == 0 && !groundAt(cx, cy)) {
    statusMe = A_FALL;
    cvx = cdir * (cspeed / 2);
    cp1 = cp2 = 0;
    return;
  }
  // A rise loses 1 a frame, while a descent gains 1 only on every fifth count and stops at 3, so
  // it sinks slowly.
  if (cvy < 0) ++cvy;
  else if (cvy > 0 && cp1 % 5 == 0) cvy = std::min(cvy + 1, 3);
  if (cvy > 0 && groundAt(cx, cy + 3)) {
    cy = tile(cy + 3);
    cvx = cvy = 0;
  }
  if (cvx > 0) --cvx;
  else if (cvx < 0) ++cvx;
}

// ---- the player's tapped target ----

void Char::walkTo(int x, int y, std::function<void()> onArrival) {
  MovePoint p;
  p.xEnd = x;
  p.yEnd = y;
  p.status = MovePoint::kRun;
  currentMovePoint = p;
  // Replaces an earlier command without running it. The command also runs when the walk is given
  // up, so it must not assume that the target was reached.
  endMovePointCommand = std::move(onArrival);
  delayFall = 0;
}

void Char::runEndMovePointCommand() {
  // Moved out and cleared before it is called, so a command that calls walkTo keeps the new
  // command it has just stored.
  std::function<void()> cmd = std::move(endMovePointCommand);
  endMovePointCommand = nullptr;
  if (cmd) cmd();
}

void Char::updateTapToMove() {
  if (!currentMovePoint || statusMe == A_RESETPOINT || statusMe == A_DEAD || statusMe == A_DEADFLY) return;
  const int xEnd = currentMovePoint->xEnd, yEnd = currentMovePoint->yEnd;
  auto giveUp = [&] {
    currentMovePoint.reset();
    cvx = cvy = 0;
    runEndMovePointCommand();
  };
  // Within 16 pixels both ways counts as there: x is moved half of what is left and y is set
  // exactly.
  if (std::abs(cx - xEnd) <= 16 && std::abs(cy - yEnd) <= 16) {
    cx = (cx + xEnd) / 2;
    cy = yEnd;
    giveUp();
    if (groundAt(cx, cy)) {
      statusMe = A_STAND;
      reportPosition();
    } else {
      // A target in the air ends in a hover, not a drop.
      setCharFallFromJump();
    }
    return;
  }
  cdir = xEnd > cx ? 1 : -1;
  const bool onGround = groundAt(cx, cy);
  if (onGround) {
    statusMe = A_RUN;
    cvx = cdir * cspeed;
    cvy = 0;
    if (std::abs(cx - xEnd) <= 10) {
      // The target is below, but there is ground beside it at this level, so running on would not
      // lead down. It stops here.
      if (yEnd > cy && (groundAt(xEnd + cdir * chw, cy) || groundAt(xEnd + cdir * chw, cy + chh))) {
        statusMe = A_STAND;
        giveUp();
        return;
      }
      // Straight up at the target's x.
      statusMe = A_FLY;
      cx = xEnd;
      cvx = 0;
      cvy = -5;
    }
  } else if (yEnd - cy < 10) {
    // The target is above, level or less than 10 pixels below: climb 5 a frame, and move sideways
    // only while more than 10 pixels off.
    statusMe = A_FLY;
    cvy = -5;
    if (std::abs(cy - yEnd) <= 10) {
      cy = yEnd;
      cvy = 0;
    }
    cvx = std::abs(cx - xEnd) > 10 ? cdir * cspeed : 0;
  } else {
    if (statusMe == A_FLY || statusMe == A_RUN) cvy = 0;
    statusMe = A_FALL;
  }
  // Tested last and at head height, as in updateCharRun, so it can correct the state chosen above.
  const bool wallAhead = cdir == 1 ? TileMap::tileTypeAt(cx + chw, cy - chh, TileMap::T_WALL_RIGHT)
                                   : TileMap::tileTypeAt(cx - chw - 1, cy - chh, TileMap::T_WALL_LEFT);
  if (!wallAhead) return;
  if (yEnd > cy) {
    statusMe = A_FALL;
    giveUp();
    return;
  }
  if (statusMe == A_RUN || (onGround && cvx == 0)) {
    // Over the wall in front.
    statusMe = A_FLY;
    cvx = cdir * cspeed;
    cvy = -5;
  }
}

// ---- the other characters: reported points ----

void Char::moveTo(int toX, int toY, int type) {
  // Too far to animate, or too far behind: put straight there.
  if (type == 1 || std::abs(toX - cx) > 100 || std::abs(toY - cy) >= 301 || vMovePoints.size() >= kMaxMovePoints) {
    // The place it left is remembered for 10 frames; update() counts shadowLife down.
    shadowX = cx;
    shadowY = cy;
    shadowLife = 10;
    cx = toX;
    cy = toY;
    vMovePoints.clear();
    currentMovePoint.reset();
    cp3 = 0;
    statusMe = A_NOTHING;
    cf = ci::kPlaced;
    return;
  }
  const int dx = toX - cx, dy = toY - cy;
  MovePoint p;
  p.xEnd = toX;
  p.yEnd = toY;
  // Up to 100 pixels across and 300 up or down is queued and animated; 101 or 301 is placed
  // directly above.
  p.dir = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
  if (dx == 0 && dy == 0) {
    p.status = MovePoint::kStand;
    p.dir = 0;
    cp3 = 0;
  } else if (dy == 0) {
    p.status = MovePoint::kRun;
  } else if (dy < 0) {
    p.status = MovePoint::kJump;
  } else {
    p.status = MovePoint::kFall;
  }
  vMovePoints.push_back(p);
  // Skipped when already idle, so a second point arriving in the same frame does not wipe out the
  // state that came before.
  if (statusMe != A_NOTHING) statusBeforeNothing = statusMe;
  cp3 = 0;
  statusMe = A_NOTHING;
}

void Char::takeNextMovePoint() {
  if (vMovePoints.empty()) return;
  // A copy, because erase makes a reference to the front element invalid.
  const MovePoint p = vMovePoints.front();
  vMovePoints.erase(vMovePoints.begin());
  currentMovePoint = p;
  const int dx = p.xEnd - cx;
  auto face = [&] {
    if (dx > 0) cdir = 1;
    else if (dx < 0) cdir = -1;
  };
  auto fly = [&] {
    statusMe = A_FLY;
    cp1 = cp2 = 0;
    // A tenth of the way per frame, rounded towards zero: 95 pixels give 9. The remainder is
    // closed by the snap in followMovePoints.
    cvx = dx / 10;
    cvy = (p.yEnd - cy) / 10;
    face();
  };
  switch (p.status) {
    case MovePoint::kRun:
      // No ground just below the feet, so a run is impossible and the point is flown to instead.
      if (!groundAt(cx, cy + 12)) return fly();
      statusMe = A_RUN;
      face();
      cvx = cdir * cspeed;
      cvy = 0;
      break;
    case MovePoint::kJump:
      if (!groundAt(cx, cy + 23)) return fly();
      statusMe = A_JUMP;
      face();
      // Matches the ten frames that a jump starting at -10 lasts.
      cvx = cdir * (std::abs(dx) / 10);
      cvy = -10;
      break;
    case MovePoint::kFall:
      statusMe = A_FALL;
      face();
      cvx = cdir * (std::abs(dx) / 9);
      cvy = 0;
      break;
    default:
      // A standing point is applied at once and cleared, so the next idle update can take another.
      cx = p.xEnd;
      cy = p.yEnd;
      currentMovePoint.reset();
      break;
  }
}

void Char::followMovePoints() {
  if (!currentMovePoint) {
    takeNextMovePoint();
    return;
  }
  const int xEnd = currentMovePoint->xEnd, yEnd = currentMovePoint->yEnd;
  if (std::abs(xEnd - cx) <= 16 && std::abs(yEnd - cy) <= 24) {
    cx = xEnd;
    cy = yEnd;
    currentMovePoint.reset();
    if (!groundAt(cx, cy)) {
      statusMe = A_FALL;
      cvy = 0;
    } else {
      statusMe = A_STAND;
      cp3 = 0;
    }
    // Taken in the same frame, so a character with more points queued does not pause. It may
    // replace the state set just above.
    takeNextMovePoint();
    return;
  }
  // In flight with more points waiting, this one is left unfinished, which lets the path run on
  // smoothly.
  if ((statusBeforeNothing == A_FLY || cf == ci::kFly) && !vMovePoints.empty()) {
    takeNextMovePoint();
    return;
  }
  if (cy == yEnd) {
    // Halves the gap each frame: 80, 40, 20, 10, and at 10 the snap above takes over.
    cx = (cx + xEnd) / 2;
    cf = ci::kRunFirst + CanvasState::S().gameTick % 5;
  } else if (cy > yEnd) {
    cf = ci::kJump;
    cx = (cx + xEnd) / 2;
    cy = (cy + yEnd) / 2;
  } else {
    cf = ci::kFall;
    cx = (cx + xEnd) / 2;
    cy += std::max(cvy, 0);
    // Sinks faster each frame; once cvy reaches 17 the height is halved as well, so a long drop
    // still ends.
    if (++cvy >= 17) cy = (cy + yEnd) / 2;
  }
}

// ---- death, hiding, the reset point ----

void Char::waitToDie(int toX, int toY) {
  wdx = toX;
  wdy = toY;
}

void Char::startDie(int toX, int toY) {
  isMonkey = 0;
  // The player whose killing blow is still to be shown dies when it is (doInjure).
  if (!isMe() || !isDie) {
    if (isMe()) {
      isLockMove = true;
      // Nobody may keep a kill mark from before the player's death.
      for (const auto& c : GameScr::S().vCharInMap)
        if (c) c->killCharId = kNone;
      endMovePointCommand = nullptr;
      currentMovePoint.reset();
    }
  }
  cancelAttack();
  cp1 = 0;
  cp2 = toX;
  cp3 = toY;
  // Emptied first, so a landed flag from an earlier death cannot end this flight on its first
  // frame.
  deadFly = {};
  deadFly.cp2 = toX;
  deadFly.cp3 = toY;
  cvx = cvy = 0;
  statusMe = A_DEADFLY;
  cHP = cHPShow = 0;
  testCharId = killCharId = kNone;
  // A charge with this one skill survives until updateCharDeadFly, which finds it set, clears it
  // and tells the server.
  if (isMe() && !(myskill && myskill->templateId == 14)) isCharge = false;
  cTypePk = 0;
}

void Char::liveFromDead() {
  cHP = cHPShow = cHPFull;
  cMP = cMPFull;
  statusMe = A_STAND;
  cf = 0;
  cp1 = cp2 = cp3 = 0;
  deadFly = {};
  wdx = wdy = 0;
}

void Char::hide() { statusMe = A_HIDE; }
void Char::show() {
  statusMe = A_STAND;
  cp1 = 0;
}

void Char::setResetPoint(int x, int y) {
  cp1 = 0;
  // cp2 and cp3 hold the landing point until flyTowardsLanding arrives, and cp1 has to start at 0
  // for its rising arc.
  cp2 = x;
  cp3 = y;
  cvx = cvy = 0;
  vMovePoints.clear();
  currentMovePoint.reset();
  statusMe = A_RESETPOINT;
}

// ---- exits ----

// The exits are the map's: one rule for every caller.
bool Char::isInWaypoint() const { return Waypoint::isInWaypoint(*this); }
const Waypoint* Char::isInEnterOfflinePoint() const { return Waypoint::isInEnterOfflinePoint(*this); }
const Waypoint* Char::isInEnterOnlinePoint() const { return Waypoint::isInEnterOnlinePoint(*this); }

void Char::updateShadowPoint() {
  // The shadow lies on the ground below the feet, up to a few tiles down.
  xSd = cx;
  ySd = cy;
  hasShadowGround = true;
  if (groundAt(cx, cy) || statusMe == A_STAND || statusMe == A_RUN) return;
  for (int d = 0; d <= 4 * TileMap::size; d += TileMap::size) {
    const int y = tile(cy + d);
    // For d = 0 the tile's edge usually lies above the feet, and the shadow must not.
    if (y >= cy && groundAt(cx, y)) {
      ySd = y;
      return;
    }
  }
  // Nothing found within four tiles: ySd stays at the feet and the flag tells that there is no
  // ground.
  hasShadowGround = false;
}

// ---- painting ----

void Char::paint(mGraphics& g) {
  if (statusMe == A_HIDE) return;
  // Auras, effects and the HP bar are the effects' layers; the attack draws its frame.
  paintSkill(g);
  if (isMe() || !paintName || cName.empty() || cName == "$") return;
  // The others' names over their heads; the focused one stands out.
  const mFont::Statics& f = mFont::S();
  const mFont* font = myCharz().charFocus == this ? f.tahoma_7b_yellow : f.tahoma_7_white;
  if (font) font->drawStringBorder(g, cName, cx, cy - ch - 14, mFont::CENTER);
}

void Char::paintShadow(mGraphics& g) const {
  Statics& s = S();
  if (!s.shadowTried) {
    // Set before the attempt, so a picture that fails to load is not tried again on every frame.
    s.shadowTried = true;
    try {
      s.imgShadow = Image::createImage(std::string(assets::kShadow.name));
    } catch (const std::exception&) {
      // drawn without a shadow
    }
  }
  if (s.imgShadow) g.drawImage(s.imgShadow, xSd, ySd, mGraphics::HCENTER | mGraphics::VCENTER);
}

void Char::paintHead(mGraphics& g, int x, int y, int look) const {
  const Part* p = partOf(head);
  // The piece index is taken from frame 0, so this head does not follow the body's animation.
  const int index = ci::kCharInfo[0][ci::kHead].index;
  if (!p || index < 0 || static_cast<size_t>(index) >= p->pi.size()) return;
  SmallImage::drawSmallImage(g, p->pi[static_cast<size_t>(index)].id, x, y,
                             look != 0 ? mGraphics::TRANS_MIRROR : mGraphics::TRANS_NONE,
                             mGraphics::RIGHT | mGraphics::VCENTER);
}

void Char::paintCharBody(mGraphics& g, int x, int y, int dir, int frame) const {
  // An unknown frame is drawn as frame 0 instead of reading outside the table.
  if (frame < 0 || frame >= ci::kFrames) frame = 0;
  const ci::Frame& pieces = ci::kCharInfo[static_cast<size_t>(frame)];
  // Nothing worn: the race's own body and legs.
  int bodyId = body, legId = leg;
  if (cgender >= 0 && cgender < content::kRaces) {
    if (bodyId < 0) bodyId = content::defaultBody[static_cast<size_t>(cgender)];
    if (legId < 0) legId = content::defaultLeg[static_cast<size_t>(cgender)];
  }
  const int d = dir >= 0 ? 1 : -1;
  // Facing left the picture is mirrored and the point is its top-right corner.
  const int transform = d == 1 ? mGraphics::TRANS_NONE : mGraphics::TRANS_MIRROR;
  const int anchor = d == 1 ? 0 : mGraphics::TOP | mGraphics::RIGHT;
  auto draw = [&](int partId, const ci::Piece& piece) {
    const Part* p = partOf(partId);
    if (!p || piece.index < 0 || static_cast<size_t>(piece.index) >= p->pi.size()) return;
    const PartImage& pi = p->pi[static_cast<size_t>(piece.index)];
    // Facing left the offsets change sign: with x 100 and offsets adding up to 5, the mirrored
    // piece has its right edge at 95. The frame table counts dy upwards, the part's own dy
    // downwards.
    SmallImage::drawSmallImage(g, pi.id, x + d * (piece.dx + pi.dx), y - piece.dy + pi.dy, transform, anchor);
  };
  // Head, legs, body: the order the frame table lists them in.
  draw(head, pieces[ci::kHead]);
  draw(legId, pieces[ci::kLeg]);
  draw(bodyId, pieces[ci::kBody]);
}

}  // namespace rs
