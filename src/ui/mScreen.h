// Base of every screen: soft-key commands, switching, and the shared key/pointer contract.
#pragma once

#include <any>

#include "base/ClientInstance.h"
#include "ui/Command.h"
#include "ui/IActionListener.h"

namespace rs {

class mGraphics;

class mScreen : public IActionListener {
 public:
  struct Statics {
    int ITEM_HEIGHT = 20;  // bold 8-point font height + 8, set by the canvas
    int yOpenKeyBoard = 100;
    int cmdW = 68;
    int cmdH = 26;  // 17 on screens of height 160 or less
    int keyTouch = -1;
    int keyMouse = -1;
  };
  static Statics& S() { return per<Statics>(); }

  // Soft-key commands; the screen owns them, these only point at them.
  Command* left = nullptr;
  Command* center = nullptr;
  Command* right = nullptr;
  Command* cmdClose = nullptr;

  ~mScreen() override;

  // Clears pressed and held keys, unloads the current screen, becomes current.
  // The screen's class name for the test driver's state log; null falls back to the
  // dynamic type name.
  virtual const char* className() const { return nullptr; }
  virtual void switchToMe();
  virtual void unLoad() {}
  virtual void keyPress(int keyCode) {}
  virtual void update() {}
  // Fires the soft-key commands.
  virtual void updateKey();
  virtual void paint(mGraphics& g);
  void perform(int idAction, const std::any& p) override {}

  // Whether the pointer was just released on this command's button.
  static bool getCmdPointerLast(Command* cmd);
};

}  // namespace rs
