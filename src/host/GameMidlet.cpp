/*
 * Assembles the application object: both canvases, two sessions sharing one controller, and the
 * splash as first screen. The statics hold plain pointers to objects owned here, so the destructor
 * clears them.
 */
#include "host/GameMidlet.h"

#include "host/GameCanvas.h"
#include "host/Main.h"
#include "host/MotherCanvas.h"
#include "base/mSystem.h"
#include "store/Rms.h"
#include "platform/Log.h"
#include "platform/backend.h"
#include "protocol/Controller.h"
#include "screens/SplashScr.h"
#include "ui/CanvasState.h"
#include "net/Sessions.h"

namespace rs {

GameMidlet::GameMidlet() { initGame(); }

GameMidlet::~GameMidlet() {
  auto& s = S();
  // The comparison leaves the pointer alone if it already refers to another canvas.
  if (s.gameCanvas == canvas_.get()) s.gameCanvas = nullptr;
  if (s.instance == this) s.instance = nullptr;
  if (MotherCanvas::S().instance == motherCanvas_.get()) MotherCanvas::S().instance = nullptr;
}

void GameMidlet::initGame() {
  auto& s = S();
  s.instance = this;
  // Must precede the GameCanvas, whose constructor uses VERSION as the key that decides whether to
  // clear the store.
  if (auto stored = Rms::loadRMSString("version"); stored && !stored->empty()) mSystem::S().VERSION = *stored;
  motherCanvas_ = std::make_unique<MotherCanvas>();
  // Published before the GameCanvas is built, since that reads its size from here and would
  // otherwise get 0 by 0.
  MotherCanvas::S().instance = motherCanvas_.get();
  Sessions::main().setHandler(&Controller::gI());
  Sessions::second().setHandler(&Controller::gI());
  Sessions::second().setMainSession(false);
  s.instance = this;
  canvas_ = std::make_unique<GameCanvas>();
  s.gameCanvas = canvas_.get();
  SplashScr::LoadImg();
  SplashScr::loadSplashScr();
  // The splash becomes current without switchToMe: there is nothing to unload yet.
  CanvasState::S().currentScreen = &SplashScr::instance();
}

void GameMidlet::exit() {
  if (mSystem::S().typeClient == 6) {
    mSystem::exitWP();
    return;
  }
  CanvasState::S().bRun = false;
  mSystem::gcc();
  notifyDestroyed();
}

void GameMidlet::notifyDestroyed() { Main::exit(); }

}  // namespace rs
