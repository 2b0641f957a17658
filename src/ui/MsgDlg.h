// The message dialog: wrapped text in a pop-up frame, optional busy spinner and soft keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/Dialog.h"

namespace rs {

class MsgDlg : public Dialog {
 public:
  struct Statics {
    // A login is under way (the login screen sets and clears it; the canvas reads it for
    // the loading overlay). While set, the dialog paints nothing.
    bool isContinueToLogin = false;
  };
  static Statics& S() { return per<Statics>(); }

  MsgDlg();

  void setInfo(const std::string& info, Command* left, Command* center, Command* right);
  void setInfo(const std::string& info);
  void show() override;
  // "Please wait" without buttons; closes itself after 5 s.
  void pleasewait();
  void update() override;
  void paint(mGraphics& g) override;

  // Side margin for a canvas of this width.
  static int padLeftFor(int canvasW);

  std::vector<std::string> info;
  std::string text;  // the text as given, before wrapping (the state log reports it)
  bool isWait = false;
  int h = 80;
  int padLeft = 35;
  int64_t time = -1;  // self-close deadline in ms, or -1

 private:
  void wrap(const std::string& s);
  static int lineHeight();
};

}  // namespace rs
