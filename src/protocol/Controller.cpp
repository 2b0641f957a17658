#include "protocol/Controller.h"

#include <exception>
#include <span>
#include <string>

#include "store/Rms.h"
#include "ui/mScreen.h"
#include "net/Sessions.h"
#include "wire/Message.h"
#include "platform/Log.h"
#include "protocol/Controller2.h"
#include "protocol/ControllerItems.h"
#include "protocol/ControllerLogin.h"
#include "wire/ServerMessages.h"
#include "screens/LoginScr.h"
#include "screens/ServerListScreen.h"
#include "ui/AdminPopup.h"
#include "ui/MsgDlg.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "base/mSystem.h"

namespace rs {

namespace {

// The canvas action that quits the game (the restart request).
constexpr int kActionRestart = 8885;

// -26: a notice; during login it sends the player back to the server screen.
void handleNotice(Message& msg) {
  const std::string text = smsg::decodeNotice(msg.reader());
  ServerListScreen::S().testConnect = 2;
  // For the power-limit text and the empty text the hub's automatic point allocation stops
  // and an information line says so, once both exist.
  Dialogs::startOKDlg(text);
  CanvasState::Statics& c = CanvasState::S();
  c.isLoadingMap = false;
  MsgDlg::S().isContinueToLogin = false;
  if (c.loginScr && c.currentScreen == c.loginScr && c.serverScreen) c.serverScreen->switchToMe();
  // The automatic login may try again here once it exists.
}

// -88: close dialogs, back to the server screen.
void handleBackToServerScreen(Message&) {
  Dialogs::endDlg();
  if (mScreen* server = CanvasState::S().serverScreen) server->switchToMe();
}

// -92: a new client type. Without downloaded resources the store is wiped first and the
// player is asked to restart.
void handleClientType(Message& msg) {
  const int8_t type = msg.reader().readSByte();
  mSystem::S().typeClient = type;
  if (!Rms::loadRMSString("ResVersion")) Rms::clearAll();
  Rms::saveRMSInt("clienttype", type);
  Rms::saveRMSInt("lastZoomlevel", mGraphics::S().zoomLevel);
  if (!Rms::loadRMSString("ResVersion"))
    Dialogs::startOK(mResources::S().plsRestartGame, kActionRestart, std::any{});
}

// -71: the administrator pop-up reads the rest of the payload itself.
void handleAdminPopup(Message& msg) {
  myReader& r = msg.reader();
  const std::span<const int8_t> rest = r.buffer.subspan(static_cast<size_t>(r.posRead));
  AdminPopup::gI().readInfoPopup(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()));
  r.posRead = static_cast<int>(r.buffer.size());
}

// -29/2: the server's list (UTF), top-up allowed (byte), "AdminLink" (byte). Decoded in
// full before anything changes, so a short message leaves the list as it was.
void handleServerList(Message& msg) {
  myReader& r = msg.reader();
  const std::string list = r.readUTF();
  if (Rms::loadRMSInt("AdminLink") == 1) return;
  const int canTopUp = r.readUnsignedByte();
  const int8_t adminLink = r.readSByte();
  auto& s = ServerListScreen::S();
  // This client always keeps its own list in place of the server's.
  s.linkDefault = s.isMultiSever ? s.ListIP : list;
  ServerListScreen::GetServerList(s.linkDefault);
  (void)canTopUp;  // the panel takes the top-up permission once it exists
  Rms::saveRMSInt("AdminLink", adminLink);
}

void routeSub(const RouteTable& table, Message& msg) {
  const int8_t sub = msg.reader().readSByte();
  const CommandRoute& route = table[routeIndex(sub)];
  if (route.handler) route.handler(msg);
}

constexpr RouteTable kNotLogin = makeRouteTable({
    {2, "server list", handleServerList},
});

constexpr RouteTable kNotMap = makeRouteTable({
    {4, "data versions and account confirmation", LoginRoad::dataVersions},
    {6, "map templates", LoginRoad::mapTemplates},
    {7, "skill templates", LoginRoad::skillTemplates},
    {8, "item templates", LoginRoad::itemTemplates},
    {9, "no effect", nullptr},
    {10, "map template of the current map", nullptr},
    {12, "no effect", nullptr},
    {16, "open the top-up screen", nullptr},
    {17, "clear the player's task", nullptr},
    {18, "rename request", nullptr},
    {20, "the player's PK state", nullptr},
    {35, "an information line and button refresh", nullptr},
    {36, "active type", nullptr},
});

constexpr RouteTable kSubCommand = makeRouteTable({
    {0, "the player's own character in full", LoginRoad::ownCharacter},
    {1, "the player's class and potential", nullptr},
    {2, "the player's skill list", nullptr},
    {4, "the player's money, HP and ki", nullptr},
    {5, "the player's HP changes", nullptr},
    {6, "the player's ki changes", nullptr},
    {7, "another character's full look", nullptr},
    {8, "a character's speed", nullptr},
    {9, "a character's HP", nullptr},
    {10, "a character's weapon part and HP", nullptr},
    {11, "a character's body part and HP", nullptr},
    {12, "a character's leg part and HP", nullptr},
    {13, "a character's HP and buff values", nullptr},
    {14, "a character is hurt", nullptr},
    {15, "a character placed with an effect", nullptr},
    {19, "sort the player's storage box", nullptr},
    {21, "the player's gold and gold in the box", nullptr},
    {23, "the player learned a skill", nullptr},
    {35, "a character's PK type", nullptr},
    {61, "skill key assignment by name", nullptr},
    {62, "the player's skill update", nullptr},
    {63, "the menu of actions on another player", nullptr},
});

constexpr RouteTable kMain = makeRouteTable({
    {-112, "a monster's body image", nullptr},
    {-109, "the pet's statistics", nullptr},
    {-107, "the pet's full information", nullptr},
    {-99, "enemy list", nullptr},
    {-98, "yes/no question from the server", nullptr},
    {-97, "the player's activity points", nullptr},
    {-96, "a ranking list", nullptr},
    {-95, "the player's summoned monster", nullptr},
    {-94, "the player's skill cool-downs", nullptr},
    {-93, "background-item image set version", nullptr},
    {-92, "client type change", handleClientType},
    {-91, "list of maps to travel to", nullptr},
    {-90, "a character's transformation", nullptr},
    {-88, "back to the server screen", handleBackToServerScreen},
    {-87, "game data", LoginRoad::gameData},
    {-86, "trade", nullptr},
    {-85, "captcha monster", nullptr},
    {-84, "a monster's maximum HP", nullptr},
    {-83, "summoning event in the map", nullptr},
    {-82, "tile data of the current tile set", nullptr},
    {-81, "item combination panel", nullptr},
    {-80, "friend list and friend changes", nullptr},
    {-79, "another player's information", nullptr},
    {-77, "small-image set version and count", nullptr},
    {-76, "achievements list", nullptr},
    {-75, "a monster becomes boss-level", nullptr},
    {-74, "resource download", nullptr},
    {-73, "an NPC is shown or hidden", nullptr},
    {-71, "administrator popup", handleAdminPopup},
    {-70, "big message from an NPC", nullptr},
    {-69, "the player's maximum stamina", nullptr},
    {-68, "the player's stamina", nullptr},
    {-67, "an icon image by id", nullptr},
    {-66, "effect animation data by id", nullptr},
    {-65, "teleport of a character", nullptr},
    {-64, "a character's back item and its effect", nullptr},
    {-63, "back-item image set", nullptr},
    {-62, "clan icon image data", nullptr},
    {-61, "a character's clan id", nullptr},
    {-60, "a character uses a skill on characters", nullptr},
    {-59, "player-versus-player challenge", nullptr},
    {-57, "clan invitation", nullptr},
    {-53, "the player's clan", nullptr},
    {-52, "clan member changed", nullptr},
    {-51, "one clan message", nullptr},
    {-50, "clan member list", nullptr},
    {-47, "clan search results", nullptr},
    {-46, "clan icon choices or change", nullptr},
    {-45, "a character's untargeted skill", nullptr},
    {-44, "a shop", nullptr},
    {-43, "item request from another player", nullptr},
    {-42, "the player's base and full statistics", nullptr},
    {-41, "level captions", nullptr},
    {-37, "the player's equipped items", ItemMessages::body},
    {-36, "the player's inventory", ItemMessages::bag},
    {-35, "the player's storage box", nullptr},
    {-34, "the magic tree", nullptr},
    {-32, "a background image template", nullptr},
    {-31, "background items of the current map", nullptr},
    {-30, "character sub-commands", Controller::messageSubCommand},
    {-29, "not-logged-in sub-commands", Controller::messageNotLogin},
    {-28, "not-in-map sub-commands", Controller::messageNotMap},
    {-26, "a server notice", handleNotice},
    {-25, "an information line", nullptr},
    {-24, "map information", nullptr},
    {-23, "NPC auras of the map", nullptr},
    {-22, "map change begins", nullptr},
    {-21, "an item on the ground disappears", nullptr},
    {-20, "the player picked up an item", nullptr},
    {-19, "another character picked up an item", nullptr},
    {-18, "the player threw an item to the ground", nullptr},
    {-17, "the player dies", nullptr},
    {-16, "the player comes back to life in place", nullptr},
    {-14, "a character drops an item", nullptr},
    {-13, "a monster comes back to life", nullptr},
    {-12, "a monster dies", nullptr},
    {-11, "a monster attacks the player", nullptr},
    {-10, "a monster attacks another character", nullptr},
    {-9, "a monster is hit", nullptr},
    {-8, "a character falls", nullptr},
    {-7, "a character moves", nullptr},
    {-6, "a character leaves the map", nullptr},
    {-5, "a character enters the map", nullptr},
    {-4, "a character uses a skill on monsters", nullptr},
    {-3, "the player gains experience or power", nullptr},
    {-2, "the player's second currency changes", nullptr},
    {-1, "the player's gold and second currency change", nullptr},
    {0, "login result", LoginRoad::characterList},
    {1, "registration result", LoginRoad::registrationResult},
    {2, "go to character choice or creation", LoginRoad::createOrder},
    {3, "the second pet's full information", nullptr},
    {6, "the player's money", nullptr},
    {7, "sale request", nullptr},
    {11, "monster template graphics", nullptr},
    {18, "HP and position of several characters", nullptr},
    {19, "the player's kill counter", nullptr},
    {20, "dungeon information", nullptr},
    {24, "miscellany by kind", ItemMessages::readOpt},
    {27, "a server menu without close button", nullptr},
    {29, "open the zone list", nullptr},
    {32, "NPC dialogue with a menu", nullptr},
    {33, "NPC menu", nullptr},
    {38, "NPC chat popup", nullptr},
    {39, "show the waiting dialog", nullptr},
    {40, "the current task in full", nullptr},
    {41, "next task step", nullptr},
    {43, "task progress update", nullptr},
    {44, "a character's chat text", nullptr},
    {45, "a monster's HP bar update or miss", nullptr},
    {46, "reset of the player's position", nullptr},
    {47, "refresh the play screen's buttons", nullptr},
    {50, "game information list", nullptr},
    {54, "a character uses a skill", nullptr},
    {56, "the player is hit", nullptr},
    {57, "a server menu", nullptr},
    {58, "a character moves fast to a position", nullptr},
    {62, "a character turns on killing mode", nullptr},
    {63, "the player's focus is set to a character", nullptr},
    {64, "a character is marked as kill target", nullptr},
    {65, "a timed text message", nullptr},
    {66, "an image by name", nullptr},
    {68, "an item appears on the ground", nullptr},
    {69, "whether account deletion is offered", nullptr},
    {70, "treasure spin wheel", nullptr},
    {71, "weekly top-up gifts", nullptr},
    {74, "a monster drops an item with an effect", nullptr},
    {81, "a monster's disabled state", nullptr},
    {82, "a monster's cannot-move state", nullptr},
    {83, "a monster attacks a character", nullptr},
    {84, "another character comes back to life", nullptr},
    {85, "a monster's burning state", nullptr},
    {86, "a monster's frozen state", nullptr},
    {87, "a monster's wind state", nullptr},
    {88, "a text-input dialog from the server", nullptr},
    {90, "another player's item details", nullptr},
    {92, "a chat line from another player", nullptr},
    {94, "an information line", nullptr},
    {95, "the player's gold changes", nullptr},
    {96, "task order list", nullptr},
    {97, "task order update", nullptr},
    {103, "welfare data", nullptr},
    {106, "treasure data", nullptr},
    {112, "intrinsic skill panel", nullptr},
});

}  // namespace

