// The login, registration and identity screens against a recording session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "host/GameCanvas.h"
#include "host/GameMidlet.h"
#include "host/Main.h"
#include "store/Rms.h"
#include "platform/Clock.h"
#include "platform/backend.h"
#include "requests/Service.h"
#include "screens/LoginScr.h"
#include "screens/RegisterScr.h"
#include "screens/ServerListScreen.h"
#include "ui/MsgDlg.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "../support/HeadlessClient.h"
#include "../support/RecordingSession.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"
#include "base/mSystem.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

using test::RecordingSession;

// Reads the raw bytes of a file. A file that can't be opened gives an empty string, because the
// iterator of a failed stream equals the end iterator at once.
std::string fileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Shared ground of the tests below. A test makes its client instance and enters its scope first,
// then builds a Main and passes it to start(); after that, whatever the screens send ends up in
// main_.sent.
class LoginScreens : public test::HeadlessDisplayTest {
 protected:
  LoginScreens() : HeadlessDisplayTest("rs_login") {}
  // Main to its canvas, then this fixture's sessions, with nothing recorded yet.
  void start(Main& m) {
    // The base start comes first, so the sessions installed next replace whatever it set up. The
    // clear comes last, so that a test counts just its own messages.
    HeadlessDisplayTest::start(m);
    Sessions::S().install(main_, second_);
    main_.sent.clear();
  }
  // Sends the text byte by byte as key presses to the canvas. The cast keeps bytes from 0x80 up
  // from turning into negative key codes where char is signed.
  void type(const std::string& s) {
    for (char ch : s) GameMidlet::S().gameCanvas->keyPressedz(static_cast<unsigned char>(ch));
  }
  // The text is read only while a dialog is open, since msgdlg can outlive its display and would
  // then give an old message. With no dialog the result is empty.
  static std::string dialogText() {
    auto* d = CanvasState::S().msgdlg;
    return d && CanvasState::S().currentDialog ? d->text : std::string();
  }

  // Time stands still until a test calls advance(), which lets the countdown test stop one
  // millisecond short of a second.
  plat::ManualClock clock_;
  RecordingSession main_, second_;
};

TEST_F(LoginScreens, TypedLoginSendsLowerCasedTrimmedAccount) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  LoginScr& scr = LoginScr::getOrCreate();
  EXPECT_EQ(CanvasState::S().loginScr, &scr);
  scr.switchToMe();
  EXPECT_STREQ(CanvasState::S().currentScreen->className(), "LoginScr");
  type("  AbC ");
  // Moves the focus to the password field, so the next keys go there; the assertion after them
  // proves it before the login is tried.
  scr.focus = 1;
  type("Secret1");
  ASSERT_EQ(scr.tfPass.getText(), "Secret1");
  scr.center->performAction();
  // Command -29 carries registrations as well as logins, so the tests filter by number first and
  // then let as<>() check the kind of message.
  auto logins = main_.sentWith(-29);
  ASSERT_EQ(logins.size(), 1u);
  const auto login = logins[0].as<req::Login>();
  ASSERT_TRUE(login);
  // The typed "  AbC " arrives as "abc", while the password keeps its capital letter. Type 0 is
  // the ordinary login; the quick-play test expects 1.
  EXPECT_EQ(*login, (req::Login{.username = "abc", .pass = "Secret1", .version = mSystem::S().VERSION, .type = 0}));
  EXPECT_FALSE(LoginScr::S().isLogin2);
  EXPECT_TRUE(Dialogs::isWaiting());

  // Without a password nothing goes out and the password field takes the focus.
  Dialogs::endDlg();
  // Drops the first login, so that the emptiness check below speaks for the second attempt alone.
  main_.sent.clear();
  scr.tfPass.clearAll();
  // Starts from the account field on purpose: the focus can then reach 1 only if doLogin() moves
  // it.
  scr.focus = 0;
  scr.doLogin();
  EXPECT_TRUE(main_.sentWith(-29).empty());
  EXPECT_EQ(scr.focus, 1);
  EXPECT_TRUE(scr.tfPass.isFocused());
}

