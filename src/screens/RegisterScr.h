// The account registration screen (from the front screen) and the identity form the
// server opens with command 42.
#pragma once

#include <any>
#include <memory>
#include <string>

#include "base/ClientInstance.h"
#include "screens/Layout.h"
#include "ui/mScreen.h"
#include "ui/Command.h"
#include "ui/TField.h"

namespace rs {

class mGraphics;

// The account a registration in progress asked for (either registration form). The server's
// success (command 1) stores it as the remembered account and logs it in; a refusal forgets it.
struct PendingRegistration {
  std::string account, password;
  bool active = false;
  static PendingRegistration& S() { return per<PendingRegistration>(); }
  // Stores the account where the login looks for it; false when none was pending.
  static bool remember();
  static void forget() { S() = {}; }
};

// New account: name, password and the terms mark; sends requestAccountRegistration.
class AccountRegisterScreen : public mScreen {
 public:
  static constexpr int kActRegister = 1, kActBack = 2, kActPlayNow = 3;
  static constexpr const char* kPlayNow = "Chơi ngay";
  // The box is 240 wide and at least 145 high; it grows to the rows its fonts need.
  static constexpr int kBoxW = 240, kBoxH = 145;

  struct Statics {
    std::unique_ptr<AccountRegisterScreen> screen;
  };
  static Statics& S() { return per<Statics>(); }
  // The instance's screen, created on first use.
  static AccountRegisterScreen& getOrCreate();

  AccountRegisterScreen();
  ~AccountRegisterScreen() override;

  const char* className() const override { return "AccountRegisterScreen"; }
  void switchToMe() override;
  void update() override;
  void updateKey() override;
  void keyPress(int keyCode) override;
  void paint(mGraphics& g) override;
  void perform(int idAction, const std::any& p) override;

  // The validation text for these inputs, or empty when they may be sent.
  static std::string validate(const std::string& account, const std::string& password,
                              bool acceptedTerms);

  Layout laidOut() const;

  TField username, password;
  // Right soft key: play at once with a quick-play account instead of registering.
  Command register_, back, playNow;
  int focus = 0;
  int termsX = 0, termsY = 0;
  bool acceptedTerms = false;
  int boxH = kBoxH;

 private:
  void layout();
  void focusField(int f);
  int boxX() const;
  int boxY() const;
};

// The identity form (command 42); its answer is Service::charInfo. Stored in
// CanvasState::S().registerScr.
class RegisterScreen : public mScreen {
 public:
  static constexpr int kActExit = 1003, kActOK = 2008;

  struct Statics {
    std::string serverName;
    int bgId = 0;
    int16_t timeLogin = 0;
    int64_t lastTimeLogin = 0, currTimeLogin = 0;
    std::unique_ptr<RegisterScreen> screen;
  };
  static Statics& S() { return per<Statics>(); }
  // Created once, stored in CanvasState::S().registerScr.
  static RegisterScreen& getOrCreate();

  RegisterScreen();
  ~RegisterScreen() override;

  const char* className() const override { return "RegisterScreen"; }
  void switchToMe() override;
  void update() override;
  void updateKey() override;
  void keyPress(int keyCode) override;
  void paint(mGraphics& g) override;
  void perform(int idAction, const std::any& p) override;
  Layout laidOut() const;

  TField tfUsername, tfPassword, tfMaGioiThieu;
  Command cmdExit, cmdOK;
  int focus = 0;

 private:
  void layout();
  void focusField(int f);
  TField* field(int i);
  const TField* field(int i) const;
  // The box round the fields and the title's place in it.
  int boxX = 0, boxY = 0, boxW = 0, boxH = 0, titleY = 0;
};

}  // namespace rs
