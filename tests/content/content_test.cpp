// The content folder: it loads, every template set encodes to what the client's decoders
// read back field by field, and a broken row is reported with its file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "content/Content.h"
#include "world/Templates.h"
#include "../support/RealContent.h"

namespace rs {
namespace {

namespace fs = std::filesystem;
using content::Content;
using test::realContent;

// The size check is an ASSERT because the reads of classes 0 to 2 after it would run past a
// shorter vector. The remaining checks are EXPECTs, so one run reports each gap in the content
// folder.
TEST(ContentFolder, IsACoherentWorld) {
  const Content& c = realContent();
  // One class per race of the character creation.
  ASSERT_EQ(c.classes.size(), 3u);
  EXPECT_EQ(c.classes[0].name, "Trái đất");
  EXPECT_EQ(c.classes[1].name, "Velun");
  EXPECT_EQ(c.classes[2].name, "Korat");
  for (const auto& k : c.classes) EXPECT_FALSE(k.skills.empty()) << k.name;
  // Both bounds are inclusive: 20 and 40 items pass, and a 41st item means this limit has to move
  // too.
  EXPECT_GE(c.items.size(), 20u);
  EXPECT_LE(c.items.size(), 40u);
  // The client's map-name table, whole; the world defines a few of its maps.
  EXPECT_EQ(c.maps.size(), 165u);
  EXPECT_GE(c.world.maps.size(), 10u);
  EXPECT_FALSE(c.npcs.empty());
  EXPECT_FALSE(c.mobs.empty());
  // Every race can dress from the start: a level-1 item of each worn type for it.
  for (int race = 0; race < 3; ++race)
    for (int type : {0, 1, 2, 3}) {
      // An item counts when its type matches, its strRequire is 0 and its gender is the race
      // itself or 3, which fits each race. For race 1 and type 2, an item of gender 1 or 3 will do
      // and one of gender 0 will not. That makes twelve combinations to cover, and one gender-3
      // item can serve three of them.
      bool found = false;
      for (const auto& it : c.items)
        found = found || (it.type == type && (it.gender == race || it.gender == 3) && it.strRequire == 0);
      EXPECT_TRUE(found) << "race " << race << " type " << type;
    }
}

// Encodes the loaded content and reads it back through the decoder, then compares row by row at
// the same index, so the order of the rows is checked along with their values.
TEST(ContentEncode, MapTemplatesRoundTrip) {
  const Content& c = realContent();
  const auto d = decodeMapTemplates(content::encodeMapTemplates(c));
  // Has to be an ASSERT: d.value is dereferenced on the next line. A failure prints the decoder's
  // own error.
  ASSERT_TRUE(d.ok()) << d.error;
  const MapTemplates& m = *d.value;
  EXPECT_EQ(m.version, c.versions.map);
  EXPECT_EQ(m.mapNames, c.maps);
  // Sizes are asserted before each loop because the same index is used on both sides.
  ASSERT_EQ(m.npcTemplates.size(), c.npcs.size());
  for (size_t i = 0; i < c.npcs.size(); ++i) {
    SCOPED_TRACE(c.npcs[i].name);
    EXPECT_EQ(m.npcTemplates[i].npcTemplateId, c.npcs[i].id);
    EXPECT_EQ(m.npcTemplates[i].name, c.npcs[i].name);
    EXPECT_EQ(m.npcTemplates[i].headId, c.npcs[i].head);
    EXPECT_EQ(m.npcTemplates[i].bodyId, c.npcs[i].body);
    EXPECT_EQ(m.npcTemplates[i].legId, c.npcs[i].leg);
    EXPECT_EQ(m.npcTemplates[i].menu, c.npcs[i].menu);
  }
  ASSERT_EQ(m.mobTemplates.size(), c.mobs.size());
  for (size_t i = 0; i < c.mobs.size(); ++i) {
    SCOPED_TRACE(c.mobs[i].name);
    EXPECT_EQ(m.mobTemplates[i].mobTemplateId, c.mobs[i].id);
    EXPECT_EQ(m.mobTemplates[i].type, c.mobs[i].type);
    EXPECT_EQ(m.mobTemplates[i].name, c.mobs[i].name);
    // The content value is converted for the comparison. Whole numbers up to 2^53 are exact in a
    // double, so plain equality holds without a tolerance.
    EXPECT_EQ(m.mobTemplates[i].hp, static_cast<double>(c.mobs[i].hp));
    EXPECT_EQ(m.mobTemplates[i].rangeMove, c.mobs[i].rangeMove);
    EXPECT_EQ(m.mobTemplates[i].speed, c.mobs[i].speed);
    EXPECT_EQ(m.mobTemplates[i].dartType, c.mobs[i].dartType);
  }
  // An NPC without a menu is sent with no rows.
  EXPECT_TRUE(c.npcs.at(5).menu.empty());
  // Tied to the sixth NPC row of the real content: giving that NPC a menu, or moving the row,
  // fails the test although the encoder still works. With fewer than six rows at() throws, which
  // the framework reports as a failure.
  EXPECT_TRUE(m.npcTemplates.at(5).menu.empty());
}

// Walks class, skill and level side by side in the content and the decoded tables, and also checks
// the decoder's flat map of levels by skill id against the nested copies.
TEST(ContentEncode, SkillsRoundTrip) {
  const Content& c = realContent();
  const auto d = decodeSkills(content::encodeSkills(c));
  ASSERT_TRUE(d.ok()) << d.error;
  const SkillTables& t = *d.value;
  EXPECT_EQ(t.version, c.versions.skill);
  ASSERT_EQ(t.sOptionTemplates.size(), c.skillOptions.size());
  for (size_t i = 0; i < c.skillOptions.size(); ++i) {
    // Skill options are plain strings in the content, so the id expected back is the row's
    // position.
    EXPECT_EQ(t.sOptionTemplates[i].id, static_cast<int>(i));
    EXPECT_EQ(t.sOptionTemplates[i].name, c.skillOptions[i]);
  }
  ASSERT_EQ(t.nClasss.size(), c.classes.size());
  // Counts the levels visited, for the comparison with the flat map's size at the end.
  size_t levels = 0;
  for (size_t k = 0; k < c.classes.size(); ++k) {
    const auto& want = c.classes[k];
    const auto& got = t.nClasss[k];
    EXPECT_EQ(got.classId, want.id);
    EXPECT_EQ(got.name, want.name);
    ASSERT_EQ(got.skillTemplates.size(), want.skills.size());
    for (size_t s = 0; s < want.skills.size(); ++s) {
      const auto& ws = want.skills[s];
      const auto& gs = got.skillTemplates[s];
      SCOPED_TRACE(ws.name);
      EXPECT_EQ(gs.id, ws.id);
      // The content skill is not asked for its class: the expected value is the id of the class
      // that holds it.
      EXPECT_EQ(gs.classId, want.id);
      EXPECT_EQ(gs.name, ws.name);
      EXPECT_EQ(gs.maxPoint, ws.maxPoint);
      EXPECT_EQ(gs.manaUseType, ws.manaUseType);
      EXPECT_EQ(gs.type, ws.type);
      EXPECT_EQ(gs.iconId, ws.icon);
      EXPECT_EQ(gs.damInfo, ws.damInfo);
      EXPECT_EQ(gs.descriptionText, ws.description);
      ASSERT_EQ(gs.skills.size(), ws.levels.size());
      for (size_t l = 0; l < ws.levels.size(); ++l) {
        const auto& wl = ws.levels[l];
        const Skill& gl = gs.skills[l];
        EXPECT_EQ(gl.skillId, wl.skillId);
        EXPECT_EQ(gl.point, wl.point);
        EXPECT_EQ(gl.powRequire, wl.powRequire);
        EXPECT_EQ(gl.manaUse, wl.manaUse);
        EXPECT_EQ(gl.coolDown, wl.coolDown);
        EXPECT_EQ(gl.dx, wl.dx);
        EXPECT_EQ(gl.dy, wl.dy);
        EXPECT_EQ(gl.maxFight, wl.maxFight);
        EXPECT_EQ(gl.damage, wl.damage);
        EXPECT_EQ(gl.price, wl.price);
        EXPECT_EQ(gl.moreInfo, wl.moreInfo);
        // Checked before the at() below, which would throw on an absent id. The entry found must
        // equal the level just compared, so the two views of the decoded data cannot drift apart.
        ASSERT_TRUE(t.skills.count(wl.skillId));
        EXPECT_EQ(t.skills.at(wl.skillId), gl);
        ++levels;
      }
    }
  }
  // If two levels shared id 7, the map would keep one entry for both and its size would be one
  // less than the count.
  EXPECT_EQ(t.skills.size(), levels);  // skill ids are unique over all classes
}

// Compares a decoded run of items with the content rows from start onwards. The loop follows got,
// so a short or empty result would pass unnoticed; callers must assert the expected count first,
// as both tests below do.
void expectTemplates(const std::vector<ItemTemplate>& got, const Content& c, int start) {
  for (size_t i = 0; i < got.size(); ++i) {
    // With start 3, got[0] is held against row 3. at() throws if the run reaches past the table.
    const auto& w = c.items.at(start + i);
    const auto& g = got[i];
    SCOPED_TRACE(w.name);
    EXPECT_EQ(g.id, w.id);
    EXPECT_EQ(g.type, w.type);
    EXPECT_EQ(g.gender, w.gender);
    EXPECT_EQ(g.name, w.name);
    EXPECT_EQ(g.description, w.description);
    EXPECT_EQ(g.level, w.level);
    EXPECT_EQ(g.strRequire, w.strRequire);
    EXPECT_EQ(g.iconID, w.icon);
    EXPECT_EQ(g.part, w.part);
    EXPECT_EQ(g.isUpToUp, w.upToUp);
  }
}

// Decodes the four parts in the order the encoder returns them and checks each against the table
// its part number selects. The version is expected in each part.
TEST(ContentEncode, ItemPartsRoundTrip) {
  const Content& c = realContent();
  const auto parts = content::encodeItemParts(c);
  ASSERT_EQ(parts.size(), 4u);
  std::vector<int> kinds;
  for (const auto& p : parts) {
    const auto d = decodeItemPart(p, {});
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(d.value->version, c.versions.item);
    // Kept for the comparison after the loop, which covers what the switch does not: a part number
    // without a case passes through it unchecked, but then shows up in this list.
    kinds.push_back(d.value->part);
    switch (d.value->part) {
      case 0:
        ASSERT_EQ(d.value->options.size(), c.itemOptions.size());
        for (size_t i = 0; i < c.itemOptions.size(); ++i) {
          EXPECT_EQ(d.value->options[i].id, c.itemOptions[i].id);
          EXPECT_EQ(d.value->options[i].name, c.itemOptions[i].name);
          EXPECT_EQ(d.value->options[i].type, c.itemOptions[i].type);
        }
        break;
      case 1:
        // The count comes first because expectTemplates looks only at the rows it is given.
        ASSERT_EQ(d.value->templates.size(), c.items.size());
        expectTemplates(d.value->templates, c, 0);
        break;
      case 100:
        EXPECT_EQ(d.value->heads2Fr, c.heads2Fr);
        break;
      case 2:
        EXPECT_TRUE(d.value->templates.empty());  // the closing part adds nothing
        break;
    }
  }
  // The part that stores the version comes last.
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 100, 2}));
}