TEST_F(LoginScreens, RememberMarkStoresProtectedOrForgets) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  {
    // The inner block ends this reference before drop() is called, so the old screen can't be used
    // by mistake afterwards.
    LoginScr& scr = LoginScr::getOrCreate();
    EXPECT_TRUE(scr.isCheck);  // absent "check" counts as remember
    scr.tfUser.setText(" ABC ");
    scr.tfPass.setText("PlainSecret9");
    scr.savePass();
    EXPECT_EQ(Rms::loadRMSInt("check"), 1);
    EXPECT_EQ(Rms::loadRMSString("acc").value_or(""), "abc");
    EXPECT_EQ(Rms::loadRMSString("pass").value_or(""), "PlainSecret9");
    // Loading gives the plain password back, yet the bytes on disk must not contain it: the
    // protection sits in the store, and callers of Rms see plain text.
    EXPECT_EQ(fileText(dir_ / "pass").find("PlainSecret9"), std::string::npos);
  }
  // A new screen shows the remembered account.
  LoginScr::drop();
  // drop() must also clear the canvas's pointer. getOrCreate() then builds a new screen, which
  // fills its fields from the store.
  EXPECT_EQ(CanvasState::S().loginScr, nullptr);
  LoginScr& again = LoginScr::getOrCreate();
  EXPECT_EQ(again.tfUser.getText(), "abc");
  EXPECT_EQ(again.tfPass.getText(), "PlainSecret9");
  // Unticked: "check" 2 and both records emptied; the next screen starts unticked.
  again.perform(LoginScr::kActCheck, {});
  EXPECT_FALSE(again.isCheck);
  again.savePass();
  EXPECT_EQ(Rms::loadRMSInt("check"), 2);
  // The fallback "x" tells an emptied record from a missing one: a missing record would yield "x",
  // an emptied one yields "".
  EXPECT_EQ(Rms::loadRMSString("acc").value_or("x"), "");
  EXPECT_EQ(Rms::loadRMSString("pass").value_or("x"), "");
  LoginScr::drop();
  // An absent "check" means remember, so the unticked state needs a stored value of its own, here
  // 2, to survive until the next screen.
  EXPECT_FALSE(LoginScr::getOrCreate().isCheck);
  EXPECT_TRUE(LoginScr::getOrCreate().tfUser.getText().empty());
}

// Record names are built from a base, then "2" for the second instance, then, for the quick-play
// names, the server index. Instance 1 with server 12 gives "userAo" + "2" + "12" = "userAo212".
TEST_F(LoginScreens, RecordNamesPerInstance) {
  struct Case {
    int instance, server;
    const char *acc, *pass, *userAo, *passAo;
  } cases[] = {
      {0, 0, "acc", "pass", "userAo0", "passAo0"},
      {0, 3, "acc", "pass", "userAo3", "passAo3"},
      {1, 0, "acc2", "pass2", "userAo20", "passAo20"},
      {1, 12, "acc2", "pass2", "userAo212", "passAo212"},
  };
  for (const Case& c : cases) {
    const LoginRecordNames n = LoginRecordNames::of(c.instance, c.server);
    EXPECT_EQ(n.acc, c.acc);
    EXPECT_EQ(n.pass, c.pass);
    EXPECT_EQ(n.userAo, c.userAo);
    EXPECT_EQ(n.passAo, c.passAo);
    // Both password names of an instance must count as protected, or the store would not treat
    // them like "pass" above.
    EXPECT_TRUE(Rms::isProtectedRecord(n.pass)) << n.pass;
    EXPECT_TRUE(Rms::isProtectedRecord(n.passAo)) << n.passAo;
  }
  // The second instance writes its own records, and "check" stays shared.
  test::MadeInstance ci(1);
  InstanceScope scope(ci);
  Main m;
  start(m);
  LoginScr& scr = LoginScr::getOrCreate();
  scr.tfUser.setText("second");
  scr.tfPass.setText("pw2222");
  scr.savePass();
  EXPECT_EQ(Rms::loadRMSString("acc2").value_or(""), "second");
  EXPECT_EQ(Rms::loadRMSString("pass2").value_or(""), "pw2222");
  // has_value() is checked rather than the text, so that even an empty "acc" written by the second
  // instance would fail here.
  EXPECT_FALSE(Rms::loadRMSString("acc").has_value());
  EXPECT_EQ(Rms::loadRMSInt("check"), 1);
}

