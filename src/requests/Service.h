// The one place where the client builds requests to the server. Every operation fills the
// typed request of the request table (wire/RequestTable.h), encodes it straight into the
// message, hands the message to a session and never waits for an answer.
//
// Session choice: the update and image requests (updateData, updateMap, updateSkill,
// updateItem, getBgTemplate, requestIcon, imageSource, setClientType2, androidPack2) go to the
// secondary session when it is connected and not connecting, else to the main one;
// getResource and reportResourceProgress always use the main session; the rest use `session`
// (the main session unless set otherwise).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "wire/RequestTable.h"

namespace rs {

class Message;
class ISession;

class Service {
 public:
  struct Statics {
    // The quick-play accounts' one-letter password shared with the server (a deployment
    // setting; this is its default).
    std::string quickPlayPassword = "a";
  };
  static Statics& S() { return per<Statics>(); }
  static Service& gI() { return per<Service>(); }

  // Where requests go; null means the main session of this instance.
  ISession* session = nullptr;
  int64_t curCheckController = 0, curCheckMap = 0;
  int64_t logController = 0, logMap = 0;
  // Whether the last imageSource / getResource went over the main session.
  bool reciveFromMainSession = false;

  // ---- wrappers of the sub-dispatched commands ----
  static std::unique_ptr<Message> messageNotLogin(int8_t command);  // -29, command
  static std::unique_ptr<Message> messageNotMap(int8_t command);    // -28, command
  static std::unique_ptr<Message> messageSubCommand(int8_t command);  // -30, command

  // ---- the values of the world some requests depend on (supplied by the world) ----
  struct MoveState {
    int cx = 0, cy = 0;
    int cxSend = 0, cySend = 0;  // last position sent; updated when a move is sent
    int cdir = 1, statusMe = 0;
    int cdirSend = 0, statusMeSend = 0;  // recorded when a move is sent
    bool isTeleport = false;
    bool onSolidTile = true;         // the tile under the player is solid
    bool flyingWithoutMount = false;  // in the air, flying, not mounted
    int isMonkey = 0;
    int64_t cMP = 0, cMPGoc = 0;  // ki and base ki; the move costs ki in the air
  };
  struct AttackMob {
    int32_t mobId = 0;
    bool isSummoned = false;
  };
  // A character entry of an attack: its charID, or none for an empty entry (sent as -1).
  using AttackChar = std::optional<int32_t>;
  // The values the client description reports (setClientType).
  struct ClientDescription {
    int typeClient = 4;
    int zoomLevel = 1;
    int w = 0, h = 0;
    bool isQwerty = true, isTouch = false;
    std::string platformAndVersion;
    std::optional<req::Bytes> info;  // the packaged "info" resource, when it exists
  };

