// The map messages (wire/MapMessages.h, wire/MobMessages.h): each decodes back to what was
// encoded, every cut of it fails cleanly, the bytes are those written out here by hand, and
// what a layout cannot carry is refused when encoding.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "wire/MapMessages.h"
#include "wire/MobMessages.h"
#include "wire/PlayMessages.h"
#include "Spell.h"

namespace rs::smsg {
namespace {

using Bytes = std::vector<int8_t>;

// Exits and mobs come in pairs whose flags are reversed, so two swapped flags show up when the
// decoded map is compared. The byte test does not use this map; it builds a smaller one of its
// own.
MapInfo arrival() {
  MapInfo m;
  m.mapID = 200;  // above 127: the id is unsigned
  m.planetID = 1;
  m.tileID = 2;
  m.bgID = 1;
  m.typeMap = -1;
  m.mapName = "Làng Sương Mù";
  m.zoneID = 3;
  m.body.x = 972;
  m.body.y = 240;
  m.body.exits = {{0, 144, 30, 240, false, false, "Bờ hồ Velun"}, {960, 200, 984, 240, true, true, "Nhà Velun"}};
  // 9'000'000'000 needs more than 32 bits, so a decoder that narrowed the field to an int32 would
  // lose it. The second mob reverses each flag of the first.
  m.body.mobs = {{false, true, false, true, false, 2, 1, 800, 3, 9'000'000'000, 400, 150, 5, 0, false},
                 {true, false, true, false, true, 6, -1, 0, 10, 1'500'000, 1320, 240, 0, 2, true}};
  m.body.unused = 7;
  m.body.npcs = {{1, 250, 240, 1, 2300}};
  // The last number travels only with kAuraOwner. The first item therefore has to keep 0 there:
  // another value would not be written, and the decoded map would not compare equal.
  m.body.items = {{5, 23, 100, 240, -1, 0}, {6, 24, 110, 240, MapItem::kAuraOwner, 40}};
  m.body.decorations = {{12, 3, 10}, {11, 40, 10}};
  m.body.settings = {{"beff", "2"}, {"eff", "1.2.100.200.-1.1"}};
  m.body.bgType = 1;
  m.body.arrival = MapInfo::kTeleport;
  m.isMapDouble = 1;
  return m;
}

FrameSheet sheet() {
  FrameSheet s;
  // 200, 240 and 255 lie above 127. In form 0 a corner and a size take one byte per number, and a
  // signed read would turn 200 into -56.
  s.pieces = {{0, 0, 0, 28, 24}, {1, 28, 0, 28, 24}, {2, 200, 240, 255, 1}};
  s.frames = {{{-14, -24, 0}}, {{-14, -24, 1}, {-3, -30, 2}}, {}};
  s.sequence = {0, 1, 0, -1};
  return s;
}

// The frame sheet goes in already encoded, as plain bytes with a length, so it is encoded in the
// same form 0 that is set beside it: the sheet's own bytes do not tell which form they have.
// Animations are added for kinds 1 and 2 only, since encode throws for kind 0 with a list.
MonsterGraphics graphics(int8_t kind) {
  MonsterGraphics g;
  g.templateId = 6;
  g.form = 0;
  g.frames = sheet().encode(0);
  g.png = {-119, 80, 78, 71};
  g.kind = kind;
  if (kind == 1 || kind == 2) g.bossAnimations = {{0, 1}, {}, {4, 5, 4}};
  return g;
}

struct Case {
  std::string name;
  Bytes bytes;
  std::function<bool(myReader&)> decodesToValue;
};

// The closure keeps a copy of the value, because many of the messages passed in are temporaries
// that are gone before a test runs it. It lets exceptions from decode through, which the cut test
// relies on.
template <class M>
Case caseOf(std::string name, const M& value) {
  return {std::move(name), value.encode(), [value](myReader& r) { return M::decode(r) == value; }};
}

// A sheet needs its own helper because decode must be told the form that encode used.
Case sheetCase(std::string name, const FrameSheet& s, int8_t form) {
  return {std::move(name), s.encode(form), [s, form](myReader& r) { return FrameSheet::decode(r, form) == s; }};
}

std::vector<Case> cases() {
  MapInfo empty;
  empty.mapName = "";
  return {
      caseOf("map arrival", arrival()),
      caseOf("map arrival with nothing on the map", empty),
      caseOf("grid", MapGrid{3, 2, {0, 1, 255, 128, 7, 0}}),
      caseOf("empty grid", MapGrid{0, 0, {}}),
      caseOf("tile data", TileData{{{{14, {1, 2, 3}}, {2 | 1024, {11}}, {-1, {}}}, {}, {{64, {12, 13, -5}}}}}),
      caseOf("decoration templates", DecorationTemplates{{{0, 2, -8, -72, {{0, -3}, {1, -3}, {-1, 0}}}, {19, 1, -20, 0, {}}}}),
      caseOf("decoration versions", DecorationVersions{{1, 0, -1, 127}}),
      caseOf("decoration picture", DecorationPicture{22, {-119, 80, 78, 71, 13, 10}}),
      sheetCase("frame sheet, classic", sheet(), 0),
      sheetCase("frame sheet, wide corners", [] {
        // 1000 and -2 do not fit an unsigned byte, so this piece can go out only in a form with
        // wider corners; form 0 would refuse it.
        FrameSheet s = sheet();
        s.pieces.push_back({3, 1000, -2, 10, 10});
        return s;
      }(), 2),
      caseOf("information line", InfoLine{"Bạn nhận được 10 vàng"}),
      caseOf("task", TaskInfo{3, 1, "Nhiệm vụ", "Chi tiết", {{"Đi gặp ông", 0, 21, "#Chào con"}, {"", 2, 0, ""}}, 4, {-1, 5}}),
      caseOf("task without steps", TaskInfo{0, 0, "", "", {}, 0, {}}),
      caseOf("task progress", TaskProgress{-3}),
      caseOf("zone list", ZoneList{{{0, 3, 50}, {1, 0, 50}, {2, 300, -1}}}),
      caseOf("no zones", ZoneList{}),
      caseOf("monster pictures", graphics(0)),
      caseOf("boss pictures", graphics(2)),
  };
}

TEST(MapMessages, EveryMessageDecodesToWhatWasEncoded) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    myReader r(c.bytes);
    EXPECT_TRUE(c.decodesToValue(r));
    // Equality alone would miss bytes that encode wrote and decode left behind.
    EXPECT_EQ(r.available(), 0);
  }
}

// Cuts each message at every length from 0 to one byte short of whole. This suits only layouts
// whose last byte is required: a decoder that took a missing tail as optional would return a value
// here instead of throwing.
TEST(MapMessages, EveryCutFailsWithAReadError) {
  for (const Case& c : cases())
    for (size_t keep = 0; keep < c.bytes.size(); ++keep) {
      myReader r(std::span<const int8_t>(c.bytes).first(keep));
      EXPECT_THROW(c.decodesToValue(r), ReadError) << c.name << ", " << keep << " of " << c.bytes.size() << " bytes";
    }
}

TEST(MapMessages, BytesAreTheLayouts) {
  MapInfo small;
  small.mapID = 21;
  small.tileID = 1;
  small.mapName = "N";
  small.body.x = 300;
  small.body.y = 240;
  small.body.exits = {{930, 144, 960, 240, false, true, "L"}};
  small.body.mobs = {{false, false, false, false, true, 4, 2, 5000, 5, 6000, 700, 150, 5, 1, true}};
  small.body.npcs = {{1, 480, 240, 13, 2300}};
  small.body.items = {{9, 23, 10, 20, MapItem::kAuraOwner, 33}, {8, 24, 1, 2, 42, 99}};  // r only for -2
  small.body.decorations = {{4, 12, 10}};
  small.body.settings = {{"k", "v"}};
  small.body.bgType = 2;
  small.body.arrival = MapInfo::kAppear;
  // Reads in wire order. Exits, mobs, NPCs and items are counted in one byte, decorations and
  // settings in two. Item 9 belongs to kAuraOwner, so i32(-2) is followed by i16(33); item 8 has
  // 42 there, so its record ends at once and its 99 appears nowhere.
  const Bytes want = Spell{}
                         .i8(21).i8(0).i8(1).i8(0).i8(0).utf("N").i8(0)
                         .i16(300).i16(240)
                         .i8(1).i16(930).i16(144).i16(960).i16(240).i8(0).i8(1).utf("L")
                         .i8(1).i8(0).i8(0).i8(0).i8(0).i8(1).i8(4).i8(2).i64(5000).i8(5).i64(6000).i16(700).i16(150)
                         .i8(5).i8(1).i8(1)
                         .i8(0)
                         .i8(1).i8(1).i16(480).i16(240).i8(13).i16(2300)
                         .i8(2).i16(9).i16(23).i16(10).i16(20).i32(-2).i16(33).i16(8).i16(24).i16(1).i16(2).i32(42)
                         .i16(1).i16(4).i16(12).i16(10)
                         .i16(1).utf("k").utf("v")
                         .i8(2).i8(2)
                         .i8(0)
                         .b;
  EXPECT_EQ(payloadOf(small), want);
  // payloadOf puts the sub-code 10 ahead of what encode gives; decode starts after it, at the
  // sides.
  EXPECT_EQ(payloadOf(MapGrid{2, 1, {5, 200}}), Spell{}.i8(10).i8(2).i8(1).i8(5).i8(200).b);
  EXPECT_EQ(payloadOf(TileData{{{{14, {1, 2}}}}}), Spell{}.i8(1).i8(1).i32(14).i8(2).i8(1).i8(2).b);
  EXPECT_EQ(payloadOf(DecorationTemplates{{{7, 2, -4, -80, {{0, -4}}}}}),
            Spell{}.i16(1).i16(7).i8(2).i16(-4).i16(-80).i8(1).i8(0).i8(-4).b);
  EXPECT_EQ(payloadOf(DecorationVersions{{3, 4}}), Spell{}.i16(2).i8(3).i8(4).b);
  EXPECT_EQ(payloadOf(DecorationPicture{5, {1, 2}}), Spell{}.i16(5).i32(2).i8(1).i8(2).b);
  FrameSheet one;
  one.pieces = {{0, 200, 1, 28, 24}};
  one.frames = {{{-14, -24, 0}}};
  one.sequence = {0};
  const Bytes classic = Spell{}.i8(1).i8(0).i8(200).i8(1).i8(28).i8(24).i16(1).i8(1).i16(-14).i16(-24).i8(0).i16(1).i16(0).b;
  EXPECT_EQ(one.encode(0), classic);
  // Form 3 widens only the corner: 200 and 1 become int16 while 28 and 24 stay bytes, so a piece
  // takes 7 bytes instead of 5.
  EXPECT_EQ(one.encode(3), Spell{}.i8(1).i8(0).i16(200).i16(1).i8(28).i8(24).i16(1).i8(1).i16(-14).i16(-24).i8(0)
                               .i16(1).i16(0).b);
  MonsterGraphics g{3, 0, {9}, {8, 7}, 1, {{2}}};
  EXPECT_EQ(payloadOf(g), Spell{}.i8(3).i8(0).i32(1).i8(9).i32(2).i8(8).i8(7).i8(1).i8(1).i8(1).i8(2).b);
  // The counts per step, here just the 12, have no length of their own: a reader takes their
  // number from the step count sent earlier.
  EXPECT_EQ(payloadOf(TaskInfo{7, 2, "A", "B", {{"s", 1, 300, "c"}}, 9, {12}}),
            Spell{}.i16(7).i8(2).utf("A").utf("B").i8(1).utf("s").i8(1).i16(300).utf("c").i16(9).i16(12).b);
  EXPECT_EQ(payloadOf(TaskProgress{258}), Spell{}.i16(258).b);
  EXPECT_EQ(payloadOf(ZoneList{{{2, 7, 40}}}), Spell{}.i8(1).i8(2).i16(7).i16(40).b);
  EXPECT_EQ(code(ZoneList::kCommand), 29);
  EXPECT_EQ(payloadOf(InfoLine{"x"}), Spell{}.utf("x").b);
  EXPECT_TRUE(payloadOf(MapChangeBegins{}).empty());
  EXPECT_TRUE(payloadOf(NextTaskStep{}).empty());
  EXPECT_EQ(code(MapChangeBegins::kCommand), -22);
  EXPECT_EQ(code(InfoLine::kCommand), -25);
  EXPECT_EQ(code(TaskInfo::kCommand), 40);
  EXPECT_EQ(code(NextTaskStep::kCommand), 41);
  EXPECT_EQ(code(TaskProgress::kCommand), 43);
  // A task's counts go one per step: a mismatch is not sent.
  EXPECT_THROW((TaskInfo{1, 0, "", "", {{"a", 0, 0, ""}}, 0, {}}.encode()), std::length_error);
  EXPECT_EQ(MapInfo::kCommand, Cmd::MapInfo);
  EXPECT_EQ(code(MapInfo::kCommand), -24);
  EXPECT_EQ(code(TileData::kCommand), -82);
  EXPECT_EQ(code(DecorationTemplates::kCommand), -31);
  EXPECT_EQ(code(DecorationVersions::kCommand), -93);
  EXPECT_EQ(code(DecorationPicture::kCommand), -32);
  EXPECT_EQ(code(MonsterGraphics::kCommand), 11);
  EXPECT_EQ(code(MapGrid::kCommand), -28);
  EXPECT_EQ(code(MapGrid::kSub), 10);
}

TEST(MapMessages, BadCountsAndSizesAreRefused) {
  using Decode = std::function<void(myReader&)>;
  // MapBody::decode starts at x and y, hence the two int16 zeros before each bad count. The grid
  // {100, 100, 0, 0} asks for 100 * 100 = 10000 tiles with 2 bytes left.
  const struct {
    const char* what;
    Bytes bytes;
    Decode decode;
  } bad[] = {
      {"a negative grid side", {-1, 2}, [](myReader& r) { MapGrid::decode(r); }},
      {"a grid larger than the bytes", {100, 100, 0, 0}, [](myReader& r) { MapGrid::decode(r); }},
      {"a negative exit count", Spell{}.i16(0).i16(0).i8(-1).b, [](myReader& r) { MapBody::decode(r); }},
      {"100 monsters in 3 bytes", Spell{}.i16(0).i16(0).i8(0).i8(100).i8(0).i8(0).b,
       [](myReader& r) { MapBody::decode(r); }},
      {"a picture of 2 GB", Spell{}.i16(1).i32(0x7fffffff).i8(0).b, [](myReader& r) { DecorationPicture::decode(r); }},
      {"a negative sheet length", Spell{}.i8(1).i8(0).i32(-5).b, [](myReader& r) { MonsterGraphics::decode(r); }},
  };
  for (const auto& b : bad) {
    myReader r(b.bytes);
    EXPECT_THROW(b.decode(r), ReadError) << b.what;
  }

  const struct {
    const char* what;
    std::function<void()> encode;
  } refused[] = {
      {"a grid of other size than its sides", [] { MapGrid{3, 3, {1, 2}}.encode(); }},
      {"128 exits", [] {
         // An exit count is a signed byte: 128 would arrive as -128, which decode refuses as
         // negative, so encoding has to stop at 127.
         MapInfo m;
         m.body.exits.resize(128);
         m.encode();
       }},
      {"a classic piece beyond a byte", [] {
         FrameSheet s;
         // A corner byte ends at 255, so 256 is the first value it cannot hold; cut to 8 bits it
         // would arrive as 0.
         s.pieces = {{0, 256, 0, 1, 1}};
         s.encode(0);
       }},
      {"boss animations of an ordinary kind", [] { MonsterGraphics{0, 0, {}, {}, 0, {{1}}}.encode(); }},
  };
  for (const auto& r : refused) EXPECT_THROW(r.encode(), std::length_error) << r.what;
}

}  // namespace
}  // namespace rs::smsg
