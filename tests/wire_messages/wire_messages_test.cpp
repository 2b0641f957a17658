// The layouts of what the server sends (src/wire/*Messages): every message and record
// encodes and decodes back to the same value, every cut of it fails cleanly, the bytes are
// those spelled out here independently of the writer, and values a layout cannot carry are
// refused when encoding.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "wire/CharacterMessages.h"
#include "wire/Framing.h"
#include "wire/IconMessages.h"
#include "wire/ItemMessages.h"
#include "wire/LoginMessages.h"
#include "wire/TemplateMessages.h"
#include "Spell.h"

namespace rs::smsg {
namespace {

using Bytes = std::vector<int8_t>;

// ---------------------------------------------------------------- sample values

ItemRecord sword() { return {12, 3, "Kiếm sắt", "+2", {{0, 150}, {22, 5}}}; }

// A filled slot, an empty one and an item with id 0. Id 0 is a real item: an empty slot is written
// as id -1 with nothing after it, so the third record also shows that the reader goes on correctly
// after a short one.
ItemSlots slots() { return {sword(), std::nullopt, ItemRecord{0, -1, "", "nội dung", {}}}; }

// cPower and xu exceed 32 bits and several fields are negative, so a field read too narrow or
// without its sign changes the decoded value. A test that needs another bag copies this character
// and replaces the list.
OwnCharacter ownCharacter() {
  OwnCharacter c;
  c.charID = 4242;
  c.ctaskId = 3;
  c.cgender = 2;
  c.head = 64;
  c.cName = "Kai";
  c.cPk = -1;
  c.cTypePk = 5;
  c.cPower = 123'456'789'012;
  c.eff5BuffHp = 10;
  c.eff5BuffMp = -20;
  c.classId = 2;
  c.skillIds = {0, 14, -3};
  c.xu = 7'000'000'000;
  c.luongKhoa = 77;
  c.luong = 88;
  c.arrItemBody = slots();
  c.arrItemBag = {sword()};
  c.arrItemBox = {std::nullopt, sword()};
  c.heads = {{30, 300}, {31, -301}};
  // Travels as three int16 values with no count before them, so a decoded character has three
  // here, and a sample needs three to compare equal.
  c.infoMeCharId = {1, 2, 3};
  c.isNhapThe = 1;
  c.deltaTime = -500;
  c.isNewMember = 1;
  c.idAuraEff = 7;
  c.idEff_Set_Item = 4;
  c.idHat = 9;
  return c;
}

// Numbers the twelve int16 fields downwards from base * 100, so no two in a frame are alike and a
// swapped pair shows: frame(1) gives 100, 99 and so on to 89, frame(2) gives 200 to 189. The byte
// test spells out frame(1) by hand, so it has to change with this function.
SkillInfoPaint frame(int base) {
  SkillInfoPaint p;
  p.status = static_cast<int8_t>(base);
  int16_t v = static_cast<int16_t>(base * 100);
  for (int16_t* f : {&p.effS0Id, &p.e0dx, &p.e0dy, &p.effS1Id, &p.e1dx, &p.e1dy, &p.effS2Id, &p.e2dx, &p.e2dy,
                     &p.arrowId, &p.adx, &p.ady})
    *f = static_cast<int16_t>(v--);
  return p;
}

// (1 << 40) + 7 has bits set both above and below bit 32, so losing either half shows. The second
// NPC has no menu rows and the first one's second row is empty, which puts a count of 0 at two
// depths.
MapTemplateSet mapTemplates() {
  return {7,
          {"Làng Aru", "Rừng"},
          {{"Ông già", 1, 2, 3, {{"Nói chuyện", "Mua"}, {}}}, {"Bé", -1, -1, -1, {}}},
          {{4, "Khủng long", (int64_t{1} << 40) + 7, 2, 3, -1}}};
}

SkillTemplateSet skillTemplates() {
  SkillTemplateSet t{5, {"Giảm #%", "Tăng #"}, {}};
  SkillTemplateSet::Skill s{7, "Chưởng", 5, 1, 1, 321, "dam", "một hai ba", {}};
  // The levels go into s before s is copied into the class below; added after that, they would be
  // missing from t.
  s.levels.push_back({100, 1, 5'000'000'000, 30, 1500, 40, 50, 3, -2, 9, "thêm"});
  s.levels.push_back({101, 2, 6000, 31, 1400, 41, 51, 4, 20, 10, ""});
  t.classes.push_back({"Trái đất", {s}});
  t.classes.push_back({"Velun", {}});
  return t;
}

// Fills only the members that the layout of this kind carries. The others have to stay at their
// defaults, because the round trip compares the whole value and decode cannot bring back what was
// not sent.
ItemTemplatePart itemPart(int8_t kind) {
  ItemTemplatePart p;
  p.version = 9;
  p.part = kind;
  const ItemTemplatePart::Template shirt{0, 1, "Áo vải", "mô tả  ", 3, 123456, 77, 157, true};
  const ItemTemplatePart::Template bean{6, 3, "Đậu", "", 0, 0, -1, -1, false};
  switch (kind) {
    case ItemTemplatePart::kOptions: p.options = {{"Tấn công +#", 0}, {"Phòng thủ +#$", 2}}; break;
    case ItemTemplatePart::kAll: p.templates = {shirt, bean}; break;
    case ItemTemplatePart::kRange:
      // A range goes out as a start and an end, the end one past the last id: start 30 with one
      // template gives 30 and 31.
      p.start = 30;
      p.templates = {bean};
      break;
    default: p.heads2Fr = {{542, 543}, {}, {560}}; break;
  }
  return p;
}

// Six records, empty ones included: the message carries no record count, and encode throws for
// five. Having none at all is allowed and leaves just the version byte, but decode must then be
// told so with false, since a lone version byte otherwise counts as a cut message.
GameData gameData() { return {2, {{1, 2, 3}, {}, {-1}, {0, 0}, {9, 8, 7, 6}, {5}}}; }

// ---------------------------------------------------------------- the table

struct Case {
  std::string name;
  Bytes bytes;
  std::function<bool(myReader&)> decodesToValue;
};

// The switches go to both encode and decode, because the bytes do not say how wide option ids and
// params are: read with other switches, a record with options would be misaligned from there on.
template <class M, class... Switches>
Case caseOf(std::string name, const M& value, Switches... sw) {
  return {std::move(name), value.encode(sw...), [value, sw...](myReader& r) { return M::decode(r, sw...) == value; }};
}

// The first switch makes option ids int16 instead of one byte, the second makes params 16 bits
// instead of an int32. The first also widens the option count of an item template part.
const ItemSwitches kWideIds{true, false}, kShortParams{false, true}, kBoth{true, true};

std::vector<Case> cases() {
  // Id 300 does not fit a one-byte id, so this list is used only with the first switch on. 65535
  // is the largest param that fits 16 bits, which lets the list pass with both switches too.
  ItemSlots wide = slots();
  wide.push_back(ItemRecord{5, 1, "", "", {{-1, 0}, {300, 65535}}});  // -1: an empty entry
  OwnCharacter wideOwn = ownCharacter();
  wideOwn.arrItemBag = wide;
  return {
      caseOf("notice", Notice{"Tài khoản hoặc mật khẩu không đúng"}),
      caseOf("empty notice", Notice{""}),
      caseOf("login wait", LoginWait{-300}),
      caseOf("quick-play account", QuickPlayAccount{"ao12345"}),
      caseOf("registration refused", RegistrationResult{false, "Tài khoản đã tồn tại"}),
      caseOf("registration ok", RegistrationResult{true, ""}),
      caseOf("data versions", DataVersions{2, -3, 127, -128, {0, 1000, 50'000'000'000}}),
      caseOf("data versions without levels", DataVersions{1, 1, 1, 1, {}}),
      caseOf("character list", CharacterList{{{100, "An", 64, 157, 158, 9'000'000'000}, {-1, "Bảo", -1, 0, 1, 0}}}),
      caseOf("empty character list", CharacterList{}),
      caseOf("create character", CreateCharacter{}),
      caseOf("own character", ownCharacter()),
      caseOf("own character, wide option ids", wideOwn, kWideIds),
      caseOf("own character, both switches", wideOwn, kBoth),
      caseOf("bag", Bag::whole(slots())),
      caseOf("empty bag", Bag::whole({})),
      caseOf("bag, short params", Bag::whole(slots()), kShortParams),
      caseOf("bag, wide ids", Bag::whole(wide), kWideIds),
      caseOf("bag quantity", Bag::quantityOf(-1, -7)),
      caseOf("bag kind without layout", Bag{5, {}, 0, 0}),
      caseOf("body", Body{0, 31, slots()}),
      caseOf("body, both switches", Body{0, -2, wide}, kBoth),
      caseOf("body kind without layout", Body{3, 0, {}}),
      caseOf("game data", gameData()),
      {"game data without records", GameData{-4, {}}.encode(),
       [](myReader& r) { return GameData::decode(r, false) == GameData{-4, {}}; }},
      caseOf("map templates", mapTemplates()),
      caseOf("skill templates", skillTemplates()),
      caseOf("item options", itemPart(ItemTemplatePart::kOptions)),
      caseOf("item options, int16 count", itemPart(ItemTemplatePart::kOptions), kWideIds),
      caseOf("all item templates", itemPart(ItemTemplatePart::kAll)),
      caseOf("item range", itemPart(ItemTemplatePart::kRange)),
      caseOf("empty item range", [] {
        // Clearing the templates leaves the start at 30, so the range goes out as 30 to 30.
        ItemTemplatePart p = itemPart(ItemTemplatePart::kRange);
        p.templates.clear();
        return p;
      }()),
      caseOf("two-frame heads", itemPart(ItemTemplatePart::kHeads2Fr)),
      caseOf("darts", DartTable{{{0, 1, 2, 3, {4, 5}, {}, {-6}, {7}, {{8, 9}, {}}, {{-10}}}, {1, 0, 0, 0, {}, {}, {}, {}, {}, {}}}}),
      caseOf("arrows", ArrowTable{{{1, {3200, 3201, -1}}, {2, {0, 0, 0}}}}),
      caseOf("effects", EffectTable{{{1, {{3000, -3, 4}, {3001, 0, 0}}}, {2, {}}}}),
      caseOf("no images", ImageTable{}),
      caseOf("images", ImageTable{{{2, 0, 32, 16, 16}, {0xFF, 0, 0, 0, 0}, {4, 240, 240, 16, 16}}}),
      caseOf("icon versions", IconVersions{{0, 1, -128, 127}}),
      caseOf("no icon versions", IconVersions{}),
      {"icon picture", IconPicture{2030, std::nullopt, {-119, 80, 78, 71}}.encode(),
       [](myReader& r) { return IconPicture::decode(r, false) == IconPicture{2030, std::nullopt, {-119, 80, 78, 71}}; }},
      {"sealed icon picture", IconPicture{5, "k3y", {1, 2, 3}}.encode(),
       [](myReader& r) { return IconPicture::decode(r, true) == IconPicture{5, "k3y", {1, 2, 3}}; }},
      caseOf("parts", PartTable{{{0, {{2000, 1, -1}, {2001, 0, 0}, {2002, 0, 0}}},
                                 {3, {{2010, 0, 0}, {2011, 5, 5}}},
                                 {2, std::vector<PartImage>(14, {2020, -1, 1})}}}),
      caseOf("skill paints", SkillPaintTable{{{0, 2, 1, {frame(1), frame(2)}, {frame(3)}}, {1111, 0, 0, {}, {}}}}),
  };
}

TEST(WireMessages, EveryMessageDecodesToWhatWasEncoded) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    myReader r(c.bytes);
    EXPECT_TRUE(c.decodesToValue(r));
    EXPECT_EQ(r.available(), 0) << "bytes left";
  }
}

TEST(WireMessages, EveryCutFailsWithAReadError) {
  for (const Case& c : cases()) {
    // A message without content, such as the one for creating a character, has no bytes, so this
    // loop does not run for it.
    for (size_t keep = 0; keep < c.bytes.size(); ++keep) {
      myReader r(std::span<const int8_t>(c.bytes).first(keep));
      EXPECT_THROW(c.decodesToValue(r), ReadError) << c.name << ", " << keep << " of " << c.bytes.size() << " bytes";
    }
  }
}

// ---------------------------------------------------------------- the bytes, spelled out

// Big-endian bytes written out by hand, so a layout and its decoder cannot agree on a
// mistake unnoticed.
TEST(WireMessages, CountsTheBytesCannotHoldAreRefusedBeforeReading) {
  using Decode = std::function<void(myReader&)>;
  // The decoders return different types; these wrappers drop the result so that they fit one table
  // column. Decoding starts after any sub-command: in {1, -1, 0, 0} for the map templates, 1 is
  // the version and -1 the count 255.
  const Decode list = [](myReader& r) { CharacterList::decode(r); };
  const Decode bag = [](myReader& r) { Bag::decode(r); };
  const Decode data = [](myReader& r) { GameData::decode(r); };
  const Decode maps = [](myReader& r) { MapTemplateSet::decode(r); };
  const Decode items = [](myReader& r) { ItemTemplatePart::decode(r); };
  const Decode parts = [](myReader& r) { PartTable::decode(r); };
  const Decode images = [](myReader& r) { ImageTable::decode(r); };
  // The game data row declares 0x7fffffff bytes with one behind it. An image takes 1 + 4 * 2 = 9
  // bytes, so two need 18 where the row has 9. The range row starts at 0xfffd, which is -3 as an
  // int16.
  const struct {
    const char* what;
    Bytes bytes;
    Decode decode;
  } bad[] = {
      {"100 characters in 4 bytes", {100, 0, 0, 0, 1}, list},
      {"255 bag slots in 2 bytes", {0, -1, -1, -1}, bag},
      {"a game data record of 2 GB", {1, 0x7f, -1, -1, -1, 0}, data},
      {"255 map names in 2 bytes", {1, -1, 0, 0}, maps},
      {"an item part of an unknown kind", {1, 101, 0, 0}, items},
      {"a negative item count", {1, 1, -1, -1}, items},
      {"a range from a negative id", {1, 2, -1, -3, 0, 0}, items},
      {"a part of an unknown type", {0, 1, 9, 0, 0, 0, 0}, parts},
      {"an image table of 2 entries in 9 bytes", Spell{}.i16(2).i8(0).i16(0).i16(0).i16(16).i16(16).b, images},
      {"a negative image count", {-1, -1}, images},
      {"32767 icon versions in 3 bytes", {0x7f, -1, 0, 0, 0}, [](myReader& r) { IconVersions::decode(r); }},
      {"an icon picture of 2 MB", Spell{}.i32(1).i32(2 << 20).b, [](myReader& r) { IconPicture::decode(r, false); }},
      {"an icon picture longer than its bytes", Spell{}.i32(1).i32(10).i8(1).b,
       [](myReader& r) { IconPicture::decode(r, false); }},
  };
  for (const auto& b : bad) {
    myReader r(b.bytes);
    EXPECT_THROW(b.decode(r), ReadError) << b.what;
  }
}

// Here a negative count is an empty list, not an error: -1 characters decodes to none. A bag
// message differs, as its count is unsigned: the same byte means 255 slots there and is refused
// when the bytes run out.
TEST(WireMessages, NegativeCountsMeanNoneWhereTheClientReadsThemSo) {
  const Bytes noCharacters = Spell{}.i8(-1).b;
  myReader list(noCharacters);
  EXPECT_TRUE(CharacterList::decode(list).characters.empty());
  // The 0 stands between the four versions and the level count; the count itself is the -5.
  const Bytes noLevels = Spell{}.i8(1).i8(2).i8(3).i8(4).i8(0).i8(-5).b;
  myReader versions(noLevels);
  EXPECT_EQ(DataVersions::decode(versions), (DataVersions{1, 2, 3, 4, {}}));
  // The own character's skills, bag, box and head table; its equipment count is unsigned.
  const Bytes own = Spell{}
                        .i32(1).i8(0).i8(0).i16(0).utf("K").i8(0).i8(0).i64(0).i16(0).i16(0).i8(0)
                        .i8(-1)                     // skills
                        .i64(0).i32(0).i32(0)
                        .i8(0).i8(-2).i8(-3)        // equipment, bag, box
                        .i16(-4)                    // head table
                        .i16(1).i16(2).i16(3).i8(0).i32(0).i8(0).i16(-1).i8(-1).i16(-1)
                        .b;
  myReader r(own);
  // The last three ids are not set: the bytes give -1 for each, and the comparison relies on -1
  // being their default.
  OwnCharacter want;
  want.charID = 1;
  want.cName = "K";
  want.infoMeCharId = {1, 2, 3};
  EXPECT_EQ(OwnCharacter::decode(r), want);
  // After a negative count the next field follows at once, so the reader ends exactly at the last
  // byte only if it took no entries for -1, -2, -3 and -4.
  EXPECT_EQ(r.available(), 0);
  // An item record's signed option count (bag and box of the own character).
  const Bytes noOptions = Spell{}.i16(5).i32(1).utf("").utf("").i8(-1).b;
  myReader item(noOptions);
  EXPECT_EQ(readItemRecord(item, {}, OptionCount::Signed), (ItemRecord{5, 1, "", "", {}}));
}

TEST(WireMessages, BytesAreTheLayouts) {
  struct Golden {
    const char* name;
    // payloadOf puts the sub-command in front where a message has one, encode does not: the first
    // item options row therefore starts with 8, 9 and the one that calls encode with 9.
    Bytes got, want;
  };
  // Two bag rows show the switches: without them option {22, 5} takes one byte and an int32, with
  // both on {-1, 60000} takes two 16-bit values, 60000 going out as 0xEA60. An empty slot is the
  // int16 -1 alone.
  const Golden golden[] = {
      {"notice", payloadOf(Notice{"ab"}), Spell{}.utf("ab").b},
      {"login wait", payloadOf(LoginWait{30}), Spell{}.i16(30).b},
      {"data versions", payloadOf(DataVersions{2, 3, 4, 5, {1000}}),
       Spell{}.i8(4).i8(2).i8(3).i8(4).i8(5).i8(0).i8(1).i64(1000).b},
      {"registration refused", payloadOf(RegistrationResult{false, "x"}), Spell{}.i8(0).utf("x").b},
      {"registration ok", payloadOf(RegistrationResult{true, ""}), Spell{}.i8(1).b},
      {"character list", payloadOf(CharacterList{{{7, "An", 64, 157, 158, 9}}}),
       Spell{}.i8(1).i32(7).utf("An").i16(64).i16(157).i16(158).i64(9).b},
      {"create character", payloadOf(CreateCharacter{}), {}},
      {"bag", payloadOf(Bag::whole({ItemRecord{12, 3, "i", "c", {{22, 5}}}, std::nullopt})),
       Spell{}.i8(0).i8(2).i16(12).i32(3).utf("i").utf("c").i8(1).i8(22).i32(5).i16(-1).b},
      {"bag, both switches", Bag::whole({ItemRecord{12, 3, "", "", {{-1, 60000}}}}).encode(kBoth),
       Spell{}.i8(0).i8(1).i16(12).i32(3).utf("").utf("").i8(1).i16(-1).i16(60000).b},
      {"bag quantity", payloadOf(Bag::quantityOf(4, 70000)), Spell{}.i8(2).i8(4).i32(70000).b},
      {"body", payloadOf(Body{0, 31, {std::nullopt}}), Spell{}.i8(0).i16(31).i8(1).i16(-1).b},
      {"game data", payloadOf(GameData{2, {{1}, {}, {}, {0, 0}, {}, {5, 6}}}),
       Spell{}.i8(2).i32(1).i8(1).i32(0).i32(0).i32(2).i8(0).i8(0).i32(0).i32(2).i8(5).i8(6).b},
      {"map templates", payloadOf(MapTemplateSet{1, {"M"}, {{"N", 1, 2, 3, {{"a"}}}}, {{4, "B", 99, 5, 6, -1}}}),
       Spell{}.i8(6).i8(1).i8(1).utf("M").i8(1).utf("N").i16(1).i16(2).i16(3).i8(1).i8(1).utf("a").i8(1).i8(4)
           .utf("B").i64(99).i8(5).i8(6).i8(-1).b},
      {"skill templates",
       payloadOf(SkillTemplateSet{3, {"o"}, {{"K", {{7, "S", 5, 1, 2, 321, "d", "t", {{100, 1, 8, 30, 1500, 40, 50, 3, -2, 9, "m"}}}}}}}),
       Spell{}.i8(7).i8(3).i8(1).utf("o").i8(1).utf("K").i8(1).i8(7).utf("S").i8(5).i8(1).i8(2).i16(321).utf("d")
           .utf("t").i8(1).i16(100).i8(1).i64(8).i16(30).i32(1500).i16(40).i16(50).i8(3).i16(-2).i16(9).utf("m").b},
      {"item options", payloadOf(ItemTemplatePart{9, 0, {{"o", 2}}, {}, 0, {}}),
       Spell{}.i8(8).i8(9).i8(0).i8(1).utf("o").i8(2).b},
      {"item options, int16 count", ItemTemplatePart{9, 0, {{"o", 2}}, {}, 0, {}}.encode(kWideIds),
       Spell{}.i8(9).i8(0).i16(1).utf("o").i8(2).b},
      {"item range", payloadOf(ItemTemplatePart{9, 2, {}, {{6, 3, "D", "", 1, 2, 3, 4, true}}, 30, {}}),
       Spell{}.i8(8).i8(9).i8(2).i16(30).i16(31).i8(6).i8(3).utf("D").utf("").i8(1).i32(2).i16(3).i16(4).i8(1).b},
      {"two-frame heads", payloadOf(ItemTemplatePart{9, 100, {}, {}, 0, {{542, 543}}}),
       Spell{}.i8(8).i8(9).i8(100).i16(1).i8(2).i16(542).i16(543).b},
      {"darts", DartTable{{{1, 2, 3, 4, {5}, {}, {}, {}, {{6}}, {}}}}.encode(),
       Spell{}.i16(1).i16(1).i16(2).i16(3).i16(4).i16(1).i16(5).i16(0).i16(0).i16(0).i16(1).i16(1).i16(6).i16(0).b},
      {"arrows", ArrowTable{{{1, {2, 3, 4}}}}.encode(), Spell{}.i16(1).i16(1).i16(2).i16(3).i16(4).b},
      {"effects", EffectTable{{{1, {{3000, -3, 4}}}}}.encode(), Spell{}.i16(1).i16(1).i8(1).i16(3000).i8(-3).i8(4).b},
      {"images", ImageTable{{{2, 0, 32, 16, 16}, {0xFF, 0, 0, 0, 0}}}.encode(),
       Spell{}.i16(2).i8(2).i16(0).i16(32).i16(16).i16(16).i8(-1).i16(0).i16(0).i16(0).i16(0).b},
      {"icon versions", payloadOf(IconVersions{{0, 7}}), Spell{}.i16(2).i8(0).i8(7).b},
      {"icon picture", payloadOf(IconPicture{2030, std::nullopt, {9, 8}}), Spell{}.i32(2030).i32(2).i8(9).i8(8).b},
      {"sealed icon picture", payloadOf(IconPicture{1, "ab", {9}}), Spell{}.i32(1).utf("ab").i32(1).i8(9).b},
      {"parts", PartTable{{{3, {{2010, 1, 2}, {2011, 3, 4}}}}}.encode(),
       Spell{}.i16(1).i8(3).i16(2010).i8(1).i8(2).i16(2011).i8(3).i8(4).b},
      {"skill paints", SkillPaintTable{{{5, 6, 7, {frame(1)}, {}}}}.encode(),
       Spell{}.i16(1).i16(5).i16(6).i8(7).i8(1).i8(1).i16(100).i16(99).i16(98).i16(97).i16(96).i16(95).i16(94)
           .i16(93).i16(92).i16(91).i16(90).i16(89).i8(0).b},
  };
  for (const Golden& g : golden) EXPECT_EQ(g.got, g.want) << g.name;

  // The own character, group by group, with an item in the bag (signed option count).
  OwnCharacter c;
  // Fields not set here go out at their defaults, which is where the zeros and the three -1 at the
  // end come from.
  c.charID = 1;
  c.cName = "K";
  c.skillIds = {14};
  c.arrItemBag = {ItemRecord{2, 1, "", "", {{3, 4}}}};
  c.heads = {{30, 300}};
  c.infoMeCharId = {1, 2, 3};
  // The lists differ in how they are counted: skills, equipment, bag and box in one byte, the head
  // table in an int16, and the three ids after it not at all.
  const Bytes want = Spell{}
                         .i8(0)  // sub-command
                         .i32(1).i8(0).i8(0).i16(0).utf("K").i8(0).i8(0).i64(0)
                         .i16(0).i16(0)
                         .i8(0)
                         .i8(1).i16(14)
                         .i64(0).i32(0).i32(0)
                         .i8(0)
                         .i8(1).i16(2).i32(1).utf("").utf("").i8(1).i8(3).i32(4)
                         .i8(0)
                         .i16(1).i16(30).i16(300)
                         .i16(1).i16(2).i16(3)
                         .i8(0).i32(0).i8(0)
                         .i16(-1).i8(-1).i16(-1)
                         .b;
  EXPECT_EQ(payloadOf(c), want);
}

TEST(WireMessages, CommandsAreTheClientsCodes) {
  EXPECT_EQ(code(Notice::kCommand), -26);
  EXPECT_EQ(code(LoginWait::kCommand), 122);
  EXPECT_EQ(code(QuickPlayAccount::kCommand), -101);
  EXPECT_EQ(code(RegistrationResult::kCommand), 1);
  EXPECT_EQ(code(CreateCharacter::kCommand), 2);
  EXPECT_EQ(code(CharacterList::kCommand), 0);
  EXPECT_EQ(code(OwnCharacter::kCommand), -30);
  EXPECT_EQ(code(Bag::kCommand), -36);
  EXPECT_EQ(code(Body::kCommand), -37);
  EXPECT_EQ(code(GameData::kCommand), -87);
  EXPECT_EQ(code(IconVersions::kCommand), -77);
  EXPECT_EQ(code(IconPicture::kCommand), -67);
  // These four share one command and are told apart by the sub-command that opens the payload: 4,
  // 6, 7 or 8.
  for (int8_t cmd : {code(DataVersions::kCommand), code(MapTemplateSet::kCommand), code(SkillTemplateSet::kCommand),
                     code(ItemTemplatePart::kCommand)})
    EXPECT_EQ(cmd, -28);
  // The framing has its own constant for the key command, and the two have to agree.
  EXPECT_EQ(net::kKeyCommand, code(Cmd::Key));
}

TEST(WireMessages, ValuesTheLayoutCannotCarryAreRefused) {
  CharacterList many;
  // Sizes here are one past what the count can hold: a signed byte ends at 127, an unsigned one at
  // 255, an int16 at 32767. Cut to its byte, a count of 256 would go out as 0, and the reader
  // would take the names for the fields that follow.
  many.characters.resize(128);
  MapTemplateSet names;
  names.mapNames.resize(256);
  OwnCharacter heads;
  heads.heads.resize(32768);
  ItemTemplatePart unknown;
  unknown.part = 101;
  ItemTemplatePart negative = itemPart(ItemTemplatePart::kRange);
  negative.start = -1;
  ItemTemplatePart pastIds = itemPart(ItemTemplatePart::kRange);
  // With one template the end would be 32767 + 1 = 32768, past an int16, although the start itself
  // fits.
  pastIds.start = 32767;
  // The lambdas that use these locals hold them by reference and run only in the loop below, so
  // they see the values of that moment. Changing pastIds has to wait until the loop is over.
  const std::vector<std::pair<const char*, std::function<void()>>> refused = {
      {"a text of 32768 bytes", [] { Notice{std::string(32768, 'x')}.encode(); }},
      {"128 characters", [&] { many.encode(); }},
      {"256 map names", [&] { names.encode(); }},
      {"32768 heads", [&] { heads.encode(); }},
      {"128 power levels", [] { DataVersions{0, 0, 0, 0, std::vector<int64_t>(128)}.encode(); }},
      {"five game data records", [] { GameData{0, std::vector<Bytes>(5)}.encode(); }},
      {"an item part without a layout", [&] { unknown.encode(); }},
      {"a range from -1", [&] { negative.encode(); }},
      {"a range past the int16 ids", [&] { pastIds.encode(); }},
      {"a body part with two pictures", [] { PartTable{{{1, {{1, 0, 0}, {2, 0, 0}}}}}.encode(); }},
      {"option id 256 in a byte", [] { Bag::whole({ItemRecord{1, 1, "", "", {{256, 1}}}}).encode(); }},
      {"param 65536 in 16 bits", [] { Bag::whole({ItemRecord{1, 1, "", "", {{1, 65536}}}}).encode(kShortParams); }},
      {"negative template id", [] { Bag::whole({ItemRecord{-2, 1, "", "", {}}}).encode(); }},
      {"256 bag slots", [] { Bag::whole(ItemSlots(256)).encode(); }},
      {"32768 icon versions", [] { IconVersions{Bytes(32768)}.encode(); }},
      {"an icon picture over 1 MB", [] { IconPicture{1, std::nullopt, Bytes((1 << 20) + 1)}.encode(); }},
      {"128 box slots", [] {
         // The character's own box is counted in a signed byte and ends at 127 slots, where a bag
         // message holds 255.
         OwnCharacter c;
         c.arrItemBox.resize(128);
         c.encode();
       }},
  };
  for (const auto& [what, encode] : refused) EXPECT_THROW(encode(), std::length_error) << what;
  // The limits themselves go out.
  EXPECT_NO_THROW(Notice{std::string(32767, 'x')}.encode());
  EXPECT_NO_THROW(Bag::whole(ItemSlots(255)).encode());
  // One lower, the end is 32767, the last value an int16 holds.
  pastIds.start = 32766;
  EXPECT_NO_THROW(pastIds.encode());
}

// A sealed picture opens with its key only, and not once a byte of it changed.
TEST(WireMessages, SealedIconPicturesOpenWithTheirKeyAndUnchanged) {
  const Bytes png = {-119, 80, 78, 71, 13, 10, 26, 10, 1, 2, 3};
  // Sealed bytes differ from call to call, so there are no fixed bytes to compare with: the test
  // keeps one result and opens that.
  const Bytes sealed = sealIconPicture("a1b2", png);
  EXPECT_NE(sealed, png);
  EXPECT_EQ(openIconPicture("a1b2", sealed), png);
  // A key that differs in one character gives an empty result, not an exception and not scrambled
  // bytes.
  EXPECT_FALSE(openIconPicture("a1b3", sealed));
  for (size_t i = 0; i < sealed.size(); ++i) {
    Bytes bent = sealed;
    // Flips the lowest bit of one byte in a fresh copy, so each position is shown to matter by
    // itself, whichever part of the sealed bytes it belongs to.
    bent[i] = static_cast<int8_t>(bent[i] ^ 1);
    EXPECT_FALSE(openIconPicture("a1b2", bent)) << "byte " << i;
  }
  EXPECT_FALSE(openIconPicture("a1b2", Bytes(27)));
  EXPECT_FALSE(openIconPicture("a1b2", {}));
  // A fresh nonce each time: one picture never seals to the same bytes twice.
  EXPECT_NE(sealIconPicture("a1b2", png), sealed);
}

}  // namespace
}  // namespace rs::smsg
