// Base of the modal dialogs the canvas shows one at a time (GameCanvas::currentDialog).
#pragma once

#include "ui/Command.h"

namespace rs {

class mGraphics;

class Dialog {
 public:
  virtual ~Dialog() = default;

  // Resets the translation, clips to the canvas and draws the soft-key bar.
  virtual void paint(mGraphics& g);
  // Raw soft-key codes become logical keys: −6/−21 left (12), −7/−22 right (13).
  virtual void keyPress(int keyCode);
  // Soft-key input: centre on key 25 (desktop) / 5 (touch), left 12, right 13, or a pointer
  // release on the command's soft key.
  virtual void update();
  // Becomes the current dialog.
  virtual void show();

  // Not owned: whoever sets them keeps them alive while the dialog may use them.
  Command* left = nullptr;
  Command* center = nullptr;
  Command* right = nullptr;
  int lenCaption = 0;

 protected:
  // Performs `cmd` when its key or soft key fired; clears what was consumed.
  static bool fireIfHit(Command* cmd, int key);
};

}  // namespace rs
