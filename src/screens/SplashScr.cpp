#include "screens/SplashScr.h"

#include <exception>

#include "store/Rms.h"
#include "net/ISession.h"
#include "platform/Log.h"
#include "screens/ServerListScreen.h"
#include "screens/ServerScr.h"
#include "content/AssetNames.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "world/GameScr.h"
#include "ui/CanvasState.h"
#include "net/Sessions.h"
#include "ui/Scenery.h"

namespace rs {

void SplashScr::LoadImg() {
  try {
    S().imgSplash = Image::createImage(std::string(assets::kSplash.name));
  } catch (const std::exception& e) {
    plat::logWarn("splash art missing: ", e.what());
    S().imgSplash = nullptr;
  }
}

void SplashScr::loadSplashScr() {
  S().splashScrStat = 0;
  S().lossReported = false;
  // The packaged resources are a resource set of their own: a store that never downloaded
  // one still holds a version, so a client-type message (-92) keeps the store and the front
  // screen starts in its normal state.
  if (Rms::loadRMSString("ResVersion").value_or("").empty())
    Rms::saveRMSString("ResVersion", std::to_string(assets::kPackagedResourceVersion));
  Scenery::gI().loadBG(0);
}

const char* SplashScr::statusText() {
  return S().splashScrStat < kReadSettingsStep ? "Đang khởi động..." : "Đang kết nối máy chủ...";
}

void SplashScr::update() {
  auto& s = S();
  ServerListScreen::updateDeleteData();
  if (s.splashScrStat == kReadSettingsStep && !s.settingsRead) {
    s.settingsRead = true;
    const int chat = Rms::loadRMSInt("serverchat");
    if (chat != -1) GameScr::S().isPaintChatVip = chat == 0;
    const int sound = Rms::loadRMSInt("isPlaySound");
    if (sound != -1) CanvasState::S().isPlaySound = sound == 1;
    // Map music and sound options load here once sound exists.
    if (Rms::loadRMSInt("svselect") != -1) {
      ServerListScreen::LoadIP();
    } else {
      ServerListScreen::setServerArrays(ServerListScreen::S().linkDefault);
      auto& c = CanvasState::S();
      if (!c.serverScr) c.serverScr = &ServerScr::gI();
      c.serverScr->switchToMe();
      return;
    }
  }
  ++s.splashScrStat;
  if (s.splashScrStat >= kHandOverStep) {
    if (Sessions::main().isConnected()) {
      ServerListScreen::S().loadScreen = true;
      auto& c = CanvasState::S();
      if (!c.serverScreen) c.serverScreen = &ServerListScreen::gI();
      c.serverScreen->switchToMe();
      return;
    }
    // Report the loss once: until the front screen exists nothing switches away from the
    // splash, and a report every step would reopen the dialog faster than it can be closed.
    if (!Sessions::main().isConnected() && !s.lossReported) {
      s.lossReported = true;
      Sessions::mainEvents().disconnected.store(true);
    }
  }
}

Layout SplashScr::laidOut() const {
  const auto& c = CanvasState::S();
  Layout out;
  const ImagePtr& art = S().imgSplash;
  const int artW = art ? art->getWidth() : 0, artH = art ? art->getHeight() : 0;
  if (art) out.push_back({"art", c.hw - artW / 2, c.hh - artH / 2, artW, artH, {}});
  layout::addText(out, "status", mFont::S().tahoma_7b_white, statusText(), c.hw, c.hh + artH / 2 + 6, mFont::CENTER);
  return out;
}

void SplashScr::paint(mGraphics& g) {
  auto& c = CanvasState::S();
  Scenery::gI().paintBGGameScr(g);
  if (S().imgSplash) g.drawImage(S().imgSplash, c.hw, c.hh, mGraphics::HCENTER | mGraphics::VCENTER);
  const int artH = S().imgSplash ? S().imgSplash->getHeight() : 0;
  if (const mFont* font = mFont::S().tahoma_7b_white)
    font->drawString(g, statusText(), c.hw, c.hh + artH / 2 + 6, mFont::CENTER);
}

}  // namespace rs
