// Accounts and characters of realmside-world: the password hash and the login throttle
// directly, the login road through the real binary on loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Database.h"
#include "ServerHarness.h"
#include "platform/Clock.h"
#include "wire/RequestTable.h"
#include "wire/CharacterMessages.h"
#include "wire/LoginMessages.h"

namespace rs::test {
namespace {

using world::Character;

const std::string kWrongLogin = "Tài khoản hoặc mật khẩu không đúng";
const std::string kQuickPassword = "q";  // not the default: the option must be the one used

std::vector<std::string> serverArgs(const std::string& db) {
  return {"--db", db, "--hash-iterations", "10", "--quick-play-password", kQuickPassword, "--no-secondary"};
}

// A temp directory removed at the end of the test.
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/rs-accounts-test-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// A player on the login road.
struct Player : RequestClient {
  using RequestClient::RequestClient;
  net::Frame login(const std::string& user, const std::string& pass, int type = 0) {
    send(req::Login{.username = user, .pass = pass, .version = "1.0", .type = type});
    return read();
  }
  // Registration result: true, or false with the text.
  std::pair<bool, std::string> registerAccount(const std::string& user, const std::string& pass) {
    send(req::RequestRegister{.username = user, .pass = pass});
    const auto result = decodeAs<smsg::RegistrationResult>(read());
    return {result.ok, result.reason};
  }
  // Creates a character and, once the server lists it, chooses it: the own character, or the
  // refusal the server answered instead.
  net::Frame createChar(const std::string& name, int gender = 1, int hair = 32);
};

int32_t listedId(const net::Frame& list, const std::string& name);

net::Frame Player::createChar(const std::string& name, int gender, int hair) {
  send(req::CreateChar{.name = name, .gender = gender, .hair = hair});
  net::Frame f = read();
  if (f.command != 0) return f;
  send(req::FinishUpdatePlayer{.playerID = listedId(f, name)});
  return read();
}

std::string noticeText(const net::Frame& f) {
  EXPECT_EQ(f.command, code(Cmd::Notice));
  return f.command == code(Cmd::Notice) ? decodeAs<smsg::Notice>(f).text : std::string();
}

smsg::DataVersions decodeVersions(const net::Frame& f) { return decodeAs<smsg::DataVersions>(f); }

std::vector<smsg::CharacterList::Entry> decodeList(const net::Frame& f) {
  return decodeAs<smsg::CharacterList>(f).characters;
}

int32_t listedId(const net::Frame& list, const std::string& name) {
  for (const auto& l : decodeList(list))
    if (l.name == name) return l.playerID;
  ADD_FAILURE() << name << " is not in the character list";
  return -1;
}

// The whole own-character message; a new character wears and carries nothing in it (its
// items follow as their own messages).
Character decodeOwn(const net::Frame& f) {
  Character c;
  EXPECT_EQ(f.command, code(Cmd::MessageSubCommand));
  if (f.command != code(Cmd::MessageSubCommand)) return c;
  const auto own = decodeAs<smsg::OwnCharacter>(f);
  c.id = own.charID;
  c.gender = own.cgender;
  c.hair = own.head;
  c.name = own.cName;
  c.power = own.cPower;
  c.gold = own.xu;
  c.lockedGems = own.luongKhoa;
  c.gems = own.luong;
  EXPECT_TRUE(own.arrItemBody.empty()) << "equipment";
  EXPECT_TRUE(own.arrItemBag.empty()) << "bag";
  EXPECT_TRUE(own.arrItemBox.empty()) << "box";
  return c;
}

TEST(PasswordHash, VerifiesAndSaltsPerAccount) {
  const auto a = world::hashPassword("correct horse", 50);
  const auto b = world::hashPassword("correct horse", 50);
  EXPECT_EQ(a.salt.size(), 16u);
  EXPECT_EQ(a.hash.size(), 32u);
  EXPECT_TRUE(world::verifyPassword("correct horse", a));
  EXPECT_TRUE(world::verifyPassword("correct horse", b));
  EXPECT_FALSE(world::verifyPassword("correct horsE", a));
  EXPECT_FALSE(world::verifyPassword("", a));
  EXPECT_NE(a.salt, b.salt);
  EXPECT_NE(a.hash, b.hash);
  auto fewer = a;
  fewer.iterations = 49;  // the stored count is part of the hash
  EXPECT_FALSE(world::verifyPassword("correct horse", fewer));
}

TEST(LoginThrottle, FiveFailuresWithinTheWindowMakeAWait) {
  world::LoginThrottle t(5, 300'000);
  for (int i = 0; i < 4; ++i) t.recordFailure("Alice", 1000 + i);
  EXPECT_EQ(t.waitSeconds("alice", 2000), 0);
  t.recordFailure("ALICE", 2000);
  EXPECT_EQ(t.waitSeconds("alice", 2000), 299);  // until the first failure (at 1000) leaves the window
  EXPECT_EQ(t.waitSeconds("bob", 2000), 0);
  EXPECT_EQ(t.waitSeconds("alice", 300'999), 1);
  EXPECT_EQ(t.waitSeconds("alice", 301'000), 0);
  t.recordFailure("alice", 400'000);
  for (int i = 0; i < 4; ++i) t.recordFailure("alice", 400'001);
  EXPECT_GT(t.waitSeconds("alice", 400'001), 0);
  t.clear("Alice");
  EXPECT_EQ(t.waitSeconds("alice", 400'001), 0);
}

TEST(LoginRoad, RegisterLoginVersionsCreateAndPlay) {
  ServerProcess server(serverArgs(":memory:"));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  EXPECT_EQ(p.registerAccount("Alice_1", "s3cret-pw"), std::make_pair(true, std::string()));

  // Both registration requests refuse a name that differs only in case.
  p.send(req::RequestAccountRegistration{.username = "alice_1", .password = "other", .acceptedTerms = true});
  EXPECT_EQ(decodeAs<smsg::RegistrationResult>(p.read()), (smsg::RegistrationResult{false, "Tài khoản đã tồn tại"}));
  p.send(req::RequestAccountRegistration{.username = "carol_3", .password = "pw", .acceptedTerms = false});
  auto terms = p.read();
  ASSERT_EQ(terms.command, 1);
  EXPECT_EQ(terms.payload.at(0), 0) << "registered without accepting the terms";

  EXPECT_EQ(noticeText(p.login("alice_1", "wrong")), kWrongLogin);
  EXPECT_EQ(noticeText(p.login("nobody", "s3cret-pw")), kWrongLogin);
  EXPECT_EQ(noticeText(p.login("alice_1", "s3cret-pw", 1)), kWrongLogin) << "an ordinary account as quick play";

  p.send(req::ClientOk{});
  EXPECT_EQ(noticeText(p.read()), "Bạn chưa đăng nhập");

  const auto v = decodeVersions(p.login("ALICE_1", "s3cret-pw"));
  EXPECT_EQ(v.data, 3);  // content/versions.txt
  EXPECT_EQ(v.item, 1);
  EXPECT_FALSE(v.powerPerLevel.empty());

  p.send(req::ClientOk{});
  decodeAs<smsg::CreateCharacter>(p.read());

  const struct {
    std::string name;
    int gender, hair;
    std::string why;
  } refused[] = {
      {"abcd", 1, 32, "too short"},
      {"abcdefghijklmnop", 1, 32, "too long"},
      {"x'); DROP TABLE characters;--", 1, 32, "SQL-looking"},
      {"Hero Two", 1, 32, "a space"},
      {"HeroOne", 1, 64, "hair of another race"},
      {"HeroOne", 3, 6, "no such race"},
  };
  for (const auto& r : refused) EXPECT_EQ(p.createChar(r.name, r.gender, r.hair).command, code(Cmd::Notice)) << r.why;

  const Character me = decodeOwn(p.createChar("Hero12345678901"));  // 15 characters
  EXPECT_GT(me.id, 0);
  EXPECT_EQ(me.name, "Hero12345678901");
  EXPECT_EQ(me.gender, 1);
  EXPECT_EQ(me.hair, 32);
  EXPECT_EQ(me.gold, 0);

  // Another account cannot take the name in another case.
  Player q(server.port());
  EXPECT_TRUE(q.registerAccount("bob_2", "pw2").first);
  decodeVersions(q.login("bob_2", "pw2"));
  EXPECT_EQ(noticeText(q.createChar("hero12345678901")), "Tên nhân vật đã tồn tại");

  const std::string log = server.log();
  EXPECT_NE(log.find("login Alice_1: ok"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret-pw"), std::string::npos) << "a password reached the log";
}

TEST(LoginRoad, NameAndPasswordRulesAndSqlLookingInput) {
  ServerProcess server(serverArgs(":memory:"));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  const std::string sql = "x'); DROP TABLE accounts;--";
  const struct {
    std::string user, pass;
    bool ok;
  } cases[] = {
      {"abc", "pw", false},
      {"abcd", "pw", true},
      {std::string(20, 'n'), "pw", true},
      {std::string(21, 'n'), "pw", false},
      {"has space", "pw", false},
      {"tên_việt", "pw", false},
      {sql, "pw", false},
      {"emptypw", "", false},
      {"longpw", std::string(65, 'p'), false},
      {"maxpw", std::string(64, 'p'), true},
      {"sqlpw", sql, true},  // stored as a hash of the literal text
  };
  for (const auto& c : cases) EXPECT_EQ(p.registerAccount(c.user, c.pass).first, c.ok) << c.user;
  EXPECT_EQ(noticeText(p.login(sql, "pw")), kWrongLogin);
  decodeVersions(p.login("sqlpw", sql));
  decodeVersions(p.login("abcd", "pw"));  // the accounts table is still there
}

TEST(LoginRoad, RepeatedFailuresMakeTheClientWait) {
  ServerProcess server(serverArgs(":memory:"));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  ASSERT_TRUE(p.registerAccount("dave_4", "right").first);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(noticeText(p.login("dave_4", "wrong")), kWrongLogin) << i;
  // Even the right password waits now, from another connection too.
  Player other(server.port());
  const int seconds = decodeAs<smsg::LoginWait>(other.login("Dave_4", "right")).seconds;
  EXPECT_GT(seconds, 290);
  EXPECT_LE(seconds, 300);
  // Other accounts are not held up.
  ASSERT_TRUE(p.registerAccount("erin_5", "pw").first);
  decodeVersions(p.login("erin_5", "pw"));
}

// A quick-play name is its account's only credential: no log line carries it whole.
TEST(LoginRoad, AQuickPlayNameNeverReachesTheLog) {
  ServerProcess server(serverArgs(":memory:"));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  p.send(req::Login2{});
  const std::string quick = decodeAs<smsg::QuickPlayAccount>(p.read()).name;
  decodeVersions(p.login(quick, "", 1));
  p.send(req::ClientOk{});
  EXPECT_EQ(p.read().command, 2);
  p.send(req::FinishUpdatePlayer{.playerID = 999});  // not this account's character
  EXPECT_EQ(noticeText(p.read()), "Nhân vật không tồn tại");
  const std::string log = server.log();
  EXPECT_EQ(log.find(quick), std::string::npos) << log;
  EXPECT_NE(log.find(quick.substr(0, 6) + "..."), std::string::npos) << log;
}

TEST(LoginRoad, QuickPlayThenBindToAnAccount) {
  ServerProcess server(serverArgs(":memory:"));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  p.send(req::Login2{});
  const std::string quick = decodeAs<smsg::QuickPlayAccount>(p.read()).name;
  EXPECT_TRUE(world::validAccountName(quick)) << quick;
  p.send(req::Login2{});
  EXPECT_EQ(p.read().command, code(Cmd::Notice)) << "a second quick-play account on one connection";

  EXPECT_EQ(noticeText(p.login(quick, kQuickPassword, 0)), kWrongLogin) << "quick play as an ordinary account";
  EXPECT_EQ(noticeText(p.login(quick, "a", 1)), kWrongLogin) << "not the configured quick-play password";
  decodeVersions(p.login(quick, "", 1));
  decodeVersions(p.login(quick, kQuickPassword, 1));
  p.send(req::ClientOk{});
  EXPECT_EQ(p.read().command, 2);
  const Character mine = decodeOwn(p.createChar("Guest1", 0, 64));

  Player q(server.port());
  q.send(req::RequestRegister{.username = "frank_6", .pass = "pw6", .usernameAo = quick, .passAo = "wrong"});
  EXPECT_EQ(q.read().payload.at(0), 0) << "bound with a wrong quick-play password";
  q.send(req::RequestRegister{.username = "frank_6", .pass = "pw6", .usernameAo = quick, .passAo = kQuickPassword});
  EXPECT_EQ(q.read().payload.at(0), 1);
  EXPECT_EQ(noticeText(q.login(quick, "", 1)), kWrongLogin) << "the quick-play account still exists";
  decodeVersions(q.login("frank_6", "pw6"));
  q.send(req::ClientOk{});
  const auto list = decodeList(q.read());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].playerID, mine.id);
  EXPECT_EQ(list[0].name, "Guest1");
  EXPECT_EQ(list[0].head, 64);
}

// Sets a character's gold directly in the file, as an admin tool would.
void setGold(const std::string& db, int64_t id, int64_t gold) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "UPDATE characters SET gold = ?1 WHERE id = ?2", -1, &s, nullptr), SQLITE_OK);
  sqlite3_bind_int64(s, 1, gold);
  sqlite3_bind_int64(s, 2, id);
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
  EXPECT_EQ(sqlite3_changes(h), 1);
  sqlite3_finalize(s);
  sqlite3_close(h);
}

TEST(LoginRoad, SurvivesACutConnectionAndARestartAndKeepsAccountsApart) {
  TempDir dir;
  const std::string db = dir.path + "/world.db";
  int32_t aliceChar = 0, bobChar = 0;
  {
    ServerProcess server(serverArgs(db));
    ASSERT_TRUE(server.started());
    Player a(server.port()), b(server.port());
    ASSERT_TRUE(a.registerAccount("alice_7", "pa").first);
    ASSERT_TRUE(b.registerAccount("bob_8", "pb").first);
    decodeVersions(a.login("alice_7", "pa"));
    decodeVersions(b.login("bob_8", "pb"));
    aliceChar = static_cast<int32_t>(decodeOwn(a.createChar("Alicia", 2, 6)).id);
    bobChar = static_cast<int32_t>(decodeOwn(b.createChar("Roberto", 0, 31)).id);
    ASSERT_GT(aliceChar, 0);
    ASSERT_GT(bobChar, 0);

    // A character creation cut off mid-frame, then the server killed outright.
    Player c(server.port());
    ASSERT_TRUE(c.registerAccount("carl_9", "pc").first);
    decodeVersions(c.login("carl_9", "pc"));
    const req::Row& row = req::rowOf<req::CreateChar>();
    auto body = req::encode(req::CreateChar{.name = "Halfway", .gender = 0, .hair = 30});
    ASSERT_TRUE(body);
    auto frame = c.c.encode(row.command, withSub(row.sub, *body));
    frame.resize(frame.size() - 3);
    c.c.sendRaw(frame);
    plat::sleepMillis(100);  // the server has read the cut-off frame
    EXPECT_EQ(server.signalAndWait(SIGKILL), -1);
  }
  setGold(db, bobChar, 123'456'789'012);
  ServerProcess server(serverArgs(db));
  ASSERT_TRUE(server.started());
  Player c(server.port());
  decodeVersions(c.login("carl_9", "pc"));
  c.send(req::ClientOk{});
  EXPECT_EQ(c.read().command, 2) << "the cut-off creation left a character";
  EXPECT_TRUE(decodeOwn(c.createChar("Halfway", 0, 30)).id > 0);

  Player b(server.port());
  decodeVersions(b.login("bob_8", "pb"));
  b.send(req::ClientOk{});
  const auto list = decodeList(b.read());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Roberto");
  EXPECT_EQ(list[0].ppoint, 0);
  b.send(req::FinishUpdatePlayer{.playerID = aliceChar});
  EXPECT_EQ(noticeText(b.read()), "Nhân vật không tồn tại") << "played another account's character";
  b.send(req::FinishUpdatePlayer{.playerID = bobChar});
  const Character mine = decodeOwn(b.read());
  EXPECT_EQ(mine.id, bobChar);
  EXPECT_EQ(mine.name, "Roberto");
  EXPECT_EQ(mine.gold, 123'456'789'012);
}

// A database of the first schema (accounts and characters, no items) is brought up to date
// in place on start: its characters stay, and get their starting kit when next played.
TEST(LoginRoad, AnOlderDatabaseIsMigratedAndKeepsItsCharacters) {
  TempDir dir;
  const std::string db = dir.path + "/world.db";
  {
    ServerProcess server(serverArgs(db));
    ASSERT_TRUE(server.started());
    Player p(server.port());
    ASSERT_TRUE(p.registerAccount("olduser", "pw").first);
    decodeVersions(p.login("olduser", "pw"));
    p.send(req::ClientOk{});
    ASSERT_EQ(p.read().command, 2);
    p.send(req::CreateChar{.name = "Laoquan", .gender = 0, .hair = 30});
    ASSERT_EQ(p.read().command, 0);
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
  }
  {
    // Back to the first schema, as a server of that version left it.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    for (const char* sql : {"DROP TABLE character_places", "DROP TABLE character_items", "DROP TABLE starting_kits",
                            "PRAGMA user_version = 1"})
      EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(h);
  }
  ServerProcess server(serverArgs(db));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  decodeVersions(p.login("olduser", "pw"));
  p.send(req::ClientOk{});
  const net::Frame list = p.read();
  ASSERT_EQ(list.command, 0);
  p.send(req::FinishUpdatePlayer{.playerID = listedId(list, "Laoquan")});
  EXPECT_EQ(decodeOwn(p.read()).name, "Laoquan");
  EXPECT_EQ(p.read().command, -36) << "no bag after the own character";
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "PRAGMA user_version", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), world::Database::latestSchemaVersion());
  sqlite3_finalize(s);
  sqlite3_close(h);
}

TEST(ServerOptions, AccountOptions) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--hash-iterations", "0"},
                                                                {"--quick-play-password", ""},
                                                                {"--db", ""}}) {
    std::string text;
    EXPECT_EQ(runServer(args, &text), 2) << args[0];
  }
  // A database that cannot be opened stops the start.
  EXPECT_EQ(runServer({"--port", "0", "--db", "/nonexistent-dir/x.db"}), 1);
}

}  // namespace
}  // namespace rs::test