// Ranges are half open and cut to the table. 3..8 gives the five rows 3 to 7, n-2..n+50 gives the
// last two, -4..2 gives rows 0 and 1, and 5..5 gives a message that still decodes but holds no
// rows.
TEST(ContentEncode, ItemRangeAndWideOptionCount) {
  const Content& c = realContent();
  const int n = static_cast<int>(c.items.size());
  struct Case { int start, end, wantStart, wantCount; };
  for (const Case k : {Case{3, 8, 3, 5}, Case{0, n, 0, n}, Case{n - 2, n + 50, n - 2, 2}, Case{-4, 2, 0, 2},
                       Case{5, 5, 5, 0}}) {
    SCOPED_TRACE(testing::Message() << k.start << ".." << k.end);
    const auto d = decodeItemPart(content::encodeItemRange(c, k.start, k.end), {});
    ASSERT_TRUE(d.ok()) << d.error;
    ASSERT_EQ(d.value->templates.size(), static_cast<size_t>(k.wantCount));
    expectTemplates(d.value->templates, c, k.wantStart);
  }
  // The wide form is chosen on both sides: true for the encoder and this flag for the reader.
  // Change one without the other and the two no longer agree on the layout.
  ItemReadOptions wide;
  wide.isShortOptionTemp = true;
  const auto d = decodeItemPart(content::encodeItemOptions(c, true), wide);
  ASSERT_TRUE(d.ok()) << d.error;
  EXPECT_EQ(d.value->options.size(), c.itemOptions.size());
}

