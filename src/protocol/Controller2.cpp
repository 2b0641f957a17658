/*
 * Handles one group of server commands by looking each one up in a constant table that pairs it
 * with a name and a handler. An entry with a null handler is a command known by name whose
 * messages are dropped unread. The handlers defined here answer the server's timing checks, store
 * and return its records and move the player to another server, while those for logging in belong
 * to LoginRoad. Handlers run through runHandler, which also receives the route's name.
 */
#include "protocol/Controller2.h"
#include "protocol/ControllerLogin.h"

#include <string>
#include <vector>

#include "screens/ConnectionFlow.h"
#include "store/Rms.h"
#include "store/ServerRecords.h"
#include "base/mSystem.h"
#include "net/ISession.h"
#include "wire/Message.h"
#include "platform/Log.h"
#include "requests/Service.h"
#include "screens/ServerListScreen.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"

namespace rs {

namespace {

// -121: the time since our previous map check, then the answer.
void handleMapCheck(Message&) {
  // The elapsed time has to be in logMap before sendCheckMap is called, since that call takes no
  // argument to carry it. With curCheckMap at 1000 and the clock at 1250, logMap becomes 250.
  Service& sv = Service::gI();
  sv.logMap = mSystem::currentTimeMillis() - sv.curCheckMap;
  sv.sendCheckMap();
}

// -120: the same for the controller check.
void handleControllerCheck(Message&) {
  // This check has its own start time and result in Service, so it does not disturb a map check
  // made at the same time.
  Service& sv = Service::gI();
  sv.logController = mSystem::currentTimeMillis() - sv.curCheckController;
  sv.sendCheckController();
}

// -110: records the server keeps on the client (within their bounds). Action 0: int32 id,
// int16 length, bytes. Action 1: int32 id — that record goes back, nothing when it cannot be read.
void handleServerRecords(Message& msg) {
  myReader& r = msg.reader();
  const int8_t action = r.readSByte();
  if (action == 0) {
    const int32_t id = r.readInt();
    const int16_t length = r.readShort();
    // Must come before the cast below: a negative int16 turned into size_t would ask for an
    // enormous buffer. Length 0 passes and stores an empty record.
    if (length < 0) throw ReadError("negative record length");
    Rms::Bytes data(static_cast<size_t>(length));
    r.read(std::span<int8_t>(data));
    ServerRecords::gI().store(id, data);
  } else if (action == 1) {
    const int32_t id = r.readInt();
    // The reply repeats action 1 and the id in front of the bytes, so the server can tell which
    // record it is getting.
    if (auto data = ServerRecords::gI().load(id))
      Service::gI().sendServerData(1, id, req::Bytes(data->begin(), data->end()));
  }
}

// 48: switch to server n, back to the front screen, log in again once reconnected.
void handleSwitchServer(Message& msg) {
  const int index = msg.reader().readSByte();
  // The index comes from the server as a signed byte, so it is checked before anything changes; a
  // bad one leaves the current session and selection as they are.
  if (!ServerListScreen::isServerIndex(index)) {
    plat::logWarn("switch server: no server ", index, " in the list");
    return;
  }
  auto& list = ServerListScreen::S();
  list.ipSelect = index;
  ConnectionFlow::doResetToLoginScr(CanvasState::S().serverScreen);
  Sessions::main().close();
  Dialogs::endDlg();
  // Set only once the old session is closed, because the login has to wait for the connection to
  // the newly selected server.
  list.waitToLogin = true;
}

// To support a command listed with nullptr, put its handler in that entry; readMessage needs no
// change. The table is constexpr, so its entries must be constant expressions, which plain
// function addresses are.
constexpr RouteTable kTable = makeRouteTable<Cmd>({
    {Cmd::EffectsOnCharacters, "effects on characters", nullptr},
    {Cmd::LuckyDraw, "lucky draw", nullptr},
    {Cmd::LuckyNumberResult, "lucky-number result", nullptr},
    {Cmd::ServerInputForm, "server-defined input form", nullptr},
    {Cmd::HoldsAndReleases, "holds and releases", nullptr},
    {Cmd::KiPercentage, "a character's ki percentage", nullptr},
    {Cmd::NpcStatus, "an NPC's status", nullptr},
    {Cmd::MapCheck, "map check", handleMapCheck},
    {Cmd::ControllerCheck, "controller check", handleControllerCheck},
    {Cmd::Rank, "the player's rank", nullptr},
    {Cmd::BossEffect, "boss effect", nullptr},
    {Cmd::AutoPlayAllowed, "automatic play allowed", nullptr},
    {Cmd::PowerInfo, "the player's power information", nullptr},
    {Cmd::SkillKeys, "skill key assignment", nullptr},
    {Cmd::ImageSourceList, "image-source list", nullptr},
    {Cmd::ServerRecords, "server-kept records", handleServerRecords},
    {Cmd::TimedItem, "a timed item", nullptr},
    {Cmd::TransportCountdown, "transport countdown", nullptr},
    {Cmd::PkFlags, "PK flags", nullptr},
    {Cmd::LoginAgain, "log in again with the stored account", LoginRoad::loginAgain},
    {Cmd::QuickPlayAccount, "log in with a quick-play account", LoginRoad::quickPlayAccount},
    {Cmd::ConsignmentShop, "consignment shop", nullptr},
    {Cmd::OpenHours, "open-hours flag", nullptr},
    {Cmd::FollowingPet, "a character's following pet", nullptr},
    {Cmd::IdentityForm, "open the registration screen", LoginRoad::identityForm},
    {Cmd::SwitchServer, "switch server", handleSwitchServer},
    {Cmd::BossSkill, "boss uses a skill", nullptr},
    {Cmd::BossSwallow, "boss swallows or releases a character", nullptr},
    {Cmd::VipChat, "a VIP chat line", nullptr},
    {Cmd::NoticeText, "a notice text", nullptr},
    {Cmd::ItemWithOptions, "an item with its options", nullptr},
    {Cmd::BigBossActions, "big boss actions", nullptr},
    {Cmd::SecondBigBossActions, "second big boss and octopus boss actions", nullptr},
    {Cmd::MapEffect, "an effect on the map", nullptr},
    {Cmd::PurchaseCounters, "two purchase counters", nullptr},
    {Cmd::AdvertisingIds, "advertising identifiers", nullptr},
    {Cmd::LoginWait, "wait before logging in again", LoginRoad::waitBeforeLogin},
    {Cmd::CharacterPlacedWithEffect, "a character placed with an effect", nullptr},
    {Cmd::NpcSays, "an NPC says a text", nullptr},
    {Cmd::Fusion, "fusion of a character", nullptr},
    {Cmd::RadarCards, "radar cards", nullptr},
});

}  // namespace

// kTable has static storage, so the returned reference stays valid for the whole run.
const RouteTable& Controller2::table() { return kTable; }

void Controller2::readMessage(Message& msg) {
  // Commands can be negative, such as -121, so they cannot index the table directly and go through
  // routeIndex first.
  const CommandRoute& route = kTable[routeIndex(msg.command)];
  if (route.handler) runHandler(route.handler, msg, route.name);
}

}  // namespace rs
