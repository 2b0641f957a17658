#include "world/GameScr.h"
#include "world/Hud.h"

#include <algorithm>

#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/Paint.h"
#include "ui/ScreenSlot.h"
#include "ui/Scenery.h"
#include "ui/SmallImage.h"
#include "ui/mGraphics.h"
#include "requests/Service.h"
#include "world/BgItem.h"
#include "world/MapEffects.h"
#include "world/PlayInfo.h"
#include "world/TileMap.h"
#include "world/TouchPad.h"
#include "world/ZoneDialog.h"
#include "world/Waypoint.h"

namespace rs {

GameScr& GameScr::gI() {
  GameScr& scr = ScreenSlot<GameScr>::of();
  CanvasState::S().gameScr = &scr;
  return scr;
}

GameScr::~GameScr() {
  if (CanvasState::S().gameScr == this) CanvasState::S().gameScr = nullptr;
}

bool GameScr::isCurrent() { return CanvasState::isCurrent(CanvasState::S().gameScr); }

void GameScr::switchToMe() {
  S().isPaint = true;
  mScreen::switchToMe();
}

void GameScr::resetAllvector() {
  Statics& s = S();
  s.vCharInMap.clear();
  s.vMob.clear();
  s.vMobMe.clear();
  s.vNpc.clear();
  s.vItemMap.clear();
  Char::myCharz().clearAllFocus();
  Char::S().isManualFocus = false;
  // The teleports and the effect lists are emptied here once they exist.
}

Char* GameScr::findCharInMap(int charID) {
  for (const auto& c : S().vCharInMap)
    if (c && c->charID == charID) return c.get();
  return nullptr;
}

// ---- camera ----

void GameScr::loadCamera(bool /*fullmScreen*/, int cx, int cy) {
  const CanvasState::Statics& c = CanvasState::S();
  const TileMap::Statics& m = TileMap::S();
  Camera& cam = Camera::S();
  cam.setView(c.w, c.h, Paint::S().hTab);
  cam.setLimits(m.tmw, m.tmh);
  const Char& me = Char::myCharz();
  const int ahead = me.cdir * cam.gW6;
  if (cx == -1 && cy == -1)
    cam.placeAt(me.cx - cam.gW2 + ahead, me.cy - cam.gH23, m.tmh);
  else
    cam.placeAt(cx - cam.gW23 + ahead, cy - cam.gH23, m.tmh);
  S().firstY = cam.cmy;
  // The range around the player reaches two views to each side, at most the whole map.
  TileMap::Statics& tm = TileMap::S();
  tm.countx = std::min(tm.tmw, 4 * cam.gW / TileMap::size + 1);
  tm.county = std::min(tm.tmh, 4 * cam.gH / TileMap::size + 1);
  updateCamera();
}

void GameScr::updateCamera() {
  if (S().isPaintOther) return;
  TileMap::Statics& tm = TileMap::S();
  Camera& cam = Camera::S();
  cam.ease(tm.tmh);
  const Char& me = Char::myCharz();
  tm.gssx = std::max(0, (me.cx - 2 * cam.gW) / TileMap::size);
  tm.gssxe = tm.gssx + tm.countx;
  if (tm.gssxe > tm.tmw) {
    tm.gssxe = tm.tmw;
    tm.gssx = tm.tmw - tm.countx;
  }
  tm.gssy = std::max(0, (me.cy - 2 * cam.gH) / TileMap::size);
  tm.gssye = tm.gssy + tm.county;
  if (tm.gssye > tm.tmh) {
    tm.gssye = tm.tmh;
    tm.gssy = tm.tmh - tm.county;
  }
  // The scroll areas that follow the camera are moved here once they exist.
}

void GameScr::liftScenery() {
  const int ground = TileMap::groundLine();
  // The layers stand on the screen's bottom edge: raise them to where the ground shows.
  Scenery::gI().liftY = ground < 0 ? 0 : std::min(0, ground - Camera::S().cmy - CanvasState::S().h);
}

void GameScr::unLoad() { Scenery::gI().liftY = 0; }

// ---- one frame ----
// Each later piece of the world plugs in at its marked place; the order is the one the
// world's parts rely on (a monster reads where the characters stood this frame, and so on).

void GameScr::update() {
  Statics& s = S();
  // 1. Feature overlays and automation, the focus by key, item search and pick-up, the
  //    automatic play, the lottery view.
  SmallImage::update();
  // Service.checkMMove (the move check) goes here with the character model.

  // 2. The camera, then the chat input line and the trimming of crowded effect lists.
  updateCamera();

  // 3. Characters of the map (and each one's teleport animation), then the player's own; the
  //    yes/no pop-up and the effect manager follow them.
  for (const auto& c : s.vCharInMap)
    if (c) c->update();
  Char::myCharz().update();
  TileMap::updateBridge(Char::myCharz().cx, Char::myCharz().cy);

  // 4. Monsters (vMob, then vMobMe) and NPCs (vNpc).
  Mob::updateAll();
  Npc::updateAll();

  // 5. Skill bar, dust, fly texts, label pop-ups (the exits' labels and the walk a label
  //    started), splash, background, the tap marker's arrow,
  //    the ground items (vItemMap), projectiles and effects, background effects, the info
  //    line, timed items, the chat banner and picture release. (The canvas steps the
  //    scenery's drift for every screen.)
  S().flyTexts.update();
  Waypoint::update();
  MapEffects::update();
  PlayInfo::update();
  Hud::update();
  ItemMap::updateAll();
}

void GameScr::updateKey() {
  CanvasState::Statics& c = CanvasState::S();
  TouchPad::update();
  if (!Char::S().isLockKey && !c.isChatOpen && !Hud::tap()) TouchPad::tapMap();
  if (Char& me = Char::myCharz(); me.meDead && me.statusMe == Char::A_DEAD) {
    // Lying dead, the fire key asks to go back home.
    if (c.keyPressed[25] || c.keyPressed[5]) Service::gI().returnTownFromDead();
    c.keyPressed[25] = c.keyPressed[5] = false;
  }
  const bool free = !Char::S().isLockKey && !c.isChatOpen && !Char::myCharz().meDead;
  if (free && c.keyPressed[21]) Waypoint::enterDoorUnder(Char::myCharz());
  if (free) {
    Char& me = Char::myCharz();
    // Holding a direction runs (or steers a flight); the run step lets the speed run out
    // once released.
    const bool pad = c.isMoveNumberPad;
    const bool right = c.keyHold[24] || (pad && c.keyHold[6]);
    const bool left = c.keyHold[23] || (pad && c.keyHold[4]);
    const int dir = right != left ? (right ? 1 : -1) : 0;
    // Up jumps from the ground and lifts a flight while held.
    const bool up = c.keyHold[21] || (pad && c.keyHold[2]);
    if (up) me.pressUp(dir);
    else if (dir != 0) me.holdDirection(dir);
    // Fire (25, or 5 on the number pad) acts on the focus through the target decision.
    if (c.keyPressed[25] || c.keyPressed[5]) {
      c.keyPressed[25] = c.keyPressed[5] = false;
      doFire(false, false);
    }
    // The skill keys: the digits 1 to 5 pick the known skills in order (those the number
    // pad moves with stay its own while it does).
    if (const int k = c.keyAsciiPress - '0'; k >= 1 && k <= 5 && !(pad && (k == 2 || k == 4 || k == 5))) {
      c.keyAsciiPress = 0;
      if (static_cast<size_t>(k) <= me.vSkill.size()) doSelectSkill(me.vSkill[static_cast<size_t>(k - 1)], true);
    }
    if (c.isPointerJustRelease && c.isPointerClick) checkClickMoveTo(c.px, c.py);
  }
  mScreen::updateKey();
}

void GameScr::checkClickMoveTo(int xClick, int yClick) {
  const Camera& cam = Camera::S();
  const int x = xClick + cam.cmx, y = yClick + cam.cmy;
  const int pxw = TileMap::S().pxw;
  Char& me = Char::myCharz();
  if (me.statusMe == Char::A_DEAD || me.statusMe == Char::A_DEADFLY) return;
  // Near a side edge the target is the edge itself, so the player walks out through it.
  if (x >= 1 && x <= 47) me.walkTo(0, y);
  else if (x > pxw - 48) me.walkTo(pxw, y);
  else me.walkTo(x, y);
}

void GameScr::paint(mGraphics& g) {
  const Statics& s = S();
  const Camera& cam = Camera::S();
  g.translate(-g.getTranslateX(), -g.getTranslateY());
  // Background and sky (the background effects behind the tiles and effect layer 1 go here).
  Scenery::gI().paintBGGameScr(g);
  if (CanvasState::S().isLoadingMap) return;
  MapEffects::paintBehind(g);

  g.translate(-cam.cmx, -cam.cmy);
  MapEffects::paintLayer(g, 1);
  TileMap::paintTilemap(g);
  BgItem::paintLayer(g, BgItem::kMiddle);
  // Background effects, effects, teleport holes.
  // NPC shadows and NPCs (vNpc).
  Npc::paintAll(g);

  // Character shadows: the map's characters, then the player's.
  for (const auto& c : s.vCharInMap)
    if (c) c->paintShadow(g);
  Char::myCharz().paintShadow(g);
  MapEffects::paintLayer(g, 2);
  // Monsters (vMob, vMobMe); teleports.
  Mob::paintAll(g);

  // Characters: the map's, then the player with its skill animations and mount. The crowded
  // map's visibility filter goes here with the other characters.
  for (const auto& c : s.vCharInMap)
    if (c) c->paint(g);
  Char::myCharz().paint(g);
  // The hit effects over their victims, monsters and characters alike.
  for (const auto& c : s.vCharInMap)
    if (c) c->paintHitEffects(g);
  Char::myCharz().paintHitEffects(g);
  // Items on the ground (vItemMap).
  ItemMap::paintAll(g);

  // The water surface over the figures; splash and screen effects go after it.
  TileMap::paintOutTilemap(g);
  BgItem::paintLayer(g, BgItem::kFront);
  Npc::paintNames(g);
  MapEffects::paintLayer(g, 3);
  // Chat bubbles of NPCs, characters and the player.
  BgItem::paintLayer(g, BgItem::kFrontTop);
  Waypoint::paintLabels(g);
  // Fog, fly texts, the arrow towards an NPC.
  paintFlyTexts(g);

  g.translate(-g.getTranslateX(), -g.getTranslateY());
  // The front background effects (rain, snow, leaves) and the arrival's show.
  MapEffects::paintFront(g);
  // The information bar, the experience bar, the dungeon bar and the automation overlays.
  PlayInfo::paint(g);
  Hud::paint(g);
  ZoneDialog::paint(g);
  TouchPad::paint(g);
  mScreen::paint(g);
}

}  // namespace rs
