// What the tests that play against the real server share: a throw-away directory for its
// database, the server's settings for them, a statement run on the database between two runs,
// and a client that logs in (registering first) and enters the world with a character.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ServerHarness.h"
#include "content/Races.h"
#include "wire/CharacterMessages.h"

namespace rs::test {

struct TempDir {
  std::string path;
  explicit TempDir(const std::string& prefix = "rs-play-test") {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

inline std::vector<std::string> playingServerArgs(const std::string& db) {
  return {"--db", db, "--hash-iterations", "10", "--no-secondary"};
}

// Runs `sql` on the database, which must change exactly one row.
inline void execOne(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  EXPECT_EQ(sqlite3_changes(h), 1) << sql;
  sqlite3_close(h);
}

inline void setPlace(const std::string& db, int64_t id, int map, int x, int y) {
  execOne(db, "UPDATE character_places SET map = " + std::to_string(map) + ", x = " + std::to_string(x) +
                  ", y = " + std::to_string(y) + " WHERE character_id = " + std::to_string(id));
}

struct PlayingClient : RequestClient {
  using RequestClient::RequestClient;
  // Registers `user` (a second time is refused, and harmless), logs in, and chooses `name`
  // of `race`, making it when the account has none of that name; returns its id once the
  // world has been asked for (0 when the login failed).
  int32_t enter(const std::string& user, const std::string& name, int race = 0,
                const std::string& password = "play-test-pw") {
    send(req::RequestAccountRegistration{.username = user, .password = password, .acceptedTerms = true});
    read();
    send(req::Login{.username = user, .pass = password, .version = "1.0", .type = 0});
    EXPECT_EQ(read().command, code(Cmd::MessageNotMap));
    send(req::ClientOk{});
    int32_t id = listed(read(), name);
    if (!id) {
      send(req::CreateChar{.name = name, .gender = static_cast<int8_t>(race),
                           .hair = static_cast<int16_t>(content::hairIDOld[static_cast<size_t>(race)][0])});
      id = listed(read(), name);
    }
    if (id) send(req::FinishUpdatePlayer{.playerID = id});
    return id;
  }
  static int32_t listed(const net::Frame& list, const std::string& name) {
    if (list.command != 0) return 0;
    for (const auto& c : decodeAs<smsg::CharacterList>(list).characters)
      if (c.name == name) return c.playerID;
    return 0;
  }
};

}  // namespace rs::test
