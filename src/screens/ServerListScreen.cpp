/*
 * Keeps the server list, connects to the chosen server and runs the front screen with its play,
 * account and server commands. A list text goes through parse(), and GetServerList() stores the
 * result and, by way of SaveIP() and loadIP(), picks a server and connects. On the screen,
 * selectServer() only prepares an attempt; update() makes it, sharing flagServer, countDieConnect
 * and testConnect to pace retries and to decide when to ask for another server. initCommand()
 * rebuilds the commands from stored records, and perform() carries out what they and the dialogs
 * report. A list refresh runs in the background and is collected by update().
 */
#include "screens/ServerListScreen.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <limits>

#include "base/Cout.h"
#include "base/LaunchSettings.h"
#include "store/Rms.h"
#include "base/mSystem.h"
#include "net/ISession.h"
#include "platform/Crypto.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "requests/Service.h"
#include "resources/ResourceDownload.h"
#include "screens/LoginScr.h"
#include "screens/RegisterScr.h"
#include "screens/ServerScr.h"
#include "ui/MsgDlg.h"
#include "ui/Paint.h"
#include "wire/Utf8.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/Logo.h"
#include "ui/mResources.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"
#include "ui/Camera.h"
#include "ui/Scenery.h"

namespace rs {

namespace {

using text::trim;

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one. The parts are views
// into s, so the text behind it has to outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// A decimal number of type T (optional sign), or nullopt when it is not one or out of range.
template <class T>
std::optional<T> parseNumber(std::string_view s) {
  s = trim(s);
  // std::from_chars accepts a minus sign but not a plus, so the plus is removed here.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Unread characters at the end make the text invalid, so "12x" is refused rather than read as
  // 12.
  if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  // The value was read as 64 bits so that the range can be tested before narrowing: 300 for int8_t
  // is refused, not wrapped to 44.
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(value);
}

// Guards the use of a language number as an index into lengthServer.
bool isLanguage(int v) { return v >= 0 && v < ServerListScreen::kLanguages; }

// Packs four random bytes with the first one highest: 01 02 03 04 gives 0x01020304. If the random
// source throws, the clock supplies the seed, so startup goes on.
uint32_t freshSeed() {
  try {
    const auto b = plat::randomBytes(4);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  } catch (const std::exception&) {
    return static_cast<uint32_t>(mSystem::currentTimeMillis());
  }
}

// Texts of this screen the shared table does not carry.
constexpr const char* kPlayAccount = "Chơi TK";
constexpr const char* kOptionsText = "Cấu hình";
constexpr const char* kAskWipeText =
    "Bạn cần xóa trong trường hợp có lỗi tải dữ liệu. Khi xóa xong, bạn phải tải lại toàn bộ để "
    "có thể chơi.";
constexpr const char* kListRefused = "Danh sách máy chủ không hợp lệ, giữ danh sách cũ.";
constexpr const char* kListFetchFailed = "Không tải được danh sách máy chủ: ";
constexpr int kActionRestart = 8885;  // the canvas quits on it
constexpr const char* kRestartText = "Xin khởi động lại game để cập nhật dữ liệu";
constexpr const char* kLowGraphicsCaption = "Đồ họa thấp";
constexpr const char* kFullGraphicsCaption = "Đồ họa đầy đủ";

// isLoopDialog() recognises the question by this exact text, so the dialog has to be opened with
// this function's result.
std::string changeServerQuestion() {
  auto& r = mResources::S();
  return r.maychutathoacmatsong + ". " + r.confirmChangeServer;
}

// The open dialog is the loop's own: its wait or its change-server question.
bool isLoopDialog() {
  auto& c = CanvasState::S();
  // Any dialog other than the shared message dialog belongs to someone else; beyond that, its text
  // decides.
  if (!c.msgdlg || c.currentDialog != c.msgdlg) return false;
  const std::string& text = c.msgdlg->text;
  return text == mResources::S().PLEASEWAIT || text == changeServerQuestion();
}

// Closes the wait or the change-server question of the loop, never another dialog: a
// message the server sends right after connecting must stay up.
void endLoopDialog() {
  if (isLoopDialog()) Dialogs::endDlg();
}

}  // namespace

ServerListScreen::Statics::Statics() : random(freshSeed()) {
  // A list given at launch replaces the built-in one. Both fields start equal; a successful
  // refresh later changes linkDefault alone.
  const auto& given = LaunchSettings::S().serverList;
  ListIP = given ? *given : std::string(ServerListSettings::kDefaultServerList);
  linkDefault = ListIP;
}

// The text is name:address:port:language for each server, separated by commas, then the interface
// language and the priority. "A:h1:700:0,B:h2:701:1,0,1" has 4 parts, so n = 2, the language is 0
// and the priority names server 1, B. One bad entry refuses the whole text, so a caller gets a
// complete list or nothing.
std::optional<ServerListScreen::ParsedList> ServerListScreen::parse(std::string_view text) {
  const std::vector<std::string_view> parts = split(trim(text), ',');
  // The least that makes sense is one server followed by the two numbers.
  if (parts.size() < 3) return std::nullopt;
  const size_t n = parts.size() - 2;
  ParsedList list;
  const auto lang = parseNumber<int8_t>(parts[n]);
  const auto priority = parseNumber<int8_t>(parts[n + 1]);
  // Both pick servers by index later: a value naming none is refused here.
  if (!lang || !isLanguage(*lang) || !priority || *priority < -1 || *priority >= static_cast<int>(n))
    return std::nullopt;
  list.interfaceLanguage = *lang;
  list.serverPriority = *priority;
  for (size_t i = 0; i < n; ++i) {
    const std::vector<std::string_view> f = split(trim(parts[i]), ':');
    // Exactly four fields, so an address that itself contains a colon is refused.
    if (f.size() != 4) return std::nullopt;
    // Kept in the signed 16-bit field; a port above 32767 wraps there and is read back
    // unsigned when connecting (endpointPort).
    const auto port = parseNumber<int32_t>(f[2]);
    const auto language = parseNumber<int8_t>(f[3]);
    if (!port || *port < -32768 || *port > 65535 || !language || !isLanguage(*language)) return std::nullopt;
    list.nameServer.emplace_back(trim(f[0]));
    list.address.emplace_back(trim(f[1]));
    // For example 40000 is stored as -25536, which is also why the test above lets negative values
    // down to -32768 through.
    list.port.push_back(static_cast<int16_t>(*port));
    list.language.push_back(*language);
    // Counts servers per language; loadIP() adds these counts up to find where a language starts
    // in the list.
    ++list.lengthServer[*language];
  }
  return list;
}

// Parses before touching any state, so a refused text leaves the previous list whole. On success
// it also selects a server and starts connecting, through SaveIP().
bool ServerListScreen::GetServerList(const std::string& text) {
  const auto list = parse(text);
  Cout::println("tem leng= " + std::to_string(split(trim(text), ',').size()));
  if (!list) {
    plat::logWarn("server list refused; the previous list stays");
    return false;
  }
  Statics& s = S();
  s.lengthServer = list->lengthServer;
  mResources::loadLanguague(list->interfaceLanguage);
  s.nameServer = list->nameServer;
  s.address = list->address;
  s.port = list->port;
  s.language = list->language;
  s.hasConnected = {};
  s.serverPriority = list->serverPriority;
  // Writes linkDefault, not text, so a caller with a new list has to set linkDefault first, as
  // pollUpdateServer() does.
  SaveIP();
  return true;
}

// Unlike GetServerList(), replaces the arrays without saving, choosing a server or connecting.
bool ServerListScreen::setServerArrays(const std::string& text) {
  auto list = parse(text);
  if (!list) {
    plat::logWarn("built-in server list refused");
    return false;
  }
  Statics& s = S();
  s.nameServer = std::move(list->nameServer);
  s.address = std::move(list->address);
  s.port = std::move(list->port);
  s.language = std::move(list->language);
  return true;
}

void ServerListScreen::LoadIP() {
  const Statics& s = S();
  GetServerList(!s.ListIP.empty() ? s.ListIP : s.linkDefault);
}

void ServerListScreen::SaveIP() { SaveIPNew(S().linkDefault); }

void ServerListScreen::SaveIPNew(const std::string& text) {
  // One try covers both steps: if the record cannot be written, loadIP() is skipped too, and the
  // failure is logged instead of passed on.
  try {
    Rms::saveRMSString("TVlink2", scramble(text, ServerListSettings::S().linkKey));
    loadIP();
  } catch (const std::exception& e) {
    plat::logWarn("SaveIP: ", e.what());
  }
}

// XORs the bytes with the repeated key and writes them as hex pairs joined by dashes: "AB" with
// key "k" gives "2A-29". XOR is its own inverse, so the same key turns the bytes back. With an
// empty key the output is the plain hex, "41-42".
std::string ServerListScreen::scramble(std::string_view text, std::string_view key) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    const auto k = key.empty() ? uint8_t{0} : static_cast<uint8_t>(key[i % key.size()]);
    // Two digits and the terminating zero that snprintf writes.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(b ^ k));
    if (i) out += '-';
    out += hex;
  }
  return out;
}

