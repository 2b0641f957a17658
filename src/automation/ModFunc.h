// The feature hub: the parts the host and the drawing surface use.
#pragma once

#include <string>

#include "base/ClientInstance.h"

namespace rs {

class ModFunc {
 public:
  static ModFunc& GI() { return per<ModFunc>(); }

  // --- world zoom ---
  float WorldZoomValue = 50.f;  // 30..70; scale = value / 100 + 0.5
  bool isWorldZoomPainting = false;
  static float ActiveWorldZoomScale();
  // Opens a zoomed paint unless one is open or the scale is 1; EndWorldZoom closes it.
  static void BeginWorldZoom();
  static void EndWorldZoom();
  // Pointer coordinates of the screen mapped into the zoomed world (identity at scale 1).
  static int WorldInputX(int x);
  static int WorldInputY(int y);

  // --- game speed ---
  float gameSpeed = 1.5f;
  void ApplyGameSpeed();
  // Applies the saved hub settings when a game is loaded.
  void LoadGame();

  // --- display switches ---
  // Memory-saving mode: the scenery is a single colour fill.
  bool GiamDungLuong = false;
  int backgroundColor = 0x1b2a3a;
  static int GetColor();
  // Switches the memory-saving mode and its colour (the scenery follows at once).
  void SetGiamDungLuong(bool on, int color);
};

}  // namespace rs
