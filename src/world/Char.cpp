#include "world/Char.h"

#include <cstdlib>
#include <exception>
#include <string>

#include "content/CharInfo.h"
#include "content/Races.h"
#include "content/WorldAssets.h"
#include "requests/Service.h"
#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/Image.h"
#include "ui/SmallImage.h"
#include "ui/mGraphics.h"
#include "world/Templates.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"

namespace rs {

namespace ci = content::charinfo;

namespace {

int tile(int v) { return v / TileMap::size * TileMap::size; }
bool groundAt(int x, int y) { return (TileMap::tileTypeAtPixel(x, y) & TileMap::T_TOP) == TileMap::T_TOP; }

// The part of `id` when the parts table has a row for it.
const Part* partOf(int id) {
  const std::vector<Part>& parts = Templates::S().parts;
  return id >= 0 && static_cast<size_t>(id) < parts.size() ? &parts[static_cast<size_t>(id)] : nullptr;
}

}  // namespace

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

void Char::placeAt(int x, int y) {
  cx = cxSend = cxFocus = xSd = x;
  cy = cySend = cyFocus = ySd = y;
}

// ---- the state machine ----
// Standing, running and falling are here; jumping, flying, the server-driven moves of other
// characters and the scripted states join this dispatch with the character model.

void Char::update() {
  tick = (tick + 1) % 100;
  if (isMe()) updateMe();
  switch (statusMe) {
    case A_STAND: updateCharStand(); break;
    case A_RUN: updateCharRun(); break;
    case A_FALL: updateCharFall(); break;
    default: break;
  }
  xSd = cx;
  ySd = cy;
  if (cmtoChar) {
    // The camera looks ahead in the facing direction unless the touch pad steers.
    Camera& cam = Camera::S();
    cam.cmtoX = cx - cam.gW2 + (CanvasState::S().isTouchControl ? 0 : cdir * cam.gW6);
    cam.cmtoY = cy - cam.gH23;
  }
}

void Char::updateMe() {
  const TileMap::Statics& m = TileMap::S();
  if (cx < 10) {
    cx = 10;
    cvx = 0;
  } else if (m.pxw > 20 && cx > m.pxw - 10) {
    cx = m.pxw - 10;
    cvx = 0;
  }
  Waypoint::checkExit(*this);
  // The tap-to-move step runs here with the character model.
  if (statusMe != A_FALL && std::abs(cx - cxSend) + std::abs(cy - cySend) >= 70 && cy <= cySend) reportPosition();
}

void Char::holdDirection(int dir) {
  if (dir == 0) return;
  cdir = dir > 0 ? 1 : -1;
  if (statusMe != A_STAND && statusMe != A_RUN) return;
  cvx = cdir * cspeed;
  statusMe = A_RUN;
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
  s.flyingWithoutMount = statusMe == A_FLY;
  s.isMonkey = isMonkey;
  s.cMP = cMP;
  s.cMPGoc = cMPGoc;
  if (!Service::gI().charMove(s)) return false;
  cxSend = s.cxSend;
  cySend = s.cySend;
  cdirSend = s.cdirSend;
  statusMeSend = s.statusMeSend;
  cMP = s.cMP;
  return true;
}

void Char::updateCharStand() {
  if (++cp1 >= 31) cp1 = 0;
  cf = cp1 % 15 > 4 ? ci::kStand1 : ci::kStand0;
  cvx = cvy = 0;
  // The bridge rule (a pressed bridge piece sinks) runs here with the map's bridges.
}

void Char::updateCharRun() {
  if (++cp1 >= 10) {
    cp1 = 0;
    cBonusSpeed = 0;
  }
  cf = cp1 / 2 + ci::kRunFirst;
  // Water halves the step.
  if (TileMap::tileTypeAt(cx, cy - 1, TileMap::T_WATER))
    cx += cvx >> 1;
  else
    cx += cvx;
  // Walls at head height stop the body at the wall's face.
  const int head = cy - chh;
  if (cdir == 1 && TileMap::tileTypeAt(cx + chw, head, TileMap::T_WALL_RIGHT)) {
    cx = tile(cx + chw) - chw;
    cvx = 0;
  } else if (cdir == -1 && TileMap::tileTypeAt(cx - chw - 1, head, TileMap::T_WALL_LEFT)) {
    cx = tile(cx - chw - 1) + TileMap::size + chw;
    cvx = 0;
  }
  // Released keys let the speed run out; holding one sets it again every frame.
  if (cvx > 0) --cvx;
  else if (cvx < 0) ++cvx;
  if (cvx == 0) {
    if (cx != cxSend) reportPosition();
    statusMe = A_STAND;
    cBonusSpeed = 0;
  }
  if (!groundAt(cx, cy)) {
    reportPosition();
    cf = ci::kJump;
    delayFall = 0;
    statusMe = A_FALL;
    cvx = 3 * cdir;
    cp2 = 0;
  }
}

void Char::updateCharFall() {
  const TileMap::Statics& m = TileMap::S();
  if (cy + 4 >= m.pxh) {
    statusMe = A_STAND;
    cvx = cvy = 0;
    cp3 = 0;
    return;
  }
  // Landing on a tile's top edge.
  if (cy % TileMap::size == 0 && groundAt(cx, cy)) {
    delayFall = 0;
    if (cy - cySend >= 1 || cx != cxSend) reportPosition();
    statusMe = A_STAND;
    cp1 = cp2 = cp3 = 0;
    cvx = cvy = 0;
    return;
  }
  if (delayFall > 0) {
    --delayFall;
    cy += delayFall % 10 < 6 ? -1 : 1;
    return;
  }
  cx += cvx;
  cvy = std::min(cvy + 1, 8);
  cy += cvy;
  // Walls at foot height.
  if (cdir == 1 && TileMap::tileTypeAt(cx + chw, cy - 1, TileMap::T_WALL_RIGHT) && cx <= tile(cx + chw) + 12) {
    cx = tile(cx + chw) - chw;
    cvx = 0;
  } else if (cdir == -1 && TileMap::tileTypeAt(cx - chw, cy - 1, TileMap::T_WALL_LEFT) &&
             cx >= tile(cx - chw) + 12) {
    cx = tile(cx - chw + TileMap::size) + chw;
    cvx = 0;
  }
  if (cvy >= 4 && (cyStartFall == 0 || cyStartFall <= tile(cy + 3)) && groundAt(cx, cy + 3)) {
    cy = tile(cy + 3);
    cyStartFall = 0;
    cvx = cvy = 0;
    statusMe = A_STAND;
    cp3 = 0;
    reportPosition();
    return;
  }
  cf = ci::kFall;
}

// ---- painting ----

void Char::paint(mGraphics& g) {
  // Auras, effects, the name and the HP bar join the body with the character model.
  paintCharBody(g, cx, cy, cdir, cf);
}

void Char::paintShadow(mGraphics& g) const {
  Statics& s = S();
  if (!s.shadowTried) {
    s.shadowTried = true;
    try {
      s.imgShadow = Image::createImage(std::string(assets::kShadow.name));
    } catch (const std::exception&) {
      // drawn without a shadow
    }
  }
  if (s.imgShadow) g.drawImage(s.imgShadow, xSd, ySd, mGraphics::HCENTER | mGraphics::VCENTER);
}

void Char::paintCharBody(mGraphics& g, int x, int y, int dir, int frame) const {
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
    SmallImage::drawSmallImage(g, pi.id, x + d * (piece.dx + pi.dx), y - piece.dy + pi.dy, transform, anchor);
  };
  // Head, legs, body: the order the frame table lists them in.
  draw(head, pieces[ci::kHead]);
  draw(legId, pieces[ci::kLeg]);
  draw(bodyId, pieces[ci::kBody]);
}

}  // namespace rs
