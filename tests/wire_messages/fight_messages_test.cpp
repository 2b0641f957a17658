// The fighting messages (wire/FightMessages.h): the bytes are those written out here by hand,
// each decodes back to what was encoded, a cut fails where the layout has a fixed end, the
// open tails (-4's characters, -94's pairs) end where the layout says, and what a layout
// cannot carry is refused when encoding.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "wire/FightMessages.h"
#include "Spell.h"

namespace rs::smsg {
namespace {

using Bytes = std::vector<int8_t>;

constexpr int32_t kMe = 1042;

struct Case {
  std::string name;
  Bytes bytes;  // as written by hand
  Bytes encoded;
  std::function<bool(myReader&)> decodesToValue;
  bool fixedEnd = true;  // every cut of it must fail
};

template <class M>
Case caseOf(std::string name, const M& value, Bytes bytes, bool fixedEnd = true) {
  return {std::move(name), std::move(bytes), value.encode(), [value](myReader& r) { return M::decode(r) == value; },
          fixedEnd};
}

Case attackCase(std::string name, const SkillOnCharacters& value, Bytes bytes) {
  return {std::move(name), std::move(bytes), value.encode(kMe),
          [value](myReader& r) { return SkillOnCharacters::decode(r, kMe) == value; }, true};
}

std::vector<Case> cases() {
  UntargetedSkill freeze;
  freeze.status = UntargetedSkill::kFreeze;
  freeze.charId = 7;
  freeze.animationId = 42;
  freeze.frozenMobs = {{3, 5}, {4, 6}};
  freeze.frozenChars = {{kMe, 5}};
  UntargetedSkill charge;
  charge.status = UntargetedSkill::kChargeTimed;
  charge.charId = kMe;
  charge.animationId = 300;
  charge.value = 1500;
  UntargetedSkill hide;
  hide.status = UntargetedSkill::kHide;
  hide.charId = -3;
  hide.animationId = -1;
  UntargetedSkill unknown;
  unknown.status = 99;  // no layout: the header only
  unknown.charId = 1;
  UntargetedSkill fresh;
  fresh.status = UntargetedSkill::kNewPaint;
  fresh.charId = 9;
  fresh.animationId = 70;
  fresh.typeFrame = 1, fresh.dir = -1, fresh.timeGong = 800, fresh.fly = 1, fresh.typePaint = 2, fresh.typeItem = 3,
  fresh.level = 4;
  UntargetedSkill area;
  area.status = UntargetedSkill::kAreaPaint;
  area.charId = 9;
  area.animationId = 71;
  area.x = 400, area.y = 240, area.timeDame = 600, area.rangeDame = 90, area.typePaint = 1;
  area.points = {{0, 5}, {1, 100000}};
  area.typeItem = 0, area.level = 2;

  return {
      attackCase("another's attack on two characters, with damage", {7, 200, {kMe, 88}, CharacterDamage{0, 5'000'000'000, true, false}},
                 Spell{}.i32(7).i8(200).i8(2).i32(kMe).i32(88).i8(1).i8(0).i64(5'000'000'000).i8(1).i8(0).b),
      attackCase("the player's own attack: one target, no damage", {kMe, 3, {88}, std::nullopt},
                 Spell{}.i32(kMe).i8(3).i8(1).i32(88).i8(0).b),
      attackCase("an attack on nobody", {7, 0, {}, CharacterDamage{1, 0, false, true}},
                 Spell{}.i32(7).i8(0).i8(0).i8(1).i8(1).i64(0).i8(0).i8(1).b),
      caseOf("monsters and the characters hit with them", SkillOnMonsters{7, 16, {2, 0, -1}, {kMe, 88}},
             Spell{}.i32(7).i8(16).i8(3).i8(2).i8(0).i8(-1).i32(kMe).i32(88).b, false),
      caseOf("a freeze", freeze,
             Spell{}.i8(0).i32(7).i16(42).i8(2).i8(3).i8(5).i8(4).i8(6).i8(1).i32(kMe).i8(5).b),
      caseOf("a timed charge", charge, Spell{}.i8(4).i32(kMe).i16(300).i16(1500).b),
      caseOf("a hide", hide, Spell{}.i8(22).i32(-3).i16(-1).b),
      caseOf("a status without a layout", unknown, Spell{}.i8(99).i32(1).i16(0).b),
      caseOf("the newer animation", fresh, Spell{}.i8(20).i32(9).i16(70).i8(1).i8(-1).i16(800).i8(1).i8(2).i8(3).i8(4).b),
      caseOf("an area animation", area,
             Spell{}.i8(21).i32(9).i16(71).i16(400).i16(240).i16(600).i16(90).i8(1).i8(2).i8(0).i8(5).i8(1).i32(100000)
                 .i8(0).i8(2).b),
      caseOf("cool-downs", SkillCooldowns{{{3, 900}, {-1, 0}}}, Spell{}.i16(3).i32(900).i16(-1).i32(0).b, false),
      caseOf("death", Died{-2, 400, 240, 1'000'000'000'000}, Spell{}.i8(-2).i16(400).i16(240).i64(1'000'000'000'000).b),
      caseOf("revival in place", RevivedInPlace{}, Bytes{}),
      caseOf("the player hit", PlayerHit{88, 120, 30, true}, Spell{}.i32(88).i64(120).i64(30).i8(1).b),
      caseOf("a miss", PlayerHit{-1, 150, 0, false}, Spell{}.i32(-1).i64(150).i64(0).i8(0).b),
      caseOf("another revives", OtherRevives{88, 600, 312, 240}, Spell{}.i32(88).i64(600).i16(312).i16(240).b),
  };
}

TEST(FightMessages, BytesAreTheLayoutsAndDecodeToWhatWasEncoded) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.encoded, c.bytes);
    myReader r(c.bytes);
    EXPECT_TRUE(c.decodesToValue(r));
    EXPECT_EQ(r.available(), 0);
  }
  EXPECT_EQ(code(SkillOnCharacters::kCommand), -60);
  EXPECT_EQ(code(SkillOnMonsters::kCommand), -4);
  EXPECT_EQ(code(UntargetedSkill::kCommand), -45);
  EXPECT_EQ(code(SkillCooldowns::kCommand), -94);
  EXPECT_EQ(code(Died::kCommand), -17);
  EXPECT_EQ(code(RevivedInPlace::kCommand), -16);
  EXPECT_EQ(code(PlayerHit::kCommand), 56);
  EXPECT_EQ(code(OtherRevives::kCommand), 84);
}

TEST(FightMessages, EveryCutOfAFixedLayoutFails) {
  for (const Case& c : cases()) {
    if (!c.fixedEnd) continue;
    for (size_t keep = 0; keep < c.bytes.size(); ++keep) {
      myReader r(std::span<const int8_t>(c.bytes).first(keep));
      EXPECT_THROW(c.decodesToValue(r), ReadError) << c.name << ", " << keep << " of " << c.bytes.size() << " bytes";
    }
  }
}

TEST(FightMessages, TheOwnAttackReadsOneTargetWhateverTheCount) {
  // The player's own attack carries one target; the count byte is not a length for it.
  const Bytes own = Spell{}.i32(kMe).i8(5).i8(4).i32(88).i8(0).b;
  myReader r(own);
  const SkillOnCharacters m = SkillOnCharacters::decode(r, kMe);
  EXPECT_EQ(m.targets, std::vector<int32_t>{88});
  EXPECT_FALSE(m.damage);
  EXPECT_EQ(r.available(), 0);
  // The same bytes read by someone else want four targets and fail.
  myReader other(own);
  EXPECT_THROW(SkillOnCharacters::decode(other, 1), ReadError);
  // A flag other than 1 carries no damage, and what follows it stays unread.
  const Bytes flag2 = Spell{}.i32(7).i8(1).i8(0).i8(2).i8(0).i64(9).b;
  myReader f(flag2);
  EXPECT_FALSE(SkillOnCharacters::decode(f, kMe).damage);
  EXPECT_EQ(f.available(), 9);
  // A negative count lists none.
  const Bytes none = Spell{}.i32(7).i8(1).i8(-3).i8(0).b;
  myReader n(none);
  EXPECT_TRUE(SkillOnCharacters::decode(n, kMe).targets.empty());
}

TEST(FightMessages, OpenTailsEndWhereTheLayoutSays) {
  // -4: the character list ends with the data, a partial id is no error, ten is the most.
  Spell head = Spell{}.i32(7).i8(16).i8(1).i8(2);
  {
    Spell s = head;
    s.i32(88).i8(0).i8(0);  // two bytes of a third id
    myReader r(s.b);
    const SkillOnMonsters m = SkillOnMonsters::decode(r);
    EXPECT_EQ(m.chars, std::vector<int32_t>{88});
    EXPECT_EQ(m.mobs, std::vector<int8_t>{2});
  }
  {
    Spell s = head;
    for (int i = 0; i < 12; ++i) s.i32(100 + i);
    myReader r(s.b);
    EXPECT_EQ(SkillOnMonsters::decode(r).chars.size(), 10u);
    EXPECT_EQ(r.available(), 8);
  }
  {
    myReader r(std::span<const int8_t>(head.b).first(head.b.size() - 1));  // the monster index cut
    EXPECT_THROW(SkillOnMonsters::decode(r), ReadError);
  }
  // -94: an empty payload names none; a pair cut short fails the whole message.
  myReader empty(Bytes{});
  EXPECT_TRUE(SkillCooldowns::decode(empty).entries.empty());
  const Bytes cut = Spell{}.i16(3).i32(900).i16(4).i8(0).b;
  myReader c(cut);
  EXPECT_THROW(SkillCooldowns::decode(c), ReadError);
}

TEST(FightMessages, WhatALayoutCannotCarryIsRefused) {
  const std::function<void()> refused[] = {
      [] { SkillOnCharacters{kMe, 1, {1, 2}, std::nullopt}.encode(kMe); },
      [] { SkillOnCharacters{kMe, 1, {}, std::nullopt}.encode(kMe); },
      [] { SkillOnCharacters{7, 1, std::vector<int32_t>(128, 1), std::nullopt}.encode(kMe); },
      [] { SkillOnMonsters{7, 1, {}, std::vector<int32_t>(11, 1)}.encode(); },
      [] { SkillOnMonsters{7, 1, std::vector<int8_t>(128, 1), {}}.encode(); },
      [] {
        UntargetedSkill m;
        m.status = UntargetedSkill::kAreaPaint;
        m.points = {{0, 300}};
        m.encode();
      },
      [] {
        UntargetedSkill m;
        m.frozenMobs.resize(128);
        m.encode();
      },
  };
  for (size_t i = 0; i < std::size(refused); ++i) EXPECT_THROW(refused[i](), std::length_error) << i;
}

}  // namespace
}  // namespace rs::smsg
