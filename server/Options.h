// Command line of realmside-world.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rs::world {

// What one client, or one address, may cost the server. Every limit is a setting; the
// defaults are far above what a player of the real client does.
struct Limits {
  int maxPerAddress = 8;            // connections open at once from one address
  int keySeconds = 5;               // from the accept to the key request
  // A connection not logged in after this long gives its slot up to a newcomer when the
  // server or its address is full. It is not closed outright: the client connects on the
  // front screen, and the player may read or type there for minutes before logging in.
  int loginSeconds = 10;
  int idleSecondsBeforeLogin = 120;  // never more than idleSeconds
  int writeStallSeconds = 30;       // output waits and the client takes none of it
  int maxOutputKb = 8192;           // output waiting for one client
  // Failed logins: growing delays, not a lockout. The first loginFreeFailures failures of one
  // account from one address cost nothing; after them every failure doubles the wait (from
  // 1 s up to loginMaxDelaySeconds). An address's failures over all accounts, and an
  // account's from addresses it was never used from, get four times as many for free.
  int loginFreeFailures = 3;
  int loginMaxDelaySeconds = 60;
  int loginForgetMinutes = 15;      // a key that fails no more for this long is forgotten
  int throttleEntries = 32768;      // keys kept by the throttle and by the account limit
  int accountsPerHour = 10;         // registrations and quick-play accounts of one address
  int logLinesPerSecond = 20;       // per kind of line (bursts of five times as many)
  int dbWaitMs = 100;               // the longest the loop waits for a locked database
};

struct Options {
  int port = 14445;
  int secondaryPort = 0;  // 0: any free port
  bool secondary = true;
  std::optional<std::string> greeting;
  int maxConnections = 64;
  int idleSeconds = 300;  // after the login; before it the shorter idleSecondsBeforeLogin
  std::string dbFile = "realmside-world.db";  // ":memory:" for a throw-away store
  int hashIterations = 100000;                 // PBKDF2 rounds for new password hashes
  // Threads that hash and check passwords, never the loop. 0: the core count; below 0: no
  // threads, each job at once (a host that drives the loop's steps itself).
  int hashWorkers = 0;
  Limits limits;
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
  // Every player's fighting mode when it enters (0: peaceful; 3: everyone fights everyone
  // outside the maps without fighting).
  int fightMode = 0;
};

struct ParseResult {
  std::optional<Options> options;  // empty on --help or on an error
  bool help = false;
  std::string error;  // set on a usage error
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usageText();

}  // namespace rs::world