// Pins the exact bytes instead of decoding them: the four versions, then 0 and 3 for a list of
// three values, then eight bytes for each value, 30 bytes in all. The inputs include a negative
// version, the int8 maximum, and a value too large for 32 bits.
TEST(ContentEncode, VersionsLayout) {
  const std::vector<int64_t> exps = {0, 500, int64_t{1} << 40};
  const auto b = content::encodeVersions({3, -4, 5, 127}, exps);
  std::vector<int8_t> want = {3, -4, 5, 127, 0, 3};
  // Highest byte first. 500 ends in the bytes 1 and -12 (0xF4 as a signed byte), and 1 << 40 has
  // its single 1 in the third of its eight bytes.
  for (int64_t e : exps)
    for (int s = 56; s >= 0; s -= 8) want.push_back(static_cast<int8_t>(e >> s));
  EXPECT_EQ(b, want);
}

// ---------------------------------------------------------------- broken content

using test::ContentCopy;
using test::refusedAt;

// Each case replaces whole files in a fresh copy of the content and leaves the others as they are,
// so the refusal comes from the rows written here.
TEST(ContentLoad, BrokenRowsNameFileAndLine) {
  const std::string itemsHead = "# c\nid\ttype\tgender\tname\tdescription\tlevel\tstr\ticon\tpart\tuptoup\n";
  const std::string item0 = "0\t0\t0\tÁo\tx\t1\t0\t1\t157\t0\n";
  const std::string levelsHead =
      "class\tskill\tskillid\tpoint\tpower\tmana\tcooldown\tdx\tdy\tmaxfight\tdamage\tprice\tinfo\n";
  const std::string skillsHead = "class\tid\tname\tmaxpoint\tmanause\ttype\ticon\tdam\tdescription\n";
  // The maximum point here is 2, which is what makes the level with point 3 fail.
  const std::string skillRow = "0\t0\tĐấm\t2\t0\t1\t1\t\t\n";
  const std::string level1 = "0\t0\t1\t1\t0\t1\t500\t40\t40\t1\t100\t0\t\n";
  // A line of 0 stands for an error about the file as a whole, such as a missing key, where no
  // single row can be named.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string file;
    int line;
    std::string needle;
  };
  const std::vector<Case> cases = {
      {"id gap", {{"items.tsv", itemsHead + item0 + "2\t0\t0\tÁo\tx\t1\t0\t1\t157\t0\n"}}, "items.tsv", 4, "out of order"},
      {"not a number", {{"items.tsv", itemsHead + "0\t0\t0\tÁo\tx\tmột\t0\t1\t1\t0\n"}}, "items.tsv", 3, "level"},
      {"out of range", {{"items.tsv", itemsHead + "0\t0\t0\tÁo\tx\t300\t0\t1\t1\t0\n"}}, "items.tsv", 3, "level: 300"},
      {"unknown type", {{"items.tsv", itemsHead + "0\t99\t0\tÁo\tx\t1\t0\t1\t1\t0\n"}}, "items.tsv", 3, "type"},
      {"columns", {{"items.tsv", itemsHead + "0 0 0 Áo x 1 0 1 1 0\n"}}, "items.tsv", 3, "columns"},
      {"empty name", {{"items.tsv", itemsHead + "0\t0\t0\t\tx\t1\t0\t1\t1\t0\n"}}, "items.tsv", 3, "name: empty"},
      {"bad utf-8", {{"mobs.tsv", "id\ttype\tname\thp\trange\tspeed\tdart\n0\t0\t\xC3(\t5\t1\t1\t0\n"}}, "mobs.tsv", 2,
       "UTF-8"},
      {"header", {{"item_options.tsv", "# x\n\nid\tname\n0\tA\n"}}, "item_options.tsv", 3, "header"},
      {"no header", {{"maps.tsv", "# only comments\n"}}, "maps.tsv", 1, "no header"},
      {"unknown skill", {{"skill_levels.tsv", levelsHead + level1 + "0\t9\t2\t1\t0\t1\t500\t40\t40\t1\t100\t0\t\n"}},
       "skill_levels.tsv", 3, "no skill 9"},
      {"skill id twice", {{"skill_levels.tsv", levelsHead + level1 + "1\t0\t1\t1\t0\t1\t500\t40\t40\t1\t100\t0\t\n"}},
       "skill_levels.tsv", 3, "used twice"},
      {"point above max",
       {{"skills.tsv", skillsHead + skillRow},
        {"skill_levels.tsv", levelsHead + level1 + "0\t0\t2\t3\t0\t1\t500\t40\t40\t1\t100\t0\t\n"}},
       "skill_levels.tsv", 3, "point: 3"},
      {"skill without level", {{"skill_levels.tsv", levelsHead + level1}}, "skill_levels.tsv", 0, "has no level"},
      {"empty menu entry",
       {{"npcs.tsv", "id\tname\thead\tbody\tleg\tmenu\n0\tÔng\t64\t157\t158\tMua;;Bán\n"}}, "npcs.tsv", 2, "empty entry"},
      {"version range", {{"versions.txt", "key\tvalue\ndata\t200\nmap\t1\nskill\t1\nitem\t1\n"}}, "versions.txt", 2,
       "200"},
      {"version missing", {{"versions.txt", "key\tvalue\ndata\t1\nmap\t1\nskill\t1\n"}}, "versions.txt", 0,
       "missing key item"},
      {"version twice", {{"versions.txt", "key\tvalue\ndata\t1\ndata\t2\n"}}, "versions.txt", 3, "duplicate"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ContentCopy t;
    for (const auto& [file, text] : k.files) t.write(file, text);
    EXPECT_TRUE(refusedAt(content::load(t.dir), k.file, k.line, k.needle));
  }
}

