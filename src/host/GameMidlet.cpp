#include "host/GameMidlet.h"

#include <cctype>

#include "host/GameCanvas.h"
#include "host/Main.h"
#include "host/MotherCanvas.h"
#include "base/mSystem.h"
#include "store/Rms.h"
#include "net/Session_ME.h"
#include "net/Session_ME2.h"
#include "platform/Log.h"
#include "platform/backend.h"
#include "protocol/Controller.h"
#include "screens/SplashScr.h"

namespace rs {

GameMidlet::Sessions::Sessions() : main(&Session_ME::gI()), second(&Session_ME2::gI()) {}

void GameMidlet::setSessions(ISession& main, ISession& second) {
  sessions().main = &main;
  sessions().second = &second;
}

GameMidlet::GameMidlet() { initGame(); }

GameMidlet::~GameMidlet() {
  auto& s = S();
  if (s.gameCanvas == canvas_.get()) s.gameCanvas = nullptr;
  if (s.instance == this) s.instance = nullptr;
  if (MotherCanvas::S().instance == motherCanvas_.get()) MotherCanvas::S().instance = nullptr;
}

void GameMidlet::initGame() {
  auto& s = S();
  s.instance = this;
  if (auto stored = Rms::loadRMSString("version"); stored && !stored->empty()) s.VERSION = *stored;
  motherCanvas_ = std::make_unique<MotherCanvas>();
  MotherCanvas::S().instance = motherCanvas_.get();
  session().setHandler(&Controller::gI());
  session2().setHandler(&Controller::gI());
  session2().setMainSession(false);
  s.instance = this;
  canvas_ = std::make_unique<GameCanvas>();
  s.gameCanvas = canvas_.get();
  SplashScr::LoadImg();
  SplashScr::loadSplashScr();
  // The splash becomes current without switchToMe: there is nothing to unload yet.
  GameCanvas::S().currentScreen = &SplashScr::instance();
}

void GameMidlet::exit() {
  if (Main::S().typeClient == 6) {
    mSystem::exitWP();
    return;
  }
  GameCanvas::S().bRun = false;
  mSystem::gcc();
  notifyDestroyed();
}

void GameMidlet::notifyDestroyed() { Main::exit(); }

bool GameMidlet::isOpenableUrl(const std::string& url) {
  // Only web pages: a link from server text must not open local files or launch handlers.
  const auto starts = [&](const char* prefix) {
    const std::string p(prefix);
    if (url.size() <= p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  if (!starts("http://") && !starts("https://")) return false;
  for (unsigned char ch : url)
    if (ch < 0x21 || ch == 0x7f) return false;
  return true;
}

void GameMidlet::platformRequest(const std::string& url) {
  if (!isOpenableUrl(url)) {
    plat::logWarn("refused to open url: ", url);
    return;
  }
  if (!plat::openUrl(url)) plat::logWarn("open url failed: ", plat::backendError());
}

}  // namespace rs
