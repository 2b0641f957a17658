// The world's maps: the content folder defines them on the client's ids and agrees with the
// client's built-in tables, and content that contradicts those tables or itself is refused
// with the file and line of the row at fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "content/CharInfo.h"
#include "content/Content.h"
#include "content/TravelTables.h"
#include "../support/RealContent.h"

namespace rs {
namespace {

namespace tt = content::travel;
using content::Content;
using content::MapDef;
using test::ContentCopy;
using test::realContent;
using test::refusedAt;

// The tables are read twice, line by line through parseLine and then through npcLinks() and
// chains(). Equal sizes at the end show that neither list drops or splits a line.
TEST(WorldTables, EveryBuiltInLineParses) {
  for (std::string_view line : tt::kDataXMap) {
    const auto v = tt::parseLine(line);
    // Fatal, because the checks below dereference v; a line that does not parse must end the test
    // here.
    ASSERT_TRUE(v) << line;
    EXPECT_GE(v->size(), 4u) << line;  // from, to, kind, NPC
    EXPECT_EQ((*v)[2], static_cast<int>(tt::LinkKind::NpcMenu)) << line;
  }
  EXPECT_EQ(tt::npcLinks().size(), tt::kDataXMap.size());
  for (std::string_view line : tt::kDataWayPoint) EXPECT_TRUE(tt::parseLine(line) && tt::parseLine(line)->size() >= 2) << line;
  EXPECT_EQ(tt::chains().size(), tt::kDataWayPoint.size());
  // Pins one link by its place in the table, so a line inserted before it shifts the index and
  // fails here. info keeps what follows the kind: NPC 67, then menu entry 3, lead from map 0 to
  // map 149.
  EXPECT_EQ(tt::npcLinks()[22], (tt::Link{0, 149, tt::LinkKind::NpcMenu, {67, 3, 0}}));
}

// parseLine knows two kinds of nothing: an empty list for a blank or '#' line, which is allowed,
// and no value for a malformed one. Comparing whole optionals keeps the two apart.
TEST(WorldTables, LinesParseAsTheClientParsesThem) {
  const struct {
    const char* line;
    // No value means refused. 99999999999 is past the int32 maximum of 2147483647, so it has to be
    // refused and not wrapped into some other number.
    std::optional<std::vector<int32_t>> want;
  } cases[] = {
      {"  42 0 1  ", std::vector<int32_t>{42, 0, 1}},
      {"", std::vector<int32_t>{}},
      {"# 1 2", std::vector<int32_t>{}},
      {"1  2", std::nullopt},  // single spaces only
      {"1 x", std::nullopt},
      {"-3 4", std::vector<int32_t>{-3, 4}},
      {"99999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tt::parseLine(c.line), c.want) << '"' << c.line << '"';
  // A link walked through a waypoint has an empty info, one taken through a menu needs it: from
  // map 84, NPC 10 and entry 0 lead to map 25.
  const auto velun = tt::raceLinks(1);
  EXPECT_EQ(velun[0], (tt::Link{7, 22, tt::LinkKind::AutoWaypoint, {}}));
  EXPECT_EQ(velun[1], (tt::Link{22, 7, tt::LinkKind::AutoWaypoint, {}}));
  EXPECT_EQ(velun[2], (tt::Link{84, 25, tt::LinkKind::NpcMenu, {10, 0}}));
}

TEST(World, DefinesTheMapsTheClientKnowsAndTheChainTowardsTheEast) {
  const Content& c = realContent();
  const auto& w = c.world;
  for (int id : {0, 1, 2, 3, 7, 14, 21, 22, 23, 39, 40, 41, 42}) EXPECT_TRUE(w.find(id)) << "map " << id;
  EXPECT_GE(w.maps.size(), 10u);
  // The chain 42 0 1 2 3 both ways, each exit labelled with the map it leads to.
  const std::vector<int> chain = {42, 0, 1, 2, 3};
  for (size_t i = 1; i < chain.size(); ++i) {
    const MapDef& a = *w.find(chain[i - 1]);
    const MapDef& b = *w.find(chain[i]);
    // Fatal, since the comparison below dereferences these exits.
    ASSERT_TRUE(a.exitTo(b.id)) << a.id << " -> " << b.id;
    ASSERT_TRUE(b.exitTo(a.id)) << b.id << " -> " << a.id;
    // West to east: the way on lies right of the way back.
    if (i >= 2) {
      // Needs a neighbour on both sides, hence i >= 2. At i = 2, a is map 0: its exit to map 1
      // must begin further right than its exit to map 42. Map 42 starts the chain and has no way
      // back to compare.
      EXPECT_GT(a.exitTo(b.id)->minX, a.exitTo(chain[i - 2])->minX) << "map " << a.id;
    }
  }
  // A home must hold together from both ends: the starting point stands on ground, the map outside
  // has a door into the home, and the home has an exit to that same map.
  for (int race = 0; race < tt::kRaces; ++race) {
    EXPECT_EQ(w.homes[race].map, tt::homeMap(race));
    const MapDef& home = *w.find(tt::homeMap(race));
    EXPECT_TRUE(home.standsOnGround(w.homes[race].x, w.homes[race].y));
    const auto* door = w.find(tt::outsideMap(race))->exitTo(home.id);
    ASSERT_TRUE(door);
    // offline marks an exit the client handles without the server. The refusal cases below show
    // that load rejects the mark on an exit to an ordinary map.
    EXPECT_TRUE(door->enter && door->offline) << "the door of home " << home.id;
    EXPECT_TRUE(home.exitTo(tt::outsideMap(race)));
    EXPECT_TRUE(w.find(tt::creationMap(race))->builtIn);
  }
}

TEST(World, AgreesWithTheBuiltInTables) {
  const Content& c = realContent();
  const auto& w = c.world;
  for (const tt::QuotedName& q : tt::kQuotedMapNames) EXPECT_EQ(c.maps.at(q.id), q.name);
  // Travel finds an exit by its label: the first map of that name is the exit's target, or
  // shares its name by the client's own table.
  auto firstNamed = [&](const std::string& name) {
    // Gives the lowest id that bears the name. Were maps 0 and 5 to share one, an exit to map 5
    // would resolve to 0 and fail below. A name not found gives the table's size, which is no
    // map's index.
    return static_cast<int>(std::find(c.maps.begin(), c.maps.end(), name) - c.maps.begin());
  };
  for (const MapDef& m : w.maps) {
    EXPECT_EQ(m.name, c.maps.at(m.id));
    for (const auto& e : m.exits) EXPECT_EQ(firstNamed(w.find(e.to)->name), e.to) << m.id << " -> " << e.to;
  }
  for (const auto& chain : tt::chains())
    for (size_t i = 1; i < chain.size(); ++i) {
      const MapDef* a = w.find(chain[i - 1]);
      const MapDef* b = w.find(chain[i]);
      // The built-in chains also name maps that the content does not define, so a pair counts only
      // when both ends exist.
      if (a && b) {
        EXPECT_TRUE(a->exitTo(b->id) && b->exitTo(a->id)) << a->id << " <-> " << b->id;
      }
    }
  // Counts the links really checked. Links from undefined maps are skipped, so without the count
  // the loop could skip them all and still pass.
  int linked = 0;
  for (const tt::Link& l : tt::npcLinks()) {
    const MapDef* from = w.find(l.from);
    if (!from) continue;
    ++linked;
    EXPECT_TRUE(std::any_of(from->npcs.begin(), from->npcs.end(), [&](const auto& n) { return n.npc == l.info[0]; }))
        << "NPC " << l.info[0] << " on map " << l.from;
    // The menu entry counts from 0, so it must be below the menu's size: the link 0 -> 149 chooses
    // entry 3 of NPC 67, whose menu therefore needs at least four entries.
    EXPECT_LT(static_cast<size_t>(l.info.at(1)), c.npcs.at(static_cast<size_t>(l.info[0])).menu.size());
  }
  EXPECT_EQ(linked, 2);  // 0 -> 149 and 0 -> 122
}

TEST(World, CellsCarryTheirTilesFlags) {
  const Content& c = realContent();
  const auto& w = c.world;
  std::set<int32_t> seen;
  for (const MapDef& m : w.maps) {
    // Fatal, as the loop below uses one index for tiles and flags, row after row.
    ASSERT_EQ(m.tiles.size(), static_cast<size_t>(m.w * m.h));
    const auto& set = w.tileSetOf(m);
    for (size_t i = 0; i < m.tiles.size(); ++i) {
      // Cell value 0 is an empty cell with no flags. Tile numbers start at 1 while the set's list
      // starts at 0, so tile 5 is read from index 4.
      const int32_t want = m.tiles[i] ? set.tiles.at(m.tiles[i] - 1u).flags : 0;
      ASSERT_EQ(m.flags[i], want) << "map " << m.id << " cell " << i;
      seen.insert(want);
    }
    // Cells are 24 pixels wide and integer division rounds towards zero, so x = -1 still falls in
    // column 0. The expected 0 also requires the top left cell of each map to carry no flags.
    EXPECT_EQ(m.flagsAtPixel(-1, 0), 0) << "-1 / 24 is column 0";
    // 1000 is the answer outside the map. pxw() is the first pixel past the right edge, and y =
    // -24 is the first that divides to row -1.
    EXPECT_EQ(m.flagsAtPixel(m.pxw(), 0), 1000);
    EXPECT_EQ(m.flagsAtPixel(0, -24), 1000);
    // The player is lifted off a map within 100 pixels of its bottom: ground stands higher.
    for (const auto& e : m.exits) EXPECT_LT(e.arriveY, m.pxh() - 100) << m.id;
  }
  // The world has what the client's map rules are about: bridges, water, waterfalls.
  for (int32_t f : {content::cell::kTop | content::cell::kBridge, content::cell::kWater, content::cell::kWaterfall,
                    content::cell::kWaterfallTop})
    EXPECT_TRUE(seen.count(f)) << "no cell with flags " << f;
  // The rules the client gets name each flagged tile once.
  for (const auto& set : w.tileSets) {
    // One set of names per tile set, shared by its rules, so a tile repeated within a rule or in a
    // later one makes insert report false.
    std::set<int> named;
    for (const auto& rule : set.rules())
      for (int8_t t : rule.tiles) {
        EXPECT_TRUE(named.insert(t).second) << "tile " << int(t) << " of set " << int(set.id);
        // The unsigned subtraction turns a tile 0 into a huge index, which at() refuses by
        // throwing instead of reading before the list.
        EXPECT_EQ(set.tiles.at(t - 1u).flags, rule.flags);
      }
  }
}

TEST(World, FramesCoverEveryPoseAndState) {
  namespace ci = content::charinfo;
  // Sets drop repeats, so their sizes count the distinct poses used across the frames, however
  // often each one occurs.
  std::set<int> bodies, legs;
  for (const auto& f : ci::kCharInfo) {
    EXPECT_GE(f[ci::kHead].index, 0);
    EXPECT_LT(f[ci::kHead].index, 3);
    bodies.insert(f[ci::kBody].index);
    legs.insert(f[ci::kLeg].index);
  }
  EXPECT_EQ(bodies.size(), static_cast<size_t>(ci::kBodyPoses));
  EXPECT_EQ(legs.size(), static_cast<size_t>(ci::kLegPoses));
  // Every status a skill animation names is a frame.
  for (const auto& p : realContent().skillPaints)
    for (const auto* frames : {&p.stand, &p.fly})
      for (const auto& f : *frames) EXPECT_LT(f.status, ci::kFrames) << "animation " << p.id;
}

// ---------------------------------------------------------------- refusals

struct Edit {
  // A text that opens with a newline matches only at the start of a row: "\n1\t" cannot hit the
  // end of "\n21\t". It also cannot match the first row of a file, which has no newline before it.
  std::string file, from, to;  // `to` replaces the first `from`
};

// One way to spoil the content. The edits are applied in order to a fresh copy, and loading that
// copy must then fail with the given file, row and message.
struct Bad {
  const char* what;
  std::vector<Edit> edits;
  // Not always the file that was edited: with the row of NPC 67 taken out of map_npcs.tsv, the
  // error points at map 0's row in world_maps.tsv.
  std::string errFile;
  std::string rowText;  // the error names the row holding this text after the edits; "" line 0
  std::string needle;
};

// Counts lines from 1 and takes the first occurrence of text; -1 if there is none. The caller
// handles an empty text itself, as it would match at the start of the file.
int lineOf(const std::filesystem::path& file, const std::string& text) {
  std::ifstream in(file);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  const size_t at = all.find(text);
  if (at == std::string::npos) return -1;
  const size_t start = text[0] == '\n' ? at + 1 : at;
  return 1 + static_cast<int>(std::count(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
}

TEST(WorldLoad, ContradictionsAreRefusedAtTheirRow) {
  // rowText spells the row as it reads after the edits. It is empty where something is missing as
  // a whole, such as the look of monster 6, so that no row can be named.
  const std::vector<Bad> cases = {
      {"a quoted name changed", {{"maps.tsv", "\n1\tĐồi hoa cúc", "\n1\tĐồi hoa hồng"}}, "maps.tsv", "\n1\tĐồi hoa hồng",
       "\"Đồi hoa cúc\" in the client's tables"},
      {"a name twice", {{"maps.tsv", "\n5\tĐảo Rùa Già", "\n5\tLàng Cây Dừa"}}, "maps.tsv", "\n5\tLàng Cây Dừa",
       "already the name of map 0"},
      {"a short name table", {{"maps.tsv", "\n164\tCửa hang cuối", ""}}, "maps.tsv", "", "165 entries"},
      {"an unknown tile look", {{"tiles.tsv", "1\t10\t=\tplank", "1\t10\t=\tcarpet"}}, "tiles.tsv", "1\t10\t=\tcarpet",
       "look: \"carpet\""},
      {"a pressed tile", {{"tiles.tsv", "plank\ttop\t", "plank\ttop pressed\t"}}, "tiles.tsv", "top pressed",
       "the client's state"},
      {"the empty symbol for a tile", {{"tiles.tsv", "1\t1\tT\t", "1\t1\t.\t"}}, "tiles.tsv", "1\t1\t.\t",
       "symbol"},
      {"a map without a name row", {{"world_maps.tsv", "\n44\t3\t", "\n200\t3\t"}}, "world_maps.tsv", "\n200\t3\t",
       "no name in maps.tsv"},
      {"an unknown tile set", {{"world_maps.tsv", "\n3\t1\t2\t", "\n3\t9\t2\t"}}, "world_maps.tsv", "\n3\t9\t2\t",
       "no tile set 9"},
      {"a grid row too short", {{"grids/2.txt", "\nTTTTTTTTTTTTTTTTTTTTTTTT)", "\nTTTTTTTTTTTTTTTTTTTTTTT)"}},
       "grids/2.txt", "\nTTTTTTTTTTTTTTTTTTTTTTT)", "63 tiles, the rows above have 64"},
      {"a symbol of no tile", {{"grids/1.txt", "\n...", "\n..X"}}, "grids/1.txt", "\n..X", "\"X\" is no tile of set 1"},
      {"a chain exit one way only", {{"map_exits.tsv", "\n1\t2\t1506", "\n#1\t2\t1506"}}, "map_exits.tsv", "\n2\t1\t",
       "the built-in chain \"42 0 1 2 3 4 5 6\" has no way back: map 1 has no exit to map 2"},
      {"chain neighbours without exits",
       {{"map_exits.tsv", "\n1\t2\t1506", "\n#1\t2\t1506"}, {"map_exits.tsv", "\n2\t1\t", "\n#2\t1\t"}},
       "world_maps.tsv", "\n1\t1\t", "neither has an exit to the other"},
      {"a home without its way out", {{"map_exits.tsv", "\n21\t0\t", "\n#21\t0\t"}}, "map_exits.tsv", "\n0\t21\t",
       "the home link of race 0 has no way back"},
      {"an exit without its way back",
       {{"map_exits.tsv", "\n3\t2\t", "\n3\t2\t0\t144\t30\t240\t0\t0\t60\t240\n3\t42\t"}}, "map_exits.tsv",
       "\n3\t42\t", "exit 3 -> 42 has no way back"},
      {"an NPC link whose NPC is missing", {{"map_npcs.tsv", "\n0\t67\t", "\n#0\t67\t"}}, "world_maps.tsv", "\n0\t1\t",
       "the built-in link 0 -> 149 is taken through NPC 67 (Ông lái đò), who does not stand on map 0"},
      {"an NPC link past the menu", {{"npcs.tsv", "Nhiệm vụ|Đi thuyền;Làng chài|Rời đi", "Rời đi"}}, "npcs.tsv",
       "\n67\t", "chooses entry 3 of NPC 67's menu, which has 3"},
      {"a home exit at the left edge", {{"map_exits.tsv", "\n21\t0\t930\t", "\n21\t0\t10\t"}}, "map_exits.tsv",
       "\n21\t0\t10\t", "drops an exit of home map 21"},
      {"an offline exit to an ordinary map",
       {{"map_exits.tsv", "1314\t144\t1344\t240\t0\t0", "1314\t144\t1344\t240\t0\t1"}}, "map_exits.tsv",
       "1314\t144\t1344\t240\t0\t1", "not one the client handles without the server"},
      {"an arrival in the air", {{"map_exits.tsv", "\n0\t42\t0\t144\t30\t240\t0\t0\t60\t240", "\n0\t42\t0\t144\t30\t240\t0\t0\t60\t200"}},
       "map_exits.tsv", "\n0\t42\t", "(60, 200) is not on the ground of map 0"},
      {"an arrival inside an exit", {{"map_exits.tsv", "\n0\t42\t0\t144\t30\t240\t0\t0\t60\t240", "\n0\t42\t0\t144\t30\t240\t0\t0\t20\t240"}},
       "map_exits.tsv", "\n0\t42\t", "inside the exit to map 42"},
      {"an exit out of its map", {{"map_exits.tsv", "\n42\t0\t1026\t144\t1056\t", "\n42\t0\t1026\t144\t1090\t"}},
       "map_exits.tsv", "\n42\t0\t", "is not one inside map 42"},
      {"an NPC in the air", {{"map_npcs.tsv", "\n0\t0\t360\t240", "\n0\t0\t360\t200"}}, "map_npcs.tsv", "\n0\t0\t360",
       "not on the ground of map 0"},
      {"the NPC the client never shows", {{"map_npcs.tsv", "\n42\t3\t", "\n42\t6\t"}}, "map_npcs.tsv", "\n42\t6\t",
       "never shows NPC 6"},
      {"a walking monster in the air", {{"map_mobs.tsv", "\n1\t0\t300\t216", "\n1\t0\t300\t200"}}, "map_mobs.tsv",
       "\n1\t0\t300\t200", "where Khủng long con walks"},
      {"a flying monster in the ground", {{"map_mobs.tsv", "\n2\t2\t700\t120", "\n2\t2\t700\t300"}}, "map_mobs.tsv",
       "\n2\t2\t700\t300", "where Dơi lá flies"},
      {"a monster of no template", {{"map_mobs.tsv", "\n2\t2\t700\t120", "\n2\t9\t700\t120"}}, "map_mobs.tsv",
       "\n2\t9\t", "no monster 9"},
      {"a house in the air", {{"map_decorations.tsv", "\n0\t4\t8\t10", "\n0\t4\t8\t5"}}, "map_decorations.tsv",
       "\n0\t4\t8\t5", "which is not ground"},
      {"a home on another race's map", {{"homes.tsv", "\n1\t22\t300", "\n1\t21\t300"}}, "homes.tsv", "\n1\t21\t",
       "takes map 22 as the home of race 1"},
      {"a creation map the client does not carry", {{"world_maps.tsv", "\n40\t2\t1\t0\t1\t0\tyes", "\n40\t2\t1\t0\t1\t0\tno"}},
       "world_maps.tsv", "\n40\t2\t", "the creation screen reads map 40"},
      {"a creation map missing",
       {{"world_maps.tsv", "\n41\t3\t", "\n#41\t3\t"},
        {"map_decorations.tsv", "\n41\t13\t4\t10\n41\t14\t14\t10\n41\t15\t20\t10\n41\t13\t25\t10", ""}},
       "world_maps.tsv", "", "map 41 (the creation screen's map of race 2) is not defined"},
      {"a monster without a look", {{"mob_looks.tsv", "\n6\tturtle\t48\t40\t7A8A6A E9B949", ""}}, "mob_looks.tsv", "",
       "no look for monster 6"},
      {"a body without a look", {{"part_looks.tsv", "\n157\tshirt\tD9822B 5A3A1E F2C9A0\táo Trái đất", ""}},
       "part_looks.tsv", "", "part 157 of parts.tsv has no look"},
      {"a player's head given a look", {{"part_looks.tsv", "\n200\telder", "\n64\telder"}}, "part_looks.tsv",
       "\n64\telder", "drawn by the icon table"},
      {"a colour that is none", {{"tilesets.tsv", "5FB840", "5FB84G"}}, "tilesets.tsv", "5FB84G", "not a colour"},
      {"a map setting of another key", {{"map_settings.tsv", "\n0\tbeff\t2", "\n0\tmusic\t2"}}, "map_settings.tsv",
       "\n0\tmusic", "not eff or beff"},
      {"a map effect without its place", {{"map_settings.tsv", "\n21\teff\t1.2.420.225", "\n21\teff\t1.2.420"}},
       "map_settings.tsv", "\n21\teff", "is not id.layer.x.y"},
      {"a background effect of two numbers", {{"map_settings.tsv", "\n0\tbeff\t2", "\n0\tbeff\t2.1"}},
       "map_settings.tsv", "\n0\tbeff", "is not one number"},
      {"a map setting with an empty piece", {{"map_settings.tsv", "\n21\teff\t1.2.420.225", "\n21\teff\t1..420.225"}},
       "map_settings.tsv", "\n21\teff", "is not id.layer.x.y"},
  };
  for (const Bad& k : cases) {
    SCOPED_TRACE(k.what);
    // Made anew for each case, so the contradiction of one case cannot be the one reported for the
    // next.
    ContentCopy t;
    // The break below leaves only the loop over the edits; this flag carries the failure out, so
    // that the case is skipped and the later ones still run.
    bool edited = true;
    for (const Edit& e : k.edits) {
      std::string text;
      {
        // The block closes the stream before t.write writes to the same path. Reading again for
        // each edit lets a second edit of one file build on the first.
        std::ifstream in(t.dir / e.file);
        text.assign(std::istreambuf_iterator<char>(in), {});
      }
      const size_t at = text.find(e.from);
      // Content that has moved on would leave the case testing nothing, so a text that is not
      // found is a failure and not a silent pass.
      if (at == std::string::npos) {
        ADD_FAILURE() << e.file << " holds no \"" << e.from << "\"";
        edited = false;
        break;
      }
      text.replace(at, e.from.size(), e.to);
      t.write(e.file, text);
    }
    if (!edited) continue;
    const int line = k.rowText.empty() ? 0 : lineOf(t.dir / k.errFile, k.rowText);
    // Caught here because -1 would otherwise be passed on as the expected line and fail with a
    // misleading message.
    if (line == -1) {
      ADD_FAILURE() << k.errFile << " holds no \"" << k.rowText << "\"";
      continue;
    }
    EXPECT_TRUE(refusedAt(content::load(t.dir), k.errFile, line, k.needle));
  }
}

}  // namespace
}  // namespace rs
