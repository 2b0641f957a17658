/*
 * Routes each received message to the function that acts on it and records connection events for
 * the frame thread. A message passes through Controller2 first, then its command byte picks a row
 * of the main table; three of those rows lead to sub-dispatchers, which read one more byte and
 * pick a row of a smaller table. All steps share the message's reader, so each handler starts
 * where the previous read stopped. Handlers started from the main table run under runHandler,
 * which turns an exception into a log line, and the message is cleaned up afterwards. Connection
 * callbacks touch only the flags of the Sessions object taken at construction.
 */
#include "protocol/Controller.h"

#include <exception>
#include <span>
#include <string>

#include "store/Rms.h"
#include "ui/mScreen.h"
#include "net/Session_ME.h"
#include "net/Session_ME2.h"
#include "net/Sessions.h"
#include "wire/Message.h"
#include "platform/Log.h"
#include "protocol/Controller2.h"
#include "protocol/ControllerChar.h"
#include "protocol/ControllerFight.h"
#include "protocol/ControllerItems.h"
#include "protocol/ControllerLogin.h"
#include "wire/IconMessages.h"
#include "protocol/ControllerMap.h"
#include "protocol/ControllerMob.h"
#include "wire/LoginMessages.h"
#include "resources/ResourceDownload.h"
#include "screens/LoginScr.h"
#include "screens/ServerListScreen.h"
#include "ui/AdminPopup.h"
#include "ui/MsgDlg.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/SmallImage.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "base/mSystem.h"

namespace rs {

namespace {

// The canvas action that quits the game (the restart request).
constexpr int kActionRestart = 8885;

// -26: a notice; during login it sends the player back to the server screen.
void handleNotice(Message& msg) {
  // Decoded before anything else, so an exception while reading leaves the dialogs, the flags and
  // the current screen as they were.
  const std::string text = smsg::Notice::decode(msg.reader()).text;
  ServerListScreen::S().testConnect = 2;
  // Hook, for the feature hub's point allocation and the information lines (later issues):
  // on the power-limit text or an empty one the automatic allocation stops and the line
  // "Chỉ số đã đạt tối đa" is added.
  Dialogs::startOKDlg(text);  // in place of the wait dialog
  // Both flags are cleared whichever screen is showing; only the switch below depends on the login
  // screen being the current one.
  CanvasState::Statics& c = CanvasState::S();
  c.isLoadingMap = false;
  MsgDlg::S().isContinueToLogin = false;
  // loginScr is tested before the comparison because two null pointers would compare equal and
  // look like a login in progress. Without a server screen the player stays where he is, with the
  // notice open.
  if (c.loginScr && c.currentScreen == c.loginScr && c.serverScreen) c.serverScreen->switchToMe();
  // Hook, for the feature hub's automatic login (a later issue): its waitToNextLogin clears
  // here so that it may try again.
}

// -88: close dialogs, back to the server screen.
void handleBackToServerScreen(Message&) {
  // The dialog is closed even when there is no server screen to switch to.
  Dialogs::endDlg();
  if (mScreen* server = CanvasState::S().serverScreen) server->switchToMe();
}

// -92: a new client type. Without downloaded resources the store is wiped first and the
// player is asked to restart.
void handleClientType(Message& msg) {
  // The only read of this handler, done before the store is touched: if it throws, nothing has
  // been wiped or saved.
  const int8_t type = msg.reader().readSByte();
  mSystem::S().typeClient = type;
  // The wipe has to come before the two saves below, or it would take the new client type and zoom
  // level with it. A store that has ResVersion is kept, and only those two values are written
  // over.
  if (!Rms::loadRMSString("ResVersion")) Rms::clearAll();
  Rms::saveRMSInt("clienttype", type);
  Rms::saveRMSInt("lastZoomlevel", mGraphics::S().zoomLevel);
  // Nothing above writes ResVersion, so this test gives the same answer as the one before the
  // wipe: the restart request appears just when the store was wiped. It comes last so that the new
  // values are already saved when the player answers.
  if (!Rms::loadRMSString("ResVersion"))
    Dialogs::startOK(mResources::S().plsRestartGame, kActionRestart, std::any{});
}

// -77: the icon versions; the icons loaded so far are loaded again (from the store while
// their version holds).
void handleIconVersions(Message& msg) {
  // The whole list is decoded before onIconVersions is called, so an exception from decoding
  // leaves the loaded icons alone.
  SmallImage::onIconVersions(smsg::IconVersions::decode(msg.reader()).versions);
}

// -67: one icon's picture, sealed when the icon switch says so. A picture that does not open
// is dropped: the icon keeps its placeholder.
void handleIconPicture(Message& msg) {
  // The switch is read once into a local because the decoder and the opening step below must agree
  // on it: it tells the decoder which layout to expect and decides whether the bytes still have to
  // be opened.
  const bool sealed = SmallImage::S().isEncryptIcon;
  smsg::IconPicture m = smsg::IconPicture::decode(msg.reader(), sealed);
  if (sealed) {
    auto plain = smsg::openIconPicture(m.key.value_or(""), m.bytes);
    // Throwing ends the handler before onIconPicture is reached. Under onMessage the exception
    // stops in runHandler, which logs this text with the icon's id and goes on to the next
    // message.
    if (!plain) throw ReadError("icon " + std::to_string(m.id) + ": the sealed picture does not open");
    // The opened bytes replace the sealed ones in place, so the call below is the same for both
    // kinds of picture.
    m.bytes = std::move(*plain);
  }
  // The span only views m.bytes, which dies when this function returns, so whatever is to last
  // beyond the call must be copied out of it. The cast changes the element type from char to
  // unsigned bytes and leaves the data as it is.
  SmallImage::onIconPicture(m.id, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(m.bytes.data()),
                                                           m.bytes.size()));
}

// -71: the administrator pop-up reads the rest of the payload itself.
void handleAdminPopup(Message& msg) {
  myReader& r = msg.reader();
  // Starts at the read position, so bytes already consumed are left out: with a buffer of 10 bytes
  // and posRead at 4, the pop-up gets the last 6. The position must not lie beyond the end of the
  // buffer, as subspan requires.
  const std::span<const int8_t> rest = r.buffer.subspan(static_cast<size_t>(r.posRead));
  AdminPopup::gI().readInfoPopup(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()));
  // The pop-up was given the bytes directly, without going through this reader, so the position is
  // moved to the end by hand to mark the payload as consumed.
  r.posRead = static_cast<int>(r.buffer.size());
}