// Settles which server is used and points the session at it. The stored choice wins if it still
// names a server; otherwise the priority decides and its result is stored, so a random pick is
// kept for the next start.
void ServerListScreen::loadIP() {
  Statics& s = S();
  if (s.address.empty()) return;  // GetServerList never leaves it empty; a first start may
  const auto byPriority = [&s]() {
    if (s.serverPriority >= 0 && isServerIndex(s.serverPriority)) return static_cast<int>(s.serverPriority);
    // -1: a random server of the interface language (the list keeps languages in order).
    const int lang = isLanguage(mResources::S().language) ? mResources::S().language : 0;
    // With counts 3 and 2, language 1 starts at index 3 and the pick is 3 or 4. This holds only
    // while servers of one language stand together in the list.
    int first = 0;
    for (int l = 0; l < lang; ++l) first += s.lengthServer[l];
    const int count = s.lengthServer[lang];
    // With no server in that language the first of the list is used; this also avoids a modulo by
    // zero.
    if (count <= 0) return 0;
    const int pick = first + static_cast<int>(s.random() % static_cast<uint32_t>(count));
    return isServerIndex(pick) ? pick : 0;
  };
  const int stored = Rms::loadRMSInt("svselect");
  // -1 is treated as no stored choice.
  if (stored != -1) {
    s.ipSelect = stored;
    // Beyond the list (or a negative byte): back to the priority, stored again.
    if (!isServerIndex(s.ipSelect)) {
      s.ipSelect = byPriority();
      Rms::saveRMSInt("svselect", s.ipSelect);
    }
  } else {
    s.ipSelect = byPriority();
    Rms::saveRMSInt("svselect", s.ipSelect);
  }
  // Address and port have to be set before connect() below. From here on ipSelect is a valid index
  // for the arrays.
  Sessions::S().IP = s.address[s.ipSelect];
  Sessions::S().PORT = endpointPort(s.port[s.ipSelect]);
  mResources::loadLanguague(s.language[s.ipSelect]);
  LoginScr::S().serverName = s.nameServer[s.ipSelect];
  Sessions::connect();
}

}  // namespace rs