TEST_F(LoginScreens, WaitCountdownBlocksLoginUntilItRunsOut) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  // Stored before the screen is created, because a new screen takes its account and password from
  // these records.
  Rms::saveRMSString("acc", "abc");
  Rms::saveRMSString("pass", "pw1234");
  LoginScr& scr = LoginScr::getOrCreate();
  scr.switchToMe();
  auto& s = LoginScr::S();
  // Two seconds are left to wait, and the current one begins now. update() takes one off for each
  // full 1000 ms.
  s.timeLogin = 2;
  s.lastTimeLogin = clock_.now();
  scr.doLogin();
  EXPECT_TRUE(main_.sentWith(-29).empty());
  // At 999 ms the count is still 2; the one extra millisecond further down makes the second full
  // and brings it to 1.
  clock_.advance(999);
  scr.update();
  EXPECT_EQ(s.timeLogin, 2);
  EXPECT_TRUE(Dialogs::isWaiting());
  clock_.advance(1);
  scr.update();
  EXPECT_EQ(s.timeLogin, 1);
  scr.doLogin();
  EXPECT_TRUE(main_.sentWith(-29).empty());
  clock_.advance(1000);
  // No doLogin() follows here: the update that brings the count to 0 sends the login itself. The
  // two blocked calls before it lead to one message, not two.
  scr.update();
  EXPECT_EQ(s.timeLogin, 0);
  auto logins = main_.sentWith(-29);
  ASSERT_EQ(logins.size(), 1u);
  const auto login = logins[0].as<req::Login>();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->username, "abc");
}

TEST_F(LoginScreens, QuickPlayAccountOfTheSelectedServer) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  // Quick-play names are kept per server. With server 1 selected, "userAo1" must be used, and
  // "userAo0" is there to catch a wrong index.
  ServerListScreen::S().ipSelect = 1;
  Rms::saveRMSString("userAo0", "other");
  Rms::saveRMSString("userAo1", "guest77");
  LoginScr& scr = LoginScr::getOrCreate();
  // No ordinary account is stored and the fields are empty, so the login falls back to the
  // quick-play name.
  scr.doLogin();
  auto logins = main_.sentWith(-29);
  ASSERT_EQ(logins.size(), 1u);
  const auto login = logins[0].as<req::Login>();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->username, "guest77");
  // The password for quick play comes from Service and not from a record, so a stored name is
  // enough to log in.
  EXPECT_EQ(login->pass, Service::S().quickPlayPassword);
  EXPECT_EQ(login->type, 1);
  EXPECT_TRUE(LoginScr::S().isLogin2);

  // A remembered ordinary account wins over the quick-play one.
  main_.sent.clear();
  Rms::saveRMSString("acc", "real");
  Rms::saveRMSString("pass", "pw1234");
  // The screen was created before these records were written and its fields were not set since, so
  // doLogin() has to look at the store again.
  scr.doLogin();
  logins = main_.sentWith(-29);
  ASSERT_EQ(logins.size(), 1u);
  const auto ordinary = logins[0].as<req::Login>();
  ASSERT_TRUE(ordinary);
  EXPECT_EQ(ordinary->username, "real");
  EXPECT_FALSE(LoginScr::S().isLogin2);

  // Quick play without a stored name asks the server for one.
  main_.sent.clear();
  // Server 2 has no "userAo2" record, which leads to the request for a name; the request is marked
  // by its empty user.
  ServerListScreen::S().ipSelect = 2;
  scr.perform(LoginScr::kActQuickPlay, {});
  auto asks = main_.sentWith(-101);
  ASSERT_EQ(asks.size(), 1u);
  const auto ask = asks[0].as<req::Login2>();
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->user, "");
}

