// The character messages through the controller: a character enters (dead when its HP is 0),
// moves to reported points, is placed, leaves (and takes the focus with it); ids not in the
// map change nothing; a message cut short adds nobody; the player's statistics without their
// tail, its potential and money, and its position put back.
#include <gtest/gtest.h>

#include <limits>

#include <memory>
#include <string>

#include "net/Sessions.h"
#include "protocol/Controller.h"
#include "wire/CharacterMessages.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/TileMap.h"
#include "../support/Bytes.h"
#include "../support/FlatMap.h"
#include "../support/HeadlessClient.h"
#include "../support/RecordingSession.h"

namespace rs {
namespace {

smsg::CharInfo lookAt(int16_t x, int16_t y, int64_t hp = 100) {
  smsg::CharInfo info;
  info.cgender = 1;
  info.cName = "Khach";
  info.cHP = hp;
  info.cHPFull = 100;
  info.cx = x;
  info.cy = y;
  return info;
}

class CharDispatchTest : public test::RunningClientTest {
 protected:
  CharDispatchTest() : RunningClientTest("rs_char_dispatch") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RunningClientTest::SetUp());
    Sessions::S().install(main_, second_);
    main_.connected = true;
    test::layFlatMap();
    Char::myCharz().charID = 1;
  }
  template <class M>
  static void deliver(const M& m) {
    Controller::gI().onMessage(*test::messageOf(m));
  }
  static size_t inMap() { return GameScr::S().vCharInMap.size(); }

  test::RecordingSession main_, second_;
};

TEST_F(CharDispatchTest, ACharacterEntersMovesIsPlacedAndLeaves) {
  deliver(smsg::CharEnter{7, -1, lookAt(300, 240), 0});
  deliver(smsg::CharEnter{8, -1, lookAt(500, 240, 0), 0});
  ASSERT_EQ(inMap(), 2u);
  Char* c = GameScr::findCharInMap(7);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->cName, "Khach");
  EXPECT_NE(c->body, -1) << "nothing worn: the race's own parts";
  EXPECT_EQ(GameScr::findCharInMap(8)->statusMe, Char::A_DEAD) << "entered with no HP";
  // The same id again replaces the look instead of adding a second figure.
  deliver(smsg::CharEnter{7, -1, lookAt(310, 240), 0});
  EXPECT_EQ(inMap(), 2u);
  EXPECT_EQ(c->cx, 310);

  // A move is walked: not there at once, there after a few frames.
  deliver(smsg::CharMoved{7, 380, 240});
  EXPECT_EQ(c->cx, 310);
  for (int i = 0; i < 60; ++i) c->update();
  EXPECT_EQ(std::pair(c->cx, c->cy), std::pair(380, 240));
  // A fast move and a placing put it there.
  deliver(smsg::CharMovesFast{7, 700, 240});
  EXPECT_EQ(c->cx, 700);
  deliver(smsg::CharsPlaced{{{7, 650, 240, 42}, {99, 1, 1, 1}}});
  EXPECT_EQ(c->cx, 650);
  EXPECT_EQ(c->cHP, 42);

  // Unknown ids change nothing.
  deliver(smsg::CharMoved{99, 1, 1});
  deliver(smsg::CharLeave{99});
  deliver(smsg::CharFalls{99, 0, 1, 1});
  EXPECT_EQ(inMap(), 2u);

  // Leaving takes the focus on it along.
  Char::myCharz().charFocus = c;
  deliver(smsg::CharLeave{7});
  EXPECT_EQ(inMap(), 1u);
  EXPECT_EQ(GameScr::findCharInMap(7), nullptr);
  EXPECT_EQ(Char::myCharz().charFocus, nullptr);
}

TEST_F(CharDispatchTest, AnArrivalCutShortAddsNobody) {
  const std::vector<int8_t> whole = smsg::payloadOf(smsg::CharEnter{7, -1, lookAt(300, 240), 0});
  for (size_t keep : {size_t{4}, whole.size() / 2, whole.size() - 1}) {
    Message m(code(Cmd::CharacterEnters), std::vector<int8_t>(whole.begin(), whole.begin() + static_cast<long>(keep)));
    Controller::gI().onMessage(m);
  }
  EXPECT_EQ(inMap(), 0u);
}

TEST_F(CharDispatchTest, ThePlayersStatisticsMoneyAndPositionPutBack) {
  Char& me = Char::myCharz();
  me.more.tlDef = 9;  // from an earlier message with the tail
  smsg::Statistics s;
  s.cHP = 70;
  s.cHPFull = 100;
  s.cspeed = 5;
  s.cTiemNang = 1000;
  deliver(s);
  EXPECT_EQ(me.cHP, 70);
  EXPECT_EQ(me.cspeed, 5);
  EXPECT_EQ(me.more, smsg::Statistics::More{}) << "without the tail every later value is 0";

  deliver(smsg::Experience{11, 5});  // potential, as an int64
  EXPECT_EQ(me.cTiemNang, 1005);
  deliver(smsg::Experience{2, 10});  // both
  EXPECT_EQ(me.cTiemNang, 1015);
  EXPECT_EQ(me.cPower, 10);
  deliver(smsg::Experience{7, 10});  // a kind that counts for nothing
  EXPECT_EQ(me.cPower, 10);
  // Amounts that would carry a counter past its range hold it at the end instead.
  deliver(smsg::Experience{10, std::numeric_limits<int64_t>::max()});
  deliver(smsg::Experience{0, 5});
  EXPECT_EQ(me.cPower, std::numeric_limits<int64_t>::max());
  deliver(smsg::Experience{10, std::numeric_limits<int64_t>::min()});
  deliver(smsg::Experience{10, std::numeric_limits<int64_t>::min()});
  EXPECT_EQ(me.cPower, std::numeric_limits<int64_t>::min());
  me.cPower = 10;

  deliver(smsg::Money{7'000'000'000, 88, 77});
  EXPECT_EQ(me.xu, 7'000'000'000);
  EXPECT_EQ(me.xuStr, "7000000000");
  EXPECT_EQ(me.luongKhoaStr, "77");
  deliver(smsg::SecondCurrency{-3});
  deliver(smsg::GoldFromSecond{10});
  EXPECT_EQ(me.yen, -13);
  EXPECT_EQ(me.xu, 7'000'000'010);

  // The server puts the player back: it flies there and reports the point.
  me.placeAt(600, 240);
  me.cxSend = 900;  // the refused report
  me.statusMe = Char::A_STAND;
  deliver(smsg::ResetPosition{400, 240});
  EXPECT_EQ(me.statusMe, Char::A_RESETPOINT);
  for (int i = 0; i < 60 && me.statusMe == Char::A_RESETPOINT; ++i) me.update();
  EXPECT_EQ(me.statusMe, Char::A_STAND);
  EXPECT_EQ(std::pair(me.cx, me.cy), std::pair(400, 240));
  ASSERT_FALSE(main_.sent.empty());
  const auto move = main_.sent.back().as<req::CharMove>();
  ASSERT_TRUE(move);
  EXPECT_EQ(move->x, 400);
}

}  // namespace
}  // namespace rs
