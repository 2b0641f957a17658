// A server-driven notice pop-up (command −71): a white box with rows of an icon.
#pragma once

#include <any>
#include <cstdint>
#include <span>
#include <string>

#include "ui/IActionListener.h"

namespace rs {

class mGraphics;

class AdminPopup : public IActionListener {
 public:
  static AdminPopup& gI();
  AdminPopup();
  // Centres the pop-up on the canvas.
  void layout();

  // Payload of −71, big-endian: int iconNPC, int size, UTF text, UTF name, int iconID,
  // int quantity, int sizeOption, int optionID, int param (UTF = u16 length + UTF-8).
  // A short or bad payload keeps the fields read so far and shows nothing new; never throws.
  void readInfoPopup(std::span<const uint8_t> payload);
  void addPopup(int size, int sizeOption);
  void paint(mGraphics& g);
  // Throws std::logic_error("not implemented").
  void perform(int idAction, const std::any& p) override;

  // The pop-up's own scroller: `size` rows, one box height each.
  struct Scroll {
    int cmy = 0;     // offset
    int cmyLim = 0;  // largest offset
    int nItem = 0;
    int itemH = 0;
  };

  int iconNPC = 0, size = 0, sizeOption = 0;
  std::string text;
  int iconID = 0, quantity = 0, optionID = 0, param = 0;
  std::string name;
  bool isShow = false;
  Scroll scr;
  int x = 0, y = 0, w = 320, h = 0;
};

}  // namespace rs