TEST_F(LoginScreens, AccountRegistrationValidates) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  // Lengths on both sides of the upper limits: 20 and 100 characters still pass, 21 and 101 are
  // refused. The table does the same at the lower limits with 3 and 4, and 5 and 6.
  const std::string p100(100, 'p'), p101(101, 'p'), a20(20, 'a'), a21(21, 'a');
  struct Case {
    std::string acc, pass;
    bool terms;
    std::string error;  // empty: sent
  } cases[] = {
      {"", "secret", true, "Tài khoản phải dài từ 4 đến 20 ký tự."},
      {"   ", "secret", true, "Tài khoản phải dài từ 4 đến 20 ký tự."},
      {"abc", "secret", true, "Tài khoản phải dài từ 4 đến 20 ký tự."},
      {a21, "secret", true, "Tài khoản phải dài từ 4 đến 20 ký tự."},
      {"abcd", "", true, "Mật khẩu phải dài từ 6 đến 100 ký tự."},
      {"abcd", "12345", true, "Mật khẩu phải dài từ 6 đến 100 ký tự."},
      {"abcd", p101, true, "Mật khẩu phải dài từ 6 đến 100 ký tự."},
      {"abcd", "secret", false, "Bạn cần đồng ý với Điều khoản để đăng ký."},
      {"abcd", "secret", true, ""},
      {a20, p100, true, ""},
  };
  AccountRegisterScreen& scr = AccountRegisterScreen::getOrCreate();
  scr.switchToMe();
  for (const Case& c : cases) {
    // The message of the previous case would otherwise still be open and could pass for the answer
    // to this one.
    Dialogs::endDlg();
    main_.sent.clear();
    scr.username.setText(c.acc);
    scr.password.setText(c.pass);
    scr.acceptedTerms = c.terms;
    scr.perform(AccountRegisterScreen::kActRegister, {});
    if (!c.error.empty()) {
      EXPECT_EQ(dialogText(), c.error) << c.acc << "/" << c.pass;
      EXPECT_TRUE(main_.sent.empty()) << c.acc;
      continue;
    }
    auto regs = main_.sentWith(42);
    ASSERT_EQ(regs.size(), 1u) << c.acc;
    const auto reg = regs[0].as<req::RequestAccountRegistration>();
    ASSERT_TRUE(reg) << c.acc;
    EXPECT_EQ(*reg, (req::RequestAccountRegistration{.username = c.acc, .password = c.pass, .acceptedTerms = true}));
    // Sent, not remembered: only the server's success stores it.
    EXPECT_FALSE(Rms::loadRMSString("acc")) << c.acc;
    // Until that answer the password is held in PendingRegistration.
    EXPECT_EQ(PendingRegistration::S().password, c.pass);
  }
}

TEST_F(LoginScreens, InScreenRegistrationChecksAndBindsQuickPlay) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  LoginScr& scr = LoginScr::getOrCreate();
  scr.switchToMe();
  const auto& res = mResources::S();
  const std::string badPhone =
      "Số di động không hợp lệ. Xin nhập theo mẫu 0912345678 hoặc 84918765432";
  // The accepted numbers are ten digits from 0 or eleven from 84; "0123" has the right start but
  // is too short. An address without a dot after the @ is refused as well.
  struct Case {
    std::string acc, pass;
    bool ok;
    std::string error;
  } cases[] = {
      {"", "pw", false, "Bạn chưa nhập email hoặc số di động."},
      {"0912345678", "", false, "Bạn chưa nhập mật khẩu"},
      {"0912345678", "pw", true, ""},
      {"84918765432", "pw", true, ""},
      {"12345", "pw", false, badPhone},
      {"0123", "pw", false, badPhone},
      {"me@example", "pw", false, res.emailInvalid},
      {"me@example.vn", "pw", true, ""},
  };
  for (const Case& c : cases) {
    Dialogs::endDlg();
    scr.tfUser.setText(c.acc);
    scr.tfPass.setText(c.pass);
    scr.doRegister();
    if (c.ok) {
      // Searched for rather than compared, as the question may hold more than this text.
      EXPECT_NE(dialogText().find(res.plsCheckAcc), std::string::npos) << c.acc;
    } else {
      EXPECT_EQ(dialogText(), c.error) << c.acc;
    }
  }
  // Even the accepted cases have sent nothing so far: doRegister() without an argument just opens
  // the question, and its left command does the sending.
  EXPECT_TRUE(main_.sent.empty());

  // Đồng ý sends the two strings only while no quick-play account is stored...
  Dialogs::endDlg();
  scr.tfUser.setText("me@example.vn");
  scr.tfPass.setText("pw9999");
  scr.doRegister();
  ASSERT_NE(CanvasState::S().msgdlg->left, nullptr);
  CanvasState::S().msgdlg->left->performAction();
  auto regs = main_.sentWith(-29);
  ASSERT_EQ(regs.size(), 1u);
  const auto reg = regs[0].as<req::RequestRegister>();
  ASSERT_TRUE(reg);
  // The members not named here take their defaults, so the comparison also fails if a quick-play
  // account was filled in.
  EXPECT_EQ(*reg, (req::RequestRegister{.username = "me@example.vn", .pass = "pw9999"}));  // no quick-play part
  EXPECT_TRUE(scr.isRegistering);
  // Nothing is remembered before the server's answer.
  EXPECT_FALSE(Rms::loadRMSString("acc"));
  EXPECT_FALSE(Rms::loadRMSString("pass"));
  EXPECT_EQ(PendingRegistration::S().account, "me@example.vn");
  // ...and binds the stored one otherwise.
  main_.sent.clear();
  Rms::saveRMSString("userAo0", "guest1");
  // This overload takes the account and sends at once, without the question.
  scr.doRegister("me@example.vn");
  regs = main_.sentWith(-29);
  ASSERT_EQ(regs.size(), 1u);
  const auto bind = regs[0].as<req::RequestRegister>();
  ASSERT_TRUE(bind);
  EXPECT_EQ(bind->usernameAo, "guest1");
  EXPECT_EQ(bind->passAo, Service::S().quickPlayPassword);
}

