// The canvas of one client instance: it sets up what the screens share, runs the per-step
// update and the paint order, and takes the key and pointer entry. What it holds for others
// lives in CanvasState; the standard dialogs are Dialogs, the scenery is Scenery, and the
// connection reactions are ConnectionFlow.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "base/ClientInstance.h"
#include "ui/IActionListener.h"

namespace rs {

class mGraphics;

class GameCanvas : public IActionListener {
 public:
  GameCanvas();
  ~GameCanvas() override;
  GameCanvas(const GameCanvas&) = delete;
  GameCanvas& operator=(const GameCanvas&) = delete;

  // --- instance fields ---
  std::unique_ptr<mGraphics> g;
  int64_t timefps = 0, timeup = 0;
  int tickWaitThongBao = 0;
  bool isPaintCarret = false;
  int longTime = 0, count = 0, timeOut = 0;
  // The loading overlay was up at the last paint (its 30 s break-out starts when it appears).
  bool loadingOverlayOn = false;

  void initGame();
  void update();
  void paint(mGraphics& g);
  void perform(int idAction, const std::any& p) override;

  // --- key entry ---
  void keyPressedz(int keyCode);
  void keyReleasedz(int keyCode);
  void mapKeyPress(int keyCode);
  void mapKeyRelease(int keyCode);
  // The logical key of a key code, or -1.
  static int logicalKey(int keyCode);

  // --- pointer entry ---
  void pointerPressed(int x, int y);
  void pointerDragged(int x, int y);
  void pointerReleased(int x, int y);
  void pointerMouse(int x, int y);
  void scrollMouse(int a);

  void startserverThongBao(const std::string& msg);
  void paintChangeMap(mGraphics& g);
};

}  // namespace rs