namespace rs {

// --- the front screen -------------------------------------------------------

ServerListScreen::ServerListScreen() = default;
ServerListScreen::~ServerListScreen() = default;

namespace {
// A missing record and an empty one look the same to callers, which test for empty.
std::string storedText(const std::string& record) { return Rms::loadRMSString(record).value_or(""); }
}  // namespace

// Counts and cuts in code points, not bytes, so an accented letter of several UTF-8 bytes is not
// split. The dots come on top of kCaptionMax.
std::string ServerListScreen::cutCaption(std::string caption) {
  const std::u32string cps = utf8::decode(caption);
  if (cps.size() <= kCaptionMax) return caption;
  return utf8::encode(std::u32string_view(cps).substr(0, kCaptionMax)) + "...";
}

std::string ServerListScreen::playCaption(const std::string& account, bool hasGuest) {
  // Without an account, a stored quick-play account offers to continue and an empty device offers
  // a new game. With account "abc" the caption becomes "Chơi TK: abc".
  if (account.empty()) return hasGuest ? mResources::S().choitiep : mResources::S().playNew;
  std::string caption = kPlayAccount;
  // A name holding "," is a list key, not a name to show.
  if (account.find(',') == std::string::npos) caption += ": " + account;
  return cutCaption(caption);
}

// Builds the commands from the stored accounts, the current texts and the selected server, so it
// has to run again when one of these changes. The result has three to five commands: the register
// entry needs a stored account, the options entry zoom level 1.
void ServerListScreen::initCommand() {
  auto& c = CanvasState::S();
  auto& r = mResources::S();
  const Statics& s = S();
  const LoginRecordNames names = LoginRecordNames::current();
  const std::string account = storedText(names.acc);
  const bool hasGuest = !storedText(names.userAo).empty();
  nCmdPlay = (!account.empty() || hasGuest) ? 1 : 0;
  std::vector<std::pair<std::string, int>> items;
  items.emplace_back(playCaption(account, hasGuest), kPlay);
  if (nCmdPlay == 1) items.emplace_back(r.playNew, kRegister);
  items.emplace_back(r.change_account, kChangeAccount);
  std::string server = r.server;
  if (isServerIndex(s.ipSelect)) server += ": " + s.nameServer[s.ipSelect];
  items.emplace_back(server, kOpenChooser);
  if (mGraphics::S().zoomLevel == 1) items.emplace_back(kOptionsText, kOptions);
  cmd.clear();
  const int count = static_cast<int>(items.size());
  // Rows are 30 apart, so 15 per command centres the group, moved down by 28. With hh = 120 and 4
  // commands they start at 88, 118, 148 and 178.
  const int y0 = c.hh - 15 * count + 28;
  for (int i = 0; i < count; ++i) {
    auto command = std::make_unique<Command>(items[i].first, this, items[i].second, std::any{});
    command->setType();
    command->x = c.hw - command->hw;
    command->y = y0 + 30 * i;
    cmd.push_back(std::move(command));
  }
  // The new set may be shorter than the old one; selected must stay a valid index, as
  // switchToMe2() and updateKey() use it directly.
  if (S().selected >= count || S().selected < 0) S().selected = 0;
}

void ServerListScreen::switchToMe2() {
  auto& s = S();
  Camera::S().cmx = 0;
  // Comes first because the centre key below takes its action from cmd[selected].
  initCommand();
  s.isWait = false;
  LoginScr::drop();
  CanvasState::S().loginScr = nullptr;
  const auto version = Rms::loadRMSString("ResVersion");
  // Stays 0 when the record is missing or is not a number, and loadScreen is then left as it was.
  int resVersion = 0;
  if (version) std::from_chars(version->data(), version->data() + version->size(), resVersion);
  if (resVersion >= 1) {
    s.loadScreen = true;
    Scenery::gI().loadBG(1);
  }
  ResourceDownload::S().bigOk = true;
  // The centre soft key fires the focused command (touch devices tap the commands).
  cmdStart = std::make_unique<Command>("", this, cmd.empty() ? 0 : cmd[s.selected]->idAction, std::any{});
  center = cmdStart.get();
  CanvasState::S().isLoadingMap = false;
  mScreen::switchToMe();
}

void ServerListScreen::switchToMe() {
  // Screen effects and the platform purchase state reset here once they exist.
  switchToMe2();
}

void ServerListScreen::cancel() {
  auto& s = S();
  auto& d = ResourceDownload::S();
  ServerListScreen& me = gI();
  d.demPercent = d.percent = 0;
  // Must be set before show2(), which calls init(): without it init() would start the download
  // again at once.
  d.stopDownload = true;
  me.show2();
  d.isGetData = false;
  // show2() has just created this command anew, so the focus is set afterwards.
  if (s.cmdDownload) s.cmdDownload->isFocus = true;
  me.cmdStart = std::make_unique<Command>("", &me, kDownload, std::any{});
  me.left = me.cmdStart.get();
}

void ServerListScreen::show2() {
  auto& s = S();
  Camera::S().cmx = 0;
  initCommand();
  // Has to be false before init() below, which returns at once when it is true and would then
  // create no download command.
  s.loadScreen = false;
  auto& d = ResourceDownload::S();
  d.percent = 0;
  d.bigOk = false;
  d.isGetData = false;
  d.p = 0;
  d.demPercent = 0;
  d.strWait = mResources::S().PLEASEWAIT;
  CanvasState::S().isLoadingMap = false;
  init();
  mScreen::switchToMe();
}

void ServerListScreen::init() {
  auto& s = S();
  auto& c = CanvasState::S();
  if (s.loadScreen) return;
  s.cmdDownload = std::make_unique<Command>(mResources::S().taidulieu, this, kDownload, std::any{});
  s.cmdDownload->x = c.hw - mScreen::S().cmdW / 2;
  // Below the middle, but at least 26 above the bottom edge: h = 240 gives 165, while h = 100
  // gives 74 instead of 95.
  s.cmdDownload->y = std::min(c.hh + 45, c.h - 26);
  // It starts at once, unless the download was cancelled: then it waits for the player.
  if (!ResourceDownload::S().stopDownload) startDownload();
}

// Drops the old connection and sets up the new target without connecting. The first attempt comes
// from update() once flagServer has counted down from kAttemptSteps, with the wait dialog up
// meanwhile.
void ServerListScreen::selectServer() {
  auto& s = S();
  if (!isServerIndex(s.ipSelect)) return;
  s.flagServer = kAttemptSteps;
  Dialogs::startWaitDlg(mResources::S().PLEASEWAIT);
  // Closed before the address changes, so the old server's connection does not live on under the
  // new selection.
  Sessions::main().close();
  Sessions::S().IP = s.address[s.ipSelect];
  Sessions::S().PORT = endpointPort(s.port[s.ipSelect]);
  mSystem::S().LANGUAGE = s.language[s.ipSelect];
  Rms::saveRMSInt("svselect", s.ipSelect);
  if (s.language[s.ipSelect] != mResources::S().language) mResources::loadLanguague(s.language[s.ipSelect]);
  LoginScr::S().serverName = s.nameServer[s.ipSelect];
  // Runs after the language and ipSelect are settled, since the captions use both.
  initCommand();
  s.loadScreen = s.isAutoConect = true;
  s.countDieConnect = 0;
  s.testConnect = -1;
}

void ServerListScreen::update() {
  auto& s = S();
  auto& c = CanvasState::S();
  pollUpdateServer();
  // A login in two stages: step 50 selects the server, and step 100 logs in, which leaves 50 steps
  // for the connection to come up.
  if (s.waitToLogin) {
    ++s.tWaitToLogin;
    if (s.tWaitToLogin == 50) selectServer();
    if (s.tWaitToLogin >= 100) {
      LoginScr::getOrCreate().doLogin();
      Service::gI().finishUpdate();
      s.waitToLogin = false;
      s.tWaitToLogin = 0;
    }
  }
  // flagServer is the time left for the current attempt or question. When it runs out, or
  // testConnect reaches 2, the loop's dialog closes; the value 2 also stops further attempts
  // below.
  if (s.flagServer >= 1) {
    --s.flagServer;
    if (s.flagServer == 0) endLoopDialog();
    if (s.testConnect == 2) {
      s.flagServer = 0;
      endLoopDialog();
    }
  }
  // A message the player has not answered yet (the lost-connection notice) stays up: no
  // attempt starts or counts under it, and none covers it with its wait.
  const bool held = c.currentDialog && !isLoopDialog();
  if (s.flagServer <= 0 && s.isAutoConect && !held) {
    // Counts expired attempts. Wrapping to 0 after kAttemptsWrap brings the automatic attempts
    // back after a run of questions.
    if (++s.countDieConnect > kAttemptsWrap) s.countDieConnect = 0;
  }
  for (size_t i = 0; i < cmd.size(); ++i) cmd[i]->isFocus = static_cast<int>(i) == s.selected;
  ++Camera::S().cmx;
  if (!s.loadScreen && (ResourceDownload::S().bigOk || ResourceDownload::S().percent == 100)) s.cmdDownload.reset();
  if (c.isLoadingMap) return;
  if (!s.loadScreen || !s.isAutoConect || c.currentScreen != this || s.testConnect == 2) return;
  if (held) return;
  // Early rounds connect again by themselves; from kAttemptsBeforeQuestion on, the player is asked
  // about changing servers instead. Setting flagServer gives the attempt its time, so connect() is
  // not repeated on the next step.
  if (s.countDieConnect <= kAttemptsBeforeQuestion - 1) {
    if (s.flagServer <= 0) {
      s.flagServer = kAttemptSteps;
      Dialogs::startWaitDlg(mResources::S().PLEASEWAIT);
      Sessions::connect();
    }
  } else if (s.flagServer <= 0) {
    // A live connection needs no question, so counting starts over.
    if (Sessions::main().isConnected()) {
      s.countDieConnect = 0;
    } else {
      Dialogs::startYesNoDlg(changeServerQuestion(), kChangeServerYes, std::any{}, kChangeServerNo,
                                std::any{});
      // The dialog's commands report to the canvas; hand them to this screen.
      if (MsgDlg* dlg = c.msgdlg) {
        for (Command* k : {dlg->left, dlg->center, dlg->right})
          if (k) k->actionListener = this;
      }
      // Keeps the question up for kAttemptSteps instead of reopening it on the next step. If it is
      // not answered in that time, the countdown above closes it and counting continues.
      s.flagServer = kAttemptSteps;
    }
  }
}

void ServerListScreen::updateKey() {
  auto& s = S();
  auto& c = CanvasState::S();
  // An open dialog takes the input; the commands beneath it must not react.
  if (c.currentDialog) return;
  const int count = static_cast<int>(cmd.size());
  if (count > 0) {
    // Digits and the arrow keys both move (digits reach screens only on some devices).
    if (c.keyPressed[2] || c.keyPressed[21]) {
      // Adding count before the modulo avoids a negative index: with 4 commands, going up from 0
      // gives 3.
      s.selected = (s.selected - 1 + count) % count;
      c.keyPressed[2] = c.keyPressed[21] = false;
    } else if (c.keyPressed[8] || c.keyPressed[22]) {
      s.selected = (s.selected + 1) % count;
      c.keyPressed[8] = c.keyPressed[22] = false;
    }
    // Keeps the centre key on the selected command, but leaves it alone when another command has
    // taken that place.
    if (cmdStart && center == cmdStart.get()) cmdStart->idAction = cmd[s.selected]->idAction;
  }
  if (s.cmdDownload && s.cmdDownload->isPointerPressInside()) {
    s.cmdDownload->performAction();
    return;
  }
  if (s.loadScreen) {
    // Both -1, set by selectServer(), and 0, set when attempts start over, count as not connected
    // yet.
    const bool confirmed = s.testConnect != -1 && s.testConnect != 0;
    for (const auto& k : cmd) {
      if (!k->isPointerPressInside()) continue;
      // Without a confirmed connection only the server command reacts.
      if (!confirmed && k->caption.find(mResources::S().server) == std::string::npos) {
        k->isFocus = false;
        // The tap is used up here, so it does not act on something else in a later step.
        CanvasState::clearAllPointerEvent();
        return;
      }
      k->performAction();
      return;
    }
  }
  mScreen::updateKey();
}

void ServerListScreen::paint(mGraphics& g) {
  auto& s = S();
  auto& c = CanvasState::S();
  // While resources are still to be downloaded, a plain black background stands in for the
  // scenery.
  if (s.loadScreen) {
    Scenery::gI().paintBGGameScr(g);
  } else {
    g.setColor(0x000000);
    g.fillRect(0, 0, c.w, c.h);
  }
  auto& F = mFont::S();
  const std::string version =
      "v" + mSystem::S().VERSION + " (x" + std::to_string(mGraphics::S().zoomLevel) + ")";
  if (F.tahoma_7_white && F.tahoma_7_grey)
    F.tahoma_7_white->drawStringBorder(g, version, c.w - 2, 22, mFont::RIGHT, F.tahoma_7_grey);
  if (mSystem::S().isTest && isServerIndex(s.ipSelect) && F.tahoma_7_white) {
    const std::string state = s.nameServer[s.ipSelect] + (s.testConnect != 0 ? " connected" : " disconnect");
    F.tahoma_7_white->drawString(g, state, c.w - 2, 32, mFont::RIGHT);
  }
  if (!s.linkweb.empty() && F.tahoma_7_white)
    F.tahoma_7_white->drawString(g, s.linkweb, c.hw, c.h - 14, mFont::CENTER);
  if (s.cmdDeleteRMS) s.cmdDeleteRMS->paint(g);
  Logo::paint(g, c.hw, logoTop(), c.gameTick);
  // A menu opened over the screen (the options) stands alone: the commands under it would
  // show around its entries.
  const bool menuOpen = c.menu.showMenu && c.currentScreen == this;
  if (s.loadScreen) {
    if (!menuOpen)
      for (const auto& k : cmd) k->paint(g);
  } else if (s.cmdDownload) {
    s.cmdDownload->paint(g);
  }
  paintDownload(g);
  mScreen::paint(g);
}

int ServerListScreen::logoTop() const {
  // The logo stands over the commands, no higher than y = 25.
  const auto& c = CanvasState::S();
  const int cmdTop = cmd.empty() ? c.hh - 32 : cmd.front()->y;
  // With the first command at 88 and a logo 50 high, the top is 32; with the command at 60 it
  // would be 4, so 25 applies.
  return std::max(25, cmdTop - 6 - Logo::height());
}

// Lists entries with the same anchors and conditions as paint(), so moving or hiding one of them
// there needs the same change here.
Layout ServerListScreen::laidOut() const {
  const auto& s = S();
  const auto& c = CanvasState::S();
  const auto& F = mFont::S();
  Layout out;
  layout::addText(out, "version", F.tahoma_7_white,
                  "v" + mSystem::S().VERSION + " (x" + std::to_string(mGraphics::S().zoomLevel) + ")", c.w - 2, 22,
                  mFont::RIGHT);
  if (!s.linkweb.empty()) layout::addText(out, "home page", F.tahoma_7_white, s.linkweb, c.hw, c.h - 14, mFont::CENTER);
  if (s.cmdDeleteRMS) layout::add(out, "wipe", *s.cmdDeleteRMS);
  if (Logo::S().strip) out.push_back({"logo", c.hw - Logo::width() / 2, logoTop(), Logo::width(), Logo::height(), {}});
  const bool menuOpen = c.menu.showMenu && c.currentScreen == this;
  if (s.loadScreen && !menuOpen)
    for (const auto& k : cmd) layout::add(out, k->caption, *k);
  if (!s.loadScreen && s.cmdDownload) layout::add(out, "download", *s.cmdDownload);
  layout::addSoftKeys(out, *this);
  layout::addMenu(out, *this);
  return out;
}

void ServerListScreen::perform(int idAction, const std::any& p) {
  auto& s = S();
  auto& r = mResources::S();
  switch (idAction) {
    case kWipeAndRestart1:
    case kWipeAndRestart4:
      Sessions::main().close();
      s.countDieConnect = 0;
      s.loadScreen = s.isAutoConect = true;
      s.testConnect = 0;
      ResourceDownload::S().isGetData = false;
      // Has to come before switchToMe(), which builds the commands from these records; otherwise
      // the wiped accounts would still be offered.
      Rms::clearAll();
      switchToMe();
      break;
    case kUpdateList:
      // Starts the refresh and returns without waiting, so the menu below shows the current list.
      doUpdateServer();
      if (s.nameServer.size() > 1) {
        std::vector<Command> items;
        for (size_t i = 0; i < s.nameServer.size(); ++i)
          items.emplace_back(s.nameServer[i], this, kPickFromMenu, std::any(static_cast<int>(i)));
        CanvasState::S().menu.startAt(std::move(items), 3);
      }
      break;
    case kOptions: {
      // The graphics choice; the feature hub adds its own entries to this menu.
      std::vector<Command> items;
      items.emplace_back(kLowGraphicsCaption, this, kLowGraphic, std::any{});
      items.emplace_back(kFullGraphicsCaption, this, kHighGraphic, std::any{});
      CanvasState::S().menu.startAt(std::move(items), 3);
      break;
    }
    case kPickFromMenu:
      // The index was fixed when the menu opened and a refresh may have replaced the list since,
      // so it is checked again. A parameter of another type gives null and is ignored.
      if (const int* index = std::any_cast<int>(&p); index && isServerIndex(*index)) {
        s.ipSelect = *index;
        selectServer();
      }
      break;
    case kLowGraphic:
    case kHighGraphic:
      // Stored as 1 for low and 0 for full; the dialog then asks for a restart.
      Rms::saveRMSInt("lowGraphic", idAction == kLowGraphic ? 1 : 0);
      Dialogs::startOK(kRestartText, kActionRestart, std::any{});
      break;
    case kQuit:
      CanvasState::performCanvasAction(CanvasState::kActionQuit);
      break;
    case kAskWipe:
      Dialogs::startYesNoDlg(kAskWipeText, kWipe, std::any{}, kCloseDialog, std::any{});
      // The answers kWipe and kCloseDialog are handled in this switch, so the dialog's commands
      // have to report here.
      if (MsgDlg* dlg = CanvasState::S().msgdlg)
        for (Command* k : {dlg->left, dlg->center, dlg->right})
          if (k) k->actionListener = this;
      break;
    case kWipe:
      Rms::clearAll();
      Dialogs::startOK(kRestartText, kActionRestart, std::any{});
      break;
    case kCloseDialog:
    case kChangeServerNo:
      Dialogs::endDlg();
      // Refusing to change servers means trying the same one again: the count restarts, and
      // update() goes on connecting.
      if (idAction == kChangeServerNo) {
        s.countDieConnect = 0;
        s.testConnect = 0;
        s.isAutoConect = true;
      }
      break;
    case kOpenChooser:
    case kChangeServerYes:
      Dialogs::endDlg();
      // The chooser is created on first use and kept for later.
      if (!CanvasState::S().serverScr) CanvasState::S().serverScr = &ServerScr::gI();
      CanvasState::S().serverScr->switchToMe();
      break;
    case kConnect:
      Sessions::connect();
      break;
    // A stored password or quick-play account logs in directly. An account without a password
    // connects and sends login2 with an empty name. With nothing stored, registration opens
    // instead.
    case kPlay: {
      const LoginRecordNames names = LoginRecordNames::current();
      const std::string account = storedText(names.acc);
      const bool hasGuest = !storedText(names.userAo).empty();
      // "Chơi tiếp" names the stored guest account: it continues that account rather than
      // opening the registration screen.
      if (account.empty() && !hasGuest) {
        AccountRegisterScreen::getOrCreate().switchToMe();
        break;
      }
      LoginScr& login = LoginScr::getOrCreate();
      login.switchToMe();
      const bool hasPass = !storedText(names.pass).empty();
      if (hasPass || hasGuest) {
        login.doLogin();
      } else {
        Sessions::connect();
        Service::gI().login2("");
      }
      break;
    }
    case kGuestPlay: {
      LoginScr& login = LoginScr::getOrCreate();
      // Switched first, so the notice about a missing connection appears over the login screen. No
      // connection is attempted here.
      login.switchToMe();
      if (!Sessions::main().isConnected()) {
        Dialogs::startOKDlg(r.maychutathoacmatsong);
        break;
      }
      login.perform(LoginScr::kActQuickPlay, {});
      break;
    }
    case kChangeAccount:
      LoginScr::getOrCreate().switchToMe();
      break;
    case kRegister:
      AccountRegisterScreen::getOrCreate().switchToMe();
      break;
    case kDownload:
      startDownload();
      break;
    default:
      // The hotline (13) calls out here once the platform has a way to.
      break;
  }
}

// --- data wipe --------------------------------------------------------------

void ServerListScreen::createDeleteRMS() {
  auto& s = S();
  s.cmdDeleteRMS = std::make_unique<Command>(mResources::S().xoadulieu, &gI(), kAskWipe, std::any{});
  updateDeleteRMSPosition();
}

void ServerListScreen::updateDeleteRMSPosition() {
  auto& s = S();
  if (!s.cmdDeleteRMS) return;
  // Fixed distances from the right and bottom edges: on a canvas of 320 by 240 the command stands
  // at 242, 214.
  s.cmdDeleteRMS->x = CanvasState::S().w - 78;
  s.cmdDeleteRMS->y = CanvasState::S().h - 26;
}

void ServerListScreen::updateDeleteData() {
  auto& s = S();
  if (!s.cmdDeleteRMS || CanvasState::S().currentDialog) return;
  // Repeated on each call so that the hit test below matches the current canvas size.
  updateDeleteRMSPosition();
  if (s.cmdDeleteRMS->isPointerPressInside()) s.cmdDeleteRMS->performAction();
}

// --- list refresh -----------------------------------------------------------

void ServerListScreen::doUpdateServer() {
  auto& s = S();
  const auto& settings = ServerListSettings::S();
  if (s.fetch) return;  // one refresh at a time
  if (!plat::isHttpUrl(settings.listUrl)) {
    // A deployment without a list address keeps the built-in list; the refresh is a side
    // effect of choosing a server, so it must not stop that with a dialog.
    plat::logInfo("server list: no address to refresh from");
    return;
  }
  plat::HttpLimits limits;
  // Both limits come from the settings, so a silent host ends as a failed fetch and frees s.fetch
  // for another try.
  limits.connectTimeoutMs = settings.fetchConnectTimeoutMs;
  limits.totalTimeoutMs = settings.fetchTotalTimeoutMs;
  s.fetch = std::make_shared<plat::HttpFetch>(settings.listUrl, limits);
}

// Returns true once a fetch has ended, even when it failed or its list was refused; false means
// none is running or it is still going on.
bool ServerListScreen::pollUpdateServer() {
  auto& s = S();
  if (!s.fetch) return false;
  std::optional<plat::HttpResult> result = s.fetch->take();
  if (!result) return false;
  // Cleared before the result is examined, so a new refresh can start whatever the outcome.
  s.fetch.reset();
  if (!result->ok) {
    plat::logWarn("server list fetch failed: ", result->error);
    Dialogs::startOKDlg(kListFetchFailed + result->error);
    return true;
  }
  const std::string text(trim(result->body));
  // Tested here, although GetServerList() parses again, so that a refused text does not overwrite
  // linkDefault.
  if (!parse(text)) {
    Dialogs::startOKDlg(kListRefused);
    return true;
  }
  // Set first because GetServerList() saves linkDefault rather than its argument. That call also
  // selects a server again and connects.
  s.linkDefault = text;
  GetServerList(s.linkDefault);
  // The server command shows the selected name, so commands that were already built are made again
  // from the new list.
  if (gI().cmd.size()) gI().initCommand();
  return true;
}

}  // namespace rs