bool runHandler(MessageHandler handler, Message& msg, const char* name) {
  try {
    handler(msg);
    return true;
  } catch (const std::exception& e) {
    plat::logWarn("message ", static_cast<int>(msg.command), " (", name ? name : "?", ") abandoned: ", e.what());
  } catch (...) {
    plat::logWarn("message ", static_cast<int>(msg.command), " (", name ? name : "?", ") abandoned");
  }
  return false;
}

const RouteTable& Controller::mainTable() { return kMain; }
const RouteTable& Controller::notLoginTable() { return kNotLogin; }
const RouteTable& Controller::notMapTable() { return kNotMap; }
const RouteTable& Controller::subCommandTable() { return kSubCommand; }

void Controller::messageNotLogin(Message& msg) { routeSub(kNotLogin, msg); }
void Controller::messageNotMap(Message& msg) { routeSub(kNotMap, msg); }
void Controller::messageSubCommand(Message& msg) { routeSub(kSubCommand, msg); }

void Controller::onMessage(Message& msg) {
  // The loading overlay's countdown restarts with every message.
  CanvasState::S().timeLoading = 15;
  Controller2::readMessage(msg);
  const CommandRoute& route = kMain[routeIndex(msg.command)];
  if (route.handler) runHandler(route.handler, msg, route.name);
  msg.cleanup();
}

Controller::Controller() : sessions_(Sessions::S()) {}

Controller::~Controller() {
  // A closed connection reports nothing more, so no session thread reaches a gone handler.
  Sessions::main().close();
  Sessions::second().close();
}

// Session threads call these: record only, the canvas update acts on the frame thread.
void Controller::onConnectionFail(bool main) { sessions_.events[main ? 0 : 1].connectionFail.store(true); }
void Controller::onDisconnected(bool main) { sessions_.events[main ? 0 : 1].disconnected.store(true); }
void Controller::onConnectOK(bool main) { sessions_.events[main ? 0 : 1].connectOK.store(true); }

}  // namespace rs
