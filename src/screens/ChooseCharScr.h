// The character choice screen: the account's characters in slots on a panel; "Vào game"
// sends the highlighted one, "Trờ ra" goes back to the front screen, and the centre soft key
// opens the creation screen.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "screens/Layout.h"
#include "ui/mScreen.h"
#include "screens/PlayerData.h"
#include "ui/Command.h"

namespace rs {

class mGraphics;

class ChooseCharScr : public mScreen {
 public:
  static constexpr int kActionEnter = 1, kActionBack = 2, kActionNewChar = 3;
  static constexpr int kSlotH = 60;

  struct Statics {
    // Filled by the character list (command 0); replaced wholesale each time.
    std::vector<PlayerData> playerData;
  };
  static Statics& S() { return per<Statics>(); }
  // The instance's screen; also registers it as CanvasState::S().chooseCharScr.
  static ChooseCharScr& gI();

  ChooseCharScr();
  ~ChooseCharScr() override;

  const char* className() const override { return "ChooseCharScr"; }
  // What the play screen prepares before a character is chosen or made: the icon table
  // the characters are drawn with (record "TV_image"), the icon sheets and the selection
  // scenery. Decorations of the play screen's maps clear here once the map model holds them.
  static void prepareSelection();
  // Clears the waiting-for-login flags, prepares the selection and becomes current.
  void switchToMe() override;
  // Lays out n slots and the two panel commands; call after playerData is filled.
  void updateChooseCharacter(int n);
  void update() override;
  void updateKey() override;
  void paint(mGraphics& g) override;
  void perform(int idAction, const std::any& p) override;

  // Whether `i` names a listed character (and a laid-out slot).
  bool isSlot(int i) const;
  Layout laidOut() const;

  std::array<Command, 2> vc_players;  // [0] back, [1] enter
  Command cmdNewChar;                 // centre soft key
  int cf = 0;                         // standing frame, 0 or 1
  std::vector<int> cx, cy;            // slot positions
  int focus = 0;                      // highlighted character
  std::array<int, 4> rectPanel{};     // x, y, width, height
  int offsetY = -35, offsetX = -35;

 private:
  void layoutPanel();
};

}  // namespace rs

namespace rs {
// A character standing with its feet at (x, yFeet): body and legs from plain shapes whose
// colours the part numbers pick, the head part's picture on top (plain shapes too while the
// parts table is not loaded); `frame` (0 or 1) is its breathing pose.
void paintCharFigure(mGraphics& g, int x, int yFeet, int head, int body, int leg, int frame);
// What paintCharFigure covers, shadow and head included.
LayoutBox charFigureBox(const std::string& what, int x, int yFeet, const std::string& inside);
// Power points with a dot every three digits ("1.234.567").
std::string formatPower(int64_t value);
}  // namespace rs
