// The server list of one client instance: its text format, the parsed entries and the
// start-up choice of a server. The front screen itself builds on these fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/ClientInstance.h"

namespace rs {

// Deployment values of the server list. Both are settings: a deployment may replace them
// per instance before the list is first used.
struct ServerListSettings {
  // The built-in list: one server of language 0, interface language 0, priority 0.
  static constexpr std::string_view kDefaultServerList = "Local:127.0.0.1:14445:0,0,0";
  // Key of the scrambled copy kept under "TVlink2" (obfuscation only: the list is no secret).
  static constexpr std::string_view kDefaultLinkKey = "rsLink";

  std::string linkKey{kDefaultLinkKey};

  static ServerListSettings& S() { return per<ServerListSettings>(); }
};

class ServerListScreen {
 public:
  static constexpr int kLanguages = 3;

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
  };
  static Statics& S() { return per<Statics>(); }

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
