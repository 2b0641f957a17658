// The texts the front road shows, written out here: the table entries the screens quote
// and what each screen puts in its commands, labels, menus and dialogs. Nothing below reads
// the expected text back from the table it checks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/ClientInstance.h"
#include "host/GameCanvas.h"
#include "screens/ChooseCharScr.h"
#include "screens/CreateCharScr.h"
#include "screens/LoginScr.h"
#include "screens/RegisterScr.h"
#include "screens/ServerListScreen.h"
#include "screens/ServerScr.h"
#include "store/Rms.h"
#include "ui/Menu.h"
#include "ui/MsgDlg.h"
#include "ui/mResources.h"
#include "../support/HeadlessClient.h"
#include "../support/RecordingSession.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"

namespace rs {
namespace {

// The table check and the question CharacterScreens gets when it closes character creation both
// expect this text. The two literals join into one string, so the space that ends the first half
// is part of what is compared.
constexpr const char* kNote =
    "Bạn sẽ mất tài khoản đang chơi và không thể khôi phục được nếu đổi tài khoản khác, bạn có "
    "đồng ý không ?";
constexpr const char* kRestart = "Xin khởi động lại game để cập nhật dữ liệu";

// Runs each test on a started client whose two sessions are recorders. main_ begins unconnected,
// so a test that needs a connection has to set main_.connected itself, as the login test does
// before its last registration.
class FrontTexts : public test::RunningClientTest {
 protected:
  FrontTexts() : RunningClientTest("rs_texts") { main_.connected = false; }
  void beforeStart() override { Sessions::S().install(main_, second_); }

  // Gives an empty string when no dialog is open, or when the open one is not the message dialog.
  // A missing dialog then fails the comparison in the test instead of dereferencing null.
  static std::string dialogText() {
    auto& c = CanvasState::S();
    return c.currentDialog && c.currentDialog == c.msgdlg ? c.msgdlg->text : std::string();
  }
  // Copies the captions out of the commands, so the result stays valid when a later switchToMe
  // rebuilds the command list.
  static std::vector<std::string> captions(const std::vector<std::unique_ptr<Command>>& cmds) {
    std::vector<std::string> out;
    for (const auto& k : cmds) out.push_back(k->caption);
    return out;
  }
  static std::vector<std::string> menuCaptions() {
    std::vector<std::string> out;
    for (const Command& k : CanvasState::S().menu.commands()) out.push_back(k.caption);
    return out;
  }

