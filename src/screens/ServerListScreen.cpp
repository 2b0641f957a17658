#include "screens/ServerListScreen.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <limits>

#include "host/GameCanvas.h"
#include "host/GameMidlet.h"
#include "host/Cout.h"
#include "host/LaunchSettings.h"
#include "host/Rms.h"
#include "host/mSystem.h"
#include "platform/Crypto.h"
#include "platform/Log.h"
#include "ui/mResources.h"

namespace rs {

namespace {

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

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
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(value);
}

bool isLanguage(int v) { return v >= 0 && v < ServerListScreen::kLanguages; }

uint32_t freshSeed() {
  try {
    const auto b = plat::randomBytes(4);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  } catch (const std::exception&) {
    return static_cast<uint32_t>(mSystem::currentTimeMillis());
  }
}

}  // namespace

ServerListScreen::Statics::Statics() : random(freshSeed()) {
  const auto& given = LaunchSettings::S().serverList;
  ListIP = given ? *given : std::string(ServerListSettings::kDefaultServerList);
  linkDefault = ListIP;
}

std::optional<ServerListScreen::ParsedList> ServerListScreen::parse(std::string_view text) {
  const std::vector<std::string_view> parts = split(trim(text), ',');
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
    if (f.size() != 4) return std::nullopt;
    // Kept in the signed 16-bit field; a port above 32767 wraps there and is read back
    // unsigned when connecting (endpointPort).
    const auto port = parseNumber<int32_t>(f[2]);
    const auto language = parseNumber<int8_t>(f[3]);
    if (!port || *port < -32768 || *port > 65535 || !language || !isLanguage(*language)) return std::nullopt;
    list.nameServer.emplace_back(trim(f[0]));
    list.address.emplace_back(trim(f[1]));
    list.port.push_back(static_cast<int16_t>(*port));
    list.language.push_back(*language);
    ++list.lengthServer[*language];
  }
  return list;
}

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
  SaveIP();
  return true;
}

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
  try {
    Rms::saveRMSString("TVlink2", scramble(text, ServerListSettings::S().linkKey));
    loadIP();
  } catch (const std::exception& e) {
    plat::logWarn("SaveIP: ", e.what());
  }
}

std::string ServerListScreen::scramble(std::string_view text, std::string_view key) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    const auto k = key.empty() ? uint8_t{0} : static_cast<uint8_t>(key[i % key.size()]);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(b ^ k));
    if (i) out += '-';
    out += hex;
  }
  return out;
}

void ServerListScreen::loadIP() {
  Statics& s = S();
  if (s.address.empty()) return;  // GetServerList never leaves it empty; a first start may
  const auto byPriority = [&s]() {
    if (s.serverPriority >= 0 && isServerIndex(s.serverPriority)) return static_cast<int>(s.serverPriority);
    // -1: a random server of the interface language (the list keeps languages in order).
    const int lang = isLanguage(mResources::S().language) ? mResources::S().language : 0;
    int first = 0;
    for (int l = 0; l < lang; ++l) first += s.lengthServer[l];
    const int count = s.lengthServer[lang];
    if (count <= 0) return 0;
    const int pick = first + static_cast<int>(s.random() % static_cast<uint32_t>(count));
    return isServerIndex(pick) ? pick : 0;
  };
  const int stored = Rms::loadRMSInt("svselect");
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
  GameMidlet::S().IP = s.address[s.ipSelect];
  GameMidlet::S().PORT = endpointPort(s.port[s.ipSelect]);
  mResources::loadLanguague(s.language[s.ipSelect]);
  // The login screen takes the server's name here once it exists.
  GameCanvas::connect();
}

}  // namespace rs
