// The server list of one client instance: its text format, the parsed entries and the
// start-up choice of a server. The front screen itself builds on these fields.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/ClientInstance.h"
#include "screens/Layout.h"
#include "screens/ScreenSlot.h"
#include "ui/mScreen.h"
#include "ui/Command.h"

namespace rs::plat {
class HttpFetch;
}

namespace rs {

// Deployment values of the server list. Both are settings: a deployment may replace them
// per instance before the list is first used.
struct ServerListSettings {
  // The built-in list: one server of language 0, interface language 0, priority 0.
  static constexpr std::string_view kDefaultServerList = "Local:127.0.0.1:14445:0,0,0";
  // Key of the scrambled copy kept under "TVlink2" (obfuscation only: the list is no secret).
  static constexpr std::string_view kDefaultLinkKey = "rsLink";

  std::string linkKey{kDefaultLinkKey};
  // Where the list can be fetched again (http or https); empty: the refresh has no source.
  std::string listUrl;
  long fetchConnectTimeoutMs = 5000;
  long fetchTotalTimeoutMs = 15000;

  static ServerListSettings& S() { return per<ServerListSettings>(); }
};

// The front screen: play, account and server commands, and the connect-and-retry loop
// that runs while it waits for a connection.
class ServerListScreen : public mScreen {
 public:
  static constexpr int kLanguages = 3;
  // Steps of one connect attempt, and the attempts before the change-server question.
  static constexpr int kAttemptSteps = 100;
  static constexpr int kAttemptsBeforeQuestion = 5;
  static constexpr int kAttemptsWrap = 100000;
  // Captions of 24 or more characters are cut to 23 and end in "...".
  static constexpr size_t kCaptionMax = 23;

  enum Action {
    kWipeAndRestart1 = 1, kDownload = 2, kPlay = 3, kWipeAndRestart4 = 4, kUpdateList = 5,
    kPickFromMenu = 6, kChangeAccount = 7, kOptions = 8, kLowGraphic = 9, kHighGraphic = 10,
    kGuestPlay = 11, kQuit = 12, kHotline = 13, kAskWipe = 14, kWipe = 15, kCloseDialog = 16,
    kOpenChooser = 17, kChangeServerYes = 18, kChangeServerNo = 19, kConnect = 1000,
    kRegister = 10100,
  };

  // One parsed list text: `name:address:port:language` parts, then the interface language
  // and the priority. Indices into the vectors are server indices.
  struct ParsedList {
    std::vector<std::string> nameServer, address;
    std::vector<int16_t> port;
    std::vector<int8_t> language;
    std::array<int, kLanguages> lengthServer{};
    int8_t interfaceLanguage = 0;
    int8_t serverPriority = 0;
  };

  struct Statics {
    Statics();
    std::vector<std::string> nameServer, address;
    std::vector<int16_t> port;
    std::vector<int8_t> language;
    std::array<int, kLanguages> lengthServer{};
    // Server used when nothing is stored; -1: a random server of the interface language.
    int8_t serverPriority = 0;
    std::array<bool, 2> hasConnected{};
    int ipSelect = 0;
    int selected = 0;
    // Built-in list text (the --server-list option replaces it); both start equal.
    std::string ListIP, linkDefault;
    std::string linkweb;
    // Lists always come from ListIP / linkDefault in this client.
    bool isMultiSever = true;
    // -1 selected, not tried; 0 not connected; 2 connected.
    int testConnect = 0;
    // Log in again once reconnected (switch-server command).
    bool waitToLogin = false;
    int tWaitToLogin = 0;
    std::minstd_rand random;
    // Steps left in the current connect attempt; attempts made so far.
    int flagServer = 0;
    int countDieConnect = 0;
    bool isAutoConect = true;
    // Normal state (scenery and commands); false while a first start has no data.
    bool loadScreen = false;
    bool isWait = false;
    // The download's progress and flags live with the download (ResourceDownload::S()).
    std::unique_ptr<Command> cmdDownload, cmdUpdateServer, cmdDeleteRMS;
    // The running list refresh, if any.
    std::shared_ptr<plat::HttpFetch> fetch;
  };
  static Statics& S() { return per<Statics>(); }
  static ServerListScreen& gI() { return ScreenSlot<ServerListScreen>::of(); }

  ServerListScreen();
  ~ServerListScreen() override;

  // --- the screen ---
  const char* className() const override { return "ServerListScreen"; }
  void switchToMe() override;
  void switchToMe2();
  void update() override;
  void updateKey() override;
  void paint(mGraphics& g) override;
  void perform(int idAction, const std::any& p) override;
  // Back from a download: normal state, download command focused.
  static void cancel();
  void show2();
  void init();
  void initCommand();
  // The user chose S().ipSelect: bind it and let update connect.
  void selectServer();

  // --- resource download (screens/DownloadFront.cpp) ---
  // The download action: asks for the set and turns the command into its cancel.
  void startDownload();
  // The progress bar while a download runs.
  void paintDownload(mGraphics& g);
  // Refetches the list from ServerListSettings::listUrl on a worker thread.
  static void doUpdateServer();
  // Applies a finished refresh (frame thread); true when one was applied.
  static bool pollUpdateServer();

  static void createDeleteRMS();
  static void updateDeleteRMSPosition();
  // Fires the wipe command when pressed (the splash serves it too).
  static void updateDeleteData();

  // Everything painted, as boxes; while a menu is open over the screen its commands give way
  // to the menu's entries.
  Layout laidOut() const;
  // Top of the logo over the commands.
  int logoTop() const;

  // The play command's caption for the stored account / guest state.
  static std::string playCaption(const std::string& account, bool hasGuest);
  static std::string cutCaption(std::string caption);

  std::vector<std::unique_ptr<Command>> cmd;
  int nCmdPlay = 0;
  int keyTouch = -1;
  std::unique_ptr<Command> cmdStart;
  std::string dataSize;

  // Pure parse; nullopt when the text is not a valid list (fewer than three parts, a server
  // part without four fields, a number out of range, a language other than 0..2, a priority
  // naming no server).
  static std::optional<ParsedList> parse(std::string_view text);

  // Replaces the list with `text`, loads the interface language and saves the copy (which
  // also picks a server and connects). An invalid text leaves everything as it was; the
  // result says which happened.
  static bool GetServerList(const std::string& text);
  // Only the entries of `text` (first start, before the chooser opens).
  static bool setServerArrays(const std::string& text);
  // GetServerList of ListIP, or of linkDefault when ListIP is empty.
  static void LoadIP();
  // Stores the scrambled copy of linkDefault (or of `text`) and then picks a server.
  static void SaveIP();
  static void SaveIPNew(const std::string& text);
  // Start-up choice: the stored "svselect", else the priority (or a random server of the
  // interface language); stores the choice, binds the endpoint and connects.
  static void loadIP();
  // The "TVlink2" encoding: UTF-8 bytes XOR the key's bytes in turn, as "HH-HH-...".
  static std::string scramble(std::string_view text, std::string_view key);

  // The TCP port of a stored entry (the field is signed; ports above 32767 wrap in it).
  static int endpointPort(int16_t stored) { return static_cast<uint16_t>(stored); }

  static int serverCount() { return static_cast<int>(S().address.size()); }
  static bool isServerIndex(int i) { return i >= 0 && i < serverCount(); }
};

}  // namespace rs