// -29/2: the server's list (UTF), top-up allowed (byte), "AdminLink" (byte). Decoded in
// full before anything changes, so a short message leaves the list as it was.
void handleServerList(Message& msg) {
  myReader& r = msg.reader();
  const std::string list = r.readUTF();
  // A stored AdminLink of 1 ends the handler here, with the last two bytes unread and the list
  // untouched. The value comes from an earlier message of this kind, saved at the bottom: once the
  // server has sent 1, later lists are ignored for as long as the store keeps that value.
  if (Rms::loadRMSInt("AdminLink") == 1) return;
  // Read although its value is not used yet: the AdminLink byte follows it, and without this read
  // adminLink would receive the top-up byte.
  const int canTopUp = r.readUnsignedByte();
  const int8_t adminLink = r.readSByte();
  auto& s = ServerListScreen::S();
  // This client always keeps its own list in place of the server's.
  s.linkDefault = s.isMultiSever ? s.ListIP : list;
  // Gets whichever list was chosen above: ListIP while isMultiSever is set, the received one
  // otherwise.
  ServerListScreen::GetServerList(s.linkDefault);
  (void)canTopUp;  // the panel takes the top-up permission once it exists
  // Saved last, so a message that fails in one of the reads above cannot switch off later lists.
  Rms::saveRMSInt("AdminLink", adminLink);
}

