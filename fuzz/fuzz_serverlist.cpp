// The server list text (fetched over HTTP, or sent by the server) against arbitrary bytes.
// Checked besides "no crash, no leak": a list that parses is consistent (as many addresses,
// ports and languages as names, languages in range and counted per language, a priority that
// names a server or none) and, written out again, parses to the same list.
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

#include "screens/ServerListScreen.h"

using rs::ServerListScreen;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string format(const ServerListScreen::ParsedList& l) {
  std::string text;
  for (std::size_t i = 0; i < l.nameServer.size(); ++i)
    text += l.nameServer[i] + ":" + l.address[i] + ":" + std::to_string(l.port[i]) + ":" +
            std::to_string(l.language[i]) + ",";
  return text + std::to_string(l.interfaceLanguage) + "," + std::to_string(l.serverPriority);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto list = ServerListScreen::parse(text);
  if (!list) return 0;
  const std::size_t n = list->nameServer.size();
  check(n >= 1 && list->address.size() == n && list->port.size() == n && list->language.size() == n);
  for (int8_t lang : list->language) check(lang >= 0 && lang < ServerListScreen::kLanguages);
  check(std::accumulate(list->lengthServer.begin(), list->lengthServer.end(), 0) == static_cast<int>(n));
  check(list->interfaceLanguage >= 0 && list->interfaceLanguage < ServerListScreen::kLanguages);
  check(list->serverPriority >= -1 && list->serverPriority < static_cast<int>(n));
  const auto again = ServerListScreen::parse(format(*list));
  check(again && again->nameServer == list->nameServer && again->address == list->address &&
        again->port == list->port && again->language == list->language &&
        again->lengthServer == list->lengthServer && again->interfaceLanguage == list->interfaceLanguage &&
        again->serverPriority == list->serverPriority);
  return 0;
}
