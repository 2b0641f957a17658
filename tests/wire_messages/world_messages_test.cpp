// The messages of the map's monsters, ground items and NPCs (wire/MobMessages.h,
// wire/GroundItemMessages.h, wire/NpcMessages.h): each decodes back to what was encoded, a
// cut never decodes to the value, and the bytes are those written out here by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "wire/GroundItemMessages.h"
#include "wire/MobMessages.h"
#include "wire/NpcMessages.h"
#include "Spell.h"

namespace rs::smsg {
namespace {

using Bytes = std::vector<int8_t>;

// One message under test with its type erased, so that a single table can hold every message kind.
// The check closes over the original value, and the two tests that loop over the table need
// nothing but these three members.
struct Case {
  std::string name;
  Bytes bytes;
  // Reads from the reader it is given and leaves it where decoding stopped, so the caller can look
  // at what remains. A ReadError passes through to the caller.
  std::function<bool(myReader&)> decodesToValue;
};

// M needs encode(), a static decode(myReader&) and ==. The lambda keeps its own copy of the value,
// because the message passed in is a temporary that is gone by the time the check runs.
template <class M>
Case caseOf(std::string name, const M& value) {
  return {std::move(name), value.encode(), [value](myReader& r) { return M::decode(r) == value; }};
}

// The bytes of a pickup do not say whether an amount follows, so decode has to be told. The flag
// is taken from the value itself, which keeps the encoded form and the way it is read in step.
Case pickedUp(std::string name, const PickedUp& value) {
  const bool money = value.amount.has_value();
  return {std::move(name), value.encode(), [value, money](myReader& r) { return PickedUp::decode(r, money) == value; }};
}

// Values sit where a wrong width or sign would show: indexes 200 and 255 exceed a signed byte,
// 9'000'000'000 exceeds 32 bits, and there are negative ids, empty lists and accented text. A
// message added here is covered by both loops below.
std::vector<Case> cases() {
  return {
      caseOf("a monster dies with two drops",
             MonsterDies{200, 9'000'000'000, true, {{7, 23, 140, 168, -1}, {-2, 24, -5, 0, 123456}}}),
      caseOf("a monster dies without a drop", MonsterDies{0, 1, false, {}}),
      caseOf("a monster comes back", MonsterRevives{3, -1, 2, 1'500'000}),
      caseOf("a monster is hit", MonsterHit{255, 0, 77, true, -3}),
      caseOf("a monster attacks the player", MonsterAttacksPlayer{1, 120, 50}),
      caseOf("a monster attacks another", MonsterAttacksOther{2, -9, 0, 7}),
      caseOf("a monster's HP", MonsterHp{4, -1}),
      caseOf("a monster's maximum HP", MonsterMaxHp{4, 2'000'000'000}),
      caseOf("a boss level", MonsterBossLevel{9, 3}),
      caseOf("a body picture", MonsterBodyImage{1, 5, 3000}),
      caseOf("a body restored", MonsterBodyImage{0, 5, 0}),
      caseOf("disabled", MonsterDisabled{6, true}),
      caseOf("caught by wind", MonsterWind{6, false}),
      caseOf("a monster leaves an item", MonsterLeavesItem{8, 31, 23, 300, 216}),
      caseOf("an item disappears", GroundItemGone{-7}),
      pickedUp("gold picked up", PickedUp{12, "Bạn nhặt được 50 vàng", 1, 50}),
      pickedUp("an item picked up", PickedUp{13, "Áo vải thô", 2, std::nullopt}),
      caseOf("someone else picks up", OtherPickedUp{12, 40}),
      caseOf("the player throws", Threw{3, 14, 500, 240}),
      caseOf("a character drops", CharacterDrops{40, 15, 23, 510, 240}),
      caseOf("an item appears", GroundItemAppears{16, 24, 600, 216, 77}),
      caseOf("an NPC speaks with a menu", NpcDialogue{13, "Chào cháu", {"Nói chuyện", "Rời đi"}, 2300}),
      caseOf("an NPC's bare menu", NpcMenu{0, {"Nhận nhiệm vụ", ""}}),
      caseOf("an NPC chats", NpcChat{5, "Đi về phía tây", 2301}),
      caseOf("an NPC hidden", NpcShown{16, 0}),
  };
}

TEST(WorldMessages, EveryMessageDecodesToWhatWasEncoded) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    myReader r(c.bytes);
    EXPECT_TRUE(c.decodesToValue(r));
    // Equality alone would not reveal bytes that decode left unread.
    EXPECT_EQ(r.available(), 0);
  }
}

// A cut either fails or (past the text of an NPC message, where the avatar is optional)
// decodes to something else: never to the whole value.
TEST(WorldMessages, NoCutDecodesToTheValue) {
  for (const Case& c : cases())
    for (size_t keep = 0; keep < c.bytes.size(); ++keep) {
      // The reader sees the first keep bytes. The full length is left out of the loop, since there
      // the value is meant to come back.
      myReader r(std::span<const int8_t>(c.bytes).first(keep));
      bool same = false;
      try {
        // When decode throws, same stays false, which counts as a pass. An exception of another
        // type is not caught and fails the test.
        same = c.decodesToValue(r);
      } catch (const ReadError&) {
      }
      EXPECT_FALSE(same) << c.name << ", " << keep << " of " << c.bytes.size() << " bytes";
    }
}

// A round trip cannot notice two fields swapped in both encode and decode, so the expected bytes
// are built separately, field by field.
TEST(WorldMessages, BytesAreTheLayouts) {
  // After the flag comes the drop count, here 1, then 12 bytes for the drop: four i16 and an i32.
  EXPECT_EQ(payloadOf(MonsterDies{200, 5, true, {{7, 23, 140, 168, -1}}}),
            Spell{}.i8(200).i64(5).i8(1).i8(1).i16(7).i16(23).i16(140).i16(168).i32(-1).b);
  EXPECT_EQ(payloadOf(MonsterRevives{3, 1, 2, 900}), Spell{}.i8(3).i8(1).i8(2).i64(900).b);
  EXPECT_EQ(payloadOf(MonsterHit{1, 80, 20, false, 4}), Spell{}.i8(1).i64(80).i64(20).i8(0).i8(4).b);
  // The widths differ within one message: the first amount is an i32, the other two are i64,
  // giving 1 + 4 + 8 + 8 = 21 bytes.
  EXPECT_EQ(payloadOf(MonsterAttacksOther{2, 40, 10, 3}), Spell{}.i8(2).i32(40).i64(10).i64(3).b);
  EXPECT_EQ(payloadOf(MonsterHp{4, 300}), Spell{}.i8(4).i32(300).b);
  EXPECT_EQ(payloadOf(MonsterBodyImage{1, 5, 3000}), Spell{}.i8(1).i8(5).i16(3000).b);
  // With the flag at 0 the picture is not written at all: 2 bytes against 4 above.
  EXPECT_EQ(payloadOf(MonsterBodyImage{0, 5, 0}), Spell{}.i8(0).i8(5).b);
  EXPECT_EQ(payloadOf(MonsterLeavesItem{8, 31, 23, 300, 216}), Spell{}.i8(8).i16(31).i16(23).i16(300).i16(216).b);
  EXPECT_EQ(payloadOf(PickedUp{12, "V", 1, 50}), Spell{}.i16(12).utf("V").i16(1).i16(50).b);
  EXPECT_EQ(payloadOf(GroundItemAppears{16, 24, 600, 216, 77}), Spell{}.i16(16).i16(24).i16(600).i16(216).i32(77).b);
  EXPECT_EQ(payloadOf(NpcDialogue{13, "T", {"A", "B"}, 2300}),
            Spell{}.i16(13).utf("T").i8(2).utf("A").utf("B").i16(2300).b);
  EXPECT_EQ(payloadOf(NpcShown{16, 1}), Spell{}.i8(16).i8(1).b);
  // The commands.
  EXPECT_EQ(code(MonsterDies::kCommand), -12);
  // The payloads compared above contain no command byte, so a wrong number would go unnoticed
  // without these checks.
  EXPECT_EQ(code(MonsterRevives::kCommand), -13);
  EXPECT_EQ(code(MonsterHit::kCommand), -9);
  EXPECT_EQ(code(MonsterHp::kCommand), 45);
  EXPECT_EQ(code(MonsterMaxHp::kCommand), -84);
  EXPECT_EQ(code(MonsterLeavesItem::kCommand), 74);
  EXPECT_EQ(code(MonsterDisabled::kCommand), 81);
  EXPECT_EQ(code(MonsterWind::kCommand), 87);
  EXPECT_EQ(code(PickedUp::kCommand), -20);
  EXPECT_EQ(code(GroundItemAppears::kCommand), 68);
  EXPECT_EQ(code(NpcDialogue::kCommand), 32);
  EXPECT_EQ(code(NpcMenu::kCommand), 33);
  EXPECT_EQ(code(NpcChat::kCommand), 38);
  EXPECT_EQ(code(NpcShown::kCommand), -73);
}

TEST(WorldMessages, WhatALayoutCannotCarryIsRefused) {
  // Counts travel as one signed byte, so 127 is the largest; 128 would read back as -128.
  EXPECT_THROW(MonsterDies({0, 0, false, std::vector<MonsterDrop>(128)}).encode(), std::length_error);
  EXPECT_THROW(NpcMenu({0, std::vector<std::string>(128, "x")}).encode(), std::length_error);
  // A picture of 5 with the flag at 0 has no place in the layout and would be lost silently.
  EXPECT_THROW(MonsterBodyImage({0, 1, 5}).encode(), std::length_error);
  // 100 drops in 3 bytes, a negative caption count.
  const Bytes manyDrops = Spell{}.i8(0).i64(0).i8(0).i8(100).i8(0).i8(0).i8(0).b;
  myReader r1(manyDrops);
  EXPECT_THROW(MonsterDies::decode(r1), ReadError);
  const Bytes negative = Spell{}.i16(0).i8(-1).b;
  myReader r2(negative);
  EXPECT_THROW(NpcMenu::decode(r2), ReadError);
}

}  // namespace
}  // namespace rs::smsg
