#include "host/Main.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "automation/ModFunc.h"
#include "base/Cout.h"
#include "base/mSystem.h"
#include "host/GameCanvas.h"
#include "host/GameMidlet.h"
#include "host/MotherCanvas.h"
#include "store/Rms.h"
#include "host/TabMn.h"
#include "net/ISession.h"
#include "platform/Clock.h"
#include "platform/backend.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/Thread.h"
#include "ui/Image.h"
#include "ui/MyKeyMap.h"
#include "ui/Paint.h"
#include "ui/TField.h"
#include "ui/mGraphics.h"
#include "world/GameScr.h"
#include "ui/CanvasState.h"
#include "net/Sessions.h"

namespace rs {

namespace {
constexpr int kStartStep = 10;
constexpr int64_t kWindowSaveDelayMs = 500;
int64_t now() { return plat::nowMillis(); }
int instanceIndex() { return ClientInstance::requireCurrent().index(); }
GameCanvas* canvas() { return GameMidlet::S().gameCanvas; }
}  // namespace

Main::Statics::Statics() = default;
Main::Statics::~Statics() = default;

Main::Main() = default;

Main::~Main() {
  if (ClientInstance::current() && S().main == this) S().main = nullptr;
}

WindowSize Main::desiredWindowSize(int level, int storedW, int storedH) {
  const WindowSize def = level == 1 ? WindowSize{720, 320} : WindowSize{1024, 600};
  const int w = storedW < 0 ? def.w : storedW;
  const int h = storedH < 0 ? def.h : storedH;
  return WindowSize{std::max(w, kMinWindowW), std::max(h, kMinWindowH)};
}

// --- engine moments ---------------------------------------------------------

void Main::onCreate() {
  auto& s = S();
  if (s.main && s.main != this) {
    // The instance already runs: make its tab active and leave the first host in charge.
    TabMn::setTab(TabMn::tabOf(instanceIndex()));
    destroyed_ = true;
    // The current map's music reloads here once sound exists.
  }
}

void Main::onFirstFrame() {
  auto& s = S();
  if (destroyed_ || s.started) return;
  plat::setCurrentThreadName(plat::kMainThreadName);
  s.mainThreadName = plat::kMainThreadName;
  // This client runs as a desktop window.
  mSystem::S().isPC = true;
  s.isIPhone = s.IphoneVersionApp = false;
  s.started = true;
  level = Rms::loadRMSInt("levelScreenKN");
  auto& settings = plat::engineSettings();
  windowSize_ = desiredWindowSize(level, settings.getInt("KN_WindowWidth", -1),
                                  settings.getInt("KN_WindowHeight", -1));
  ModFunc::GI().LoadGame();
}

void Main::fixedUpdate() {
  if (destroyed_) return;
  // Sound upkeep plugs in here.
  Rms::update();
  ++count;
  if (count < kStartStep) return;
  ApplyZoomViewport();
  const int64_t t = now();
  if (up > 0 && t - timeup >= 1001) {
    upmax = up;
    up = 0;
    timeup = t;
  }
  if (up == 0) timeup = t;
  ++up;
  setsizeChange();
  ++updateCount;
  Sessions::main().update();
  Sessions::second().update();
  if (GameCanvas* c = canvas()) c->update();
  Image::update();
  // Deferred resource reads are served here once the codec exists.
  auto& s = S();
  if (++s.f >= 9) s.f = 0;
}

void Main::onGUI(bool isRepaint) {
  if (destroyed_ || count < kStartStep) return;
  ApplyZoomViewport();
  const int64_t t = now();
  if (fps > 0 && t - timefps >= 1001) {
    max = fps;
    fps = 0;
    timefps = t;
  }
  if (fps == 0) timefps = t;
  ++fps;
  const int index = instanceIndex();
  if (!TabMn::isActive(index)) return;
  checkInput();
  if (!TabMn::isActive(index)) return;
  if (!isRepaint || paintCount > updateCount) return;
  auto& s = S();
  if (GameCanvas* c = canvas(); c && s.g) {
    ModFunc::BeginWorldZoom();
    mGraphics::S().worldZoomScale = ModFunc::ActiveWorldZoomScale();
    try {
      c->paint(*s.g);
    } catch (const std::exception& e) {
      Cout::println(std::string("paint error: ") + e.what());
    } catch (...) {
    }
    ModFunc::EndWorldZoom();
  }
  ++paintCount;
  if (s.g) {
    s.g->isClip = false;
    s.g->isTranslate = false;
    s.g->translateX = s.g->translateY = 0;
  }
}

void Main::onRenderedFrame() {
  if (destroyed_) return;
  HandleWindowResize();
  auto& s = S();
  // The on-screen keyboard being closed is deactivated here once text input has one.
  if (s.keyboardCloseFrames >= 1) --s.keyboardCloseFrames;
  // The input-method keyboard's per-frame update plugs in here.
}

void Main::onFocus(bool focused) {
  if (destroyed_ || !focused) return;
  // Audio recovers and the map's music reloads here once sound exists.
  ModFunc::GI().ApplyGameSpeed();
}

void Main::onPause(bool paused) {
  if (destroyed_) return;
  if (paused) {
    S().isResume = false;
    return;
  }
  onFocus(true);
}

void Main::onWindowShown(bool shown) {
  if (destroyed_) return;
  if (shown)
    ModFunc::GI().ApplyGameSpeed();
  else
    mSystem::S().timeScale = 0.f;
}

void Main::onQuit() {
  if (destroyed_) return;
  plat::logWarn("APP QUIT");
  // Sound shuts down here once it exists.
  CanvasState::S().bRun = false;
  Sessions::main().close();
  Sessions::second().close();
  exit();
}

void Main::exit() { mSystem::exitWP(); }

// --- input ------------------------------------------------------------------

void Main::checkInput() {
  GameCanvas* c = canvas();
  plat::InputState& in = plat::input();
  if (c) {
    checkPointer();
    checkKeys();
    TField::syncTextInput();
  }
  in.consume();
}

void Main::checkPointer() {
  GameCanvas* c = canvas();
  const plat::InputState& in = plat::input();
  const int zoom = std::max(1, mGraphics::S().zoomLevel);
  const int x = ModFunc::WorldInputX(in.pointerX / zoom);
  const int y = ModFunc::WorldInputY(in.pointerY / zoom) + mGraphics::S().addYWhenOpenKeyBoard;
  if (in.pointerWentDown) c->pointerPressed(x, y);
  if (in.pointerHeld) c->pointerDragged(x, y);
  if (in.pointerWentUp) c->pointerReleased(x, y);
  c->scrollMouse(static_cast<int>(in.wheel * 10));
  c->pointerMouse(ModFunc::WorldInputX(in.pointerX / zoom), ModFunc::WorldInputY(in.pointerY / zoom));
  lastMouseX = static_cast<float>(in.pointerX);
  lastMouseY = static_cast<float>(in.pointerY);
}

void Main::checkKeys() {
  GameCanvas* c = canvas();
  // Copy: a key handler may feed the input state.
  const std::vector<plat::KeyEvent> keys = plat::input().keys;
  for (const plat::KeyEvent& e : keys) {
    if (TField::takeTyped(e, [c](int code) { c->keyPressedz(code); })) continue;
    if (e.down) {
      if (MyKeyMap::isPasteChord(e.key, e.mod)) {
        if (!TField::pasteCurrentClipboard()) c->keyPressedz(-1000);
        continue;
      }
      const int code = MyKeyMap::mapWithModifiers(e.key, e.mod);
      if (code != 0) c->keyPressedz(code);
    } else {
      const int code = MyKeyMap::map(e.key);
      if (code != 0) c->keyReleasedz(code);
    }
  }
}

// --- start-up and size --------------------------------------------------------

void Main::setsizeChange() {
  if (isRun) return;
  auto& s = S();
  s.isCompactDevice = true;
  if (!s.main) s.main = this;
  isRun = true;
  ScaleGUI::initScaleGUI();
  // The device identifier is filled in here by the platform layer once one is defined.
  mSystem::S().typeClient = s.isWindowsPhone ? 6 : 4;
  s.g = std::make_unique<mGraphics>();
  s.midlet = std::make_unique<GameMidlet>();
  Paint::loadbg();
  // The shared background art of the tab commands, map, pop-ups, play screen, character
  // info, panel and menu, the desktop key map and the map's music load here once they exist.
}

void Main::ApplyZoomViewport() {
  GameCanvas* c = canvas();
  MotherCanvas* mc = MotherCanvas::S().instance;
  if (!c || !mc) return;
  const float scale = ModFunc::ActiveWorldZoomScale();
  const int nw = std::max(1, static_cast<int>(std::ceil(mc->getWidthz() / scale)));
  const int nh = std::max(1, static_cast<int>(std::ceil(mc->getHeightz() / scale)));
  auto& gs = CanvasState::S();
  if (nw == gs.w && nh == gs.h) return;
  gs.w = nw;
  gs.h = nh;
  gs.hw = nw / 2;
  gs.hh = nh / 2;
  GameScr::S().d = std::max(nw, nh) + 20;
  // Both panels re-lay out, and the play screen reloads its camera, here once they exist.
}

void Main::HandleWindowResize() {
  const plat::Display* d = plat::display();
  if (!d) return;
  const int dw = d->width(), dh = d->height();
  if (dw < 1 || dh < 1) return;
  const int64_t t = now();
  if (dw != lastWindowWidth || dh != lastWindowHeight) {
    lastWindowWidth = dw;
    lastWindowHeight = dh;
    lastWindowResizeTime = t;
    saveWindowSizePending = true;
    ScaleGUI::S().WIDTH = static_cast<float>(dw);
    ScaleGUI::S().HEIGHT = static_cast<float>(dh);
    if (canvas()) {
      const int zoom = std::max(1, mGraphics::S().zoomLevel);
      auto& gs = CanvasState::S();
      gs.w = mGraphics::logicalSize(dw, zoom);
      gs.h = mGraphics::logicalSize(dh, zoom);
      gs.hw = gs.w / 2;
      gs.hh = gs.h / 2;
      GameScr::S().d = std::max(gs.w, gs.h) + 20;
      // The play screen reloads its camera here once it exists.
    }
  }
  // Only a real window has a size worth remembering; offscreen runs keep the stored one.
  if (saveWindowSizePending && !d->isHeadless() && t - lastWindowResizeTime >= kWindowSaveDelayMs) {
    auto& settings = plat::engineSettings();
    settings.setInt("KN_WindowWidth", dw);
    settings.setInt("KN_WindowHeight", dh);
    settings.flush();
    saveWindowSizePending = false;
  }
}

void Main::doClearRMS() {
  const int zoom = mGraphics::S().zoomLevel;
  if (mSystem::S().isPC && Rms::loadRMSInt("lastZoomlevel") == zoom) return;
  Rms::clearAll();
  Rms::saveRMSInt("lastZoomlevel", zoom);
  Rms::saveRMSInt("levelScreenKN", level);
}

void Main::dropDataOfOtherZoom() {
  const int zoom = mGraphics::S().zoomLevel;
  const int stored = Rms::loadRMSInt("lastZoomlevel");
  if (stored == -1 || stored == zoom) return;
  Rms::DeleteStorage("TV_image");
  Rms::DeleteStorage("TVdataVersion");
  Rms::saveRMSInt("lastZoomlevel", zoom);
}

}  // namespace rs
