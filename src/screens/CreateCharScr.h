// The character creation screen: a name, a race and a hair style; "Tạo nhân vật" checks the
// name and sends the new character, "Đóng" closes the session and returns to the front screen.
#pragma once

#include <random>

#include <any>
#include <array>
#include <string>

#include "base/ClientInstance.h"
#include "content/Races.h"
#include "screens/Layout.h"
#include "ui/mScreen.h"
#include "ui/Command.h"
#include "ui/TField.h"

namespace rs {

class mGraphics;
class mFont;

class CreateCharScr : public mScreen {
 public:
  static constexpr int kRaces = content::kRaces, kHairs = content::kHairs;
  static constexpr int kActionCreate = 8000, kActionClose = 8001, kActionYes = 10019,
                       kActionNo = 10020, kActionClear = 8002;

  static constexpr auto hairID = content::hairID;
  static constexpr auto hairIDOld = content::hairIDOld;
  static constexpr auto defaultLeg = content::defaultLeg;
  static constexpr auto defaultBody = content::defaultBody;

  struct Statics {
    // The creation screen is in use (set by command 2).
    bool isCreateChar = false;
    // The random race and hair style of a new visit.
    std::minstd_rand rng{std::random_device{}()};
  };
  static Statics& S() { return per<Statics>(); }
  static CreateCharScr& gI();

  CreateCharScr();
  ~CreateCharScr() override;

  const char* className() const override { return "CreateCharScr"; }
  // Closes dialogs, loads the scenery, becomes current and picks a random race and hair style.
  void switchToMe() override;
  void keyPress(int keyCode) override;
  void update() override;
  void updateKey() override;
  void paint(mGraphics& g) override;
  void perform(int idAction, const std::any& p) override;

  // Texts of the current race and hair style.
  std::string raceName() const;
  std::string hairName() const;

  // Screen-space boxes used for painting and pointer tests (x, y, w, h).
  std::array<int, 4> raceNameBox() const;
  std::array<int, 4> previewBox() const;
  std::array<int, 4> raceArrowBox(bool right) const;
  std::array<int, 4> hairArrowBox(bool right) const;
  Layout laidOut() const;

  TField tAddName;
  int indexGender = 1;  // race 0..2
  int indexHair = 0;    // hair style 0..2
  int selected = 0;     // focused row: 0 name, 1 race, 2 hair
  int yBegin = 0, cx = 0, cy = 0, dy = 45, cp1 = 0, cf = 0, xPopup = 0, yPopup = 0;
  const mFont* mFontGender = nullptr;
  Command cmdCreate, cmdBack, cmdClear, cmdYes, cmdNo;

 private:
  void layout();
  void stepRace(int d);
  void stepHair(int d);
  void closeToFront();
  void paintPreview(mGraphics& g);
  static void paintArrow(mGraphics& g, int cx, int cy, bool right);
};

}  // namespace rs