  test::RecordingSession main_, second_;
};

TEST_F(FrontTexts, TableEntriesTheScreensQuote) {
  const mResources::Statics& r = mResources::S();
  // text is a reference into the loaded table, not a copy, while expected is the literal written
  // in this test. key serves only to name the entry in a failure message.
  struct Entry {
    const char* key;
    const std::string& text;
    const char* expected;
  };
// The key is used twice, once as text and once as a member name: ENTRY(SELECT, "Chọn") becomes
// Entry{"SELECT", r.SELECT, "Chọn"}. A misspelled key therefore fails to compile.
#define ENTRY(key, expected) Entry{#key, r.key, expected}
  const Entry cases[] = {
      ENTRY(confirmChangeServer, "Bạn có muốn đổi máy chủ khác không?"),
      ENTRY(maychutathoacmatsong, "Máy chủ tắt hoặc mất sóng"),
      ENTRY(PLEASEWAIT, "Xin chờ"),
      ENTRY(SELECT, "Chọn"),
      ENTRY(server, "Máy chủ"),
      ENTRY(taidulieu, "Tải dữ liệu"),
      ENTRY(xoadulieu, "Xóa dữ liệu"),
      ENTRY(registerNewAcc, "Đăng ký\ntài khoản\nmới"),
      ENTRY(selectServer, "Chọn\nmáy chủ"),
      ENTRY(forgetPass, "Quên M.khẩu"),
      ENTRY(website, "Website\ndiễn đàn"),
      ENTRY(EXIT, "Thoát"),
      ENTRY(note, kNote),
      ENTRY(char_name, "Tên nhân vật"),
      ENTRY(char_name_blank, "Bạn chưa nhập tên nhân vật"),
      ENTRY(char_name_short, "Tên nhân vật quá ngắn"),
      ENTRY(char_name_long, "Tên nhân vật không được quá 15 kí tự"),
      ENTRY(NEWCHAR, "Tạo mới"),
      ENTRY(BACK, "Đóng"),
      ENTRY(power_point, "Điểm sức mạnh"),
      ENTRY(resource_download_error, "Tải dữ liệu bị gián đoạn. Bạn có muốn thử lại không?"),
      ENTRY(pls_restart_game_error2, "Có lỗi xảy ra."),
      ENTRY(pls_restart_game_error, "Có lỗi xảy ra, xin vui lòng khởi động lại game."),
  };
#undef ENTRY
  for (const Entry& e : cases) EXPECT_EQ(e.text, e.expected) << e.key;
  // Checked apart from the loop because this entry is a list of strings, and Entry can only refer
  // to a single one.
  EXPECT_EQ(r.MENUGENDER, (std::vector<std::string>{"Trái đất", "Velun", "Korat"}));
}

// The steps build on one another. With nothing saved the list has four commands; a saved userAo
// record puts "Chơi tiếp" in front of them; a saved acc record then changes that first caption to
// name the account.
TEST_F(FrontTexts, FrontScreenCommandsAndQuestions) {
  // The name before the first colon, "Local", comes back in the "Máy chủ: Local" caption below.
  // The test stops here if the list is refused, since everything after it needs a server.
  ASSERT_TRUE(ServerListScreen::setServerArrays("Local:10.0.0.1:1000:0,0,0"));
  ServerListScreen& front = ServerListScreen::gI();
  front.switchToMe();
  EXPECT_EQ(captions(front.cmd),
            (std::vector<std::string>{"Chơi mới", "Đổi tài khoản", "Máy chủ: Local", "Cấu hình"}));
  Rms::saveRMSString(LoginRecordNames::of(0, 0).userAo, "khach");
  // Saving the record does not touch the commands already built; the screen has to be entered
  // again before its list reflects the record.
  front.switchToMe();
  EXPECT_EQ(captions(front.cmd), (std::vector<std::string>{"Chơi tiếp", "Chơi mới", "Đổi tài khoản",
                                                           "Máy chủ: Local", "Cấu hình"}));
  Rms::saveRMSString(LoginRecordNames::of(0, 0).acc, "abc");
  front.switchToMe();
  EXPECT_EQ(front.cmd[0]->caption, "Chơi TK: abc");
  EXPECT_EQ(ServerListScreen::S().cmdDeleteRMS->caption, "Xóa dữ liệu");

  // Five unconfirmed attempts: the change-server question.
  const std::string question = "Máy chủ tắt hoặc mất sóng. Bạn có muốn đổi máy chủ khác không?";
  front.selectServer();
  EXPECT_EQ(dialogText(), "Xin chờ");
  // The loop ends as soon as the question appears. The bound allows six attempts' worth of steps
  // where five should do, so if the question never comes the test fails on the next line instead
  // of hanging.
  for (int i = 0; i < 6 * ServerListScreen::kAttemptSteps && dialogText() != question; ++i) front.update();
  EXPECT_EQ(dialogText(), question);
  ASSERT_NE(CanvasState::S().msgdlg->left, nullptr);
  EXPECT_EQ(CanvasState::S().msgdlg->left->caption, "Có");
  EXPECT_EQ(CanvasState::S().msgdlg->right->caption, "Không");
  // Closes the question so that the next text read can only come from the wipe commands that
  // follow.
  Dialogs::endDlg();

  front.perform(ServerListScreen::kAskWipe, {});
  EXPECT_EQ(dialogText(),
            "Bạn cần xóa trong trường hợp có lỗi tải dữ liệu. Khi xóa xong, bạn phải tải lại toàn bộ "
            "để có thể chơi.");
  front.perform(ServerListScreen::kWipe, {});
  EXPECT_EQ(dialogText(), kRestart);
  front.perform(ServerListScreen::kLowGraphic, {});
  EXPECT_EQ(dialogText(), kRestart);
}

TEST_F(FrontTexts, ChooserTabs) {
  ServerScr& chooser = ServerScr::gI();
  chooser.switchToMe();
  // The captions are read through these two pointers, so the test has to stop if switchToMe has
  // not created them.
  ASSERT_TRUE(chooser.cmdVietNam && chooser.cmdGlobal);
  EXPECT_EQ(chooser.cmdVietNam->caption, "VIỆT NAM");
  EXPECT_EQ(chooser.cmdGlobal->caption, "GLOBAL");
}

TEST_F(FrontTexts, LoginScreenCommandsLabelsMenuAndRegistration) {
  LoginScr& scr = LoginScr::getOrCreate();
  scr.switchToMe();
  scr.update();
  EXPECT_EQ(scr.cmdLogin.caption, "Đăng nhập");  // the screen is wider than 200
  EXPECT_EQ(scr.cmdCheck.caption, "Nhớ");
  EXPECT_EQ(scr.cmdRes.caption, "Đăng ký");
  EXPECT_EQ(scr.cmdBackFromRegister.caption, "Hủy");
  EXPECT_EQ(scr.cmdMenu.caption, "Menu");
  EXPECT_EQ(scr.tfUser.title, "Tài khoản");
  EXPECT_EQ(scr.tfPass.title, "Mật khẩu");

  scr.doMenu();
  EXPECT_EQ(menuCaptions(), (std::vector<std::string>{"Đăng ký\ntài khoản\nmới", "Chọn\nmáy chủ",
                                                      "Quên M.khẩu", "Website\ndiễn đàn", "Thoát"}));
  CanvasState::S().menu.doCloseMenu();

  // The first row leaves only the account empty and the second only the password, so each expected
  // text belongs to one check. The third has both filled in, but 12345 does not fit the number
  // patterns quoted in its message.
  const std::pair<std::pair<const char*, const char*>, const char*> invalid[] = {
      {{"", "pw"}, "Bạn chưa nhập email hoặc số di động."},
      {{"0912345678", ""}, "Bạn chưa nhập mật khẩu"},
      {{"12345", "pw"}, "Số di động không hợp lệ. Xin nhập theo mẫu 0912345678 hoặc 84918765432"},
  };
  for (const auto& [typed, expected] : invalid) {
    // Without this, the message of the previous row could still be on show and be read as the
    // answer to this one.
    Dialogs::endDlg();
    scr.tfUser.setText(typed.first);
    scr.tfPass.setText(typed.second);
    scr.doRegister();
    EXPECT_EQ(dialogText(), expected) << typed.first;
  }
  // The rows above were all answered while the session was unconnected. The progress text is
  // expected only now, with a connection and with both a number and a password supplied.
  main_.connected = true;
  scr.tfPass.setText("pw1234");
  scr.doRegister("0912345678");
  EXPECT_EQ(dialogText(), "Đang đăng ký");
}

TEST_F(FrontTexts, RegistrationScreens) {
  AccountRegisterScreen& reg = AccountRegisterScreen::getOrCreate();
  reg.switchToMe();
  EXPECT_EQ(reg.register_.caption, "Đăng ký");
  EXPECT_EQ(reg.back.caption, "Quay lại");
  EXPECT_EQ(reg.username.title, "Tài khoản");
  EXPECT_EQ(reg.password.title, "Mật khẩu");
  const std::string accLength = "Tài khoản phải dài từ 4 đến 20 ký tự.";
  const std::string passLength = "Mật khẩu phải dài từ 6 đến 100 ký tự.";
  // The rows sit on the limits: 21 letters is one above the longest account, while 5 and 101 are
  // one outside the password range. "abcd" and "secret" have exactly 4 and 6 letters, so the last
  // row also shows that both lower limits are inclusive.
  struct Case {
    std::string acc, pass;
    bool terms;
    std::string text;
  } cases[] = {
      {"abc", "secret", true, accLength},  // three letters: the length text, nothing shorter
      {"", "secret", true, accLength},
      {std::string(21, 'a'), "secret", true, accLength},
      {"abcd", "12345", true, passLength},
      {"abcd", std::string(101, 'p'), true, passLength},
      {"abcd", "secret", false, "Bạn cần đồng ý với Điều khoản để đăng ký."},
      {"abcd", "secret", true, "Đang đăng ký..."},
  };
  for (const Case& k : cases) {
    Dialogs::endDlg();
    reg.username.setText(k.acc);
    reg.password.setText(k.pass);
    reg.acceptedTerms = k.terms;
    reg.perform(AccountRegisterScreen::kActRegister, {});
    EXPECT_EQ(dialogText(), k.text) << k.acc << " / " << k.pass;
  }

  Dialogs::endDlg();
  RegisterScreen& form = RegisterScreen::getOrCreate();
  form.switchToMe();
  EXPECT_EQ(form.tfUsername.title, "Tên tài khoản");
  EXPECT_EQ(form.tfPassword.title, "Mật khẩu");
  EXPECT_EQ(form.tfMaGioiThieu.title, "Mã giới thiệu");
  EXPECT_EQ(form.cmdExit.caption, "Thoát");
  // The test has typed nothing into this form, so confirming it must give the request to fill in
  // all the fields.
  form.perform(RegisterScreen::kActOK, {});
  EXPECT_EQ(dialogText(), "Vui lòng điền đầy đủ thông tin");
}

TEST_F(FrontTexts, CharacterScreens) {
  CreateCharScr::S().isCreateChar = true;
  CreateCharScr& create = CreateCharScr::gI();
  create.switchToMe();
  ASSERT_TRUE(create.center && create.left);
  EXPECT_EQ(create.center->caption, "Tạo mới");
  EXPECT_EQ(create.left->caption, "Đóng");
  EXPECT_EQ(create.tAddName.title, "Tên nhân vật");
  // Each row stops at a different name check: nothing typed, four letters, which is too few, and
  // sixteen letters, one more than the fifteen allowed.
  const std::pair<const char*, const char*> names[] = {
      {"", "Bạn chưa nhập tên nhân vật"},
      {"abcd", "Tên nhân vật quá ngắn"},
      {"abcdefghijklmnop", "Tên nhân vật không được quá 15 kí tự"},
  };
  for (const auto& [name, expected] : names) {
    Dialogs::endDlg();
    create.tAddName.setText(name);
    create.perform(CreateCharScr::kActionCreate, {});
    EXPECT_EQ(dialogText(), expected) << name;
  }
  Dialogs::endDlg();
  // With this flag set, the close action asks first, using the account-loss text and a yes/no
  // pair, so the test reads a dialog here and not a change of screen.
  LoginScr::S().isLogin2 = true;
  create.perform(CreateCharScr::kActionClose, {});
  EXPECT_EQ(dialogText(), kNote);
  EXPECT_EQ(CanvasState::S().msgdlg->left->caption, "Có");
  EXPECT_EQ(CanvasState::S().msgdlg->right->caption, "Không");
  Dialogs::endDlg();

  // The character list is filled before the screen is fetched and shown, so that
  // updateChooseCharacter has an entry to work with when it sets the captions.
  ChooseCharScr::S().playerData = {{7, "Hiệp Sĩ", 106, 157, 158, 1000}};
  ChooseCharScr& choose = ChooseCharScr::gI();
  choose.switchToMe();
  choose.updateChooseCharacter(1);
  EXPECT_EQ(choose.vc_players[1].caption, "Vào game");
  EXPECT_EQ(choose.vc_players[0].caption, "Trờ ra");
}

}  // namespace
}  // namespace rs
