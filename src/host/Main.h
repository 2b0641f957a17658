// The engine-facing host of one client instance. The app shell creates one per instance and
// calls its moments with that instance current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/ClientInstance.h"

namespace rs {

class mGraphics;
class GameMidlet;

struct WindowSize {
  int w = 0, h = 0;
  bool operator==(const WindowSize&) const = default;
};

class Main {
 public:
  struct Statics {
    Statics();
    ~Statics();
    Main* main = nullptr;  // the host that initialised this instance
    std::unique_ptr<mGraphics> g;
    std::unique_ptr<GameMidlet> midlet;
    std::string mainThreadName;
    bool started = false;
    bool isIPhone = false, IphoneVersionApp = false, isWindowsPhone = false;
    bool isIpod = false, isIphone4 = false;
    std::string IMEI;
    int numberQuit = 1;
    bool isResume = false;
    bool isMiniApp = true;
    bool isCompactDevice = true;
    int keyboardCloseFrames = 0;
    int f = 0;
    int a = 1;
    int waitTick = 0;
    int versionIp = 0;
  };
  static Statics& S() { return per<Statics>(); }

  // The desktop window's device size for a stored level and stored sizes (-1 or 0: none).
  static WindowSize desiredWindowSize(int level, int storedW, int storedH);
  static constexpr int kMinWindowW = 640, kMinWindowH = 320;

  Main();
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  // --- engine moments ---
  void onCreate();
  void onFirstFrame();
  void fixedUpdate();
  void onGUI(bool isRepaint);
  void onRenderedFrame();
  void onFocus(bool focused);
  void onPause(bool paused);
  void onWindowShown(bool shown);
  void onQuit();

  // The window size this host wants (set by onFirstFrame on desktop).
  WindowSize windowSize() const { return windowSize_; }
  // A second host of an already running instance destroys itself: the shell drops it.
  bool isDestroyed() const { return destroyed_; }

  void checkInput();
  void setsizeChange();
  void ApplyZoomViewport();
  void HandleWindowResize();
  void doClearRMS();
  // The store kept from a start at another zoom: the game data's icon table is in that
  // zoom's device pixels, so it and the data version go, and the server sends them again.
  static void dropDataOfOtherZoom();
  static void exit();

  // --- fields ---
  int level = -1;
  int updateCount = 0, paintCount = 0;
  int count = 0;
  int fps = 0, max = 0;
  int64_t timefps = 0;
  int up = 0, upmax = 0;
  int64_t timeup = 0;
  bool isRun = false;
  float lastMouseX = 0, lastMouseY = 0;
  int lastWindowWidth = 0, lastWindowHeight = 0;
  int64_t lastWindowResizeTime = 0;  // ms
  bool saveWindowSizePending = false;

 private:
  void checkPointer();
  void checkKeys();
  WindowSize windowSize_{};
  bool destroyed_ = false;
};

}  // namespace rs