// Shared by the three sub-dispatchers. The sub-command byte is consumed here, so the handler finds
// the reader at the first byte after it. An exception from the read or from the handler is not
// caught here and passes to the caller.
void routeSub(const RouteTable& table, Message& msg) {
  const int8_t sub = msg.reader().readSByte();
  // The signed byte is turned into an index from 0 to 255, so every value has a slot in the 256
  // entries: 5 stays 5, and -1 becomes 255. No range check is needed.
  const CommandRoute& route = table[routeIndex(sub)];
  if (route.handler) route.handler(msg);
}

// The tables are filled at compile time. The order of rows does not matter, because each is stored
// at the index of its code, but two rows with the same code do not raise an error: the later one
// replaces the earlier. Codes without a row keep a null name and a null handler.
constexpr RouteTable kNotLogin = makeRouteTable<NotLogin>({
    {NotLogin::ServerList, "server list", handleServerList},
});

// The handlers in this table and the next must not read the sub-command byte again; routeSub has
// already taken it.
constexpr RouteTable kNotMap = makeRouteTable<NotMap>({
    {NotMap::DataVersions, "data versions and account confirmation", LoginRoad::dataVersions},
    {NotMap::MapTemplates, "map templates", LoginRoad::mapTemplates},
    {NotMap::SkillTemplates, "skill templates", LoginRoad::skillTemplates},
    {NotMap::ItemTemplates, "item templates", LoginRoad::itemTemplates},
    {NotMap::NoEffect9, "no effect", nullptr},
    {NotMap::CurrentMapTemplate, "map template of the current map", MapMessages::mapGrid},
    {NotMap::NoEffect12, "no effect", nullptr},
    {NotMap::TopUpScreen, "open the top-up screen", nullptr},
    {NotMap::ClearTask, "clear the player's task", nullptr},
    {NotMap::Rename, "rename request", nullptr},
    {NotMap::PkState, "the player's PK state", nullptr},
    {NotMap::InfoAndButtons, "an information line and button refresh", nullptr},
    {NotMap::ActiveType, "active type", nullptr},
});

// To act on a command whose row has nullptr, put its handler in that row; the dispatch code stays
// as it is. The handler must be a plain function taking Message&, since the table stores bare
// function pointers and has no place for captured state.
constexpr RouteTable kSubCommand = makeRouteTable<SubCommand>({
    {SubCommand::OwnCharacter, "the player's own character in full", LoginRoad::ownCharacter},
    {SubCommand::ClassAndPotential, "the player's class and potential", nullptr},
    {SubCommand::SkillList, "the player's skill list", nullptr},
    {SubCommand::MoneyHpKi, "the player's money, HP and ki", CharMessages::moneyHpKi},
    {SubCommand::HpChanges, "the player's HP changes", CharMessages::ownHp},
    {SubCommand::KiChanges, "the player's ki changes", CharMessages::ownKi},
    {SubCommand::OtherLook, "another character's full look", CharMessages::look},
    {SubCommand::Speed, "a character's speed", CharMessages::speed},
    {SubCommand::Hp, "a character's HP", CharMessages::hp},
    {SubCommand::WeaponPart, "a character's weapon part and HP", CharMessages::weapon},
    {SubCommand::BodyPart, "a character's body part and HP", CharMessages::body},
    {SubCommand::LegPart, "a character's leg part and HP", CharMessages::leg},
    {SubCommand::HpAndBuffs, "a character's HP and buff values", nullptr},
    {SubCommand::Hurt, "a character is hurt", nullptr},
    {SubCommand::PlacedWithEffect, "a character placed with an effect", nullptr},
    {SubCommand::SortBox, "sort the player's storage box", nullptr},
    {SubCommand::GoldInBox, "the player's gold and gold in the box", nullptr},
    {SubCommand::LearnedSkill, "the player learned a skill", nullptr},
    {SubCommand::PkType, "a character's PK type", CharMessages::pkType},
    {SubCommand::SkillKeysByName, "skill key assignment by name", nullptr},
    {SubCommand::SkillUpdate, "the player's skill update", nullptr},
    {SubCommand::PlayerActions, "the menu of actions on another player", nullptr},
});

