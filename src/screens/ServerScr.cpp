/*
 * Draws a grid of server buttons under two language tabs and hands the picked server to the front
 * screen. Opening the screen builds the tabs and performs the first one, which fills vecServer
 * from the shared ServerListScreen lists and lays it out. Touch, the centre soft key and the fire
 * key lead to perform, which tells tabs from servers by action id. A server pick stores ipSelect,
 * then has the front screen connect and take over. The lists must therefore be parsed before this
 * screen opens.
 */
#include "screens/ServerScr.h"

#include <algorithm>

#include "base/mSystem.h"
#include "net/ISession.h"
#include "screens/ServerListScreen.h"
#include "content/AssetNames.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "world/GameScr.h"
#include "ui/CanvasState.h"
#include "net/Sessions.h"
#include "ui/Camera.h"
#include "ui/Scenery.h"

namespace rs {

namespace {
constexpr const char* kVietNam = "VIỆT NAM";
constexpr const char* kGlobal = "GLOBAL";
}  // namespace

ServerScr::ServerScr() {
  // Scenery of the moment; types 5 and 6 show as 4.
  bgID = static_cast<int>(mSystem::currentTimeMillis() % 9);
  // The remainder is 0 to 8, so folding 5 and 6 leaves 4 three times as likely as the others.
  if (bgID == 5 || bgID == 6) bgID = 4;
  Camera::S().cmx = 100;
  Camera::S().cmy = 200;
}

// At the default sizes three buttons and two gaps take 3 * 76 + 2 * 5 = 238, which fits once w
// exceeds 243.
int ServerScr::columnsFor(int entries, int w) {
  if (entries <= 2) return 2;
  return w > 243 ? 3 : 2;
}

void ServerScr::switchToMe() {
  // Sounds stop here once sound exists.
  hc = mScreen::S().cmdH;
  Scenery::gI().loadBG(bgID % assets::kBgTypes);
  mScreen::switchToMe();
  cmdVietNam = std::make_unique<Command>(kVietNam, this, kTabVietNam, std::any{}, 0, 0);
  // Beside the first tab: soft keys are drawn 76 wide, so at x 50 it would cover its caption.
  cmdGlobal = std::make_unique<Command>(kGlobal, this, kTabGlobal, std::any{}, cmdVietNam->w + 10, 0);
  sort();
  perform(kTabVietNam, std::any{});
}

// The action id carries the server's index in the full list, not its place in the tab: with
// languages 0, 1, 0 the first tab holds ids 100 and 102.
void ServerScr::listTab(bool vietnam) {
  const auto& s = ServerListScreen::S();
  vecServer.clear();
  for (int i = 0; i < ServerListScreen::serverCount(); ++i) {
    if ((s.language[i] == 0) != vietnam) continue;
    auto c = std::make_unique<Command>(s.nameServer[i], this, kServerBase + i, std::any{});
    c->w = wc;
    vecServer.push_back(std::move(c));
  }
  sort();
}

void ServerScr::sort() {
  auto& c = CanvasState::S();
  const int n = static_cast<int>(vecServer.size());
  // The highlight starts on the selected server when this tab lists it.
  const int ipSelect = ServerListScreen::S().ipSelect;
  mainSelect = 0;
  for (int i = 0; i < n; ++i)
    if (vecServer[i]->idAction == kServerBase + ipSelect) mainSelect = i;
  numw = columnsFor(n, c.w);
  // Rounds up: 7 entries in 3 columns need (7 + 2) / 3 = 3 rows, and an empty tab gets 0.
  numh = (n + numw - 1) / numw;
  for (int i = 0; i < n; ++i) {
    Command& e = *vecServer[i];
    // Each row is centred on the entries it holds: a last row that is not full (a single
    // server) sits in the middle, not in the first column of a full row.
    const int row = i / numw, inRow = std::min(numw, n - row * numw);
    // With the default sizes a lone entry starts at hw - 38, and a pair at hw - 78 and hw + 3.
    e.x = c.hw + (wc + w2c) * (i % numw) - (inRow * (wc + w2c) - w2c) / 2;
    e.y = c.hh + (w2c + hc) * row - numh * (w2c + hc) / 2;
    e.w = wc;
    e.h = hc;
  }
}

// Tab and highlight ids lie below kServerBase, so an id of 100 or more is a server: 103 means
// server 3.
void ServerScr::perform(int idAction, const std::any&) {
  if (idAction == kTabVietNam || idAction == kTabGlobal) {
    listTab(idAction == kTabVietNam);
  } else if (idAction == kSelectHighlighted) {
    if (mainSelect >= 0 && mainSelect < static_cast<int>(vecServer.size()))
      select(vecServer[mainSelect]->idAction - kServerBase);
  } else if (idAction >= kServerBase) {
    select(idAction - kServerBase);
  }
}

void ServerScr::select(int server) {
  if (!ServerListScreen::isServerIndex(server)) return;
  // Must be set before selectServer, which binds whatever ipSelect holds.
  ServerListScreen::S().ipSelect = server;
  Sessions::main().clearSendingMessage();
  auto& c = CanvasState::S();
  if (!c.serverScreen) c.serverScreen = &ServerListScreen::gI();
  auto* front = static_cast<ServerListScreen*>(c.serverScreen);
  front->selectServer();
  front->switchToMe();
}

void ServerScr::update() {
  auto& c = CanvasState::S();
  auto& cam = Camera::S();
  if (++cam.cmx > 3 * c.w + 100) cam.cmx = 100;
  const int n = static_cast<int>(vecServer.size());
  if (c.isTouch) {
    for (int i = 0; i < n; ++i) {
      if (vecServer[i]->isPointerPressInside()) {
        vecServer[i]->performAction();
        // Stop after one action: it can switch screens or refill vecServer, which would leave n
        // stale.
        return;
      }
    }
    for (Command* tab : {cmdVietNam.get(), cmdGlobal.get()}) {
      if (tab && tab->isPointerPressInside()) {
        tab->performAction();
        return;
      }
    }
  }
  // The highlighted entry blinks; the centre soft key selects it.
  for (int i = 0; i < n; ++i) vecServer[i]->isFocus = i == mainSelect && c.gameTick % 10 < 4;
  if (n > 0) {
    if (!cmdCheck) cmdCheck = std::make_unique<Command>(mResources::S().SELECT, this, 0, std::any{});
    cmdCheck->caption = mResources::S().SELECT;
    // Copying the highlighted entry's id makes the soft key act like a press on that button; id 0
    // from the construction is never left in place.
    cmdCheck->idAction = vecServer[std::clamp(mainSelect, 0, n - 1)]->idAction;
    center = cmdCheck.get();
  } else {
    center = nullptr;
  }
}

void ServerScr::updateKey() {
  mScreen::updateKey();
  // The base class may already have acted on a key and changed screens; the same press must not
  // also move or select here.
  if (CanvasState::S().currentScreen != this) return;
  auto& c = CanvasState::S();
  const int n = static_cast<int>(vecServer.size());
  if (n == 0) return;
  // Digits and the arrow keys both move (digits reach screens only on some devices).
  const auto pressed = [&c](int digit, int arrow) { return c.keyPressed[digit] || c.keyPressed[arrow]; };
  int sel = mainSelect;
  if (pressed(4, 23)) {
    // Moves stop at the row's edge instead of wrapping: with 3 columns, left from index 3 stays
    // there.
    if (sel % numw > 0) --sel;
  } else if (pressed(6, 24)) {
    if (sel % numw < numw - 1 && sel + 1 < n) ++sel;
  } else if (pressed(2, 21)) {
    if (sel - numw >= 0) sel -= numw;
  } else if (pressed(8, 22)) {
    // Down needs an entry directly below: with 5 entries in 3 columns, index 2 stays put because 5
    // is out of range.
    if (sel + numw < n) sel += numw;
  }
  mainSelect = std::clamp(sel, 0, n - 1);
  // Read before the clear below, which would lose the press; clearing before perform keeps the
  // next screen from seeing it again.
  const bool fire = c.keyPressed[5] || c.keyPressed[15] || c.keyPressed[25];
  CanvasState::clearKeyPressed();
  if (fire) perform(vecServer[mainSelect]->idAction, std::any{});
}

// Lists the boxes in paint's order, so a button added to one belongs in the other too.
Layout ServerScr::laidOut() const {
  Layout out;
  if (cmdVietNam) layout::add(out, "tab VIỆT NAM", *cmdVietNam);
  if (cmdGlobal) layout::add(out, "tab GLOBAL", *cmdGlobal);
  for (size_t i = 0; i < vecServer.size(); ++i) layout::add(out, "server " + vecServer[i]->caption, *vecServer[i]);
  layout::addSoftKeys(out, *this);
  return out;
}

void ServerScr::paint(mGraphics& g) {
  Scenery::gI().paintBGGameScr(g);
  if (cmdVietNam) cmdVietNam->paint(g);
  if (cmdGlobal) cmdGlobal->paint(g);
  for (const auto& e : vecServer) e->paint(g);
  mScreen::paint(g);
}

}  // namespace rs