  // ---- requests (catalogue order) ----
  void gotoPlayer(int id);
  // Static: the session set-up calls these on the current instance.
  static void androidPack();
  static void androidPack2();
  void charInfo(const std::string& day, const std::string& month, const std::string& year,
                const std::string& address, const std::string& cmnd, const std::string& dayCmnd,
                const std::string& noiCapCmnd, const std::string& sdt, const std::string& name);
  void combine(int action, const std::vector<int>& indexUI);
  void giaodich(int action, int playerID, int index, int num);
  void sendClientInput(const std::vector<std::string>& texts);
  void speacialSkill(int index);
  void mobCapcha(char16_t ch);
  void friend_(int action, int playerId);  // "friend" is a keyword
  void getArchivemnt(int index);
  void getPlayerMenu(int playerID);
  void clanImage(int id);
  void skill_not_focus(int status);
  void new_skill_not_focus(int idTemplateSkill, int dir, int x, int y, int myX, int myY);
  void clanDonate(int id);
  void clanMessage(int type, const std::string& text, int clanID);
  // Not sent while the player's statusMe is 14.
  void useItem(int type, int where, int index, int tmpl, int statusMe);
  void joinClan(int id, int action);
  void clanMember(int id);
  void searchClan(const std::string& text);
  void clanRemote(int id, int role);
  void leaveClan();
  void clanInvite(int action, int playerID, int clanID, int code);
  void getClan(int action, int id, const std::string& text);
  void updateCaption(int gender);
  void getItem(int type, int id);
  // The description comes from describeClient() (ui/ClientDescription.h).
  static void setClientType(const ClientDescription& d);
  static void setClientType2(const ClientDescription& d);
  void sendCheckController();
  void sendCheckMap();
  void login(const std::string& username, const std::string& pass, const std::string& version, int type);
  void requestRegister(const std::string& username, const std::string& pass, const std::string& usernameAo,
                       const std::string& passAo, const std::string& version);
  void requestAccountRegistration(const std::string& username, const std::string& password, bool acceptedTerms);
  void requestChangeMap();
  void magicTree(int type);
  void getMagicTree(int action);
  void requestChangeZone(int zoneId, int indexUI);
  void checkMMove(int second);
  // Sends the move when the position changed and the player is not teleporting; updates s.
  bool charMove(MoveState& s);
  void createChar(const std::string& name, int gender, int hair);
  void requestModTemplate(int modTemplateId);
  void saleItem(int action, int type, int id);
  void buyItem(int type, int id, int quantity);
  void selectSkill(int skillTemplateId);
  void getEffData(int id);
  void openUIZone();
  void confirmMenu(int npcID, int select);
  void openMenu(int npcId);
  void menu(int npcId, int menuId, int optionId);
  void menuId(int menuId);
  void textBoxId(int menuId, const std::string& str);
  // The caller opens the wait overlay (Dialogs::startWaitDlg) with it.
  void crystalCollectLock(const std::vector<int>& indexUI);
  void acceptInviteTrade(int playerMapId);
  void cancelInviteTrade();
  // Nothing for type 0 or when both lists are empty; cdir is the player's direction.
  void sendPlayerAttack(const std::vector<AttackMob>& vMob, const std::vector<AttackChar>& vChar, int type, int cdir);
  void pickItem(int itemMapId);
  void returnTownFromDead();
  void wakeUpFromDead();
  void chat(const std::string& text);
  void updateData();
  void updateMap();
  void updateSkill();
  void updateItem();
  void clientOk();
  void addFriend(const std::string& name);
  void addPartyAccept(int charId);
  void addPartyCancel(int charId);
  void player_vs_player(int action, int type, int playerId);
  void requestMaptemplate(int maptemplateId);
  void acceptPleaseParty(const std::string& str);
  void chatPlayer(const std::string& text, int id);
  void chatGlobal(const std::string& text);
  void sendCardInfo(const std::string& NAP, const std::string& PIN);
  void changeName(const std::string& name, int id);
  void requestIcon(int id);
  void activeAccProtect(int pass);
  void clearAccProtect(int pass);
  void openLockAccProtect(int pass2);
  void getBgTemplate(int id);
  void getMapOffline();
  void finishUpdate();
  void finishUpdate(int playerID);
  void finishLoadMap();
  void requestBagImage(int ID);
  void login2(const std::string& user);
  void upPotential(bool forPet, int typePotential, int num);
  // token: the 40-byte client token of the download (ClientVerifier).
  void reportResourceProgress(std::span<const uint8_t> token, int savedFiles);
  void getResource(std::span<const uint8_t> token, int action, const std::vector<std::string>* vResourceIndex);
  void requestMapSelect(int selected);
  void loadMocTamBao();
  void NhanQuaTamBao(int id);
  void QuayTamBaoMoi(int soLan);
  void LoadTopTamBao();
  void ResetTopTamBao();
  void loadPhucLoi();
  void ActivePhucLoi(int id);
  void LoadBossAlive();
  void petInfo();
  void PetInfo2();
  void pet2Status(int status);
  void petStatus(int status);
  void sendTop(const std::string& topName, int selected);
  void enemy(int b, int charID);
  void kigui(int action, int itemId, int moneyType, int money, int quaintly);
  void getFlag(int action, int flagType);
  void setLockInventory(int pass);
  void transportNow();
  void funsion(int type);
  void imageSource(const std::vector<std::string>& vID);
  void sendServerData(int action, int id, const req::Bytes& data);
  // One byte per on-screen skill slot: the slot's skill template id, -1 for an empty slot.
  void changeOnKeyScr(const std::vector<int>& slots);
  void requestPean();
  void sendThachDau(int id);
  void messagePlayerMenu(int charId);
  void playerMenuAction(int charId, int select);
  void getImgByName(const std::string& nameImg);
  void SendCrackBall(int type, int soluong);
  void SendRada(int i, int id);
  void SendAuraVisibility(bool hidePowerAura, bool hideCollectionAura);
  void sendDelAcc();
  void SendRemoteAddress() {}  // sends nothing

 private:
  enum class Route { Current, PreferSecond, Main };
  // Encodes the request into its message and sends it; false when nothing was sent.
  template <req::Request Q>
  bool send(const Q& request, Route route = Route::Current);
  ISession& pick(Route route, bool* isMain);
  // Whether the last request routed by rule went over the main session.
  bool lastRouteMain_ = true;
};

}  // namespace rs
