// A captioned button or soft key that reports to an action listener.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/IActionListener.h"
#include "ui/Image.h"

namespace rs {

class mGraphics;
class Command {
 public:
  struct Statics {
    // Button pieces, normal (0) and pressed (1); the canvas loads them at start.
    ImagePtr btn0left, btn0mid, btn0right, btn1left, btn1mid, btn1right;
    // Receiver of commands made without a listener (the play screen sets it). While it is
    // unset, such actions are dropped with a log line.
    IActionListener* playScreenListener = nullptr;
    // The button click; the sound subsystem installs it. Unset means silent.
    std::function<void()> playClick;
    // Pressed look of image buttons without their own focus image (the ground-item flare),
    // and the play screen's menu image, whose flare sits 10 px further left. Set by their owners.
    ImagePtr imageFlare;
    ImagePtr imgMenu;
  };
  static Statics& S();

  Command();
  Command(std::string caption, IActionListener* actionListener, int action, std::any p);
  Command(std::string caption, IActionListener* actionListener, int action, std::any p, int x,
          int y);
  Command(std::string caption, int action);
  Command(std::string caption, int action, std::any p);
  Command(std::string caption, int action, int x, int y);

  // Clears pointer events, plays the click, then (idAction >= 1) reports to the listener.
  void performAction();
  // Pressed/clicked test against the hit box; keeps isFocus current.
  bool isPointerPressInside();
  // Typed text to actionChat.
  void perform(const std::string& str);
  void setType();
  void setTypeDelete();
  void paint(mGraphics& g);

  // Three-piece button of `size` logical px: caps and tiles of 10 px, no seams.
  static void paintOngMau(const ImagePtr& img0, const ImagePtr& img1, const ImagePtr& img2, int x,
                          int y, int size, mGraphics& g);

  std::string caption;
  std::string caption2;
  std::vector<std::string> subCaption;
  IActionListener* actionListener = nullptr;  // not owned
  int idAction = 0;
  std::any p;
  std::function<void(const std::string&)> actionChat;
  bool isPlaySoundButton = true;
  ImagePtr img, img2, imgFocus;
  int x = 0, y = 0, w = 0, h = 0;
  int hw = 0;
  int lenCaption = 0;
  bool isFocus = false;
  bool isDisplay = false;
  int type = 0;  // 0 soft key, 1 wide button, 2 small delete button
  bool cmdClosePanel = false;
};

}  // namespace rs
