/*
 * Checks how template payloads become tables and how those tables survive a restart. The builders
 * encode small payloads with the wire structs; the decoder tests hand the bytes to the decode
 * functions and compare field by field, and the later tests patch or cut the same bytes. The
 * StoredTemplates tests send them through the apply functions of Templates, which fill the tables
 * of the current instance and store records through Rms. Such a test needs its instance made and
 * an InstanceScope opened before it calls Templates or Rms. Item data comes in parts, and part 2
 * goes last because it is the one that stores the version.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "base/ClientInstance.h"
#include "store/Rms.h"
#include "wire/myReader.h"
#include "wire/TemplateMessages.h"
#include "wire/myWriter.h"
#include "platform/Paths.h"
#include "platform/Thread.h"
#include "world/Item.h"
#include "world/Templates.h"
#include "../support/Bytes.h"
#include "../support/TempDataDir.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<int8_t>;

using test::bytesOf;

// ---------------------------------------------------------------- payload builders
// Built with the wire layouts; the odd values (200 names, a monster HP above 2^32, trailing
// spaces) are there to catch a decoder that narrows or trims.

Bytes skillPayload(int8_t version) {
  // The bytes start with the version, then the count of option names at index 1; the failure tests
  // overwrite that count byte.
  smsg::SkillTemplateSet t{version, {"Giảm #%", "Tăng #"}, {}};
  smsg::SkillTemplateSet::Skill sk{7, "Chưởng", 5, 1, 1, 321, "dam", "một hai ba", {}};  // type 1: attack
  // The levels differ only in id, point and required power (100, 1, 5000 and 101, 2, 5001), so a
  // decoder that mixes them up is seen in the second one.
  for (int l = 0; l < 2; ++l)
    sk.levels.push_back({static_cast<int16_t>(100 + l), static_cast<int8_t>(l + 1), 5000 + l, 30, 1500, 40, 50, 3,
                         -2, 9, "thêm"});
  t.classes.push_back({"Lớp A", {sk}});
  return t.encode();
}

Bytes mapPayload(int8_t version) {
  smsg::MapTemplateSet t;
  t.version = version;
  // As a signed byte 200 would read as -56, so the size check in the decoder test fails if the
  // sign is kept.
  for (int i = 0; i < 200; ++i) t.mapNames.push_back("Làng " + std::to_string(i));  // the count is unsigned
  t.npcs.push_back({"Ông già", 1, 2, 3, {{"Nói chuyện"}, {}}});
  // The HP is 4294967303; a decoder that kept only 32 bits would return 7.
  t.mobs.push_back({4, "Khủng long", (int64_t{1} << 32) + 7, 2, 3, -1});
  return t.encode();
}

// A template carries no id on the wire. The decoder gives it one from its place in the part, which
// is why the tests check ids that are not set here.
smsg::ItemTemplatePart::Template itemTemplate(int type, const std::string& name) {
  // The description is kept exactly, trailing spaces included.
  return {static_cast<int8_t>(type), 1, name, "mô tả  ", 3, 123456, 77, -1, true};
}

// Every item part begins with the version and the kind, one byte each, so its own data starts at
// index 2, the place the failure tests patch.
smsg::ItemTemplatePart itemPart(int8_t version, int8_t kind) {
  smsg::ItemTemplatePart p;
  p.version = version;
  p.part = kind;
  return p;
}

// shortCount switches to the wide count, needed above 255 options, and the decoder must then be
// told the same. Types cycle through 0, 1, 2, so option 5 has type 5 % 3 = 2.
Bytes itemPart0(int8_t version, int n, bool shortCount = false) {
  smsg::ItemTemplatePart p = itemPart(version, smsg::ItemTemplatePart::kOptions);
  for (int i = 0; i < n; ++i) p.options.push_back({"Tấn công +#$", static_cast<int8_t>(i % 3)});
  return p.encode({shortCount, false});
}

// The parts hold the templates in order from id 0: itemPart1(v, 3) gives ids 0, 1 and 2, and a
// following range has to start at 3.
Bytes itemPart1(int8_t version, int n) {
  smsg::ItemTemplatePart p = itemPart(version, smsg::ItemTemplatePart::kAll);
  for (int i = 0; i < n; ++i) p.templates.push_back(itemTemplate(i % 7, "Áo " + std::to_string(i)));
  return p.encode();
}

// The range is half open: 10 to 12 carries two templates, ids 10 and 11, and an equal start and
// end carries none.
Bytes itemPart2(int8_t version, int start, int end) {
  smsg::ItemTemplatePart p = itemPart(version, smsg::ItemTemplatePart::kRange);
  p.start = static_cast<int16_t>(start);
  for (int i = start; i < end; ++i) p.templates.push_back(itemTemplate(6, "Đậu " + std::to_string(i)));
  return p.encode();
}

// The second row is empty, so each row has to be read with its own length.
Bytes itemPart100(int8_t version) {
  smsg::ItemTemplatePart p = itemPart(version, smsg::ItemTemplatePart::kHeads2Fr);
  p.heads2Fr = {{10, 11}, {}};
  return p.encode();
}

// Record i holds i bytes: 10i, 10i + 1, ...
Bytes dataPayload(int8_t version) {
  smsg::GameData d{version, {}};
  // Record 0 is empty and the lengths all differ, so a wrong length shifts every later record.
  // Record 5, the bytes 50 to 54, is the one the store test finds again as TV_skill.
  for (int i = 0; i < 6; ++i) {
    d.records.emplace_back();
    for (int j = 0; j < i; ++j) d.records.back().push_back(static_cast<int8_t>(i * 10 + j));
  }
  return d.encode();
}

// ---------------------------------------------------------------- pure decoders

TEST(ItemOptionTest, ThousandsIdsTextsAndValidity) {
  std::vector<ItemOptionTemplate> opts;
  // Ids 0 to 59 exist, enough for the highest shown id below, 47. Id 500 further down has no
  // entry.
  for (int i = 0; i < 60; ++i) opts.push_back({i, "Op" + std::to_string(i) + " +#$", 0});
  struct Case { int id; int32_t param; int shownId; int32_t shownParam; };
  // Some ids stand for another option counted in thousands: 22 with 5 becomes option 6 with 5000,
  // and 252 with 1 becomes option 47 with 1000. The last case, plain id 6, must pass through
  // unchanged.
  for (const Case c : {Case{22, 5, 6, 5000}, Case{23, 2, 7, 2000}, Case{251, 3, 0, 3000},
                       Case{252, 1, 47, 1000}, Case{6, 5, 6, 5}}) {
    const ItemOption o(c.id, c.param, opts);
    EXPECT_EQ(o.optionTemplateId, c.shownId) << c.id;
    EXPECT_EQ(o.param, c.shownParam) << c.id;
    ASSERT_TRUE(o.optionTemplate) << c.id;
    EXPECT_EQ(o.optionTemplate->id, c.shownId);
  }
  const ItemOption o(22, 5, opts);
  EXPECT_EQ(o.getOptionString(), "Op6 +5000$");
  // The colour text keeps the # unfilled and drops the $, while the option string fills the # and
  // keeps the $.
  EXPECT_EQ(o.getOptiongColor(), "Op6 +#");
  // 3000000 times 1000 is 3000000000, above the int32 limit of 2147483647.
  EXPECT_EQ(ItemOption(22, 3000000, opts).param, INT32_MAX);  // saturates, no overflow

  // 21 and 22, 101 and 102, 199 and 200 are neighbours with opposite answers, so these two lists
  // pin both sides of each edge.
  for (int id : {21, 34, 35, 36, 57, 58, 72, 102, 107, 200}) EXPECT_FALSE(ItemOption(id, 1, opts).IsValidOption()) << id;
  for (int id : {0, 1, 22, 47, 101, 199}) EXPECT_TRUE(ItemOption(id, 1, opts).IsValidOption()) << id;

  // A missing template is no error: the option is still built, and its text is empty.
  const ItemOption unknown(500, 1, opts);
  EXPECT_FALSE(unknown.optionTemplate);
  EXPECT_EQ(unknown.getOptionString(), "");

  // One record is a 16-bit id and a 32-bit param. The read applies the same thousands rule as the
  // constructor, so 4 comes back as 4000, and a second read starts at the end of the data.
  myWriter w;
  w.writeShort(22);
  w.writeInt(4);
  Bytes b = bytesOf(w);
  myReader r(b);
  auto read = readItemOption(r, opts);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->param, 4000);
  EXPECT_FALSE(readItemOption(r, opts));  // past the end yields nothing
}

TEST(DecodeSkills, ReadsClassesTemplatesAndLevelsInOrder) {
  const Bytes p = skillPayload(9);
  std::vector<std::string> seen;
  // The splitter notes each text it gets, which proves below that it is called once, with the
  // whole description, and that its lines are used as returned.
  auto d = decodeSkills(p, [&](const std::string& s) {
    seen.push_back(s);
    return std::vector<std::string>{"một", "hai ba"};
  });
  ASSERT_TRUE(d.ok()) << d.error;
  const SkillTables& t = *d.value;
  EXPECT_EQ(t.version, 9);
  ASSERT_EQ(t.sOptionTemplates.size(), 2u);
  EXPECT_EQ(t.sOptionTemplates[1].id, 1);
  EXPECT_EQ(t.sOptionTemplates[1].name, "Tăng #");
  ASSERT_EQ(t.nClasss.size(), 1u);
  EXPECT_EQ(t.nClasss[0].name, "Lớp A");
  ASSERT_EQ(t.nClasss[0].skillTemplates.size(), 1u);
  const SkillTemplate& st = t.nClasss[0].skillTemplates[0];
  EXPECT_EQ(st.id, 7);
  EXPECT_EQ(st.name, "Chưởng");
  EXPECT_EQ(st.maxPoint, 5);
  EXPECT_EQ(st.manaUseType, 1);
  EXPECT_TRUE(st.isAttackSkill());
  EXPECT_FALSE(st.isBuffToPlayer());
  EXPECT_EQ(st.iconId, 321);
  EXPECT_EQ(st.damInfo, "dam");
  EXPECT_EQ(st.descriptionText, "một hai ba");
  EXPECT_EQ(seen, std::vector<std::string>{"một hai ba"});
  EXPECT_EQ(st.description, (std::vector<std::string>{"một", "hai ba"}));
  ASSERT_EQ(st.skills.size(), 2u);
  // The second level is checked because its id, point and power differ from the first, so reading
  // the first level twice would fail.
  const Skill& s = st.skills[1];
  EXPECT_EQ(s.skillId, 101);
  EXPECT_EQ(s.point, 2);
  EXPECT_EQ(s.powRequire, 5001);
  EXPECT_EQ(s.manaUse, 30);
  EXPECT_EQ(s.coolDown, 1500);
  EXPECT_EQ(s.dx, 40);
  EXPECT_EQ(s.dy, 50);
  EXPECT_EQ(s.maxFight, 3);
  EXPECT_EQ(s.damage, -2);
  EXPECT_EQ(s.price, 9);
  EXPECT_EQ(s.moreInfo, "thêm");
  // The wire level has no template id; the decoder copies it from the enclosing template, here 7.
  EXPECT_EQ(s.templateId, 7);
  // The skills are also kept in one table by skill id, and both places must hold equal values.
  ASSERT_EQ(t.skills.size(), 2u);
  EXPECT_EQ(t.skills.at(101), s);

  // Without a splitter the description is one line.
  EXPECT_EQ(decodeSkills(p).value->nClasss[0].skillTemplates[0].description, std::vector<std::string>{"một hai ba"});

  // The narrow width of 100 comes from either argument: 128 as the first gives it even with 400 as
  // the second, and with 320 as the first, the step from 208 to 209 in the second moves the width
  // to 130.
  EXPECT_EQ(skillDescriptionWidth(128, 400), 100);
  EXPECT_EQ(skillDescriptionWidth(320, 208), 100);
  EXPECT_EQ(skillDescriptionWidth(320, 209), 130);
}

TEST(DecodeMapTemplates, ReadsNamesNpcsAndMonsters) {
  auto d = decodeMapTemplates(mapPayload(4));
  ASSERT_TRUE(d.ok()) << d.error;
  EXPECT_EQ(d.value->version, 4);
  ASSERT_EQ(d.value->mapNames.size(), 200u);
  EXPECT_EQ(d.value->mapNames[199], "Làng 199");
  ASSERT_EQ(d.value->npcTemplates.size(), 1u);
  const NpcTemplate& n = d.value->npcTemplates[0];
  EXPECT_EQ(n.name, "Ông già");
  EXPECT_EQ(n.legId, 3);
  // The empty second menu must stay as an empty row; dropping it would shift the menus after it.
  EXPECT_EQ(n.menu, (std::vector<std::vector<std::string>>{{"Nói chuyện"}, {}}));
  ASSERT_EQ(d.value->mobTemplates.size(), 1u);
  const MobTemplate& m = d.value->mobTemplates[0];
  EXPECT_EQ(m.type, 4);
  EXPECT_EQ(m.name, "Khủng long");
  // This value is far below 2^53, so a double holds it exactly and the equality is fair.
  EXPECT_EQ(m.hp, 4294967303.0);
  EXPECT_EQ(m.dartType, -1);
}

TEST(DecodeItemPart, EachPartKind) {
  // The first switch widens the option count to 16 bits; the 300 options below would wrap to 44 in
  // a byte.
  const ItemReadOptions byteIds{}, shortIds{true, false};
  auto p0 = decodeItemPart(itemPart0(3, 200), byteIds);
  ASSERT_TRUE(p0.ok()) << p0.error;
  EXPECT_EQ(p0.value->part, 0);
  ASSERT_EQ(p0.value->options.size(), 200u);  // unsigned byte count
  EXPECT_EQ(p0.value->options[199].id, 199);
  EXPECT_EQ(p0.value->options[5].type, 2);
  EXPECT_EQ(p0.value->options[5].name, "Tấn công +#$");
  auto p0s = decodeItemPart(itemPart0(3, 300, true), shortIds);
  ASSERT_TRUE(p0s.ok()) << p0s.error;
  EXPECT_EQ(p0s.value->options.size(), 300u);

  auto p1 = decodeItemPart(itemPart1(3, 4), byteIds);
  ASSERT_TRUE(p1.ok()) << p1.error;
  ASSERT_EQ(p1.value->templates.size(), 4u);
  const ItemTemplate& t = p1.value->templates[3];
  EXPECT_EQ(t.id, 3);
  EXPECT_EQ(t.type, 3);
  EXPECT_EQ(t.gender, 1);
  EXPECT_EQ(t.name, "Áo 3");
  EXPECT_EQ(t.description, "mô tả  ");
  EXPECT_EQ(t.level, 3);
  EXPECT_EQ(t.strRequire, 123456);
  EXPECT_EQ(t.iconID, 77);
  EXPECT_EQ(t.part, -1);
  EXPECT_TRUE(t.isUpToUp);

  auto p2 = decodeItemPart(itemPart2(3, 10, 12), byteIds);
  ASSERT_TRUE(p2.ok()) << p2.error;
  ASSERT_EQ(p2.value->templates.size(), 2u);
  // The id is the range start plus the place in the part: 10 + 1.
  EXPECT_EQ(p2.value->templates[1].id, 11);
  // An empty range is a valid part, not an error; a download may end with one.
  auto empty = decodeItemPart(itemPart2(3, 5, 5), byteIds);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value->templates.empty());

  auto p100 = decodeItemPart(itemPart100(3), byteIds);
  ASSERT_TRUE(p100.ok()) << p100.error;
  EXPECT_EQ(p100.value->heads2Fr, (std::vector<std::vector<int16_t>>{{10, 11}, {}}));

  // Version 3, kind 101: the decoder has no layout for this kind and reports an error.
  // applyItemPart treats such a part more gently, see the tests below.
  EXPECT_FALSE(decodeItemPart(Bytes{3, 101}, byteIds).ok());
}

TEST(DecodeItemRecord, SlotsOptionsAndServerSwitches) {
  std::vector<ItemOptionTemplate> opts;
  // Ids 0 to 9 cover option 3 and option 6, which id 22 turns into; id 255 is left without a
  // template on purpose.
  for (int i = 0; i < 10; ++i) opts.push_back({i, "o#", 0});
  ItemTemplates table;
  ItemTemplate bean;
  bean.id = 12;
  bean.type = Item::TYPE_DAUTHAN;
  table.add(bean);

  // All four settings of the two switches run. Writer and reader must get the same setting, since
  // it changes the layout of the bytes.
  for (const ItemReadOptions opt : {ItemReadOptions{false, false}, ItemReadOptions{true, false},
                                    ItemReadOptions{false, true}, ItemReadOptions{true, true}}) {
    SCOPED_TRACE(testing::Message() << opt.isShortOptionTemp << opt.isReadInt);
    myWriter w;
    smsg::writeItemRecord(w, std::nullopt, opt);  // empty slot: nothing follows
    // 60000 is also read as unsigned 16-bit; -1 is an empty entry with the wide ids.
    smsg::writeItemRecord(w, smsg::ItemRecord{12, 99, "info", "nội dung",
                                              {{22, 60000}, {opt.isShortOptionTemp ? -1 : 255, 1}, {3, 7}}},
                          opt);
    smsg::writeItemRecord(w, smsg::ItemRecord{400, 1, "", "", {}}, opt);  // unknown template
    const Bytes b = bytesOf(w);
    myReader r(b);

    auto slot = decodeItemRecord(r, opt, opts, table);
    ASSERT_TRUE(slot.ok());
    EXPECT_FALSE(*slot.value);
    // An empty slot takes two bytes, so the next record starts at offset 2; the cuts at the end of
    // the loop rely on that.
    EXPECT_EQ(r.posRead, 2);

    auto rec = decodeItemRecord(r, opt, opts, table);
    ASSERT_TRUE(rec.ok()) << rec.error;
    const int recEnd = r.posRead;
    const Item& it = **rec.value;
    ASSERT_TRUE(it.template_);
    EXPECT_EQ(it.template_->type, Item::TYPE_DAUTHAN);
    EXPECT_EQ(it.quantity, 99);
    EXPECT_EQ(it.info, "info");
    EXPECT_EQ(it.content, "nội dung");
    ASSERT_EQ(it.itemOption.size(), 3u);
    ASSERT_TRUE(it.itemOption[0]);
    EXPECT_EQ(it.itemOption[0]->optionTemplateId, 6);
    // A signed 16-bit read would give -5536 instead of 60000. The product, 60000000, still fits an
    // int32.
    EXPECT_EQ(it.itemOption[0]->param, 60000 * 1000);
    if (opt.isShortOptionTemp) {
      EXPECT_FALSE(it.itemOption[1]);  // id -1 leaves the entry empty
    } else {
      // With byte ids 255 is an ordinary id: the entry exists and merely has no template, unlike
      // the empty entry of the wide ids.
      ASSERT_TRUE(it.itemOption[1]);
      EXPECT_EQ(it.itemOption[1]->optionTemplateId, 255);
      EXPECT_FALSE(it.itemOption[1]->optionTemplate);
    }
    EXPECT_EQ(it.itemOption[2]->getOptionString(), "o7");

    auto unknown = decodeItemRecord(r, opt, opts, table);
    ASSERT_TRUE(unknown.ok());
    // An item whose template is unknown keeps its id and has a null template_, so code that uses
    // template_ has to check it first.
    EXPECT_EQ((*unknown.value)->templateId, 400);
    EXPECT_FALSE((*unknown.value)->template_);
    // Nothing may be left over; a field read with the wrong width in any switch setting would show
    // here.
    EXPECT_EQ(r.available(), 0);

    // Every cut of the record is an error, never a crash.
    for (int cut = 0; cut < recEnd - 2; ++cut) {
      myReader part(std::span<const int8_t>(b.data() + 2, static_cast<size_t>(cut)));
      EXPECT_FALSE(decodeItemRecord(part, opt, opts, table).ok()) << cut;
    }
  }
}

// The twelve fields get consecutive numbers from base, so two swapped fields cannot go unnoticed.
// With base 5 the last, ady, is 5 + 11 = 16; with base 9 the fourth, effS1Id, is 9 + 3 = 12.
smsg::SkillInfoPaint infoPaint(int base) {
  smsg::SkillInfoPaint p;
  p.status = static_cast<int8_t>(base);
  int16_t v = static_cast<int16_t>(base);
  for (int16_t* f : {&p.effS0Id, &p.e0dx, &p.e0dy, &p.effS1Id, &p.e1dx, &p.e1dy, &p.effS2Id, &p.e2dx, &p.e2dy,
                     &p.arrowId, &p.adx, &p.ady})
    *f = v++;
  return p;
}

TEST(AnimationRecords, SkillPaintsDartsArrowsEffectsParts) {
  {  // skill paints: 1111 is the last index; an id outside the table keeps what came before
    const smsg::SkillPaintTable t{{{0, 0, 2, {infoPaint(5)}, {}},  // effectHappenOnMob 0 -> 80
                                   {1111, 12, 1, {}, {infoPaint(9)}},
                                   {50, 1, 0, {}, {}}}};
    // The result has four slots, yet 1111 lands in slot 2: n is the three entries of the payload,
    // not the slot count. Id 50 fits no slot, which sets the error and leaves the two earlier
    // entries in place.
    auto sp = decodeSkillPaints(t.encode(), 4);
    ASSERT_EQ(sp.sks.size(), 4u);
    ASSERT_TRUE(sp.sks[0]);
    EXPECT_EQ(sp.sks[0]->effectHappenOnMob, 80);
    EXPECT_EQ(sp.sks[0]->numEff, 2);
    ASSERT_EQ(sp.sks[0]->skillStand.size(), 1u);
    EXPECT_EQ(sp.sks[0]->skillStand[0].status, 5);
    EXPECT_EQ(sp.sks[0]->skillStand[0].ady, 16);
    ASSERT_TRUE(sp.sks[2]);  // 1111 -> n - 1
    EXPECT_EQ(sp.sks[2]->effectHappenOnMob, 12);
    EXPECT_EQ(sp.sks[2]->skillfly[0].effS1Id, 12);
    EXPECT_FALSE(sp.sks[1]);
    EXPECT_NE(sp.error.find("outside"), std::string::npos);
    // Cut inside the third entry: the two before it stay.
    Bytes cut = t.encode();
    cut.pop_back();
    // This decoder hands back the slots and an error text side by side, so a caller can use what
    // was read before the failure.
    auto partial = decodeSkillPaints(cut, 4);
    EXPECT_TRUE(partial.sks[0] && partial.sks[2]);
    EXPECT_FALSE(partial.error.empty());
  }
  {
    smsg::DartInfo dart{1, 2, 3, 4, {10}, {11}, {12}, {13}, {{7, 8}}, {}};  // head: one row of two
    auto d = decodeDarts(smsg::DartTable{{dart}}.encode());
    ASSERT_TRUE(d.ok()) << d.error;
    const DartInfo& x = d.value->at(0);
    EXPECT_EQ(x.xdPercent, 4);
    EXPECT_EQ(x.xd2, std::vector<int16_t>{13});
    EXPECT_EQ(x.head, (std::vector<std::vector<int16_t>>{{7, 8}}));
    EXPECT_TRUE(x.headBorder.empty());
  }
  {
    auto a = decodeArrows(smsg::ArrowTable{{{5, {6, 7, 8}}}}.encode());
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.value->at(0).id, 5);
    EXPECT_EQ(a.value->at(0).imgId[2], 8);
  }
  {
    auto e = decodeEffects(smsg::EffectTable{{{33, {{44, -3, 4}}}}}.encode());
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.value->at(0).idEf, 33);
    EXPECT_EQ(e.value->at(0).arrEfInfo.at(0), (EffectInfoPaint{44, -3, 4}));
  }
  {
    // The part type goes with the number of images: type 0 has three here and type 3 has two.
    const Bytes parts = smsg::PartTable{{{0, {{100, 0, 0}, {101, 1, -1}, {102, 2, -2}}},
                                         {3, {{100, 0, 0}, {101, 1, -1}}}}}
                            .encode();
    auto p = decodeParts(parts);
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.value->at(0).pi.size(), 3u);
    EXPECT_EQ(p.value->at(1).pi.at(1), (PartImage{101, 1, -1}));
    Bytes bad = parts;
    // Two bytes of count come first, so index 2 is the type of the first part.
    bad[2] = 9;  // unknown part type
    EXPECT_FALSE(decodeParts(bad).ok());
  }
}

TEST(DecodeGameData, BlobsOnlyWhenSaved) {
  auto d = decodeGameData(dataPayload(6), true);
  ASSERT_TRUE(d.ok()) << d.error;
  EXPECT_EQ(d.value->version, 6);
  ASSERT_EQ(d.value->records.size(), 6u);
  EXPECT_EQ(d.value->records[5], (Bytes{50, 51, 52, 53, 54}));
  // With false the version byte alone is a complete payload and no records are expected after it.
  auto v = decodeGameData(Bytes{6}, false);
  ASSERT_TRUE(v.ok());
  EXPECT_TRUE(v.value->records.empty());
}

// Inconsistent payloads of every table: a truncation at each length, a count larger than
// the data and a negative count are errors.
TEST(DecodeFailures, TruncatedAndInconsistentPayloads) {
  const ItemReadOptions o{};
  // Each entry pairs a valid payload with the call that decodes it. The item lambdas hold o by
  // reference, so o has to outlive the map.
  const std::map<std::string, std::pair<Bytes, std::function<bool(const Bytes&)>>> tables = {
      {"skills", {skillPayload(1), [](const Bytes& b) { return decodeSkills(b).ok(); }}},
      {"maps", {mapPayload(1), [](const Bytes& b) { return decodeMapTemplates(b).ok(); }}},
      {"item0", {itemPart0(1, 3), [&](const Bytes& b) { return decodeItemPart(b, o).ok(); }}},
      {"item1", {itemPart1(1, 3), [&](const Bytes& b) { return decodeItemPart(b, o).ok(); }}},
      {"item2", {itemPart2(1, 0, 2), [&](const Bytes& b) { return decodeItemPart(b, o).ok(); }}},
      {"item100", {itemPart100(1), [&](const Bytes& b) { return decodeItemPart(b, o).ok(); }}},
      {"data", {dataPayload(1), [](const Bytes& b) { return decodeGameData(b, true).ok(); }}},
  };
  for (const auto& [name, entry] : tables) {
    const auto& [full, decodes] = entry;
    // The whole payload must decode first; otherwise the failures of the cuts would prove nothing.
    EXPECT_TRUE(decodes(full)) << name;
    for (size_t cut = 0; cut < full.size(); ++cut) EXPECT_FALSE(decodes(Bytes(full.begin(), full.begin() + cut))) << name << " cut " << cut;
  }
  Bytes big = itemPart1(1, 3);
  // Index 2 is the high byte of the 16-bit count: 0x7f with the low byte 3 makes 32515.
  big[2] = 0x7f;  // 32512+ templates announced, three present
  EXPECT_FALSE(decodeItemPart(big, o).ok());
  Bytes neg = itemPart1(1, 3);
  // With the low byte still 3 the count is 0xff03, which is -253 as a signed 16-bit number.
  neg[2] = -1;
  EXPECT_FALSE(decodeItemPart(neg, o).ok());
  Bytes negClasses = skillPayload(1);
  negClasses[1] = -2;  // option template count
  EXPECT_FALSE(decodeSkills(negClasses).ok());
  Bytes hugeBlob = dataPayload(1);
  // The first record is empty, so its 32-bit length was 0 and is now 0x7f000000, or 2130706432.
  // The decoder must refuse it by the bytes left, not try to make room for it.
  hugeBlob[1] = 0x7f;  // first blob: about 2 GB announced
  EXPECT_FALSE(decodeGameData(hugeBlob, true).ok());
  // After version 1 and kind 2 come the start, 0xfffd = -3, and the end, 0.
  EXPECT_FALSE(decodeItemPart(Bytes{1, 2, -1, -3, 0, 0}, o).ok());  // a range from -3
}

// ---------------------------------------------------------------- records

class StoredTemplates : public test::DataDirTest {
 protected:
  // No subfolder is given, so dir_ is the data directory itself and files() sees all that the
  // stores put there.
  StoredTemplates() : DataDirTest("rs-templates") {}
  // Every file of the data directory with its bytes.
  // What is on disk once the queued writes have landed (of the current instance).
  std::map<std::string, std::string> files() const {
    Rms::gI().flush();
    // Paths relative to the directory are the keys, so comparing two of these maps finds a
    // changed, an added and a removed file alike.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      out[fs::relative(e.path(), dir_).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
  }
};

TEST_F(StoredTemplates, RoundTripToTheNextStart) {
  // These copies live outside the first instance's block, so the tables can be compared after that
  // instance is gone.
  SkillTables skills;
  MapTemplates maps;
  ItemTemplates items;
  std::vector<ItemOptionTemplate> options;
  {
    test::MadeInstance first(0);
    // Declared after the instance, the scope ends before it, so the current instance is never one
    // already destroyed.
    InstanceScope scope(first);
    EXPECT_TRUE(Templates::applyGameData(dataPayload(6)).versionStored);
    EXPECT_TRUE(Templates::applySkills(skillPayload(7)).versionStored);
    EXPECT_TRUE(Templates::applyMapTemplates(mapPayload(8)).versionStored);
    for (const Bytes& p : {itemPart0(9, 4), itemPart1(9, 3), itemPart100(9)}) {
      const auto a = Templates::applyItemPart(p);
      EXPECT_TRUE(a.stored && !a.versionStored) << a.error;
    }
    EXPECT_FALSE(Rms::loadRMS("TVitemVersion"));  // only part 2 stores the version
    EXPECT_TRUE(Templates::applyItemPart(itemPart2(9, 3, 5)).versionStored);
    auto& s = Templates::S();
    EXPECT_EQ(s.vcData, 6);
    EXPECT_EQ(s.vcItem, 9);
    // Part 1 brings ids 0 to 2 and the range 3 to 5 adds ids 3 and 4, five in all.
    EXPECT_EQ(s.itemTemplates.size(), 5u);
    skills = s.skills;
    maps = s.maps;
    items = s.itemTemplates;
    options = s.iOptionTemplates;
    EXPECT_EQ(Rms::loadRMS("TV_skill"), (Bytes{50, 51, 52, 53, 54}));
  }
  // The same index and the same directory, but a new state: this plays the next start of the
  // client.
  test::MadeInstance next(0);
  InstanceScope scope(next);
  Templates::loadVersions();
  auto& s = Templates::S();
  EXPECT_EQ(s.vcData, 6);
  EXPECT_EQ(s.vcMap, 8);
  EXPECT_EQ(s.vcSkill, 7);
  EXPECT_EQ(s.vcItem, 9);
  // allCurrent holds once each vs number equals the vc number just loaded.
  s.vsData = 6, s.vsMap = 8, s.vsSkill = 7, s.vsItem = 9;
  EXPECT_TRUE(Templates::allCurrent());
  // loadVersions reads the versions only; the tables stay empty until the loadStored calls.
  EXPECT_TRUE(s.skills.nClasss.empty());
  ASSERT_TRUE(Templates::loadStoredSkills());
  ASSERT_TRUE(Templates::loadStoredMapTemplates());
  ASSERT_TRUE(Templates::loadStoredItems());
  EXPECT_EQ(s.skills, skills);
  EXPECT_EQ(s.maps, maps);
  EXPECT_EQ(s.itemTemplates, items);
  EXPECT_EQ(s.iOptionTemplates, options);
  EXPECT_EQ(s.arrHead2Fr, (std::vector<std::vector<int16_t>>{{10, 11}, {}}));
}

TEST_F(StoredTemplates, AFailedPayloadLeavesTablesRecordsAndVersionsAlone) {
  test::MadeInstance inst(0);
  InstanceScope scope(inst);
  ASSERT_TRUE(Templates::applyGameData(dataPayload(1)).versionStored);
  ASSERT_TRUE(Templates::applySkills(skillPayload(1)).versionStored);
  ASSERT_TRUE(Templates::applyMapTemplates(mapPayload(1)).versionStored);
  for (const Bytes& p : {itemPart0(1, 4), itemPart1(1, 3), itemPart2(1, 3, 4)}) ASSERT_TRUE(Templates::applyItemPart(p).stored);
  // Taken once every kind of data is stored at version 1. The broken payloads below carry version
  // 2, so any write of theirs changes a file.
  const auto before = files();
  const SkillTables skills = Templates::S().skills;
  const ItemTemplates items = Templates::S().itemTemplates;

  auto cut = [](Bytes b) { b.resize(b.size() - 3); return b; };
  Bytes tooMany = skillPayload(2);
  // Index 1 is the option count; the payload holds two names.
  tooMany[1] = 100;  // option templates announced beyond the data
  Bytes negative = itemPart1(2, 3);
  negative[2] = -1;  // int16 count -1..
  negative[3] = -1;
  Bytes mapBig = mapPayload(2);
  mapBig[1] = -1;  // 255 names, 200 present

  struct Case { std::string name; std::function<Templates::Applied()> apply; };
  const std::vector<Case> cases = {
      {"truncated data", [&] { return Templates::applyGameData(cut(dataPayload(2))); }},
      {"truncated skills", [&] { return Templates::applySkills(cut(skillPayload(2))); }},
      {"skills count too large", [&] { return Templates::applySkills(tooMany); }},
      {"truncated maps", [&] { return Templates::applyMapTemplates(cut(mapPayload(2))); }},
      {"map count too large", [&] { return Templates::applyMapTemplates(mapBig); }},
      {"negative item count", [&] { return Templates::applyItemPart(negative); }},
      {"truncated item range", [&] { return Templates::applyItemPart(cut(itemPart2(2, 0, 2))); }},
  };
  for (const auto& c : cases) {
    const auto a = c.apply();
    EXPECT_FALSE(a.applied || a.stored || a.versionStored) << c.name;
    EXPECT_FALSE(a.error.empty()) << c.name;
    // files() flushes queued writes first, so a stray write is found at the case that caused it.
    EXPECT_EQ(files(), before) << c.name;
  }
  const auto& s = Templates::S();
  EXPECT_EQ(s.skills, skills);
  EXPECT_EQ(s.itemTemplates, items);
  EXPECT_EQ(s.vcData, 1);
  EXPECT_EQ(s.vcMap, 1);
  EXPECT_EQ(s.vcSkill, 1);
  EXPECT_EQ(s.vcItem, 1);
}

TEST_F(StoredTemplates, AFailedItemPartKeepsTheOldItemVersion) {
  test::MadeInstance inst(0);
  InstanceScope scope(inst);
  for (const Bytes& p : {itemPart0(1, 4), itemPart1(1, 3), itemPart2(1, 3, 4)}) ASSERT_TRUE(Templates::applyItemPart(p).stored);
  ASSERT_EQ(Rms::loadRMSInt("TVitemVersion"), 1);

  // New download: part 1 breaks, part 2 arrives fine. The version must not move on.
  ASSERT_TRUE(Templates::applyItemPart(itemPart0(2, 4)).stored);
  // Without its last byte the part cannot decode, so the tables still hold the old part 1 while
  // part 0 is already new.
  Bytes broken = itemPart1(2, 3);
  broken.pop_back();
  EXPECT_FALSE(Templates::applyItemPart(broken).applied);
  // The good part is applied, but the earlier failure holds the version back. Storing 2 here would
  // mark a set with a stale part 1 as complete.
  const auto a = Templates::applyItemPart(itemPart2(2, 3, 4));
  EXPECT_TRUE(a.applied);
  EXPECT_FALSE(a.versionStored);
  EXPECT_EQ(Rms::loadRMSInt("TVitemVersion"), 1);
  EXPECT_EQ(Templates::S().vcItem, 1);

  // The next complete download stores it.
  for (const Bytes& p : {itemPart0(2, 4), itemPart1(2, 3)}) ASSERT_TRUE(Templates::applyItemPart(p).stored);
  EXPECT_TRUE(Templates::applyItemPart(itemPart2(2, 3, 3)).versionStored);  // start = end
  EXPECT_EQ(Rms::loadRMSInt("TVitemVersion"), 2);
  EXPECT_EQ(Templates::S().vcItem, 2);

  // A part kind without a layout here is skipped and spoils nothing.
  const auto before = files();
  // The decoder calls kind 101 an error, but here it must not count as a failed part, or it would
  // keep a good download from storing its version.
  EXPECT_FALSE(Templates::applyItemPart(Bytes{3, 101, 0, 0}).applied);
  EXPECT_EQ(files(), before);
  EXPECT_FALSE(Templates::S().itemPartFailed);
}

TEST_F(StoredTemplates, AStoredRecordOfAnUnknownPartIsLeftAlone) {
  {
    test::MadeInstance inst(0);
    InstanceScope scope(inst);
    // Ids 0 to 2 and the range 3 to 4 make the four templates expected after each restart.
    for (const Bytes& p : {itemPart0(4, 4), itemPart1(4, 3), itemPart2(4, 3, 4)}) ASSERT_TRUE(Templates::applyItemPart(p).stored);
  }
  // Part 101 has no layout here; whatever such a record holds must not matter.
  for (const Bytes& junk : {Bytes{4, 101, 0x7f, -1}, Bytes{}, Bytes{9, 2, 0, 0, 0, 5}}) {
    test::MadeInstance next(0);
    InstanceScope scope(next);
    // The third value reads like a part 2 of version 9 with the range 0 to 5; if the load took it
    // up, the version would no longer be 4.
    Rms::saveRMS("TVitem101", junk);
    Templates::loadVersions();
    EXPECT_EQ(Templates::S().vcItem, 4);
    ASSERT_TRUE(Templates::loadStoredItems());
    EXPECT_EQ(Templates::S().itemTemplates.size(), 4u);
    EXPECT_EQ(Templates::S().vcItem, 4);
    EXPECT_EQ(Rms::loadRMSInt("TVitemVersion"), 4);
  }
}

TEST_F(StoredTemplates, BrokenStoredRecordsAreReportedAndChangeNothing) {
  test::MadeInstance inst(0);
  InstanceScope scope(inst);
  EXPECT_FALSE(Templates::loadStoredSkills());  // missing
  // Version 1 and five option names announced, with no data behind them.
  Rms::saveRMS("TVskill", Bytes{1, 5});
  EXPECT_FALSE(Templates::loadStoredSkills());
  for (const Bytes& p : {itemPart0(1, 4), itemPart1(1, 3), itemPart2(1, 3, 4)}) ASSERT_TRUE(Templates::applyItemPart(p).stored);
  const ItemTemplates items = Templates::S().itemTemplates;
  Rms::saveRMS("TVitem0", Bytes{1, 0, 9});  // nine options announced, none present
  // Emptied so that a load which filled the options before failing would be seen.
  Templates::S().iOptionTemplates.clear();
  // The records of parts 1 and 2 are intact, yet one broken record fails the whole load and
  // neither table may be touched.
  EXPECT_FALSE(Templates::loadStoredItems());
  EXPECT_TRUE(Templates::S().iOptionTemplates.empty());
  EXPECT_EQ(Templates::S().itemTemplates, items);

  // Animation tables come from the data blobs; a broken one keeps its table.
  Rms::saveRMS("TV_arrow", smsg::ArrowTable{{{5, {6, 7, 8}}}}.encode());
  // Nine darts announced and none present.
  Rms::saveRMS("TV_dart", Bytes{0, 9});
  // One entry to lose: it tells a table that was kept from one that was cleared.
  Templates::S().darts.push_back(DartInfo{});
  Templates::readAnimationTables();
  // Each animation table is read on its own, so the broken darts do not keep the arrows from
  // loading.
  EXPECT_EQ(Templates::S().arrows.size(), 1u);
  EXPECT_EQ(Templates::S().darts.size(), 1u);
}

}  // namespace
}  // namespace rs
