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
  std::string dbFile = "realmside-world.db";  // ":memory:" for a throw-away store
  int hashIterations = 100000;                 // PBKDF2 rounds for new password hashes
  // Shared with the client's deployment: every quick-play account logs in with it.
  std::string quickPlayPassword = "a";
  // The token key shared with the clients; empty: client.key beside the database (a key for
  // this run only with an in-memory database). Made with secure random bytes when missing.
  std::string clientKeyFile;
  // The resource set's list (its files relative to its folder); empty: the packaged resources'.
  std::string resources;
  // At most one resource file per this many milliseconds to a client (0: as fast as it reads).
  int resourceIntervalMs = 0;
  // The game's content; empty: the source tree's content folder, else one next to the binary.
  std::string contentDir;
  std::optional<uint64_t> seed;
  // Icon pictures go out sealed (the clients' icon switch must be on too).
  bool sealIcons = false;
};

struct ParseResult {
  std::optional<Options> options;  // empty on --help or on an error
  bool help = false;
  std::string error;  // set on a usage error
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usageText();

}  // namespace rs::world