TEST_F(LoginScreens, IdentityFormRequiresAccountAndPassword) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  RegisterScreen& scr = RegisterScreen::getOrCreate();
  EXPECT_EQ(CanvasState::S().registerScr, &scr);
  scr.switchToMe();
  scr.tfUsername.setText("abcd");
  // The account is filled in but the password is not, so the form must stop at its message and
  // send nothing.
  scr.perform(RegisterScreen::kActOK, {});
  EXPECT_EQ(dialogText(), "Vui lòng điền đầy đủ thông tin");
  EXPECT_TRUE(main_.sent.empty());
  scr.tfPassword.setText("pw1234");
  scr.perform(RegisterScreen::kActOK, {});
  auto sent = main_.sentWith(42);
  ASSERT_EQ(sent.size(), 1u);
  const auto info = sent[0].as<req::CharInfo>();
  ASSERT_TRUE(info);
  // The message fields carry other things than their names say: the referral code travels in
  // noiCapCmnd with "-1" for none, the password in sdt and the account in name.
  EXPECT_EQ(info->noiCapCmnd, "-1");  // no referral code
  EXPECT_EQ(info->sdt, "pw1234");
  EXPECT_EQ(info->name, "abcd");
}

TEST_F(LoginScreens, ContinueToLoginIsOneFlag) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  MsgDlg::S().isContinueToLogin = true;
  EXPECT_TRUE(MsgDlg::S().isContinueToLogin);
  MsgDlg::S().isContinueToLogin = false;
  EXPECT_FALSE(MsgDlg::S().isContinueToLogin);
}

// Screenshots at zoom 1 and 2 for a look at the layout and the Vietnamese text.
TEST_F(LoginScreens, Screenshots) {
  const std::filesystem::path out = std::filesystem::path(RS_BINARY_DIR) / "screens";
  std::filesystem::create_directories(out);
  for (int zoom : {1, 2}) {
    // Main has to find the display at its final size, because it derives the zoom from it: 1600 by
    // 960 pixels must give zoom 2, which the assertion below confirms.
    openDisplay(800 * zoom, 480 * zoom);
    test::MadeInstance ci(0);
    InstanceScope scope(ci);
    Main m;
    start(m);
    ASSERT_EQ(mGraphics::S().zoomLevel, zoom);
    LoginScr::S().serverName = "Máy chủ 1";
    LoginScr& login = LoginScr::getOrCreate();
    login.switchToMe();
    login.tfUser.setText("nguoichoi");
    login.tfPass.setText("matkhau");
    // One update and one drawing pass must run before the frame is read back, or the picture would
    // lack the screen just switched to.
    m.fixedUpdate();
    m.onGUI(true);
    auto frame = display_->readFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(plat::savePng(*frame, out / ("login_z" + std::to_string(zoom) + ".png")));
    AccountRegisterScreen& reg = AccountRegisterScreen::getOrCreate();
    reg.switchToMe();
    reg.username.setText("taikhoanmoi");
    reg.acceptedTerms = true;
    m.fixedUpdate();
    m.onGUI(true);
    frame = display_->readFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(plat::savePng(*frame, out / ("register_z" + std::to_string(zoom) + ".png")));
    RegisterScreen& form = RegisterScreen::getOrCreate();
    form.switchToMe();
    form.tfUsername.setText("nguoichoi");
    // Accented letters in a field show whether the font covers them.
    form.tfMaGioiThieu.setText("Bạn bè");
    m.fixedUpdate();
    m.onGUI(true);
    frame = display_->readFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(plat::savePng(*frame, out / ("identity_form_z" + std::to_string(zoom) + ".png")));
    login.switchToMe();
    login.doMenu();
    m.fixedUpdate();
    m.onGUI(true);
    frame = display_->readFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(plat::savePng(*frame, out / ("login_menu_z" + std::to_string(zoom) + ".png")));
    // The menu was opened for the last picture alone; it is closed before this round's client goes
    // away.
    CanvasState::S().menu.doCloseMenu();
  }
}

}  // namespace
}  // namespace rs
