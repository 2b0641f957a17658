// The front screen's part of the resource download: the download action, its progress bar,
// and the hooks through which the download (a layer below the screens) moves the front road.
#include "screens/DownloadFront.h"

#include <algorithm>
#include <string>

#include "base/ClientInstance.h"
#include "net/ISession.h"
#include "net/Sessions.h"
#include "resources/MapAssetCache.h"
#include "resources/ResourceDownload.h"
#include "screens/ServerListScreen.h"
#include "ui/CanvasState.h"
#include "ui/Command.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/mScreen.h"

namespace rs {

namespace {

// The set is current: the download's cancel command has nothing left to cancel.
void showFront() {
  ServerListScreen::S().cmdDownload.reset();
  ServerListScreen::gI().switchToMe();
}
void showDownloadMode() { ServerListScreen::gI().show2(); }
void selectServer() { ServerListScreen::gI().selectServer(); }
void setLoadScreen(bool on) { ServerListScreen::S().loadScreen = on; }
bool isLoginCurrent() { return CanvasState::isCurrent(CanvasState::S().loginScr); }

// The version came over a connection to an address other than the one asked for: that
// connection goes, and the front screen waits for the player.
void wrongAddress() {
  auto& s = ServerListScreen::S();
  Sessions::main().close();
  s.loadScreen = true;
  s.isAutoConect = false;
  s.countDieConnect = 1000;
  ServerListScreen::gI().switchToMe();
}

// The map asset cache's server: the selected entry's address and port.
std::string serverText() {
  const auto& s = ServerListScreen::S();
  if (!ServerListScreen::isServerIndex(s.ipSelect)) return std::to_string(s.ipSelect);
  std::string text = s.address[static_cast<size_t>(s.ipSelect)];
  if (static_cast<size_t>(s.ipSelect) < s.port.size())
    text += ":" + std::to_string(ServerListScreen::endpointPort(s.port[static_cast<size_t>(s.ipSelect)]));
  return text;
}

}  // namespace

void installDownloadFront(ClientInstance& ci) {
  ResourceDownload::Hooks& h = ci.state<ResourceDownload::Statics>().hooks;
  h.showFront = showFront;
  h.showDownloadMode = showDownloadMode;
  h.selectServer = selectServer;
  h.setLoadScreen = setLoadScreen;
  h.isLoginCurrent = isLoginCurrent;
  h.wrongAddress = wrongAddress;
  ci.state<MapAssetCache::Statics>().serverText = serverText;
}

void ServerListScreen::startDownload() {
  auto& d = ResourceDownload::S();
  auto& c = CanvasState::S();
  d.stopDownload = false;
  const bool already = Sessions::S().isLoadingData || d.isGetData;
  d.isGetData = true;
  if (already) return;
  ResourceDownload::requestCurrentSet();
  // Without a connection the reconnect asks; until then the player keeps the download command.
  if (!Sessions::main().isConnected()) return;
  S().cmdDownload = std::make_unique<Command>(mResources::S().huy, this, kWipeAndRestart4, std::any{});
  Command& cancel = *S().cmdDownload;
  cancel.x = c.hw - mScreen::S().cmdW / 2;
  cancel.y = c.isTouch ? std::min(c.hh + 65, c.h - 26) : c.h - mScreen::S().cmdH - 1;
}

void ServerListScreen::paintDownload(mGraphics& g) {
  const auto& d = ResourceDownload::S();
  if (!Sessions::S().isLoadingData && d.phase != ResourceDownload::Phase::Download) return;
  const auto& c = CanvasState::S();
  const int w = std::min(160, c.w - 20), x = c.hw - w / 2, y = c.hh + 20;
  g.setColor(0x2a2a2a);
  g.fillRect(x, y, w, 8);
  g.setColor(0xf0c040);
  g.fillRect(x + 1, y + 1, std::clamp(d.percent, 0, 100) * (w - 2) / 100, 6);
  g.setColor(0xffffff);
  g.drawRect(x, y, w - 1, 7);
  if (const mFont* f = mFont::S().tahoma_7b_white)
    f->drawString(g, d.strWait + std::to_string(d.percent) + "%", c.hw, y - 14, mFont::CENTER);
}

}  // namespace rs