// The client counts items and two-frame head groups in an int16: one more is refused rather
// than sent as a wrapped count.
TEST(ContentLoad, TablesBeyondTheirWireCountAreRefused) {
  {
    // Ids carry on from the real table, so the rows stay in order and only their number is wrong.
    // Running to id 32767 inclusive gives 32768 rows, one over the limit. The first appended row
    // relies on the file ending in a line break.
    ContentCopy t;
    std::ofstream out(t.dir / "items.tsv", std::ios::app);
    for (int id = static_cast<int>(realContent().items.size()); id <= 32767; ++id)
      out << id << "\t35\t3\tMũ\tx\t1\t0\t1\t-1\t0\n";
    // Writes out what the stream still buffers; load would otherwise read a file cut short.
    out.close();
    EXPECT_TRUE(refusedAt(content::load(t.dir), "items.tsv", 0, "more than 32767 items"));
  }
  {
    ContentCopy t;
    std::ofstream out(t.dir / "heads_2fr.tsv", std::ios::app);
    // Counts from the groups already there up to 32768 in total, again one too many. The pair is
    // one the content can resolve, so the count is what gets refused.
    for (size_t n = realContent().heads2Fr.size(); n <= 32767; ++n) out << "542 543\n";
    out.close();
    EXPECT_TRUE(refusedAt(content::load(t.dir), "heads_2fr.tsv", 0, "more than 32767 groups"));
  }
}

TEST(ContentLoad, MissingFolderOrFile) {
  EXPECT_FALSE(content::load("/nonexistent/rs-content").ok());
  ContentCopy t;
  fs::remove(t.dir / "mobs.tsv");
  EXPECT_TRUE(refusedAt(content::load(t.dir), "mobs.tsv", 0, "cannot open"));
}

}  // namespace
}  // namespace rs