// The row text is what runHandler writes to the log when a handler fails, so it should tell the
// commands apart. MessageSubCommand, MessageNotLogin and MessageNotMap point back to the
// Controller's own dispatchers, which continue in the smaller tables. InfoLine and InfoLine94 are
// two codes served by one handler, so a change to it affects both.
constexpr RouteTable kMain = makeRouteTable<Cmd>({
    {Cmd::MonsterBodyImage, "a monster's body image", MobHandlers::bodyImage},
    {Cmd::PetStatistics, "the pet's statistics", nullptr},
    {Cmd::PetInfo, "the pet's full information", nullptr},
    {Cmd::EnemyList, "enemy list", nullptr},
    {Cmd::YesNoQuestion, "yes/no question from the server", nullptr},
    {Cmd::ActivityPoints, "the player's activity points", CharMessages::activity},
    {Cmd::RankingList, "a ranking list", nullptr},
    {Cmd::SummonedMonster, "the player's summoned monster", nullptr},
    {Cmd::SkillCooldowns, "the player's skill cool-downs", FightMessages::cooldowns},
    {Cmd::BackgroundItemVersion, "background-item image set version", MapMessages::decorationVersions},
    {Cmd::ClientType, "client type change", handleClientType},
    {Cmd::TravelMaps, "list of maps to travel to", nullptr},
    {Cmd::Transformation, "a character's transformation", nullptr},
    {Cmd::BackToServerScreen, "back to the server screen", handleBackToServerScreen},
    {Cmd::GameData, "game data", LoginRoad::gameData},
    {Cmd::Trade, "trade", nullptr},
    {Cmd::CaptchaMonster, "captcha monster", nullptr},
    {Cmd::MonsterMaxHp, "a monster's maximum HP", MobHandlers::maxHp},
    {Cmd::SummoningEvent, "summoning event in the map", nullptr},
    {Cmd::TileData, "tile data of the current tile set", MapMessages::tileData},
    {Cmd::ItemCombination, "item combination panel", nullptr},
    {Cmd::Friends, "friend list and friend changes", nullptr},
    {Cmd::PlayerInfo, "another player's information", nullptr},
    {Cmd::SmallImageVersion, "small-image set version and count", handleIconVersions},
    {Cmd::Achievements, "achievements list", nullptr},
    {Cmd::MonsterBossLevel, "a monster becomes boss-level", MobHandlers::bossLevel},
    {Cmd::ResourceDownload, "resource download", ResourceDownload::onMessage},
    {Cmd::NpcShown, "an NPC is shown or hidden", MobHandlers::npcShown},
    {Cmd::AdminPopup, "administrator popup", handleAdminPopup},
    {Cmd::NpcBigMessage, "big message from an NPC", nullptr},
    {Cmd::MaxStamina, "the player's maximum stamina", CharMessages::maxStamina},
    {Cmd::Stamina, "the player's stamina", CharMessages::stamina},
    {Cmd::IconImage, "an icon image by id", handleIconPicture},
    {Cmd::EffectData, "effect animation data by id", nullptr},
    {Cmd::Teleport, "teleport of a character", nullptr},
    {Cmd::BackItem, "a character's back item and its effect", nullptr},
    {Cmd::BackItemImages, "back-item image set", nullptr},
    {Cmd::ClanIcon, "clan icon image data", nullptr},
    {Cmd::ClanId, "a character's clan id", nullptr},
    {Cmd::SkillOnCharacters, "a character uses a skill on characters", FightMessages::onCharacters},
    {Cmd::PvpChallenge, "player-versus-player challenge", nullptr},
    {Cmd::ClanInvitation, "clan invitation", nullptr},
    {Cmd::Clan, "the player's clan", nullptr},
    {Cmd::ClanMemberChanged, "clan member changed", nullptr},
    {Cmd::ClanMessage, "one clan message", nullptr},
    {Cmd::ClanMembers, "clan member list", nullptr},
    {Cmd::ClanSearch, "clan search results", nullptr},
    {Cmd::ClanIconChoices, "clan icon choices or change", nullptr},
    {Cmd::UntargetedSkill, "a character's untargeted skill", FightMessages::untargeted},
    {Cmd::Shop, "a shop", nullptr},
    {Cmd::ItemRequest, "item request from another player", nullptr},
    {Cmd::Statistics, "the player's base and full statistics", CharMessages::statistics},
    {Cmd::LevelCaptions, "level captions", nullptr},
    {Cmd::Body, "the player's equipped items", ItemMessages::body},
    {Cmd::Bag, "the player's inventory", ItemMessages::bag},
    {Cmd::Box, "the player's storage box", nullptr},
    {Cmd::MagicTree, "the magic tree", nullptr},
    {Cmd::BackgroundTemplate, "a background image template", MapMessages::decorationPicture},
    {Cmd::BackgroundItems, "background items of the current map", MapMessages::decorationTemplates},
    {Cmd::MessageSubCommand, "character sub-commands", Controller::messageSubCommand},
    {Cmd::MessageNotLogin, "not-logged-in sub-commands", Controller::messageNotLogin},
    {Cmd::MessageNotMap, "not-in-map sub-commands", Controller::messageNotMap},
    {Cmd::Notice, "a server notice", handleNotice},
    {Cmd::InfoLine, "an information line", MapMessages::infoLine},
    {Cmd::MapInfo, "map information", MapMessages::mapInfo},
    {Cmd::NpcAuras, "NPC auras of the map", nullptr},
    {Cmd::MapChangeBegins, "map change begins", MapMessages::mapChangeBegins},
    {Cmd::GroundItemGone, "an item on the ground disappears", MobHandlers::itemGone},
    {Cmd::PickedUp, "the player picked up an item", MobHandlers::pickedUp},
    {Cmd::OtherPickedUp, "another character picked up an item", MobHandlers::otherPickedUp},
    {Cmd::Threw, "the player threw an item to the ground", MobHandlers::threw},
    {Cmd::Died, "the player dies", FightMessages::died},
    {Cmd::RevivedInPlace, "the player comes back to life in place", FightMessages::revived},
    {Cmd::CharacterDrops, "a character drops an item", MobHandlers::characterDrops},
    {Cmd::MonsterRevives, "a monster comes back to life", MobHandlers::revives},
    {Cmd::MonsterDies, "a monster dies", MobHandlers::dies},
    {Cmd::MonsterAttacksPlayer, "a monster attacks the player", MobHandlers::attacksPlayer},
    {Cmd::MonsterAttacksOther, "a monster attacks another character", MobHandlers::attacksOther},
    {Cmd::MonsterHit, "a monster is hit", MobHandlers::hit},
    {Cmd::CharacterFalls, "a character falls", CharMessages::knockedOut},
    {Cmd::CharacterMoves, "a character moves", CharMessages::move},
    {Cmd::CharacterLeaves, "a character leaves the map", CharMessages::leave},
    {Cmd::CharacterEnters, "a character enters the map", CharMessages::enter},
    {Cmd::SkillOnMonsters, "a character uses a skill on monsters", FightMessages::onMonsters},
    {Cmd::Experience, "the player gains experience or power", CharMessages::experience},
    {Cmd::SecondCurrency, "the player's second currency changes", CharMessages::secondCurrency},
    {Cmd::GoldAndSecondCurrency, "the player's gold and second currency change", CharMessages::goldFromSecond},
    {Cmd::CharacterList, "login result", LoginRoad::characterList},
    {Cmd::RegistrationResult, "registration result", LoginRoad::registrationResult},
    {Cmd::CreateCharacter, "go to character choice or creation", LoginRoad::createOrder},
    {Cmd::SecondPetInfo, "the second pet's full information", nullptr},
    {Cmd::Money, "the player's money", CharMessages::money},
    {Cmd::SaleRequest, "sale request", nullptr},
    {Cmd::MonsterTemplateGraphics, "monster template graphics", MobHandlers::graphics},
    {Cmd::CharactersHpAndPosition, "HP and position of several characters", CharMessages::placed},
    {Cmd::KillCounter, "the player's kill counter", CharMessages::killCounter},
    {Cmd::DungeonInfo, "dungeon information", nullptr},
    {Cmd::Miscellany, "miscellany by kind", ItemMessages::readOpt},
    {Cmd::MenuWithoutClose, "a server menu without close button", nullptr},
    {Cmd::ZoneList, "open the zone list", MapMessages::zoneList},
    {Cmd::NpcDialogue, "NPC dialogue with a menu", MobHandlers::npcDialogue},
    {Cmd::NpcMenu, "NPC menu", MobHandlers::npcMenu},
    {Cmd::NpcChat, "NPC chat popup", MobHandlers::npcChat},
    {Cmd::WaitDialog, "show the waiting dialog", nullptr},
    {Cmd::Task, "the current task in full", MapMessages::task},
    {Cmd::NextTaskStep, "next task step", MapMessages::nextTaskStep},
    {Cmd::TaskProgress, "task progress update", MapMessages::taskProgress},
    {Cmd::Chat, "a character's chat text", nullptr},
    {Cmd::MonsterHpBar, "a monster's HP bar update or miss", MobHandlers::hpBar},
    {Cmd::ResetPosition, "reset of the player's position", CharMessages::resetPosition},
    {Cmd::RefreshButtons, "refresh the play screen's buttons", nullptr},
    {Cmd::GameInfoList, "game information list", nullptr},
    {Cmd::SkillEffect, "a character uses a skill", nullptr},
    {Cmd::PlayerHit, "the player is hit", FightMessages::playerHit},
    {Cmd::ServerMenu, "a server menu", nullptr},
    {Cmd::MoveFast, "a character moves fast to a position", CharMessages::moveFast},
    {Cmd::KillingMode, "a character turns on killing mode", nullptr},
    {Cmd::Focus, "the player's focus is set to a character", nullptr},
    {Cmd::KillTarget, "a character is marked as kill target", nullptr},
    {Cmd::TimedText, "a timed text message", nullptr},
    {Cmd::ImageByName, "an image by name", nullptr},
    {Cmd::GroundItemAppears, "an item appears on the ground", MobHandlers::itemAppears},
    {Cmd::AccountDeletion, "whether account deletion is offered", nullptr},
    {Cmd::SpinWheel, "treasure spin wheel", nullptr},
    {Cmd::WeeklyGifts, "weekly top-up gifts", nullptr},
    {Cmd::MonsterDropsWithEffect, "a monster drops an item with an effect", MobHandlers::leavesItem},
    {Cmd::MonsterDisabled, "a monster's disabled state", MobHandlers::disabled},
    {Cmd::MonsterCannotMove, "a monster's cannot-move state", MobHandlers::cannotMove},
    {Cmd::MonsterAttacksCharacter, "a monster attacks a character", nullptr},
    {Cmd::OtherRevives, "another character comes back to life", CharMessages::revive},
    {Cmd::MonsterBurning, "a monster's burning state", MobHandlers::burning},
    {Cmd::MonsterFrozen, "a monster's frozen state", MobHandlers::frozen},
    {Cmd::MonsterWind, "a monster's wind state", MobHandlers::wind},
    {Cmd::TextInputDialog, "a text-input dialog from the server", nullptr},
    {Cmd::OtherItemDetails, "another player's item details", nullptr},
    {Cmd::PlayerChatLine, "a chat line from another player", nullptr},
    {Cmd::InfoLine94, "an information line", MapMessages::infoLine},
    {Cmd::Gold, "the player's gold changes", nullptr},
    {Cmd::TaskOrders, "task order list", nullptr},
    {Cmd::TaskOrderUpdate, "task order update", nullptr},
    {Cmd::Welfare, "welfare data", nullptr},
    {Cmd::Treasure, "treasure data", nullptr},
    {Cmd::IntrinsicSkills, "intrinsic skill panel", nullptr},
});

}  // namespace

