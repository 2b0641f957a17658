/*
 * Runs the login screen: it collects an account and password, typed or remembered, and sends a
 * login or a registration to the server. Commands arrive in perform, which hands them to doLogin,
 * the registration steps or the menu, while update counts down a wait imposed by the server and
 * then logs in by itself. One instance lives in the per-client Owned state and is published
 * through CanvasState. The flag isRes chooses between the login and registration forms, which
 * share the same two fields. The numbers set by layout serve both paint and laidOut, so those two
 * must change together.
 */
#include "screens/LoginScr.h"

#include <algorithm>
#include <string_view>

#include "store/Rms.h"
#include "base/mSystem.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "requests/Service.h"
#include "screens/RegisterScr.h"
#include "screens/ServerListScreen.h"
#include "ui/MsgDlg.h"
#include "ui/Paint.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/Logo.h"
#include "ui/mResources.h"
#include "world/GameScr.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"
#include "ui/Scenery.h"
#include "ui/Camera.h"
#include "ui/ClientDescription.h"
#include "wire/Rules.h"

namespace rs {

namespace {

constexpr int64_t kBreakLoadingMs = 30'000;
constexpr int kCanvasActQuit = 8885;
constexpr const char* kRestartForGraphics = "Xin khởi động lại game để cập nhật dữ liệu";
constexpr const char* kNoAccount = "Bạn chưa nhập email hoặc số di động.";
constexpr const char* kNoPassword = "Bạn chưa nhập mật khẩu";
constexpr const char* kRegistering = "Đang đăng ký";
constexpr const char* kRememberText = "Nhớ tài khoản";
constexpr const char* kBadPhone =
    "Số di động không hợp lệ. Xin nhập theo mẫu 0912345678 hoặc 84918765432";
constexpr const char* kTips[] = {
    "Đánh dấu Nhớ tài khoản để lần sau không phải nhập lại.",
    "Chơi ngay tạo một tài khoản tạm, hãy đăng ký để giữ nhân vật.",
    "Không chia sẻ mật khẩu với bất kỳ ai.",
};

using text::asciiLower;
using text::trimmed;

// A missing record reads as an empty string, so callers treat it the same as one that savePass has
// blanked.
std::string stored(const std::string& name) { return Rms::loadRMSString(name).value_or(""); }

// Tips and the countdown stand on the scenery under the box: dark, to read on sky and snow.
const mFont* tipFont() {
  const auto& f = mFont::S();
  return f.tahoma_7b_dark ? f.tahoma_7b_dark : f.tahoma_7;
}

}  // namespace

// --- record names -------------------------------------------------------------

LoginRecordNames LoginRecordNames::of(int instanceIndex, int serverIndex) {
  // Instance 1 on server 3 gets acc2, pass2, userAo23 and passAo23; instance 0 gets acc, pass,
  // userAo3 and passAo3. The first two do not depend on the server, so a remembered account is
  // shared by all servers of an instance.
  const std::string sfx = instanceIndex == 1 ? "2" : "";
  const std::string srv = std::to_string(serverIndex);
  return {"acc" + sfx, "pass" + sfx, "userAo" + sfx + srv, "passAo" + sfx + srv};
}

LoginRecordNames LoginRecordNames::current() {
  return of(ClientInstance::requireCurrent().index(), ServerListScreen::S().ipSelect);
}

// --- lifetime -------------------------------------------------------------------

LoginScr::Owned& LoginScr::owned() { return per<Owned>(); }

// Creates the screen once and publishes its address on every call, so CanvasState points at the
// live screen again even if the pointer had been cleared meanwhile.
LoginScr& LoginScr::getOrCreate() {
  auto& s = owned();
  if (!s.screen) s.screen = std::make_unique<LoginScr>();
  CanvasState::S().loginScr = s.screen.get();
  return *s.screen;
}

LoginScr* LoginScr::get() { return owned().screen.get(); }

// Takes the screen out of use without destroying it at once: it moves to retired, so a method of
// the screen that is still running keeps a valid object. Whatever retired held before is released
// by the move. The next getOrCreate builds a new screen.
void LoginScr::drop() {
  auto& s = owned();
  if (!s.screen) return;
  if (CanvasState::S().loginScr == s.screen.get()) CanvasState::S().loginScr = nullptr;
  s.retired = std::move(s.screen);
}

LoginScr::LoginScr()
    : cmdLogin(CanvasState::S().w > 200 ? "Đăng nhập" : "Đ.Nhập", this, kCanvasActLogin, {}),
      cmdCheck("Nhớ", this, kActCheck, {}),
      cmdRes(mResources::S().register_, this, kActRegister, {}),
      cmdMenu(mResources::S().MENU, this, kActMenu, {}),
      cmdBackFromRegister(mResources::S().CANCEL, this, kActBackFromRegister, {}),
      cmdSelect(mResources::S().selectServer, this, kActSelectServer, {}),
      cmdOK(mResources::S().OK, this, kCanvasActLogin, {}) {
  auto& c = CanvasState::S();
  t = 20;
  yy = mScreen::S().ITEM_HEIGHT;
  // No tip yet: paint and laidOut skip a negative tipid, and the first doChangeTip raises it to 0.
  tipid = -1;
  v = 2;
  yLog = c.hh;
  // The remainder is 0 to 8. Since 5 and 6 are turned into 4, background 4 comes up for three of
  // the nine values and the others for one each.
  int bg = static_cast<int>(plat::nowMillis() % 9);
  if (bg == 5 || bg == 6) bg = 4;
  S().bgId = bg;
  Camera::S().cmx = 100;
  tfUser.setShownWith(static_cast<const mScreen*>(this));
  tfPass.setShownWith(static_cast<const mScreen*>(this));
  tfPass.setIputType(TField::INPUT_TYPE_PASSWORD);
  tfUser.isTelex = tfPass.isTelex = false;
  tfUser.setMaxTextLenght(40);
  tfPass.setMaxTextLenght(100);
  layout();
  // Only a stored 2 unticks the mark; savePass writes 1 for ticked and 2 for unticked.
  isCheck = Rms::loadRMSInt(LoginRecordNames::check) != 2;
  setUserPass();
  focus = 0;
  // The soft keys point at members of this object, so they are valid only as long as the screen
  // itself lives.
  left = &cmdMenu;
  center = &cmdLogin;
  right = &cmdCheck;
}

LoginScr::~LoginScr() {
  // A retired screen may die after its successor has been published, so the pointer is cleared
  // only if it still names this one.
  if (CanvasState::S().loginScr == this) CanvasState::S().loginScr = nullptr;
}

// Places everything from the middle of the canvas. Take hh 120, fields 24 high, a label font of 11
// and a title font of 12: the account field is at 80, the password field at 80 + 24 + 20 = 124 and
// the mark at 154. The box then starts at 80 - 13 - 12 - 10 = 45 and is 165 + 8 - 45 = 128 high.
void LoginScr::layout() {
  auto& c = CanvasState::S();
  const auto& labels = mResources::S().LOGINLABELS;
  const auto& F = mFont::S();
  wC = c.w > 200 ? 160 : 140;
  const int fh = mScreen::S().ITEM_HEIGHT + 2;
  // Each field's title stands on its own line above it, clear of the field before.
  const int label = layout::fieldTitleHeight();
  const mFont* title = F.tahoma_7b_green ? F.tahoma_7b_green : F.tahoma_8b;
  const int titleH = title ? title->getHeight() : 12;
  defYL = c.hh - 40;
  yL = defYL;
  for (TField* f : {&tfUser, &tfPass}) {
    f->width = wC;
    f->height = fh;
    f->x = c.hw - wC / 2;
  }
  tfUser.y = yL;
  // The password title stands in this gap. The 6 added to its height keeps it at least 6 pixels
  // clear of the account field when the font is tall; otherwise 20 is enough.
  tfPass.y = yL + fh + std::max(20, label + 6);
  tfUser.title = labels.size() > 0 ? labels[0] : "Tài khoản";
  tfPass.title = labels.size() > 1 ? labels[1] : "Mật khẩu";
  yt = tfPass.y + fh + 8;
  markY = tfPass.y + fh + 6;
  boxW = wC + 40;
  boxX = c.hw - boxW / 2;
  boxY = tfUser.y - label - titleH - 10;
  titleY = boxY + 6;
  const mFont* t7 = F.tahoma_7 ? F.tahoma_7 : F.tahoma_7b_dark;
  boxH = std::max(markY + 11, markY + (t7 ? t7->getHeight() : 11)) + 8 - boxY;
}

// Keeps focus and the focus marks of both fields in step. keyPress picks the field by focus, so
// changing only one of them would show the cursor in one field and type into the other.
void LoginScr::focusField(int f) {
  focus = f;
  tfUser.setFocus(f == 0);
  tfPass.setFocus(f == 1);
}

void LoginScr::switchToMe() {
  isRegistering = false;
  Scenery::gI().typeBg = -1;
  // Placed again on each visit, because the canvas may have another size than when the screen was
  // made.
  layout();
  focusField(focus);
  Scenery::gI().loadBG(1);
  mScreen::switchToMe();
}

// --- remembered account ---------------------------------------------------------

void LoginScr::setUserPass() {
  const LoginRecordNames n = LoginRecordNames::current();
  const std::string acc = stored(n.acc), pass = stored(n.pass);
  // An empty record leaves the field as it is instead of wiping what it holds.
  if (!acc.empty()) tfUser.setText(acc);
  if (!pass.empty()) tfPass.setText(pass);
}

void LoginScr::savePass() {
  const LoginRecordNames n = LoginRecordNames::current();
  if (isCheck) {
    Rms::saveRMSInt(LoginRecordNames::check, 1);
    // Lower-cased and trimmed just as doLogin does with typed text, so the remembered account is
    // the same string that a typed login sends.
    Rms::saveRMSString(n.acc, asciiLower(trimmed(tfUser.getText())));
    // Passwords are case-sensitive: only the surrounding blanks go.
    Rms::saveRMSString(n.pass, trimmed(tfPass.getText()));
  } else {
    Rms::saveRMSInt(LoginRecordNames::check, 2);
    Rms::saveRMSString(n.acc, "");
    Rms::saveRMSString(n.pass, "");
  }
}

// --- login ------------------------------------------------------------------------

void LoginScr::doLogin() {
  // Picks the credentials in a fixed order: the text typed on this screen, then the remembered
  // account, then the quick-play account of the selected server. Only the last sets isLogin2,
  // which goes to the server as the 1 in the login call.
  auto& s = S();
  // The server asked to wait: the countdown logs in once it runs out.
  if (s.timeLogin > 0) return;
  const LoginRecordNames n = LoginRecordNames::current();
  std::string account, password;
  auto& c = CanvasState::S();
  // Typed text counts only while this screen is current; a login started from elsewhere uses the
  // records even if text was left in the field. Once an account is typed, an empty password does
  // not fall back to the stored one but stops below, with the cursor in the password field.
  const bool typed = c.currentScreen == this && !trimmed(tfUser.getText()).empty();
  if (typed) {
    account = asciiLower(trimmed(tfUser.getText()));
    password = trimmed(tfPass.getText());
    s.isLogin2 = false;
  } else if (const std::string acc = stored(n.acc); !acc.empty()) {
    account = acc;
    password = stored(n.pass);
    s.isLogin2 = false;
  } else {
    account = stored(n.userAo);
    s.isLogin2 = !account.empty();
    if (s.isLogin2) password = Service::S().quickPlayPassword;
  }
  const std::string& version = mSystem::S().VERSION;
  if (account.empty() || version.empty()) return;
  if (password.empty()) {
    focusField(1);
    if (!c.isTouch) right = tfPass.cmdClear ? tfPass.cmdClear : right;
    return;
  }
  Sessions::connect();
  Service::gI().login(account, password, version, s.isLogin2 ? 1 : 0);
  Dialogs::startWaitDlg();
  focus = 0;
  // With isLogin2 set, actRegisterLeft calls doLogin, so without this test a quick-play login
  // would send itself again without end.
  if (!s.isLogin2) actRegisterLeft();
  c.timeBreakLoading = plat::nowMillis() + kBreakLoadingMs;
}

// Turns the login form into the registration form. updateKey assigns the left and centre keys from
// isRes in each step, so the flag is what holds the mode; setting the keys here only makes the
// change show at once.
void LoginScr::actRegister() {
  Dialogs::endDlg();
  isRes = true;
  tfUser.clearAll();
  tfPass.clearAll();
  focusField(0);
  left = &cmdBackFromRegister;
  center = &cmdRes;
}

void LoginScr::actRegisterLeft() {
  // A quick-play login leaves the registration form by logging in again, not by returning to the
  // login buttons.
  if (S().isLogin2) {
    doLogin();
    return;
  }
  isRes = false;
  left = &cmdMenu;
  center = &cmdLogin;
}

// --- in-screen registration --------------------------------------------------------

std::string LoginScr::registerError() const {
  // Returns the first message that applies, or an empty string if the input passes. The account is
  // checked before the password, so with both fields empty the player is told about the account.
  const std::string user = trimmed(tfUser.getText());
  if (user.empty()) return kNoAccount;
  if (tfPass.getText().empty()) return kNoPassword;
  switch (rules::inScreenAccount(user, mResources::S().language)) {
    case rules::Verdict::Ok: return {};
    case rules::Verdict::BadPhone: return kBadPhone;
    // Every verdict other than Ok and BadPhone ends in the e-mail message.
    default: return mResources::S().emailInvalid;
  }
}

void LoginScr::doRegister() {
  // Registration takes two steps: this overload checks the input and asks for consent, and
  // kActConfirmRegister then calls the overload that sends it.
  if (const std::string err = registerError(); !err.empty()) {
    Dialogs::startOKDlg(err);
    return;
  }
  const auto& r = mResources::S();
  const std::string user = trimmed(tfUser.getText());
  const std::string info = r.plsCheckAcc + "\n" + r.acc + ": " + user + "\n\n" + r.pwd + ": " +
                           tfPass.getText();
  // Đồng ý reports here; Không closes the dialog through the canvas.
  menuCmds_[0] = std::make_unique<Command>("Đồng ý", this, kActConfirmRegister, std::any(user));
  menuCmds_[1] = std::make_unique<Command>(r.NO, CanvasState::S().listener, 8882, std::any{});
  // The dialog receives plain pointers, so the two commands are kept in menuCmds_; as locals they
  // would be gone when this method returns. The next request replaces them.
  Dialogs::startYesNoDlg(info, menuCmds_[0].get(), menuCmds_[1].get());
}

void LoginScr::doRegister(const std::string& user) {
  const auto& r = mResources::S();
  if (!Sessions::main().isConnected()) {
    Dialogs::startWaitDlg(r.CONNECTING);
    Sessions::connect();
  }
  Dialogs::startWaitDlg(kRegistering);
  passRe = tfPass.getText();
  const LoginRecordNames n = LoginRecordNames::current();
  // The quick-play name and password stored for this server go along with the request, as empty
  // strings if there are none.
  Service::gI().requestRegister(user, passRe, stored(n.userAo), stored(n.passAo),
                                mSystem::S().VERSION);
  // Remembered once the server has made the account (command 1), never before.
  PendingRegistration::S() = {user, passRe, true};
  t = 20;
  isRegistering = true;
}

// --- step ----------------------------------------------------------------------------

void LoginScr::update() {
  auto& s = S();
  auto& c = CanvasState::S();
  if (s.timeLogin >= 1) {
    if (!Dialogs::isWaiting()) Dialogs::startWaitDlg();
    const int64_t now = plat::nowMillis();
    // At most one count goes per step, however long the step took: after a stall of 2500 ms the
    // countdown drops by 1, not 2. lastTimeLogin then restarts from now.
    if (now - s.lastTimeLogin >= 1000) {
      s.timeLogin = static_cast<int16_t>(s.timeLogin - 1);
      s.lastTimeLogin = now;
      // doLogin returns at once while timeLogin is above 0, so the count has to reach 0 before the
      // call.
      if (s.timeLogin == 0) doLogin();
    }
  }
  tfUser.update();
  tfPass.update();
  if (s.isUpdateAll && !s.isUpdateData && !s.isUpdateItem && !s.isUpdateMap && !s.isUpdateSkill) {
    // Cleared before sending, so finishUpdate goes out once, after the data, item, map and skill
    // updates are no longer pending.
    s.isUpdateAll = false;
    mSystem::gcc();
    Service::gI().finishUpdate();
  }
  auto& gs = Camera::S();
  // On a canvas 320 wide the camera runs from 100 to 420 and then jumps back to 100.
  if (++gs.cmx > c.w + 100) gs.cmx = 100;
  // Logo bounce.
  ylogo += dir * v;
  // The turn comes one step past the limit: in steps of 2 from 0, ylogo swings between -8 and 8.
  // logoTop divides by 3, so the logo itself moves by at most 2 pixels each way, which is the
  // margin laidOut reserves.
  if (ylogo > 6 || ylogo < -6) dir = -dir;
  if (c.gameTick % 100 == 0) doChangeTip();
}

void LoginScr::doMenu() {
  const auto& r = mResources::S();
  std::vector<Command> items;
  items.emplace_back(r.registerNewAcc, this, kActRegisterMode, std::any{});
  // A quick-play login gets no server choice in this menu.
  if (!S().isLogin2) items.emplace_back(r.selectServer, this, kActSelectServer, std::any{});
  items.emplace_back(r.forgetPass, this, kActForgetPass, std::any{});
  items.emplace_back(r.website, this, kActWebsite, std::any{});
  // Desktop builds only: this client runs nowhere else.
  items.emplace_back(r.EXIT, CanvasState::S().listener, kCanvasActQuit, std::any{});
  CanvasState::S().menu.startAt(std::move(items), 3);
}

void LoginScr::doChangeTip() {
  // Runs from -1 to 0, 1, 2 and back to 0, so once a tip has been chosen the index stays within
  // kTips.
  tipid = (tipid + 1) % static_cast<int>(std::size(kTips));
}

void LoginScr::updateKey() {
  auto& c = CanvasState::S();
  // While this flag is set the whole step is skipped, including the base class's handling of the
  // soft keys.
  if (MsgDlg::S().isContinueToLogin) return;
  if (c.keyPressed[21] || c.keyPressed[22]) {
    focusField(focus == 0 ? 1 : 0);
    // Both flags are cleared so that one press moves the focus once; left set, they would toggle
    // it again in the next step.
    c.keyPressed[21] = c.keyPressed[22] = false;
  }
  if (c.isPointerJustRelease) {
    if (CanvasState::isPointer(tfUser.x, tfUser.y, tfUser.width, tfUser.height)) focusField(0);
    else if (CanvasState::isPointer(tfPass.x, tfPass.y, tfPass.width, tfPass.height)) focusField(1);
  }
  if (isRes) {
    left = &cmdBackFromRegister;
    center = &cmdRes;
  } else {
    left = &cmdMenu;
    center = &cmdLogin;
  }
  right = &cmdCheck;
  mScreen::updateKey();
}

void LoginScr::keyPress(int keyCode) {
  // The focused field gets the key first, then the base class gets the same key.
  TField& f = focus == 0 ? tfUser : tfPass;
  f.keyPressed(keyCode);
  mScreen::keyPress(keyCode);
}

void LoginScr::perform(int idAction, const std::any& p) {
  auto& s = S();
  switch (idAction) {
    case kCanvasActLogin: doLogin(); break;
    case kActOpenUrl:
      // The pointer form of any_cast gives null when p holds another type, so nothing is opened
      // and nothing is thrown; the dialog closes either way.
      if (const auto* url = std::any_cast<std::string>(&p)) mSystem::platformRequest(*url);
      Dialogs::endDlg();
      break;
    case kActCloseRes:
      Dialogs::endDlg();
      isRes = false;
      break;
    case kActQuickPlay: {
      Dialogs::startWaitDlg();
      const std::string name = stored(LoginRecordNames::current().userAo);
      // A quick-play name already stored for this server is used again and marked with isLogin2;
      // without one, login2 is sent with an empty name.
      if (name.empty()) {
        Service::gI().login2("");
      } else {
        s.isLogin2 = true;
        Sessions::connect();
        Service::setClientType(describeClient(false));
        Service::gI().login(name, "", mSystem::S().VERSION, 1);
      }
      break;
    }
    case kActForgetPass:
    case kActMenu: doMenu(); break;
    case kActSelectServer:
      ServerListScreen::doUpdateServer();
      ServerListScreen::gI().switchToMe();
      break;
    case kActWebsite: break;
    case kActFullGraphics:
    case kActLowGraphics:
      Rms::saveRMSInt("lowGraphic", idAction == kActLowGraphics ? 1 : 0);
      Dialogs::startOK(kRestartForGraphics, kCanvasActQuit, std::any{});
      break;
    case kActCheck: isCheck = !isCheck; break;
    case kActRegister: doRegister(); break;
    case kActRegisterMode: actRegister(); break;
    case kActAddAccount: {
      const LoginRecordNames n = LoginRecordNames::current();
      Rms::saveRMSString(n.acc, trimmed(tfUser.getText()));
      Rms::saveRMSString(n.pass, trimmed(tfPass.getText()));
      // The feature hub's account list takes the account here once it exists.
      if (!CanvasState::S().serverScreen) ServerListScreen::gI().show2();
      else ServerListScreen::gI().switchToMe();
      break;
    }
    case kActConfirmRegister:
      Dialogs::endDlg();
      doRegister(trimmed(tfUser.getText()));
      break;
    case kActBackFromRegister: actRegisterLeft(); break;
    default: break;
  }
}

// --- paint ---------------------------------------------------------------------------

void LoginScr::paint(mGraphics& gr) {
  auto& c = CanvasState::S();
  // Takes back any translation left by earlier painting, so the clip and all coordinates below
  // count from the corner of the canvas.
  gr.translate(-gr.getTranslateX(), -gr.getTranslateY());
  gr.setClip(0, 0, c.w, c.h);
  Scenery::gI().paintBGGameScr(gr);
  const auto& f = mFont::S();
  // Light texts over the sky and the snow read with a grey rim, as on the front screen.
  if (const mFont* w = f.tahoma_7_white) {
    if (!S().serverName.empty()) w->drawStringBorder(gr, S().serverName, 4, 4, mFont::LEFT, f.tahoma_7_grey);
    w->drawStringBorder(gr, "v" + mSystem::S().VERSION, c.w - 4, 4, mFont::RIGHT, f.tahoma_7_grey);
  }
  // A menu opened over the screen stands alone: the logo and the form under it would show
  // around its entries.
  if (c.menu.showMenu && c.currentScreen == this) {
    mScreen::paint(gr);
    return;
  }
  Logo::paint(gr, c.hw, logoTop(), c.gameTick);
  Paint::paintPopUp(gr, boxX, boxY, boxW, boxH);
  if (const mFont* title = f.tahoma_7b_green ? f.tahoma_7b_green : f.tahoma_8b)
    title->drawString(gr, titleText(), c.hw, titleY, mFont::CENTER);
  for (TField* field : {&tfUser, &tfPass}) field->paint(gr);
  // Remember mark.
  const int mx = tfPass.x, my = markY;
  gr.setColor(0xffffff);
  gr.fillRect(mx, my, 11, 11);
  gr.setColor(0x555555);
  gr.drawRect(mx, my, 11, 11);
  if (isCheck) {
    gr.setColor(0x33cc33);
    // The tick covers pixels 2 to 9 of the mark, leaving one white pixel between it and the grey
    // outline at 0 and 11.
    gr.fillRect(mx + 2, my + 2, 8, 8);
  }
  if (const mFont* t7 = f.tahoma_7 ? f.tahoma_7 : f.tahoma_7b_dark)
    t7->drawString(gr, kRememberText, mx + 17, my, mFont::LEFT);
  if (const mFont* d = tipFont()) {
    if (tipid >= 0) d->drawString(gr, kTips[tipid], c.hw, boxY + boxH + 8, mFont::CENTER);
    if (S().timeLogin > 0) d->drawString(gr, std::to_string(S().timeLogin), c.hw, boxY - 16, mFont::CENTER);
  }
  mScreen::paint(gr);
}

int LoginScr::logoTop() const {
  // Never above the top edge. With boxY 45 and a logo 40 high it rests at 1; a bounce of -8 / 3 =
  // -2 would give -1, which becomes 0.
  return std::max(0, boxY - 4 - Logo::height() + ylogo / 3);
}

std::string LoginScr::titleText() const {
  // The menu caption is split into lines; as a title it reads on one.
  std::string caption = isRes ? mResources::S().registerNewAcc : mResources::S().login;
  std::replace(caption.begin(), caption.end(), '\n', ' ');
  return caption;
}

// Repeats the positions and fonts of paint without drawing, so a text or box moved there has to be
// moved here as well.
Layout LoginScr::laidOut() const {
  const auto& c = CanvasState::S();
  const auto& f = mFont::S();
  Layout out;
  const mFont* w = f.tahoma_7_white ? f.tahoma_7_white : f.tahoma_7;
  layout::addText(out, "server name", w, S().serverName, 4, 4, mFont::LEFT);
  layout::addText(out, "version", w, "v" + mSystem::S().VERSION, c.w - 4, 4, mFont::RIGHT);
  if (!(c.menu.showMenu && c.currentScreen == this)) {
    // The logo bounces a little: its whole range must stay clear.
    if (Logo::S().strip)
      out.push_back({"logo", c.hw - Logo::width() / 2, std::max(0, boxY - 4 - Logo::height() - 2), Logo::width(),
                     Logo::height() + 4, {}});
    const std::string box = "login box";
    out.push_back({box, boxX, boxY, boxW, boxH, {}});
    layout::addText(out, "title", f.tahoma_7b_green ? f.tahoma_7b_green : f.tahoma_8b, titleText(), c.hw, titleY,
                    mFont::CENTER, box);
    layout::addField(out, "account", tfUser, box);
    layout::addField(out, "password", tfPass, box);
    // One pixel larger than the 11 given to drawRect, whose right and bottom lines fall just
    // outside that size.
    out.push_back({"remember mark", tfPass.x, markY, 12, 12, box});
    layout::addText(out, "remember", f.tahoma_7 ? f.tahoma_7 : f.tahoma_7b_dark, kRememberText, tfPass.x + 17, markY,
                    mFont::LEFT, box);
    if (tipid >= 0) layout::addText(out, "tip", tipFont(), kTips[tipid], c.hw, boxY + boxH + 8, mFont::CENTER);
  }
  layout::addSoftKeys(out, *this);
  layout::addMenu(out, *this);
  return out;
}

}  // namespace rs
