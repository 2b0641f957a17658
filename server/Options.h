// Command line of realmside-world.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rs::world {

struct Options {
  int port = 14445;
  int secondaryPort = 0;  // 0: any free port
  bool secondary = true;
  std::optional<std::string> greeting;
  int maxConnections = 64;
  int idleSeconds = 120;
  // Reserved for the account store, the resource token and the world clock; accepted now so
  // scripts written today keep working.
  std::string dbFile;
  std::string clientKeyFile;
  std::optional<uint64_t> seed;
};

struct ParseResult {
  std::optional<Options> options;  // empty on --help or on an error
  bool help = false;
  std::string error;  // set on a usage error
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usageText();

}  // namespace rs::world
