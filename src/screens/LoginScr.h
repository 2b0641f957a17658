// The login screen: account and password fields, the remember mark, quick play, the
// in-screen registration form and the server's wait before the next login.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "base/ClientInstance.h"
#include "screens/Layout.h"
#include "ui/mScreen.h"
#include "ui/Command.h"
#include "ui/TField.h"

namespace rs {

class mGraphics;

// Record names of the remembered and quick-play accounts. The second client instance keeps
// its own ("acc2", "pass2", "userAo2<i>", "passAo2<i>"); "check" is shared.
struct LoginRecordNames {
  std::string acc, pass, userAo, passAo;
  static constexpr const char* check = "check";
  // instanceIndex 0 or 1 (ClientInstance::index()), serverIndex = ServerListScreen ipSelect.
  static LoginRecordNames of(int instanceIndex, int serverIndex);
  // The current instance and the selected server.
  static LoginRecordNames current();
};

class LoginScr : public mScreen {
 public:
  // Actions (reported to this screen unless noted).
  static constexpr int kActOpenUrl = 1000, kActCloseRes = 1001, kActQuickPlay = 1002,
                       kActForgetPass = 1003, kActSelectServer = 1004, kActWebsite = 1005,
                       kActCheck = 2001, kActRegister = 2002, kActMenu = 2003,
                       kActRegisterMode = 2004, kActAddAccount = 2008,
                       kActConfirmRegister = 4000, kActBackFromRegister = 10021,
                       kActFullGraphics = 10041, kActLowGraphics = 10042, kActHotline = 13;
  // Reported to the canvas: create the login screen when needed and log in.
  static constexpr int kCanvasActLogin = 888393;

  struct Statics {
    bool isLoggingIn = false;
    bool isLogin2 = false;  // the login in progress uses the quick-play account
    std::string serverName;  // name of the selected server
    int16_t timeLogin = 0;   // seconds to wait before the next login (command 122)
    int64_t lastTimeLogin = 0, currTimeLogin = 0;  // ms
    bool isUpdateAll = false, isUpdateData = false, isUpdateMap = false, isUpdateSkill = false,
         isUpdateItem = false;
    bool isLocal = false, isTryGetIPFromWap = false;
    int bgId = 0;
  };
  static Statics& S() { return per<Statics>(); }

  // The instance's login screen, created on demand and stored in CanvasState::S().loginScr.
  static LoginScr& getOrCreate();
  // The screen when it exists, else null.
  static LoginScr* get();
  // Forget the screen (the front screen does this each time it is switched to).
  static void drop();

  LoginScr();
  ~LoginScr() override;

  const char* className() const override { return "LoginScr"; }
  void switchToMe() override;
  void update() override;
  void updateKey() override;
  void keyPress(int keyCode) override;
  void paint(mGraphics& g) override;
  void perform(int idAction, const std::any& p) override;

  // Fill the fields from the remembered account when there is one.
  void setUserPass();
  // Remember (check 1) or forget (check 2) the typed account; called on a successful login.
  void savePass();
  // Log in with the remembered account, else the selected server's quick-play account.
  void doLogin();
  // In-screen registration: validate, then ask for confirmation (action 4000).
  void doRegister();
  // Send the registration (on confirmation).
  void doRegister(const std::string& user);
  void doMenu();
  // The next tip under the form (every 100 steps).
  void doChangeTip();
  // Everything painted, as boxes: the form in its box, the logo, texts and soft keys; a menu
  // open over the screen stands alone (the form gives way to it).
  Layout laidOut() const;
  void actRegister();
  void actRegisterLeft();

  TField tfUser, tfPass;
  int focus = 0;
  bool isCheck = true;
  bool isRes = false;
  bool isRegistering = false;
  std::string passRe;
  Command cmdLogin, cmdCheck, cmdRes, cmdMenu, cmdBackFromRegister, cmdSelect, cmdOK;

  // Layout: the form's box (boxX, boxY, boxW, boxH) and the rows inside it.
  int wC = 160, yL = 0, defYL = 0, yt = 0, yy = 0, xLog = 0, yLog = 0, t = 20;
  int boxX = 0, boxY = 0, boxW = 0, boxH = 0, titleY = 0, markY = 0;
  int ylogo = 0, dir = 1, v = 2, g = 0;
  int tipid = -1;

 public:
  // The screen object (CanvasState::S().loginScr points at it); a dropped one lives until the
  // next drop, as it may still be on the call stack.
  struct Owned {
    std::unique_ptr<LoginScr> screen, retired;
  };
  static Owned& owned();

 private:
  void layout();
  void focusField(int f);
  int logoTop() const;
  std::string titleText() const;
  // Validation of the in-screen registration; empty when the account and password pass.
  std::string registerError() const;
  std::unique_ptr<Command> menuCmds_[5];
};

}  // namespace rs
