// Accounts and characters of realmside-world: the password hash and the login throttle
// directly, the login road through the real binary on loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Database.h"
#include "Options.h"
#include "Throttle.h"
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
  // Registration result: true, or false with the text. The registration screen's form
  // (terms accepted), or the login screen's in-screen form.
  std::pair<bool, std::string> registerAccount(const std::string& user, const std::string& pass) {
    send(req::RequestAccountRegistration{.username = user, .password = pass, .acceptedTerms = true});
    const auto result = decodeAs<smsg::RegistrationResult>(read());
    return {result.ok, result.reason};
  }
  std::pair<bool, std::string> registerInScreen(const std::string& user, const std::string& pass) {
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

// A checked login that failed, and one that succeeded.
void fail(world::LoginThrottle& t, const std::string& account, uint32_t address, int64_t now) {
  t.failed(account, address, t.begin(account, address, now), now);
}
void succeed(world::LoginThrottle& t, const std::string& account, uint32_t address, int64_t now) {
  t.succeeded(account, address, t.begin(account, address, now), now);
}

// The throttle's tables with the default limits: 3 free failures per account and address,
// 12 per address and per account from unused addresses, then 1 s doubling up to 60 s.
TEST(LoginThrottle, GrowingDelaysPerAddressAndAccountNeverALockoutOfTheOwner) {
  const world::Limits limits;
  world::LoginThrottle t(limits);
  const uint32_t owner = 0x7F000001, guesser = 0x7F000002, newcomer = 0x7F000003;
  int64_t now = 1'000'000;
  succeed(t, "alice", owner, now);  // the owner has used this address before

  // The guesser: three free, then each failure doubles the wait, up to the cap.
  std::vector<int64_t> waits;
  for (int i = 0; i < 12; ++i) {
    waits.push_back(t.waitMs("alice", guesser, now));
    fail(t, "alice", guesser, now);
  }
  EXPECT_EQ(waits, (std::vector<int64_t>{0, 0, 0, 0, 1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}));
  EXPECT_EQ(t.waitMs("alice", guesser, now + 59'000), 1000) << "waits run from the last failure";
  EXPECT_EQ(t.waitMs("alice", owner, now), 0) << "the owner was locked out by another address";

  // Twelve failures on the account from unused addresses: a newcomer waits too, never longer
  // than the cap, and the owner's address still does not.
  EXPECT_EQ(t.waitMs("alice", newcomer, now), 0);
  fail(t, "alice", guesser, now);
  EXPECT_GT(t.waitMs("alice", newcomer, now), 0);
  EXPECT_LE(t.waitMs("alice", newcomer, now), 60'000);
  EXPECT_EQ(t.waitMs("alice", owner, now), 0);

  // Spraying over many names from one address slows that address down on every name.
  for (int i = 0; i < 13; ++i) fail(t, "name" + std::to_string(i), newcomer, now);
  EXPECT_GT(t.waitMs("somebody", newcomer, now), 0);
  EXPECT_EQ(t.waitMs("somebody", guesser + 10, now), 0);
  // An invalid name charges the address only.
  for (int i = 0; i < 13; ++i) t.failedWithoutAccount(guesser + 20, now);
  EXPECT_GT(t.waitMs("", guesser + 20, now), 0);
  EXPECT_GT(t.waitMs("bob", guesser + 20, now), 0);
  EXPECT_EQ(t.waitMs("bob", guesser + 21, now), 0);

  // Quiet for the forget time: nothing is held against the guesser any more.
  EXPECT_EQ(t.waitMs("alice", guesser, now + 15 * 60'000), 0);

  // Typos before the right password are forgiven on that address.
  for (int i = 0; i < 6; ++i) fail(t, "carol", owner, now);
  EXPECT_GT(t.waitMs("carol", owner, now), 0);
  succeed(t, "carol", owner, now);
  EXPECT_EQ(t.waitMs("carol", owner, now), 0);
}

// Checks under way count: guesses sent at once on many connections cannot pass the free
// ones by, while right passwords never count as failures.
TEST(LoginThrottle, ChecksUnderWayCountTowardsTheFreeFailures) {
  const world::Limits limits;
  world::LoginThrottle t(limits);
  const uint32_t guesser = 0x7F000002;
  std::vector<world::LoginThrottle::Check> running;
  int admitted = 0;
  for (int i = 0; i < 10; ++i) {
    if (t.waitMs("alice", guesser, 0) > 0) continue;
    running.push_back(t.begin("alice", guesser, 0));
    ++admitted;
  }
  EXPECT_EQ(admitted, 4) << "as many as may fail for free";
  for (auto c : running) t.failed("alice", guesser, c, 0);
  EXPECT_EQ(t.waitMs("alice", guesser, 0), 1000);

  // Twenty players behind one address logging in at once, right each time: the address
  // makes a few of them wait a second while their checks run, and none afterwards.
  std::vector<std::pair<std::string, world::LoginThrottle::Check>> players;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "player" + std::to_string(i);
    if (t.waitMs(name, 0x7F000009, 0) == 0) players.emplace_back(name, t.begin(name, 0x7F000009, 0));
  }
  EXPECT_EQ(players.size(), 13u);
  for (auto& [name, c] : players) t.succeeded(name, 0x7F000009, c, 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(t.waitMs("player" + std::to_string(i), 0x7F000009, 0), 0) << i;
}

TEST(LoginThrottle, TablesStayWithinTheirBound) {
  world::Limits limits;
  limits.throttleEntries = 64;
  world::LoginThrottle t(limits);
  for (uint32_t i = 0; i < 5000; ++i) {
    fail(t, std::string(32, 'n') + std::to_string(i), 0x7F000000 + i, i);
    if (i % 3 == 0) succeed(t, std::to_string(i), 0x7F000000 + i, i);
  }
  EXPECT_LE(t.entries(), 2u * 64u);
  // The most recent entries are the ones kept.
  for (int i = 0; i < 4; ++i) fail(t, "fresh", 0x7F000001, 10'000);
  EXPECT_GT(t.waitMs("fresh", 0x7F000001, 10'000), 0);
}

TEST(AccountRate, AShareOfNewAccountsPerAddressAndHour) {
  world::AccountRate rate(1000, 10);
  const uint32_t a = 0x7F000001, b = 0x7F000002;
  int taken = 0;
  for (int i = 0; i < 30; ++i) taken += rate.take(a, 0);
  EXPECT_EQ(taken, 10);
  EXPECT_TRUE(rate.take(b, 0)) << "another address is not held up";
  EXPECT_FALSE(rate.take(a, 5 * 60'000)) << "a share comes back after 6 minutes, not 5";
  EXPECT_TRUE(rate.take(a, 6 * 60'000 + 1000));
  EXPECT_FALSE(rate.take(a, 6 * 60'000 + 1000));
}

TEST(LoginRoad, RegisterLoginVersionsCreateAndPlay) {
  ServerProcess server(serverArgs(":memory:"));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  EXPECT_EQ(p.registerAccount("Alice_1", "s3cret-pw"), std::make_pair(true, std::string()));

  // Both registration requests refuse a name that differs only in case.
  EXPECT_EQ(p.registerAccount("alice_1", "other-pw"), std::make_pair(false, std::string("Tài khoản đã tồn tại")));
  p.send(req::RequestAccountRegistration{.username = "carol_3", .password = "secret-3", .acceptedTerms = false});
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
      {"Hero  Two", 1, 32, "two spaces"},
      {" HeroTwo", 1, 32, "a space in front"},
      {"Hero\u200BTwo", 1, 32, "an invisible character"},
      {"HeroOne", 1, 64, "hair of another race"},
      {"HeroOne", 3, 6, "no such race"},
  };
  for (const auto& r : refused) EXPECT_EQ(p.createChar(r.name, r.gender, r.hair).command, code(Cmd::Notice)) << r.why;
  EXPECT_EQ(noticeText(p.createChar("abcd")), "Tên nhân vật quá ngắn");
  EXPECT_EQ(noticeText(p.createChar("Hiệp★Sĩ")), "Tên nhân vật chỉ gồm chữ cái, chữ số và dấu cách");

  const Character me = decodeOwn(p.createChar("Hero12345678901"));  // 15 characters
  EXPECT_GT(me.id, 0);
  EXPECT_EQ(me.name, "Hero12345678901");
  EXPECT_EQ(me.gender, 1);
  EXPECT_EQ(me.hair, 128);  // the head part the preview showed for race 1's third hair style
  EXPECT_EQ(me.gold, 0);

  // Another account cannot take the name in another case.
  Player q(server.port());
  EXPECT_TRUE(q.registerAccount("bob_2", "pass-w2").first);
  decodeVersions(q.login("bob_2", "pass-w2"));
  EXPECT_EQ(noticeText(q.createChar("hero12345678901")), "Tên nhân vật đã tồn tại");
  // Vietnamese letters and a space: stored composed, unique in every case and spelling.
  q.send(req::CreateChar{.name = "Hie\u0323\u0302p Si\u0303", .gender = 2, .hair = 28});
  const net::Frame listed = q.read();
  ASSERT_EQ(listed.command, 0);
  q.send(req::FinishUpdatePlayer{.playerID = listedId(listed, "Hiệp Sĩ")});
  EXPECT_EQ(decodeOwn(q.read()).name, "Hiệp Sĩ");
  Player r(server.port());
  EXPECT_TRUE(r.registerAccount("carol_3", "secret-3").first);
  decodeVersions(r.login("carol_3", "secret-3"));
  EXPECT_EQ(noticeText(r.createChar("HIỆP SĨ")), "Tên nhân vật đã tồn tại");

  const std::string log = server.log();
  EXPECT_NE(log.find("login Alice_1: ok"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret-pw"), std::string::npos) << "a password reached the log";
}

TEST(LoginRoad, NameAndPasswordRulesAndSqlLookingInput) {
  ServerProcess server(serverArgs(":memory:"));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  const std::string sql = "x'); DROP TABLE accounts;--";
  // The registration screen's form: the client's lengths, and what the server adds.
  const struct {
    std::string user, pass;
    bool ok;
  } cases[] = {
      {"abc", "secret1", false},
      {"abcd", "secret1", true},
      {std::string(20, 'n'), "secret1", true},
      {std::string(21, 'n'), "secret1", false},
      {"hiep@mail.vn", "secret1", true},  // an e-mail address is an account name
      {"tên việt", "secret1", true},
      {"Tên Việt", "secret1", false},  // the same name in capitals
      {"te\u0302n vie\u0323\u0302t", "secret1", false},  // the same letters typed apart
      {"two  spaces", "secret1", false},
      {"tab\tname", "secret1", false},
      {sql, "secret1", false},
      {"emptypw", "", false},
      {"shortpw", "12345", false},
      {"longpw", std::string(101, 'p'), false},
      {"maxpw", std::string(100, 'p'), true},
      {"sqlpw", sql, true},  // stored as a hash of the literal text
  };
  for (const auto& c : cases) EXPECT_EQ(p.registerAccount(c.user, c.pass).first, c.ok) << c.user;
  EXPECT_EQ(p.registerAccount("TÊN VIỆT", "secret1").second, "Tài khoản đã tồn tại");
  EXPECT_EQ(p.registerAccount("abc", "secret1").second, "Tài khoản phải dài từ 4 đến 20 ký tự.");
  EXPECT_EQ(p.registerAccount("shortpw2", "12345").second, "Mật khẩu phải dài từ 6 đến 100 ký tự.");
  EXPECT_EQ(noticeText(p.login(sql, "secret1")), kWrongLogin);
  decodeVersions(p.login("sqlpw", sql));
  decodeVersions(p.login("abcd", "secret1"));  // the accounts table is still there
  decodeVersions(p.login("TÊN VIE\u0323\u0302T", "secret1"));  // any case, any spelling

  // The login screen's form: an e-mail address or a phone number, any password.
  EXPECT_EQ(p.registerInScreen("tester7", "pw"),
            std::make_pair(false, std::string("Tài khoản phải là email hoặc số di động")));
  EXPECT_TRUE(p.registerInScreen("0912345678", "pw").first);
  EXPECT_TRUE(p.registerInScreen("a.long.name.for.mail@some-mail.example.vn", "pw").first);
  EXPECT_FALSE(p.registerInScreen("HIEP@MAIL.VN", "pw").first) << "taken in another case";
  decodeVersions(p.login("0912345678", "pw"));
}

// An attacker at another address guesses the owner's password: the attacker waits longer and
// longer (a 122 even with the right password), the owner logs in as fast as ever.
TEST(LoginRoad, AGuesserElsewhereIsSlowedAndTheOwnerIsNot) {
  ServerProcess server(serverArgs(":memory:"));
  ASSERT_TRUE(server.started());
  Player owner(server.port());
  ASSERT_TRUE(owner.registerAccount("dave_4", "right-pw").first);
  const auto ownerLogin = [&] {
    const int64_t t0 = plat::highResNanos();
    Player p(server.port());
    decodeVersions(p.login("Dave_4", "right-pw"));
    return static_cast<double>(plat::highResNanos() - t0) / 1e6;
  };
  const double idleMs = ownerLogin();

  Player guesser(server.port(), loopbackAddress(1));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(noticeText(guesser.login("dave_4", "guess" + std::to_string(i))), kWrongLogin);
  EXPECT_EQ(decodeAs<smsg::LoginWait>(guesser.login("dave_4", "guess4")).seconds, 1);
  Player again(server.port(), loopbackAddress(1));
  EXPECT_EQ(decodeAs<smsg::LoginWait>(again.login("dave_4", "right-pw")).seconds, 1) << "a new connection is no way out";
  plat::sleepMillis(1100);
  EXPECT_EQ(noticeText(guesser.login("dave_4", "guess5")), kWrongLogin);
  EXPECT_EQ(decodeAs<smsg::LoginWait>(guesser.login("dave_4", "guess6")).seconds, 2) << "the wait did not grow";

  const double duringMs = ownerLogin();
  std::printf("FIGURE owner's login while another address guesses: %.1f ms (idle %.1f ms)\n", duringMs, idleMs);
  // A third address that never used the account is not held up by so few failures either.
  Player newcomer(server.port(), loopbackAddress(2));
  decodeVersions(newcomer.login("dave_4", "right-pw"));
  // Other accounts are not held up.
  ASSERT_TRUE(owner.registerAccount("erin_5", "pass-e1").first);
  decodeVersions(owner.login("erin_5", "pass-e1"));
}

// Guesses spread over many names from one address slow that address down.
TEST(LoginRoad, SprayingNamesFromOneAddressSlowsItDown) {
  ServerProcess server(serverArgs(":memory:"));
  ASSERT_TRUE(server.started());
  Player sprayer(server.port(), loopbackAddress(5));
  int refused = 0, waits = 0;
  for (int i = 0; i < 20; ++i) {
    const net::Frame f = sprayer.login("user" + std::to_string(i), "guess");
    (f.command == code(Cmd::LoginWait) ? waits : refused) += 1;
  }
  EXPECT_EQ(refused, 13) << "twelve free, the thirteenth charged, then waits";
  EXPECT_EQ(waits, 7);
  Player other(server.port(), loopbackAddress(6));
  EXPECT_EQ(noticeText(other.login("user1", "guess")), kWrongLogin) << "another address was held up";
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
  q.send(req::RequestRegister{.username = "frank@mail.vn", .pass = "pw6", .usernameAo = quick, .passAo = "wrong"});
  EXPECT_EQ(q.read().payload.at(0), 0) << "bound with a wrong quick-play password";
  q.send(req::RequestRegister{.username = "frank_6", .pass = "pw6", .usernameAo = quick, .passAo = kQuickPassword});
  EXPECT_EQ(q.read().payload.at(0), 0) << "bound to a name the in-screen form does not allow";
  q.send(req::RequestRegister{.username = "frank@mail.vn", .pass = "pw6", .usernameAo = quick, .passAo = kQuickPassword});
  EXPECT_EQ(q.read().payload.at(0), 1);
  EXPECT_EQ(noticeText(q.login(quick, "", 1)), kWrongLogin) << "the quick-play account still exists";
  decodeVersions(q.login("Frank@Mail.vn", "pw6"));
  q.send(req::ClientOk{});
  const auto list = decodeList(q.read());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].playerID, mine.id);
  EXPECT_EQ(list[0].name, "Guest1");
  // The look as the creation screen showed it: race 0's head for hair value 64 (style 0).
  EXPECT_EQ(list[0].head, 106);
  EXPECT_EQ(list[0].body, 157);
  EXPECT_EQ(list[0].leg, 158);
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
    ASSERT_TRUE(a.registerAccount("alice_7", "pass-a1").first);
    ASSERT_TRUE(b.registerAccount("bob_8", "pass-b1").first);
    decodeVersions(a.login("alice_7", "pass-a1"));
    decodeVersions(b.login("bob_8", "pass-b1"));
    aliceChar = static_cast<int32_t>(decodeOwn(a.createChar("Alicia", 2, 6)).id);
    bobChar = static_cast<int32_t>(decodeOwn(b.createChar("Roberto", 0, 31)).id);
    ASSERT_GT(aliceChar, 0);
    ASSERT_GT(bobChar, 0);

    // A character creation cut off mid-frame, then the server killed outright.
    Player c(server.port());
    ASSERT_TRUE(c.registerAccount("carl_9", "pass-c1").first);
    decodeVersions(c.login("carl_9", "pass-c1"));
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
  decodeVersions(c.login("carl_9", "pass-c1"));
  c.send(req::ClientOk{});
  EXPECT_EQ(c.read().command, 2) << "the cut-off creation left a character";
  EXPECT_TRUE(decodeOwn(c.createChar("Halfway", 0, 30)).id > 0);

  Player b(server.port());
  decodeVersions(b.login("bob_8", "pass-b1"));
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

// A database of the first schema (accounts and characters, no items, no name keys) is
// brought up to date in place on start: its accounts and characters stay, are found in any
// case, and the characters get their starting kit when next played.
TEST(LoginRoad, AnOlderDatabaseIsMigratedAndKeepsItsCharacters) {
  TempDir dir;
  const std::string db = dir.path + "/world.db";
  {
    ServerProcess server(serverArgs(db));
    ASSERT_TRUE(server.started());
    Player p(server.port());
    ASSERT_TRUE(p.registerAccount("olduser", "pass-o1").first);
    decodeVersions(p.login("olduser", "pass-o1"));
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
    for (const char* sql : {"DROP TABLE character_states", "DROP TABLE character_places", "DROP TABLE character_items", "DROP TABLE starting_kits", "DROP INDEX accounts_by_key",
                            "DROP INDEX characters_by_key", "ALTER TABLE accounts DROP COLUMN name_key",
                            "ALTER TABLE characters DROP COLUMN name_key", "PRAGMA user_version = 1"})
      EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(h);
  }
  ServerProcess server(serverArgs(db));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  decodeVersions(p.login("OldUser", "pass-o1"));
  EXPECT_FALSE(p.registerAccount("OLDUSER", "pass-o2").first) << "a second account of one name";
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

// Commits on the loop do not wait for the disk: the log is copied into the database file by
// a thread of its own within about a second (the file alone then holds the rows).
TEST(Database, TheLogReachesTheFileWithoutTheLoop) {
  TempDir dir;
  const std::string path = dir.path + "/world.db";
  world::Database db;
  std::string error;
  ASSERT_TRUE(db.open(path, error)) << error;
  for (int i = 0; i < 50; ++i)
    db.prepare("INSERT INTO accounts (name, name_key, salt, hash, iterations, created_at) "
               "VALUES (?1, ?1, x'00', x'00', 1, 0)")
        .bind(1, "user" + std::to_string(i))
        .step();
  plat::sleepMillis(1500);
  std::filesystem::copy_file(path, dir.path + "/alone.db");
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path + "/alone.db").c_str(), &h), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM accounts", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), 50);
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
