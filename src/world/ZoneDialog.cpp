/*
 * Turns a tap on a corner button into a zone change. The tap sends a request, the list that comes
 * back becomes a menu, and each menu command carries its zone number through perform to choose,
 * which sends the change. GameScr's isChangeZone links the steps: choose sets it and does nothing
 * while it is set, and a newly arrived list clears it.
 */
#include "world/ZoneDialog.h"

#include <string>

#include "requests/Service.h"
#include "ui/CanvasState.h"
#include "ui/Command.h"
#include "ui/Menu.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "world/GameScr.h"
#include "world/TileMap.h"

namespace rs {

// Both tap and paint take the box from here, so the drawn button and its touch area agree. On a
// canvas 320 wide, x is 320 - 56 - 6 = 258.
void ZoneDialog::button(int& x, int& y, int& w, int& h) {
  w = 56;
  h = 18;
  x = CanvasState::S().w - w - 6;
  y = 6;
}

bool ZoneDialog::tap() {
  CanvasState::Statics& c = CanvasState::S();
  if (!c.isPointerJustRelease || !c.isPointerClick) return false;
  int x, y, w, h;
  button(x, y, w, h);
  if (c.px < x || c.px >= x + w || c.py < y || c.py >= y + h) return false;
  CanvasState::clearAllPointerEvent();
  Service::gI().openUIZone();
  return true;
}

void ZoneDialog::onZoneList(const smsg::ZoneList& list) {
  ZoneDialog& s = S();
  s.zones = list.zones;
  // A change the server refused (a full zone) leaves the choice open again.
  GameScr::S().isChangeZone = false;
  const mResources::Statics& r = mResources::S();
  const int here = TileMap::S().zoneID;
  std::vector<Command> cmds;
  for (const smsg::ZoneList::Zone& z : s.zones) {
    std::string second = std::to_string(z.players);
    if (z.maxPlayers > 0) second += "/" + std::to_string(z.maxPlayers);
    if (z.zone == here) second += " (" + r.ZONE_HERE + ")";
    // int{} fixes the stored type: perform's any_cast<int> gives null for any other type, and the
    // pick would be dropped.
    cmds.emplace_back(r.zone + " " + std::to_string(z.zone) + "\n" + second, &s, kActionZone, std::any(int{z.zone}));
  }
  CanvasState::S().menu.startAt(std::move(cmds), Menu::kPosCentre);
}

void ZoneDialog::choose(int zone) {
  if (zone == TileMap::S().zoneID || GameScr::S().isChangeZone) return;
  // Until the arrival (the map finish clears it), or until the list is asked for again.
  GameScr::S().isChangeZone = true;
  Service::gI().requestChangeZone(zone, -1);
}

void ZoneDialog::perform(int idAction, const std::any& p) {
  if (idAction != kActionZone) return;
  if (const int* zone = std::any_cast<int>(&p)) choose(*zone);
}

void ZoneDialog::paint(mGraphics& g) {
  const mFont* f = mFont::S().tahoma_7b_white;
  if (!f) return;
  int x, y, w, h;
  button(x, y, w, h);
  g.fillRect(x, y, w, h, 0x102a3a, 170);
  g.setColor(0xf0e0a0);
  g.drawRect(x, y, w - 1, h - 1);
  f->drawString(g, mResources::S().zone + " " + std::to_string(TileMap::S().zoneID), x + w / 2, y + 3, mFont::CENTER);
}

}  // namespace rs
