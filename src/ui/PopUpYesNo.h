// The timed yes/no pop-up of the play screen (clan invitations, trade and duel requests).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/Command.h"

namespace rs {

class PopUpYesNo : public IActionListener {
 public:
  struct Statics {
    // The play screen's button and its pressed look; the play screen sets them.
    ImagePtr imgNut, imgNutF;
  };
  static Statics& S();

  // The commands are not owned; the play screen keeps them alive with the pop-up.
  void setPopUp(const std::string& info, Command* cmdYes, Command* cmdNo);
  void update();
  void paint(mGraphics& g);
  void perform(int idAction, const std::any& p) override {}

  // Called once when the count reaches 0; the owner drops the pop-up (this object may be
  // destroyed inside the call, so update() returns right after it).
  std::function<void()> onExpired;

  Command* cmdYes = nullptr;
  Command* cmdNo = nullptr;
  std::vector<std::string> info;
  int X = 0, Y = 0, W = 120, H = 0;
  int dem = 0;
  int64_t last = 0, curr = 0;
};

}  // namespace rs
