// The play screen's zone choice: a small button with the current zone asks the server for the
// zones of the map (openUIZone); its answer (29) opens a menu of the zones with their players,
// and picking another zone asks for the change (the server answers with -22 and the arrival).
#pragma once

#include <any>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/IActionListener.h"
#include "wire/PlayMessages.h"

namespace rs {

class mGraphics;

class ZoneDialog : public IActionListener {
 public:
  static constexpr int kActionZone = 1301;  // p: the zone picked

  static ZoneDialog& S() { return per<ZoneDialog>(); }

  // The last list the server sent, wholesale.
  std::vector<smsg::ZoneList::Zone> zones;

  // The button's box on the canvas.
  static void button(int& x, int& y, int& w, int& h);
  // A tap released on the button asks for the list; true when it took the tap.
  static bool tap();
  // 29: keeps the list and shows it as a menu, the current zone marked.
  static void onZoneList(const smsg::ZoneList& list);
  // A zone picked: another one is asked for, the current one (or a second pick while a
  // change is pending) does nothing.
  static void choose(int zone);
  static void paint(mGraphics& g);

  void perform(int idAction, const std::any& p) override;
};

}  // namespace rs
