/*
 * Draws and runs two forms: a new-account form that checks its input before asking the server for
 * an account, and an identity form that answers through charInfo. In both, layout() computes the
 * coordinates that paint(), laidOut() and the pointer tests in updateKey() then share, so it has
 * to run before them. Key presses go to the field picked by focus, and the soft keys arrive in
 * perform(). The account form parks the typed account in PendingRegistration before sending, and
 * remember() later moves it into the login records. The screens are created on demand and owned by
 * their Statics.
 */
#include "screens/RegisterScr.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "store/Rms.h"
#include "platform/Text.h"
#include "requests/Service.h"
#include "screens/LoginScr.h"
#include "screens/ServerListScreen.h"
#include "ui/Paint.h"
#include "wire/Rules.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/Camera.h"
#include "world/GameScr.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"
#include "ui/Scenery.h"

namespace rs {

namespace {

constexpr const char* kAccLength = "Tài khoản phải dài từ 4 đến 20 ký tự.";
constexpr const char* kPassLength = "Mật khẩu phải dài từ 6 đến 100 ký tự.";
constexpr const char* kTerms = "Bạn cần đồng ý với Điều khoản để đăng ký.";
constexpr const char* kFillAll = "Vui lòng điền đầy đủ thông tin";
constexpr const char* kTitle = "ĐĂNG KÝ TÀI KHOẢN";
constexpr const char* kTermsText = "Tôi đồng ý với Điều khoản";
constexpr const char* kFormTitle = "THÔNG TIN TÀI KHOẢN";

using text::trimmed;

// The screen the back and exit actions return to: the front screen once it exists.
void backToFront() {
  // serverScreen wins over serverScr when both exist. With neither there is nothing to switch to,
  // so the press has no effect.
  auto& c = CanvasState::S();
  if (mScreen* front = c.serverScreen ? c.serverScreen : c.serverScr) front->switchToMe();
}

// Falls back to the bold font, and returns null when neither is loaded, so callers test the result
// before drawing or measuring.
const mFont* bodyFont() {
  const auto& f = mFont::S();
  return f.tahoma_7 ? f.tahoma_7 : f.tahoma_7b_dark;
}

}  // namespace

// --- the registration in progress ------------------------------------------------------

bool PendingRegistration::remember() {
  // p refers to the very object that forget() clears, so both records must be written first; the
  // other order would store empty strings.
  PendingRegistration& p = S();
  if (!p.active) return false;
  const LoginRecordNames names = LoginRecordNames::current();
  Rms::saveRMSString(names.acc, p.account);
  Rms::saveRMSString(names.pass, p.password);
  forget();
  return true;
}

// --- AccountRegisterScreen ------------------------------------------------------------

AccountRegisterScreen& AccountRegisterScreen::getOrCreate() {
  // Later calls return the same object, so the typed text and the terms mark survive leaving the
  // screen and coming back.
  auto& s = S();
  if (!s.screen) s.screen = std::make_unique<AccountRegisterScreen>();
  return *s.screen;
}

AccountRegisterScreen::AccountRegisterScreen()
    : register_("Đăng ký", this, kActRegister, {}),
      back("Quay lại", this, kActBack, {}),
      playNow(kPlayNow, this, kActPlayNow, {}) {
  username.setShownWith(static_cast<const mScreen*>(this));
  password.setShownWith(static_cast<const mScreen*>(this));
  // Telex composition turns doubled letters such as "aa" into "â"; it is off so that account and
  // password keep plain letters.
  username.isTelex = password.isTelex = false;
  password.setIputType(TField::INPUT_TYPE_PASSWORD);
  // 40 is more than the 20 characters named in kAccLength, so a name of 25 still fits the field
  // and reaches validate() whole.
  username.setMaxTextLenght(40);
  // Room past the limit, so an over-long password is refused rather than silently cut.
  password.setMaxTextLenght(120);
  username.title = "Tài khoản";
  password.title = "Mật khẩu";
  // The soft keys are pointers to this object's own members, so they stay valid for exactly as
  // long as the screen does.
  center = &register_;
  left = &back;
  right = &playNow;
  layout();
}

AccountRegisterScreen::~AccountRegisterScreen() = default;

int AccountRegisterScreen::boxX() const { return (CanvasState::S().w - kBoxW) / 2; }
// Depends on boxH, so within layout() it gives the final position only after boxH has been set.
// With h = 240 and boxH = 145 the top is 47.
int AccountRegisterScreen::boxY() const { return (CanvasState::S().h - boxH) / 2; }

namespace {
const mFont* titleFont() {
  const auto& f = mFont::S();
  return f.tahoma_7b_green ? f.tahoma_7b_green : f.tahoma_8b;
}
// The fallback height keeps the rows apart when a font is missing.
int heightOf(const mFont* f, int otherwise) { return f ? f->getHeight() : otherwise; }
}  // namespace

// Row offsets are first measured from the box top, because that top depends on the box height,
// which is known last. With title 12, label 12, fh 22 and body 11: titleBottom 21, userY 39, passY
// 79, termsRow 109. Runs in the constructor and again in switchToMe(), which picks up a changed
// canvas size.
void AccountRegisterScreen::layout() {
  const int fh = mScreen::S().ITEM_HEIGHT + 2;
  // Rows from the top of the box: the title, then each field under its own label line, then
  // the terms mark; the box is as tall as they need (the fonts differ by zoom).
  const int label = layout::fieldTitleHeight();
  const int titleBottom = 9 + heightOf(titleFont(), 12);
  const int userY = titleBottom + 6 + label;
  const int passY = userY + fh + 6 + label;
  const int termsRow = passY + fh + 8;
  // The last row is as high as the taller of the 11-pixel mark and its text, plus a margin of 10.
  // With termsRow 109 that gives 130, so the minimum of 145 applies.
  boxH = std::max(kBoxH, termsRow + std::max(11, heightOf(bodyFont(), 11)) + 10);
  for (TField* f : {&username, &password}) {
    f->x = boxX() + 10;
    f->width = 220;
    f->height = fh;
  }
  username.y = boxY() + userY;
  password.y = boxY() + passY;
  termsX = boxX() + 13;
  termsY = boxY() + termsRow;
}

// Repeats the positions paint() uses for the title, mark and terms text; a change to one has to be
// made in the other.
Layout AccountRegisterScreen::laidOut() const {
  const auto& c = CanvasState::S();
  Layout out;
  const std::string box = "registration box";
  out.push_back({box, boxX(), boxY(), kBoxW, boxH, {}});
  layout::addText(out, "title", titleFont(), kTitle, c.hw, boxY() + 9, mFont::CENTER, box);
  layout::addField(out, "account", username, box);
  layout::addField(out, "password", password, box);
  out.push_back({"terms mark", termsX, termsY, 12, 12, box});
  layout::addText(out, "terms", bodyFont(), kTermsText, termsX + 17, termsY, mFont::LEFT, box);
  layout::addSoftKeys(out, *this);
  return out;
}

// Any value other than 0 or 1, such as the -1 from switchToMe(), takes the focus mark from both
// fields.
void AccountRegisterScreen::focusField(int f) {
  focus = f;
  username.setFocus(f == 0);
  password.setFocus(f == 1);
}

void AccountRegisterScreen::switchToMe() {
  layout();
  // Touch devices start with no field focused, so no keyboard pops up; keys still go to the first.
  focusField(CanvasState::S().isTouch ? -1 : 0);
  // Undoes the -1 that focusField() may have stored: keyPress() compares focus with 0, so -1 would
  // send the first keys to the password.
  focus = 0;
  // A negative typeBg triggers the load; a background set earlier is kept.
  if (Scenery::gI().typeBg < 0) Scenery::gI().loadBG(1);
  mScreen::switchToMe();
}

void AccountRegisterScreen::update() {
  username.update();
  password.update();
  auto& gs = Camera::S();
  // The shared camera moves one unit per step and jumps back to 100 past the limit: with w = 320
  // it runs up to 1060, then restarts.
  if (++gs.cmx > 3 * CanvasState::S().w + 100) gs.cmx = 100;
}

void AccountRegisterScreen::updateKey() {
  auto& c = CanvasState::S();
  // With two fields, up and down come to the same toggle. Both flags are cleared at once so the
  // base class does not handle the same press again.
  if (c.keyPressed[21] || c.keyPressed[22]) {
    focusField(focus == 0 ? 1 : 0);
    c.keyPressed[21] = c.keyPressed[22] = false;
  }
  // Taps count on release. The terms area is 210 by 22, wider than the mark itself, so tapping the
  // text toggles it too.
  if (c.isPointerJustRelease) {
    if (CanvasState::isPointer(username.x, username.y, username.width, username.height))
      focusField(0);
    else if (CanvasState::isPointer(password.x, password.y, password.width, password.height))
      focusField(1);
    else if (CanvasState::isPointer(termsX - 3, termsY - 5, 210, 22))
      acceptedTerms = !acceptedTerms;
  }
  // The base class has to see the remaining keys before the next line clears them.
  mScreen::updateKey();
  CanvasState::clearKeyPressed();
}

void AccountRegisterScreen::keyPress(int keyCode) {
  (focus == 0 ? username : password).keyPressed(keyCode);
  mScreen::keyPress(keyCode);
}

// Checks account, password and terms in that order, and the first failure decides the message. The
// account is judged trimmed, so " abcd " counts as 4 characters; spaces in the password do count.
std::string AccountRegisterScreen::validate(const std::string& account, const std::string& pass,
                                            bool terms) {
  // An empty or short account gets the length text too: it names the rule to follow.
  if (rules::registrationAccount(trimmed(account)) != rules::Verdict::Ok) return kAccLength;
  if (rules::registrationPassword(pass) != rules::Verdict::Ok) return kPassLength;
  if (!terms) return kTerms;
  return {};
}

void AccountRegisterScreen::perform(int idAction, const std::any&) {
  if (idAction == kActBack) {
    backToFront();
    return;
  }
  if (idAction == kActPlayNow) {
    // The front screen does the rest: it switches to the login screen and checks the connection
    // before starting quick play.
    ServerListScreen::gI().perform(ServerListScreen::kGuestPlay, {});
    return;
  }
  if (idAction != kActRegister) return;
  if (const std::string err = validate(username.getText(), password.getText(), acceptedTerms);
      !err.empty()) {
    Dialogs::startOKDlg(err);
    return;
  }
  // The answer logs in "with the new account"; it is remembered only then, so a refused
  // one is never offered.
  PendingRegistration::S() = {text::asciiLower(trimmed(username.getText())), password.getText(), true};
  // By now the pending account is recorded, so an answer to the request below finds it in place.
  Sessions::connect();
  Dialogs::startWaitDlg(mResources::S().REGISTERING);
  Service::gI().requestAccountRegistration(trimmed(username.getText()), password.getText(),
                                           acceptedTerms);
}

void AccountRegisterScreen::paint(mGraphics& g) {
  auto& c = CanvasState::S();
  // Cancels an offset left by earlier drawing, so that the clip and the coordinates below are
  // screen positions. Drawing then goes from back to front, with the base class last.
  g.translate(-g.getTranslateX(), -g.getTranslateY());
  g.setClip(0, 0, c.w, c.h);
  Scenery::gI().paintBGGameScr(g);
  const int bx = boxX(), by = boxY();
  Paint::paintPopUp(g, bx, by, kBoxW, boxH);
  if (const mFont* t = titleFont()) t->drawString(g, kTitle, c.hw, by + 9, mFont::CENTER);
  for (TField* f : {&username, &password}) f->paint(g);
  g.setColor(0xffffff);
  g.fillRect(termsX, termsY, 11, 11);
  g.setColor(0x555555);
  g.drawRect(termsX, termsY, 11, 11);
  if (acceptedTerms) {
    g.setColor(0x33cc33);
    g.fillRect(termsX + 2, termsY + 2, 8, 8);
  }
  if (const mFont* b = bodyFont()) b->drawString(g, kTermsText, termsX + 17, termsY, mFont::LEFT);
  mScreen::paint(g);
}

// --- RegisterScreen (identity form) -----------------------------------------------------

RegisterScreen& RegisterScreen::getOrCreate() {
  auto& s = S();
  if (!s.screen) s.screen = std::make_unique<RegisterScreen>();
  // A plain pointer for other code; ownership stays with s.screen, and the destructor takes the
  // pointer back.
  CanvasState::S().registerScr = s.screen.get();
  return *s.screen;
}

RegisterScreen::RegisterScreen()
    : cmdExit("Thoát", this, kActExit, {}), cmdOK(mResources::S().OK, this, kActOK, {}) {
  for (TField* f : {&tfUsername, &tfPassword, &tfMaGioiThieu}) f->setShownWith(static_cast<const mScreen*>(this));
  tfUsername.title = "Tên tài khoản";
  tfPassword.title = "Mật khẩu";
  tfMaGioiThieu.title = "Mã giới thiệu";
  for (TField* f : {&tfUsername, &tfPassword, &tfMaGioiThieu}) {
    f->isTelex = false;
    f->setMaxTextLenght(40);
  }
  tfPassword.setIputType(TField::INPUT_TYPE_PASSWORD);
  left = &cmdExit;
  center = &cmdOK;
  layout();
}

RegisterScreen::~RegisterScreen() {
  // Compares first, so that destroying this screen does not clear a pointer that has since been
  // set to another one.
  if (CanvasState::S().registerScr == this) CanvasState::S().registerScr = nullptr;
}

// The index is the top-to-bottom order used by layout(), focus and laidOut(). Outside 0 to 2 it
// returns null, which the callers do not test, so they must stay in range.
TField* RegisterScreen::field(int i) {
  switch (i) {
    case 0: return &tfUsername;
    case 1: return &tfPassword;
    case 2: return &tfMaGioiThieu;
    default: return nullptr;
  }
}

const TField* RegisterScreen::field(int i) const { return const_cast<RegisterScreen*>(this)->field(i); }

// With title 12, label 12 and fh 22, inner is 12 + 6 + 102 + 12 = 132 and boxH 154. For hh = 120
// the box starts at 33, the title at 41 and the first field at 71.
void RegisterScreen::layout() {
  auto& c = CanvasState::S();
  const int w = c.w > 200 ? 160 : 140, fh = mScreen::S().ITEM_HEIGHT + 2;
  const int label = layout::fieldTitleHeight();
  const int titleH = heightOf(titleFont(), 12);
  // The title, then three fields each under its label line, centred on the screen.
  const int inner = titleH + 6 + 3 * (label + fh) + 2 * 6;
  boxW = w + 40;
  boxH = inner + 8 + 14;
  boxX = c.hw - boxW / 2;
  // Sits 10 above the exact centre; on a short canvas the clamp keeps the top edge and title
  // visible.
  boxY = std::max(0, c.hh - boxH / 2 - 10);
  titleY = boxY + 8;
  int y = titleY + titleH + 6 + label;
  for (int i = 0; i < 3; ++i) {
    TField* f = field(i);
    f->x = c.hw - w / 2;
    f->y = y;
    f->width = w;
    f->height = fh;
    // Leaves room for the next field's label line above it: with the numbers above, 71 is followed
    // by 111.
    y += fh + 6 + label;
  }
}

Layout RegisterScreen::laidOut() const {
  const auto& c = CanvasState::S();
  Layout out;
  const std::string box = "form box";
  out.push_back({box, boxX, boxY, boxW, boxH, {}});
  layout::addText(out, "title", titleFont(), kFormTitle, c.hw, titleY, mFont::CENTER, box);
  for (int i = 0; i < 3; ++i) layout::addField(out, "field " + std::to_string(i), *field(i), box);
  layout::addSoftKeys(out, *this);
  return out;
}

// f must be 0 to 2, because keyPress() uses field(focus) without a null test.
void RegisterScreen::focusField(int f) {
  focus = f;
  for (int i = 0; i < 3; ++i) field(i)->setFocus(i == f);
}

void RegisterScreen::switchToMe() {
  layout();
  focusField(0);
  if (Scenery::gI().typeBg < 0) Scenery::gI().loadBG(1);
  mScreen::switchToMe();
}

void RegisterScreen::update() {
  for (int i = 0; i < 3; ++i) field(i)->update();
}

void RegisterScreen::updateKey() {
  auto& c = CanvasState::S();
  // Adding 2 modulo 3 steps back without going negative: from field 0 it wraps to field 2.
  if (c.keyPressed[21]) focusField((focus + 2) % 3);
  if (c.keyPressed[22]) focusField((focus + 1) % 3);
  c.keyPressed[21] = c.keyPressed[22] = false;
  if (c.isPointerJustRelease) {
    for (int i = 0; i < 3; ++i) {
      TField* f = field(i);
      if (CanvasState::isPointer(f->x, f->y, f->width, f->height)) focusField(i);
    }
  }
  mScreen::updateKey();
}

void RegisterScreen::keyPress(int keyCode) {
  field(focus)->keyPressed(keyCode);
  mScreen::keyPress(keyCode);
}

void RegisterScreen::perform(int idAction, const std::any&) {
  if (idAction == kActExit) {
    backToFront();
    return;
  }
  if (idAction != kActOK) return;
  // Trimmed before the test, so an account of spaces counts as empty. The password is taken as
  // typed.
  const std::string user = trimmed(tfUsername.getText());
  if (user.empty() || tfPassword.getText().empty()) {
    Dialogs::startOKDlg(kFillAll);
    return;
  }
  // A missing or blank code is not an error; it goes out as "-1".
  const std::string code = trimmed(tfMaGioiThieu.getText());
  Dialogs::startWaitDlg(mResources::S().PLEASEWAIT);
  // The form carries the account, its password and a referral code; the other fields of the
  // identity message stay empty.
  Service::gI().charInfo("", "", "", "", "", "", code.empty() ? "-1" : code,
                         tfPassword.getText(), user);
}

void RegisterScreen::paint(mGraphics& g) {
  auto& c = CanvasState::S();
  g.translate(-g.getTranslateX(), -g.getTranslateY());
  g.setClip(0, 0, c.w, c.h);
  Scenery::gI().paintBGGameScr(g);
  Paint::paintPopUp(g, boxX, boxY, boxW, boxH);
  if (const mFont* t = titleFont()) t->drawString(g, kFormTitle, c.hw, titleY, mFont::CENTER);
  for (int i = 0; i < 3; ++i) field(i)->paint(g);
  mScreen::paint(g);
}

}  // namespace rs
