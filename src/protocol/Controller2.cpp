#include "protocol/Controller2.h"
#include "protocol/ControllerLogin.h"

#include <string>
#include <vector>

#include "screens/ConnectionFlow.h"
#include "store/Rms.h"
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
  Service& sv = Service::gI();
  sv.logMap = mSystem::currentTimeMillis() - sv.curCheckMap;
  sv.sendCheckMap();
}

// -120: the same for the controller check.
void handleControllerCheck(Message&) {
  Service& sv = Service::gI();
  sv.logController = mSystem::currentTimeMillis() - sv.curCheckController;
  sv.sendCheckController();
}

// -110: records the server keeps on the client. Action 0: int32 id, int16 length, bytes —
// stored under the id's decimal digits (a name that cannot leave the data directory nor meet
// a record of the client's own). Action 1: int32 id — that record goes back, nothing when it
// cannot be read.
void handleServerRecords(Message& msg) {
  myReader& r = msg.reader();
  const int8_t action = r.readSByte();
  if (action == 0) {
    const int32_t id = r.readInt();
    const int16_t length = r.readShort();
    if (length < 0) throw ReadError("negative record length");
    Rms::Bytes data(static_cast<size_t>(length));
    r.read(std::span<int8_t>(data));
    Rms::saveRMS(std::to_string(id), data);
  } else if (action == 1) {
    const int32_t id = r.readInt();
    if (auto data = Rms::loadRMS(std::to_string(id)))
      Service::gI().sendServerData(1, id, req::Bytes(data->begin(), data->end()));
  }
}

// 48: switch to server n, back to the front screen, log in again once reconnected.
void handleSwitchServer(Message& msg) {
  const int index = msg.reader().readSByte();
  if (!ServerListScreen::isServerIndex(index)) {
    plat::logWarn("switch server: no server ", index, " in the list");
    return;
  }
  auto& list = ServerListScreen::S();
  list.ipSelect = index;
  ConnectionFlow::doResetToLoginScr(CanvasState::S().serverScreen);
  Sessions::main().close();
  Dialogs::endDlg();
  list.waitToLogin = true;
}

constexpr RouteTable kTable = makeRouteTable({
    {-128, "effects on characters", nullptr},
    {-127, "lucky draw", nullptr},
    {-126, "lucky-number result", nullptr},
    {-125, "server-defined input form", nullptr},
    {-124, "holds and releases", nullptr},
    {-123, "a character's ki percentage", nullptr},
    {-122, "an NPC's status", nullptr},
    {-121, "map check", handleMapCheck},
    {-120, "controller check", handleControllerCheck},
    {-119, "the player's rank", nullptr},
    {-117, "boss effect", nullptr},
    {-116, "automatic play allowed", nullptr},
    {-115, "the player's power information", nullptr},
    {-113, "skill key assignment", nullptr},
    {-111, "image-source list", nullptr},
    {-110, "server-kept records", handleServerRecords},
    {-106, "a timed item", nullptr},
    {-105, "transport countdown", nullptr},
    {-103, "PK flags", nullptr},
    {-102, "log in again with the stored account", LoginRoad::loginAgain},
    {-101, "log in with a quick-play account", LoginRoad::quickPlayAccount},
    {-100, "consignment shop", nullptr},
    {-89, "open-hours flag", nullptr},
    {31, "a character's following pet", nullptr},
    {42, "open the registration screen", LoginRoad::identityForm},
    {48, "switch server", handleSwitchServer},
    {51, "boss uses a skill", nullptr},
    {52, "boss swallows or releases a character", nullptr},
    {93, "a VIP chat line", nullptr},
    {98, "a notice text", nullptr},
    {100, "an item with its options", nullptr},
    {101, "big boss actions", nullptr},
    {102, "second big boss and octopus boss actions", nullptr},
    {113, "an effect on the map", nullptr},
    {114, "two purchase counters", nullptr},
    {121, "advertising identifiers", nullptr},
    {122, "wait before logging in again", LoginRoad::waitBeforeLogin},
    {123, "a character placed with an effect", nullptr},
    {124, "an NPC says a text", nullptr},
    {125, "fusion of a character", nullptr},
    {127, "radar cards", nullptr},
});

}  // namespace

const RouteTable& Controller2::table() { return kTable; }

void Controller2::readMessage(Message& msg) {
  const CommandRoute& route = kTable[routeIndex(msg.command)];
  if (route.handler) runHandler(route.handler, msg, route.name);
}

}  // namespace rs