// The handler must not be null; onMessage tests that before calling. Only the rest of the handler
// is given up on a failure: whatever it changed before the exception stays changed, which is why
// handlers do well to decode their message first and apply it afterwards.
bool runHandler(MessageHandler handler, Message& msg, const char* name) {
  try {
    handler(msg);
    return true;
  } catch (const std::exception& e) {
    // A null name, as in a table slot without a row, is logged as a question mark.
    plat::logWarn("message ", static_cast<int>(msg.command), " (", name ? name : "?", ") abandoned: ", e.what());
  } catch (...) {
    // Catches thrown objects that are not derived from std::exception. They carry no text to log,
    // and letting them through would end more than this one message.
    plat::logWarn("message ", static_cast<int>(msg.command), " (", name ? name : "?", ") abandoned");
  }
  return false;
}

// The references stay valid for the whole run, since the tables are constants with static storage.
// Look up an entry through routeIndex and not with the signed code itself: command -26 is at index
// 230.
const RouteTable& Controller::mainTable() { return kMain; }
const RouteTable& Controller::notLoginTable() { return kNotLogin; }
const RouteTable& Controller::notMapTable() { return kNotMap; }
const RouteTable& Controller::subCommandTable() { return kSubCommand; }

// These three are themselves rows of the main table, so under onMessage they already run inside
// runHandler. A failure in a sub-handler is therefore logged with the outer command and the outer
// row's name; the sub-command does not appear unless the exception's text mentions it.
void Controller::messageNotLogin(Message& msg) { routeSub(kNotLogin, msg); }
void Controller::messageNotMap(Message& msg) { routeSub(kNotMap, msg); }
void Controller::messageSubCommand(Message& msg) { routeSub(kSubCommand, msg); }

