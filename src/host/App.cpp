#include "host/App.h"

#include <cstdio>

#include "base/LaunchSettings.h"
#include "host/ClientState.h"
#include "host/Main.h"
#include "host/TabMn.h"
#include "store/Rms.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Thread.h"
#include "ui/mGraphics.h"
#include "base/mSystem.h"

namespace rs {

namespace {
constexpr int kIdleSleepMs = 10;  // while time is stopped (hidden window)
}  // namespace

int App::run(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const OptionParse parsed = parseOptions(args);
  if (parsed.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (!parsed.ok) {
    std::fprintf(stderr, "realmside: %s\n%s", parsed.error.c_str(), usageText().c_str());
    return kExitBadScript;
  }
  App app(parsed.options);
  return app.exec();
}

App::App(AppOptions options) : options_(std::move(options)) {
  for (int i = 0; i < 2; ++i) slots_[i].instance = std::make_unique<ClientInstance>(i);
}

App::~App() {
  shutDown();
  // Client state first (it holds textures of the renderer), then the display.
  for (Slot& s : slots_) {
    if (s.main) {
      InstanceScope scope(*s.instance);
      s.main.reset();
    }
    s.instance.reset();
  }
  if (plat::display() == display_.get()) plat::setDisplay(nullptr);
  display_.reset();
}

bool App::startInstance(int index) {
  Slot& slot = slots_[index];
  if (slot.main) return true;
  LaunchSettings launch;
  launch.serverList = options_.serverList;
  if (options_.clientKeyFile) launch.clientKeyFile = *options_.clientKeyFile;
  makeClientState(*slot.instance, std::move(launch));
  InstanceScope scope(*slot.instance);
  slot.main = std::make_unique<Main>();
  slot.main->onCreate();
  if (slot.main->isDestroyed()) {
    plat::logError("instance ", index + 1, ": host refused to start");
    slot.main.reset();
    return false;
  }
  slot.main->onFirstFrame();
  // Its first frame applied its game speed: the newest wish governs the engine.
  slot.lastTimeScale = mSystem::S().timeScale;
  plat::setTimeScale(slot.lastTimeScale);
  plat::logInfo("instance ", index + 1, " started");
  return true;
}

bool App::startUp() {
  plat::setCurrentThreadName(plat::kMainThreadName);
  if (options_.dataDir) plat::setDataDir(*options_.dataDir);
  if (options_.assetDir) plat::setAssetDir(*options_.assetDir);
  Rms::removeStaleTemporaries();
  if (!plat::initBackend(options_.headless)) return false;
  TabMn::setTab(TabMn::Tab1);
  // Instance 1 is on screen from the start; its first frame decides the window size unless
  // the command line did.
  if (!startInstance(0)) return false;
  int w = options_.width, h = options_.height;
  if (w == 0) {
    const WindowSize wanted = slots_[0].main->windowSize();
    w = wanted.w > 0 ? wanted.w : kDefaultWidth;
    h = wanted.h > 0 ? wanted.h : kDefaultHeight;
  }
  display_ = options_.headless ? plat::createHeadlessDisplay(w, h) : plat::createWindowDisplay(w, h, "Realmside");
  if (!display_) return false;
  plat::setDisplay(display_.get());
  if (!options_.headless) display_->setVSync(true);
  return true;
}

int App::activeIndex() const { return TabMn::tab() == TabMn::Tab2 && slots_[1].main ? 1 : 0; }

void App::followTab() {
  // A tab switch made inside the client (the tab strip) starts an instance that never ran.
  const int wanted = TabMn::tab() == TabMn::Tab2 ? 1 : 0;
  if (!slots_[wanted].main && !startInstance(wanted)) TabMn::setTab(TabMn::Tab1);
}

void App::syncTimeScale() {
  // The engine has one time scale: whichever instance changed its wish last wins.
  for (Slot& s : slots_) {
    if (!s.main) continue;
    InstanceScope scope(*s.instance);
    const float wanted = mSystem::S().timeScale;
    if (wanted != s.lastTimeScale) {
      s.lastTimeScale = wanted;
      plat::setTimeScale(wanted);
    }
  }
}

void App::pollQuit() {
  for (Slot& s : slots_) {
    if (!s.main) continue;
    InstanceScope scope(*s.instance);
    if (mSystem::S().isQuitApp) quit_ = true;
  }
}

void App::fixedStep() {
  ++steps_;
  for (Slot& s : slots_) {
    if (!s.main) continue;
    InstanceScope scope(*s.instance);
    s.main->fixedUpdate();
  }
  if (log_.isOpen()) {
    ClientInstance& active = *slots_[activeIndex()].instance;
    InstanceScope scope(active);
    StateSnapshot snap = snapshotOf(active);
    snap.step = steps_;
    log_.write(snap);
  }
  followTab();
  syncTimeScale();
  pollQuit();
  if (options_.maxSteps > 0 && steps_ >= options_.maxSteps) stepLimit_ = true;
}

void App::renderFrame() {
  plat::Renderer& r = display_->renderer();
  r.setClip(nullptr);
  r.beginFrame(0xFF000000u);  // black where nothing paints
  // The inactive instance gets its GUI event too (its frame bookkeeping); Main keeps it from
  // sampling input or painting. The active one goes last so nothing draws over it.
  const int active = activeIndex();
  for (int i : {1 - active, active}) {
    Slot& s = slots_[i];
    if (!s.main) continue;
    InstanceScope scope(*s.instance);
    s.main->onGUI(true);
  }
  for (Slot& s : slots_) {
    if (!s.main) continue;
    InstanceScope scope(*s.instance);
    s.main->onRenderedFrame();
  }
  display_->present();
}

void App::handleEvents(const std::vector<plat::AppEvent>& events) {
  using E = plat::AppEvent;
  for (E e : events) {
    if (e == E::Quit) {
      quit_ = true;
      continue;
    }
    for (Slot& s : slots_) {
      if (!s.main) continue;
      InstanceScope scope(*s.instance);
      switch (e) {
        case E::FocusGained: s.main->onFocus(true); break;
        case E::FocusLost: s.main->onFocus(false); break;
        case E::Paused: s.main->onPause(true); break;
        case E::Resumed: s.main->onPause(false); break;
        case E::Shown: s.main->onWindowShown(true); break;
        case E::Hidden: s.main->onWindowShown(false); break;
        default: break;  // a resize is read from the display by each rendered frame
      }
    }
  }
  syncTimeScale();
}

void App::runStep() {
  if (pace_) {
    // A step falls due every real step; a late one runs at once and the pace starts afresh,
    // so a stall is never made up by a burst.
    const float scale = plat::timeScale() > 0.f ? plat::timeScale() : 1.f;
    const auto step = static_cast<int64_t>(static_cast<double>(plat::kStepNanos) / scale);
    const int64_t now = plat::highResNanos();
    if (nextStepNanos_ > now) plat::sleepNanos(nextStepNanos_ - now);
    nextStepNanos_ = std::max(nextStepNanos_, now) + step;
  }
  if (!display_->isHeadless()) handleEvents(display_->pumpEvents());
  fixedStep();
  renderFrame();
}

int App::runRealTime() {
  clock_.start(plat::highResNanos());
  while (!quit_ && !stepLimit_) {
    handleEvents(display_->pumpEvents());
    if (quit_) break;
    const int due = clock_.advance(plat::highResNanos(), plat::timeScale());
    for (int i = 0; i < due && !quit_ && !stepLimit_; ++i) fixedStep();
    if (due > 0) {
      renderFrame();
      continue;
    }
    // Nothing due: sleep until the next step instead of spinning.
    const int64_t wait = clock_.nanosUntilNextStep(plat::timeScale());
    const int ms = wait < 0 ? kIdleSleepMs : static_cast<int>(std::min<int64_t>(wait / 1'000'000, kIdleSleepMs));
    plat::sleepMillis(ms > 0 ? ms : 1);
  }
  return kExitOk;
}

StateSnapshot App::state() {
  ClientInstance& active = *slots_[activeIndex()].instance;
  InstanceScope scope(active);
  StateSnapshot snap = snapshotOf(active);
  snap.step = steps_;
  return snap;
}

int App::zoom() {
  InstanceScope scope(*slots_[activeIndex()].instance);
  return mGraphics::S().zoomLevel;
}

bool App::switchTab(int tab) {
  if (tab != 1 && tab != 2) return false;
  const int index = tab - 1;
  if (!startInstance(index)) return false;
  TabMn::setTab(TabMn::tabOf(index));
  return true;
}

bool App::screenshot(const std::filesystem::path& file) {
  std::optional<plat::Picture> frame = display_ ? display_->readFrame() : std::nullopt;
  if (!frame) return false;
  if (!plat::savePng(*frame, file)) {
    plat::logError("screenshot ", file.string(), ": ", plat::backendError());
    return false;
  }
  return true;
}

ScriptHost::Stop App::stopReason() {
  if (quit_) return Stop::Quit;
  if (stepLimit_) return Stop::StepLimit;
  return Stop::None;
}

bool App::shutDown() {
  if (shutDown_) return true;
  shutDown_ = true;
  for (Slot& s : slots_) {
    if (!s.main) continue;
    InstanceScope scope(*s.instance);
    s.main->onQuit();
  }
  return log_.close();
}

int App::exec() {
  std::optional<Script> script;
  if (options_.script) {
    ScriptParse parsed = loadScript(*options_.script);
    if (!parsed.ok) {
      plat::logError("script ", parsed.error);
      return kExitBadScript;
    }
    script = std::move(parsed.script);
  }
  if (options_.stateLog && !log_.open(*options_.stateLog)) return kExitFailure;
  if (!startUp()) return kExitFailure;

  int status = kExitOk;
  if (script) {
    pace_ = options_.paced;
    TestDriver driver(std::move(*script));
    status = driver.run(*this);
  } else {
    status = runRealTime();
  }
  if (!shutDown() && status == kExitOk) status = kExitFailure;
  return status;
}

}  // namespace rs
