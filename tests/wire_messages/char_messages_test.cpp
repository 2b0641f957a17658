// The character messages (wire/CharacterMessages.h): the other characters' look, arrival,
// moves and changes, and the player's statistics and money. Each decodes back to what was
// encoded, every cut fails cleanly (except the statistics' optional tail, which may be
// absent), and the bytes are those written out here by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "wire/CharacterMessages.h"
#include "Spell.h"

namespace rs::smsg {
namespace {

using Bytes = std::vector<int8_t>;

// A look whose values strain the layout: HP above 32 bits, negative leg, cy and eff5BuffMp, and a
// name whose UTF-8 length differs from its letter count. A field written too narrow or read with
// the wrong sign comes back different and fails the comparison in caseOf.
CharInfo look() {
  CharInfo c;
  c.clevel = 12;
  c.isInvisiblez = true;
  c.cTypePk = 5;
  c.classId = 2;
  c.cgender = 1;
  c.head = 64;
  c.cName = "Đệ tử";
  c.cHP = 5'000'000'000;
  c.cHPFull = 6'000'000'000;
  c.body = 149;
  c.leg = -1;
  c.bag = 200;  // above 127: unsigned
  c.cx = 972;
  c.cy = -24;
  c.eff5BuffHp = 3;
  c.eff5BuffMp = -4;
  // 60000 is too large for a signed 16-bit field, and the second effect checks that negative
  // values survive.
  c.effects = {{7, 1000, 60000, 9}, {-1, -2, 0, 0}};
  return c;
}

// Neighbouring numbers all differ, so an encoder and decoder that disagree on their order cannot
// still compare equal. Without `more` the optional tail stays unset.
Statistics stats(bool more) {
  Statistics s{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, {}};
  if (more) s.more = Statistics::More{1, 2, 3, 4, 5, 6, 7, true, false, true, false, -8};
  return s;
}

// Hides the message type behind a function, so that one table can hold every message.
// decodesToValue lets ReadError escape, which the cut test relies on; cutsFail is false where a
// shortened payload is still valid.
struct Case {
  std::string name;
  Bytes bytes;
  std::function<bool(myReader&)> decodesToValue;
  bool cutsFail = true;
};

template <class M>
Case caseOf(std::string name, const M& value, bool cutsFail = true) {
  // The lambda keeps its own copy of the value, because the argument is usually a temporary that
  // is gone when the test runs.
  return {std::move(name), payloadOf(value), [value](myReader& r) {
            // For a message with kSub the payload starts with the sub-command byte, while decode
            // expects a reader already past it. CharSpeed{9, -3}, for instance, begins with 8,
            // which has to be consumed before the id.
            if constexpr (requires { M::kSub; }) r.readSByte();
            return M::decode(r) == value;
          },
          cutsFail};
}

std::vector<Case> cases() {
  return {
      caseOf("enters", CharEnter{4242, CharEnter::kCloneClan, look(), 1}),
      caseOf("enters without effects", CharEnter{-7, CharEnter::kNoClan, CharInfo{}, 0}),
      caseOf("leaves", CharLeave{4242}),
      caseOf("moves", CharMoved{4242, -5, 30000}),
      caseOf("knocked out", CharFalls{4242, -1, 300, 240}),
      caseOf("placed", CharsPlaced{{{1, 2, 3, 4}, {-5, -6, -7, -8'000'000'000}}}),
      caseOf("moves fast", CharMovesFast{9, 10, 11}),
      caseOf("look", CharLook{9, look()}),
      caseOf("speed", CharSpeed{9, -3}),
      caseOf("hp", CharHp{9, 1, 2}),
      caseOf("weapon", CharWeapon{9, 5, 6}),
      caseOf("body", CharBody{9, 5, 6}),
      caseOf("leg", CharLeg{9, 5, 6}),
      caseOf("fighting mode", CharPkType{9, 3}),
      caseOf("position put back", ResetPosition{300, -240}),
      // A cut inside the optional tail decodes without it.
      caseOf("statistics with the tail", stats(true), false),
      caseOf("statistics without it", stats(false)),
      caseOf("power (int32)", Experience{0, -5}),
      caseOf("potential (int64)", Experience{11, 5'000'000'000}),
      caseOf("second currency", SecondCurrency{-3}),
      caseOf("gold from it", GoldFromSecond{70}),
      caseOf("stamina", Stamina{-1}),
      caseOf("max stamina", MaxStamina{200}),
      caseOf("activity", ActivityPoints{123456}),
      caseOf("kill counter", KillCounter{65535, 40000}),
      caseOf("money", Money{7'000'000'000, 88, 77}),
      caseOf("money, hp and ki", MoneyHpKi{1, 2, 3, 4, 5}),
      caseOf("own hp", OwnHp{5'000'000'000}),
      caseOf("own ki", OwnKi{-1}),
  };
}

TEST(CharMessages, EveryMessageDecodesToWhatWasEncoded) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    myReader r(c.bytes);
    EXPECT_TRUE(c.decodesToValue(r));
    // Equality alone would not notice bytes the decoder left unread.
    EXPECT_EQ(r.available(), 0);
  }
}

TEST(CharMessages, EveryCutFailsWithAReadError) {
  for (const Case& c : cases()) {
    if (!c.cutsFail) continue;
    // Runs from the empty payload to one byte short of the whole, so a four-byte CharLeave is
    // tried with 0, 1, 2 and 3 bytes.
    for (size_t keep = 0; keep < c.bytes.size(); ++keep) {
      myReader r(std::span<const int8_t>(c.bytes).first(keep));
      EXPECT_THROW(c.decodesToValue(r), ReadError) << c.name << ", " << keep << " of " << c.bytes.size() << " bytes";
    }
  }
}

TEST(CharMessages, StatisticsCutInsideTheTailDecodeAsWithoutIt) {
  const Bytes whole = payloadOf(stats(true)), bare = payloadOf(stats(false));
  // With equal sizes the loop below would run zero times and pass without checking anything.
  ASSERT_GT(whole.size(), bare.size());
  // Starts at the cut exactly between the fixed part and the tail. A partly present tail must be
  // dropped whole, not kept half filled.
  for (size_t keep = bare.size(); keep < whole.size(); ++keep) {
    myReader r(std::span<const int8_t>(whole).first(keep));
    EXPECT_EQ(Statistics::decode(r), stats(false)) << keep;
  }
  // The bare part still has to be whole.
  myReader cut(std::span<const int8_t>(bare).first(bare.size() - 1));
  EXPECT_THROW(Statistics::decode(cut), ReadError);
}

// A round trip passes even when encoder and decoder share the same mistake; only bytes spelled out
// by hand pin the layout itself.
TEST(CharMessages, BytesAreTheLayouts) {
  // Fields not set here appear as zeros in the expected bytes.
  CharInfo small;
  small.clevel = 1;
  small.cgender = 2;
  small.head = 30;
  small.cName = "A";
  small.cHP = 100;
  small.cHPFull = 100;
  small.body = 151;
  small.leg = 152;
  // The largest value the single byte holds; it is written as the same bits as -1.
  small.bag = 255;
  small.cx = 300;
  small.cy = 240;
  small.effects = {{4, 5, 6, 7}};
  EXPECT_EQ(payloadOf(CharEnter{77, -1, small, 2}),
            Spell{}.i32(77).i32(-1)
                .i8(1).i8(0).i8(0).i8(0).i8(2).i16(30).utf("A").i64(100).i64(100).i16(151).i16(152).i8(255).i8(0)
                .i16(300).i16(240).i16(0).i16(0).i8(1).i8(4).i32(5).i32(6).i16(7)
                .i8(2)
                .b);
  EXPECT_EQ(payloadOf(CharMoved{77, 300, 216}), Spell{}.i32(77).i16(300).i16(216).b);
  EXPECT_EQ(payloadOf(CharLeave{77}), Spell{}.i32(77).b);
  EXPECT_EQ(payloadOf(ResetPosition{300, 240}), Spell{}.i16(300).i16(240).b);
  EXPECT_EQ(payloadOf(CharSpeed{77, 6}), Spell{}.i8(8).i32(77).i8(6).b);  // sub-command first
  // The first byte selects the width of the amount: kind 11 takes eight bytes, kind 1 below takes
  // four.
  EXPECT_EQ(payloadOf(Experience{11, 5}), Spell{}.i8(11).i64(5).b);
  EXPECT_EQ(payloadOf(Experience{1, 5}), Spell{}.i8(1).i32(5).b);
  EXPECT_EQ(payloadOf(Money{1, 2, 3}), Spell{}.i64(1).i32(2).i32(3).b);
  // 65535 and -1 are the same two bytes, FF FF.
  EXPECT_EQ(payloadOf(KillCounter{65535, 1}), Spell{}.i16(-1).i16(1).b);
  const struct {
    Cmd cmd;
    int code;
  } codes[] = {{CharEnter::kCommand, -5},      {CharLeave::kCommand, -6},     {CharMoved::kCommand, -7},
               {CharFalls::kCommand, -8},      {CharsPlaced::kCommand, 18},   {CharMovesFast::kCommand, 58},
               {ResetPosition::kCommand, 46}, {Statistics::kCommand, -42},
               {Experience::kCommand, -3},     {SecondCurrency::kCommand, -2}, {GoldFromSecond::kCommand, -1},
               {Stamina::kCommand, -68},       {MaxStamina::kCommand, -69},   {ActivityPoints::kCommand, -97},
               {KillCounter::kCommand, 19},    {Money::kCommand, 6}};
  // The numbers are literals, so renumbering a command in Cmd fails here.
  for (const auto& c : codes) EXPECT_EQ(code(c.cmd), c.code);
  EXPECT_EQ(code(CharLook::kSub), 7);
  EXPECT_EQ(code(CharPkType::kSub), 35);
  EXPECT_EQ(code(MoneyHpKi::kSub), 4);
}

TEST(CharMessages, CountsAndAmountsTheLayoutCannotCarryAreRefused) {
  CharInfo many;
  // One more than the 127 that a signed count byte can hold.
  many.effects.resize(128);
  EXPECT_THROW(payloadOf(CharEnter{1, -1, many, 0}), std::length_error);
  EXPECT_THROW(payloadOf(Experience{0, int64_t{1} << 40}), std::length_error);  // kind 0 carries an int32
  // A count beyond the bytes is refused before anything is read for it.
  const Bytes liar = Spell{}.i8(100).i32(1).b;
  // The count claims 100 characters, but only four bytes follow it.
  myReader r(liar);
  EXPECT_THROW(CharsPlaced::decode(r), ReadError);
}

}  // namespace
}  // namespace rs::smsg