void Controller::onMessage(Message& msg) {
  // The loading overlay's countdown restarts with every message.
  CanvasState::S().timeLoading = 15;
  // Goes first for every message, and no result is looked at: the main table is consulted in any
  // case. Both work on the same Message, so bytes read here are already consumed when a main
  // handler starts.
  Controller2::readMessage(msg);
  // The command is mapped like a sub-command: -88 becomes 168, and the row there is the one stored
  // for that code.
  const CommandRoute& route = kMain[routeIndex(msg.command)];
  // The result is not needed, because the cleanup below is due whether the handler succeeded or
  // not.
  if (route.handler) runHandler(route.handler, msg, route.name);
  // Reached after a success, after a failed handler and for a command without a handler alike,
  // since runHandler lets no exception from the handler through.
  msg.cleanup();
}

// Sessions::S() is resolved once, while the instance being built is the current one. The callbacks
// below use the stored reference because they run on session threads, where asking for the current
// instance again could give a different answer.
Controller::Controller() : sessions_(Sessions::S()) {}

// The closing happens in the destructor's body, while this object and its reference are still
// whole. The Sessions object must outlive the controller, because a callback may still write its
// flags until the closes are done.
Controller::~Controller() {
  // A closed connection reports nothing more, so no session thread reaches a gone handler:
  // the instance's own sessions and any installed in their place (tests install others and
  // may have reported through this handler with the own ones before).
  Session_ME::gI().close();
  Session_ME2::gI().close();
  // When no other sessions were installed, these two calls can reach the sessions just closed
  // above, so close has to accept being called again on a closed session.
  Sessions::main().close();
  Sessions::second().close();
}

// Session threads call these: record only, the canvas update acts on the frame thread.
void Controller::onConnectionFail(bool main) { sessions_.events[main ? 0 : 1].connectionFail.store(true); }
// Slot 0 belongs to the main session and slot 1 to the second. Storing true again changes nothing,
// so two disconnections before the flag is next read count as one. The flags are atomic, so no
// lock is needed between the session thread and the frame thread.
void Controller::onDisconnected(bool main) { sessions_.events[main ? 0 : 1].disconnected.store(true); }
// Sets its own flag and leaves the other two alone. If a connection succeeds and drops before the
// flags are read, connectOK and disconnected are both set, and nothing in them tells which came
// first.
void Controller::onConnectOK(bool main) { sessions_.events[main ? 0 : 1].connectOK.store(true); }

}  // namespace rs
