// The one-line input dialog: wrapped prompt, a text field, OK and Close.
#pragma once

#include <string>
#include <vector>

#include "ui/Dialog.h"
#include "ui/TField.h"

namespace rs {

class InputDlg : public Dialog {
 public:
  InputDlg();

  // The right command (Close) reports action 8882 to `closeListener` (the canvas).
  void show(const std::string& info, Command* ok, int type);
  void update() override;
  void keyPress(int keyCode) override;
  void paint(mGraphics& g) override;

  // Who receives the Close action 8882; the canvas sets itself.
  IActionListener* closeListener = nullptr;

  std::vector<std::string> info;
  TField tfInput;
  int padLeft = 35;

 private:
  Command cmdClose_;
};

}  // namespace rs
