// The server chooser: one button per server of the open tab, laid out in a grid.
#pragma once

#include <any>
#include <memory>
#include <vector>

#include "base/ClientInstance.h"
#include "screens/Layout.h"
#include "screens/ScreenSlot.h"
#include "ui/mScreen.h"
#include "ui/Command.h"

namespace rs {

class ServerScr : public mScreen {
 public:
  static constexpr int kTabVietNam = 98;
  static constexpr int kTabGlobal = 97;
  static constexpr int kSelectHighlighted = 99;
  static constexpr int kServerBase = 100;

  static ServerScr& gI() { return ScreenSlot<ServerScr>::of(); }

  ServerScr();

  const char* className() const override { return "ServerScr"; }
  void switchToMe() override;
  void update() override;
  void updateKey() override;
  void paint(mGraphics& g) override;
  void perform(int idAction, const std::any& p) override;

  // Lays the entries out for the canvas size; the highlight starts at the selected server.
  void sort();
  // Columns for `entries` entries on a screen `w` wide.
  static int columnsFor(int entries, int w);
  // The tabs, the entries and the soft keys as painted.
  Layout laidOut() const;

  std::vector<std::unique_ptr<Command>> vecServer;
  std::unique_ptr<Command> cmdGlobal, cmdVietNam, cmdCheck;
  int mainSelect = 0;
  int w2c = 5, wc = 76, hc = 26;
  int numw = 2, numh = 1;
  int bgID = 0;

 private:
  void listTab(bool vietnam);
  void select(int server);
};

}  // namespace rs
