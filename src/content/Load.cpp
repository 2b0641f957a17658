/*
 * Reads the client's content tables from one directory, checks them row by row and against each
 * other, and hands back either complete content or one error with its place. load runs the readers
 * in a fixed order, since a row may refer only to tables already held: parts before items and
 * NPCs, classes before skills, skills before levels, levels before animations. The helpers above
 * it parse cells and raise RowError for a fault, which load turns into the result. Ids that serve
 * as vector positions are forced to count up without gaps, so later code can index by id.
 */
#include <algorithm>
#include <map>
#include <set>

#include "content/Content.h"
#include "content/Table.h"

namespace rs::content {

namespace {

// Tables the client numbers by position: the id column must count from 0.
void expectNextId(const Row& r, int id, size_t count) {
  // The count passed in is the table's size before this row is added, so the first row must be 0.
  // Once this holds for the whole table, an id is also the row's index in its vector.
  if (id != static_cast<int>(count))
    r.fail("id " + std::to_string(id) + " out of order: ids count from 0 and the next is " + std::to_string(count));
}

void checkCount(const std::string& file, size_t n, size_t max, const char* what) {
  if (n > max) throw RowError(file, 0, std::string("more than ") + std::to_string(max) + " " + what);
}

Versions readVersions(const std::filesystem::path& dir) {
  // Collects the values by key, so the rows may stand in any order.
  std::map<std::string, int8_t> seen;
  readTable(dir, "versions.txt", {"key", "value"}, [&](const Row& r) {
    const std::string key = r.text("key");
    if (key != "data" && key != "map" && key != "skill" && key != "item") r.fail("unknown key " + key);
    if (seen.count(key)) r.fail("duplicate key " + key);
    seen[key] = r.number<int8_t>("value");
  });
  // This must come before the return below: operator[] would quietly add a missing key with the
  // value 0.
  for (const char* k : {"data", "map", "skill", "item"})
    if (!seen.count(k)) throw RowError("versions.txt", 0, std::string("missing key ") + k);
  return {seen["data"], seen["map"], seen["skill"], seen["item"]};
}

// The kinds run 0..12 and then have gaps, hence a set and not a range check. A new item kind must
// be added here before items.tsv may use it.
bool knownItemType(int t) {
  static const std::set<int> kTypes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 23, 24, 32, 34, 35};
  return kTypes.count(t) > 0;
}

// ---- body parts and animation tables ----

std::vector<std::string> words(const std::string& s, char sep = ' ') {
  // Empty pieces are dropped, so doubled, leading or trailing separators do no harm: "5  7" gives
  // two words, and a blank text gives none.
  std::vector<std::string> out;
  for (auto& w : splitOn(s, sep))
    if (!w.empty()) out.push_back(std::move(w));
  return out;
}

// Gives the form used in error messages, for example range(0, 20) is "0..20".
std::string range(int lo, int hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

// "picture" or "picture:dx:dy", the picture number within lo..hi.
PlacedPicture parsePlaced(const Row& r, const std::string& cell, const std::string& column, int lo, int hi) {
  // The number of pieces decides the form: "12" is a picture alone, "12:-3:4" is picture 12 with
  // dx -3 and dy 4. Two pieces are refused, because an offset needs both of its values.
  const auto parts = splitOn(cell, ':');
  if (parts.size() != 1 && parts.size() != 3)
    r.fail(column + ": \"" + cell + "\" is neither picture nor picture:dx:dy");
  PlacedPicture p;
  p.id = r.parseNumber<int16_t>(parts[0], column + " picture", lo, hi);
  // With the short form dx and dy keep the defaults of PlacedPicture.
  if (parts.size() == 3) {
    p.dx = r.parseNumber<int8_t>(parts[1], column + " dx", -128, 127);
    p.dy = r.parseNumber<int8_t>(parts[2], column + " dy", -128, 127);
  }
  return p;
}

// Reads a column of pictures separated by spaces, each with or without an offset. The number of
// pictures is left to the caller, since each table has its own limit.
std::vector<PlacedPicture> placedList(const Row& r, const char* column, int lo, int hi) {
  std::vector<PlacedPicture> out;
  for (const auto& w : words(r.text(column))) out.push_back(parsePlaced(r, w, column, lo, hi));
  return out;
}

// Takes the text itself and not just the column, so that shortRows can pass it one row of a cell.
// The column name serves only the error messages.
std::vector<int16_t> shortList(const Row& r, const std::string& text, const char* column, int lo, int hi) {
  std::vector<int16_t> out;
  for (const auto& w : words(text)) out.push_back(r.parseNumber<int16_t>(w, column, lo, hi));
  if (out.size() > 32767) r.fail(std::string(column) + ": more than 32767 values");
  return out;
}

std::vector<std::vector<int16_t>> shortRows(const Row& r, const char* column, int lo, int hi) {
  std::vector<std::vector<int16_t>> out;
  const std::string text = r.text(column, true);
  // A blank cell means no rows at all. It is answered before the split so that it cannot become
  // one row without values.
  if (words(text).empty()) return out;
  // Rows are separated by '|' and values by spaces: "1 2|3" gives {1, 2} and {3}.
  for (const auto& row : splitOn(text, '|')) out.push_back(shortList(r, row, column, lo, hi));
  if (out.size() > 32767) r.fail(std::string(column) + ": more than 32767 rows");
  return out;
}

// Names a part type for error messages. The default stands for type 3, as readParts admits only
// 0..3.
const char* partTypeName(int type) {
  switch (type) {
    case 0: return "head";
    case 1: return "body";
    case 2: return "leg";
    default: return "back item";
  }
}

std::vector<BodyPart> readParts(const std::filesystem::path& dir) {
  std::vector<BodyPart> parts;
  // Remembers the line on which each id was first seen. Part ids may have gaps and come in any
  // order, so duplicates must be looked up and cannot be told from the position.
  std::map<int, int> lineOf;
  readTable(dir, "parts.tsv", {"id", "type", "pictures", "note"}, [&](const Row& r) {
    BodyPart p;
    // The client gets a table up to the largest id, counted in an int16.
    p.id = r.number<int16_t>("id", 0, 32766);
    if (const auto it = lineOf.find(p.id); it != lineOf.end())
      r.fail("id: part " + std::to_string(p.id) + " twice (first on line " + std::to_string(it->second) + ")");
    lineOf[p.id] = r.line();
    p.type = r.number<int8_t>("type", 0, 3);
    p.pictures = placedList(r, "pictures", kPartPicturesFirst, kPartPicturesLast);
    // The type is range checked before it is used here, and it alone decides how many pictures the
    // row must have, neither more nor fewer.
    const int want = partPictureCount(p.type);
    if (static_cast<int>(p.pictures.size()) != want)
      r.fail("pictures: a " + std::string(partTypeName(p.type)) + " part has " + std::to_string(want) +
             " pictures, found " + std::to_string(p.pictures.size()));
    (void)r.text("note", true);
    parts.push_back(std::move(p));
  });
  // checkPartRef finds parts by binary search, which needs them in ascending id order whatever the
  // order in the file.
  std::sort(parts.begin(), parts.end(), [](const BodyPart& a, const BodyPart& b) { return a.id < b.id; });
  return parts;
}

// A part reference of another table: -1 is none, else the part must exist and, when
// `wantType` is not -1, be of that type.
void checkPartRef(const Row& r, const std::vector<BodyPart>& parts, const std::string& column, int id, int wantType) {
  // Columns that have no "none" must exclude -1 when they parse the number, because it passes here
  // for any wanted type.
  if (id == -1) return;
  const auto it = std::lower_bound(parts.begin(), parts.end(), id,
                                   [](const BodyPart& p, int v) { return p.id < v; });
  // The search stops at the first id that is not smaller, which need not be the one asked for:
  // with parts 3 and 7, a search for 5 stops at 7. So both the end and a different id mean the
  // part is missing.
  if (it == parts.end() || it->id != id) r.fail(column + ": no part " + std::to_string(id) + " in parts.tsv");
  if (wantType != -1 && it->type != wantType)
    r.fail(column + ": part " + std::to_string(id) + " is a " + partTypeName(it->type) + " part, not a " +
           partTypeName(wantType) + " part");
}

// The part type an item of `itemType` is worn as (-1: any).
int partTypeOfItem(int itemType) {
  // Item types and part types are numbered differently: trousers are item type 1 but are worn as
  // part type 2. Kinds not listed may name a part of any type.
  switch (itemType) {
    case 0: return 1;   // shirt: body
    case 1: return 2;   // trousers: leg
    case 5: return 0;   // hair: head
    case 11: return 3;  // back item
    default: return -1;
  }
}

// The first id of the client's animation family that `id` is drawn from, or -1 (ids drawn as
// themselves). 164 is drawn from 28..34.
int animationFamilyOf(int id) {
  // The ids between the ranges belong to no family, so 7 gives -1 while 6 still gives 0.
  if (id >= 0 && id <= 6) return 0;
  if (id >= 14 && id <= 20) return 14;
  if ((id >= 28 && id <= 34) || id == 164) return 28;
  if (id >= 63 && id <= 69) return 63;
  // Only these three ids count as members, though the check in load looks further: 109 also
  // requires 110 and 111.
  if (id >= 107 && id <= 109) return 107;
  return -1;
}

int countSkillLevels(const Content& c) {
  // Counts over all classes, so c must already hold every skill with its levels.
  int n = 0;
  for (const auto& k : c.classes)
    for (const auto& s : k.skills) n += static_cast<int>(s.levels.size());
  return n;
}

// Fills effects, arrows, darts and skill animations, in this order because animations refer to the
// first three by number. The classes in c must be complete beforehand: the number of their levels
// limits the animation ids, and each level must find its animation at the end. An animation is
// read in two steps, first its head row, then its frames from a second table.
void readAnimation(const std::filesystem::path& dir, Content& c) {
  readTable(dir, "effects.tsv", {"id", "frames", "note"}, [&](const Row& r) {
    EffectKind e;
    e.id = r.number<int16_t>("id", 1);
    // Effects count from 1, not 0, so effect number n sits at index n - 1. This leaves 0 free: a
    // frame may hold it without naming an effect.
    if (e.id != static_cast<int>(c.effects.size()) + 1)
      r.fail("id " + std::to_string(e.id) + " out of order: effect ids count from 1 and the next is " +
             std::to_string(c.effects.size() + 1));
    e.frames = placedList(r, "frames", kEffectPicturesFirst, kEffectPicturesLast);
    if (e.frames.size() > 127) r.fail("frames: more than 127");
    (void)r.text("note", true);
    c.effects.push_back(std::move(e));
  });

  readTable(dir, "arrows.tsv", {"id", "pic0", "pic1", "pic2", "note"}, [&](const Row& r) {
    ArrowKind a;
    // Skill frames name arrows 1..99; 100 and above are darts.
    a.id = r.number<int16_t>("id", 1, 99);
    // As with effects, arrow n sits at index n - 1. Since the ids have no gaps, a frame's arrow
    // number needs comparing only with the size of this vector.
    if (a.id != static_cast<int>(c.arrows.size()) + 1)
      r.fail("id " + std::to_string(a.id) + " out of order: arrow ids count from 1 and the next is " +
             std::to_string(c.arrows.size() + 1));
    a.pictures = {r.number<int16_t>("pic0", kArrowPicturesFirst, kArrowPicturesLast),
                  r.number<int16_t>("pic1", kArrowPicturesFirst, kArrowPicturesLast),
                  r.number<int16_t>("pic2", kArrowPicturesFirst, kArrowPicturesLast)};
    (void)r.text("note", true);
    c.arrows.push_back(a);
  });

  readTable(dir, "darts.tsv",
            {"id", "nupdate", "va", "xdpercent", "tail", "tailborder", "xd1", "xd2", "head", "headborder", "note"},
            [&](const Row& r) {
              DartKind d;
              // The upper limit keeps the shifted number within an int16: 100 + 32667 is 32767.
              d.id = r.number<int16_t>("id", 0, 32767 - 100);  // named as 100 + id
              // Darts count from 0, unlike effects and arrows, so the number 100 in a frame is the
              // first dart.
              expectNextId(r, d.id, c.darts.size());
              d.nUpdate = r.number<int16_t>("nupdate", 0);
              d.va = r.number<int16_t>("va", 0);
              d.xdPercent = r.number<int16_t>("xdpercent", 0, 100);
              d.tail = shortList(r, r.text("tail", true), "tail", kDartPicturesFirst, kDartPicturesLast);
              d.tailBorder =
                  shortList(r, r.text("tailborder", true), "tailborder", kDartPicturesFirst, kDartPicturesLast);
              d.xd1 = shortList(r, r.text("xd1", true), "xd1", -32768, 32767);
              d.xd2 = shortList(r, r.text("xd2", true), "xd2", -32768, 32767);
              d.head = shortRows(r, "head", kDartPicturesFirst, kDartPicturesLast);
              d.headBorder = shortRows(r, "headborder", kDartPicturesFirst, kDartPicturesLast);
              (void)r.text("note", true);
              c.darts.push_back(std::move(d));
            });

  // The client sizes its animation table by the number of skill levels and finds a
  // level's animation at its skillid.
  const int tableSize = countSkillLevels(c);
  // paintAt leads from an animation id to its index in c.skillPaints, and paintLine holds the
  // source line at that same index. Both must grow together with c.skillPaints, or frames would
  // land in the wrong animation and errors would name the wrong line.
  std::map<int, size_t> paintAt;
  std::vector<int> paintLine;
  readTable(dir, "skill_paints.tsv", {"id", "hit", "numeff", "note"}, [&](const Row& r) {
    SkillPaintKind p;
    p.id = r.number<int16_t>("id", 0);
    // The client reads 1111 as "the last entry of the record", whatever its place.
    if (p.id == 1111) r.fail("id: 1111 is read by the client as the last entry's id");
    // With 21 skill levels the ids 0..20 are allowed. Ids may come in any order within that range.
    if (p.id >= tableSize)
      r.fail("id " + std::to_string(p.id) + ": the client holds one animation per skill level, ids " +
             range(0, tableSize - 1));
    if (const auto it = paintAt.find(p.id); it != paintAt.end())
      r.fail("id: animation " + std::to_string(p.id) + " twice (first on line " +
             std::to_string(paintLine[it->second]) + ")");
    // The minimum of 1 means an animation must name a real effect here, whereas the effect columns
    // of a frame may be 0.
    p.hit = r.number<int16_t>("hit", 1);
    if (p.hit > static_cast<int>(c.effects.size()))
      r.fail("hit: no effect " + std::to_string(p.hit) + " in effects.tsv");
    p.numEff = r.number<int8_t>("numeff", 0);
    (void)r.text("note", true);
    // Stored before the push, when the size is still the index the new animation is about to get.
    paintAt[p.id] = c.skillPaints.size();
    paintLine.push_back(r.line());
    c.skillPaints.push_back(std::move(p));
  });
  if (c.skillPaints.size() > 32767) throw RowError("skill_paints.tsv", 0, "more than 32767 animations");

  readTable(dir, "skill_paint_frames.tsv",
            {"paint", "form", "status", "eff0", "e0dx", "e0dy", "eff1", "e1dx", "e1dy", "eff2", "e2dx", "e2dy",
             "arrow", "adx", "ady"},
            [&](const Row& r) {
              const int id = r.number<int16_t>("paint", 0);
              const auto it = paintAt.find(id);
              if (it == paintAt.end()) r.fail("paint: no animation " + std::to_string(id) + " in skill_paints.tsv");
              // This reference stays valid while the row is handled, because c.skillPaints no
              // longer grows; only the frame lists inside it do.
              SkillPaintKind& p = c.skillPaints[it->second];
              const std::string form = r.text("form");
              if (form != "stand" && form != "fly") r.fail("form: \"" + form + "\" is neither stand nor fly");
              // Each form keeps its own list, and frames are appended in file order. Rows of
              // different animations or forms may therefore be mixed as long as each list's own
              // order is right.
              auto& frames = form == "stand" ? p.stand : p.fly;
              // Tested before the push, so a list may hold 127 frames and the row that would add
              // another is refused.
              if (frames.size() >= 127) r.fail("more than 127 " + form + " frames for animation " + std::to_string(id));
              SkillPaintFrame f;
              f.status = r.number<int8_t>("status", 0);
              static const char* const kEff[3][3] = {
                  {"eff0", "e0dx", "e0dy"}, {"eff1", "e1dx", "e1dy"}, {"eff2", "e2dx", "e2dy"}};
              for (int i = 0; i < 3; ++i) {
                f.eff[i] = r.number<int16_t>(kEff[i][0], 0);
                // Zero passes and names no effect. Since effect ids run from 1 to the size,
                // comparing with the size is enough to prove that the effect exists.
                if (f.eff[i] > static_cast<int>(c.effects.size()))
                  r.fail(std::string(kEff[i][0]) + ": no effect " + std::to_string(f.eff[i]) + " in effects.tsv");
                f.effDx[i] = r.number<int16_t>(kEff[i][1]);
                f.effDy[i] = r.number<int16_t>(kEff[i][2]);
              }
              f.arrow = r.number<int16_t>("arrow", 0);
              // Zero passes both tests and names nothing. 1..99 are arrow ids, counted from 1,
              // hence the ">" here.
              if (f.arrow >= 1 && f.arrow <= 99 && f.arrow > static_cast<int>(c.arrows.size()))
                r.fail("arrow: no arrow " + std::to_string(f.arrow) + " in arrows.tsv");
              // From 100 on the number less 100 is a dart index counted from 0, hence the ">=":
              // with three darts 102 is the last that passes.
              if (f.arrow >= 100 && f.arrow - 100 >= static_cast<int>(c.darts.size()))
                r.fail("arrow: " + std::to_string(f.arrow) + " names dart " + std::to_string(f.arrow - 100) +
                       ", not in darts.tsv");
              f.adx = r.number<int16_t>("adx");
              f.ady = r.number<int16_t>("ady");
              frames.push_back(f);
            });

  // Missing frames show only once the whole frame table is read. The error points at the
  // animation's own row in skill_paints.tsv, as there is no frame row to name.
  for (size_t i = 0; i < c.skillPaints.size(); ++i) {
    const auto& p = c.skillPaints[i];
    for (const auto* form : {"stand", "fly"})
      if ((form[0] == 's' ? p.stand : p.fly).empty())
        throw RowError("skill_paints.tsv", paintLine[i],
                       "animation " + std::to_string(p.id) + " has no " + form + " frame in skill_paint_frames.tsv");
  }
  // Level ids are unique and animation ids lie below the number of levels, so this check also
  // forces the level ids to be exactly 0 up to that number less one. As animation 1111 is refused
  // above, there can be at most 1111 levels in all.
  for (const auto& k : c.classes)
    for (const auto& s : k.skills)
      for (const auto& l : s.levels)
        if (!paintAt.count(l.skillId))
          throw RowError("skill_paints.tsv", 0,
                         "skill level " + std::to_string(l.skillId) + " (" + s.name + ", level " +
                             std::to_string(l.point) + ") has no animation");
}

}  // namespace

// Builds the content in a local object and moves it into the result only at the very end. After an
// error the result carries the message and no half-filled content.
LoadResult load(const std::filesystem::path& dir) {
  LoadResult result;
  Content c;
  try {
    if (!std::filesystem::is_directory(dir)) throw RowError(dir.string(), 0, "not a directory");
    c.versions = readVersions(dir);

    readTable(dir, "item_options.tsv", {"id", "name", "type"}, [&](const Row& r) {
      ItemOption o;
      o.id = r.number<int>("id", 0, 32767);
      expectNextId(r, o.id, c.itemOptions.size());
      o.name = r.text("name");
      o.type = r.number<int8_t>("type");
      c.itemOptions.push_back(std::move(o));
    });
    // Clients without the wide option setting read the count as one byte.
    checkCount("item_options.tsv", c.itemOptions.size(), 255, "options");

    // Read before items, head groups and NPCs, which all check their part numbers against this
    // list.
    c.parts = readParts(dir);

    readTable(dir, "items.tsv",
              {"id", "type", "gender", "name", "description", "level", "str", "icon", "part", "uptoup"},
              [&](const Row& r) {
                ItemKind k;
                k.id = r.number<int16_t>("id", 0);
                expectNextId(r, k.id, c.items.size());
                k.type = r.number<int8_t>("type");
                if (!knownItemType(k.type)) r.fail("type: unknown item type " + std::to_string(k.type));
                k.gender = r.number<int8_t>("gender", 0, 3);
                k.name = r.text("name");
                k.description = r.text("description", true);
                k.level = r.number<int8_t>("level", 0);
                k.strRequire = r.number<int32_t>("str", 0);
                k.icon = r.number<int16_t>("icon", -1);
                k.part = r.number<int16_t>("part", -1);
                // The item's type decides which part fits: a shirt (type 0) must name a body part,
                // a bean (type 6) may name any. An item with part -1 is not worn as a part.
                checkPartRef(r, c.parts, "part", k.part, partTypeOfItem(k.type));
                k.upToUp = r.number<int>("uptoup", 0, 1) == 1;
                c.items.push_back(std::move(k));
              });
    checkCount("items.tsv", c.items.size(), 32767, "items");  // counted in an int16

    readTable(dir, "heads_2fr.tsv", {"heads"}, [&](const Row& r) {
      std::vector<int16_t> group;
      // The lower limit 0 keeps out -1, which checkPartRef would let through as "none". Each
      // number must be an existing head part.
      for (const auto& h : words(r.text("heads"))) group.push_back(r.parseNumber<int16_t>(h, "heads", 0, 32767));
      for (int16_t h : group) checkPartRef(r, c.parts, "heads", h, 0);
      if (group.size() > 127) r.fail("heads: more than 127 in a group");
      c.heads2Fr.push_back(std::move(group));
    });
    checkCount("heads_2fr.tsv", c.heads2Fr.size(), 32767, "groups");

    readTable(dir, "skill_options.tsv", {"id", "name"}, [&](const Row& r) {
      expectNextId(r, r.number<int>("id", 0, 127), c.skillOptions.size());
      c.skillOptions.push_back(r.text("name"));
    });
    checkCount("skill_options.tsv", c.skillOptions.size(), 127, "skill options");

    readTable(dir, "classes.tsv", {"id", "name"}, [&](const Row& r) {
      CharClass k;
      k.id = r.number<int>("id", 0, 126);
      // Class ids equal their index, which lets the skill readers below use c.classes[cls]
      // directly.
      expectNextId(r, k.id, c.classes.size());
      k.name = r.text("name");
      c.classes.push_back(std::move(k));
    });

    // Finds the skill that a row names by class and id. Skill ids need not follow each other
    // within a class, hence the search. The reference points into the class's skill vector and
    // holds only while no skill is added, so all skills must be read first.
    auto findSkill = [&](const Row& r, const char* classCol, const char* skillCol) -> SkillKind& {
      const int cls = r.number<int>(classCol, 0, 126);
      if (cls >= static_cast<int>(c.classes.size())) r.fail(std::string(classCol) + ": no class " + std::to_string(cls));
      const int id = r.number<int>(skillCol, 0, 127);
      for (auto& s : c.classes[cls].skills)
        if (s.id == id) return s;
      r.fail(std::string(skillCol) + ": class " + std::to_string(cls) + " has no skill " + std::to_string(id));
    };

    readTable(dir, "skills.tsv",
              {"class", "id", "name", "maxpoint", "manause", "type", "icon", "dam", "description"},
              [&](const Row& r) {
                const int cls = r.number<int>("class", 0, 126);
                if (cls >= static_cast<int>(c.classes.size())) r.fail("class: no class " + std::to_string(cls));
                SkillKind s;
                s.id = r.number<int8_t>("id", 0);
                // A skill id need only be unique within its class; another class may use the same
                // id for a different skill.
                for (const auto& other : c.classes[cls].skills)
                  if (other.id == s.id) r.fail("id: skill " + std::to_string(s.id) + " twice in class " + std::to_string(cls));
                if (c.classes[cls].skills.size() >= 127) r.fail("more than 127 skills in class " + std::to_string(cls));
                s.name = r.text("name");
                s.maxPoint = r.number<int8_t>("maxpoint", 1);
                s.manaUseType = r.number<int8_t>("manause", 0, 2);
                s.type = r.number<int8_t>("type", 1, 4);
                s.icon = r.number<int16_t>("icon", 0);
                s.damInfo = r.text("dam", true);
                s.description = r.text("description", true);
                c.classes[cls].skills.push_back(std::move(s));
              });

    // Unlike skill ids, the skillid of a level must be unique across all classes, because
    // animations are looked up by it alone.
    std::set<int> skillIds;
    readTable(dir, "skill_levels.tsv",
              {"class", "skill", "skillid", "point", "power", "mana", "cooldown", "dx", "dy", "maxfight", "damage",
               "price", "info"},
              [&](const Row& r) {
                // The skill is found first because its maxPoint bounds the point column below.
                SkillKind& s = findSkill(r, "class", "skill");
                SkillLevel l;
                l.skillId = r.number<int16_t>("skillid", 0);
                if (!skillIds.insert(l.skillId).second) r.fail("skillid: " + std::to_string(l.skillId) + " used twice");
                l.point = r.number<int8_t>("point", 1, s.maxPoint);
                // Levels may come in any order and may leave out points, but no point may occur
                // twice. They stay in file order.
                for (const auto& other : s.levels)
                  if (other.point == l.point) r.fail("point: level " + std::to_string(l.point) + " twice");
                if (s.levels.size() >= 127) r.fail("more than 127 levels");
                l.powRequire = r.number<int64_t>("power", 0);
                l.manaUse = r.number<int16_t>("mana", 0);
                l.coolDown = r.number<int32_t>("cooldown", 0);
                l.dx = r.number<int16_t>("dx", 0);
                l.dy = r.number<int16_t>("dy", 0);
                l.maxFight = r.number<int8_t>("maxfight", 1);
                l.damage = r.number<int16_t>("damage", 0);
                l.price = r.number<int16_t>("price", 0);
                l.moreInfo = r.text("info", true);
                s.levels.push_back(std::move(l));
              });
    // Only now can a skill without levels be told from one whose rows simply had not come yet.
    for (const auto& k : c.classes)
      for (const auto& s : k.skills)
        if (s.levels.empty())
          throw RowError("skill_levels.tsv", 0, "skill " + std::to_string(s.id) + " of class " + std::to_string(k.id) +
                                                    " (" + s.name + ") has no level");
    // A level in one of the client's animation families may be drawn as any of the family's
    // first min(L + 2, 6) + 1 levels (L: its place in the family), so those must be levels
    // of the same skill, or a punch would be drawn as another skill's animation.
    {
      // The owners of all levels are gathered before any check, since a level may depend on one
      // that stands later in the file.
      std::map<int, std::pair<int, int>> ownerOf;  // skillid -> (class, skill)
      for (const auto& k : c.classes)
        for (const auto& s : k.skills)
          for (const auto& l : s.levels) ownerOf[l.skillId] = {k.id, s.id};
      for (const auto& [id, owner] : ownerOf) {
        const int base = animationFamilyOf(id);
        if (base < 0) continue;
        // Worked through: skillid 0 needs 0..2 and skillid 5 needs 0..6, as 5 + 2 is cut to 6. For
        // 164 the distance from 28 is far beyond the cut, so it needs all of 28..34.
        const int last = base + std::min(id - base + 2, 6);
        for (int v = base; v <= last; ++v) {
          const auto it = ownerOf.find(v);
          // Class and skill are compared as a pair, since the skill id alone may occur in several
          // classes.
          if (it == ownerOf.end() || it->second != owner)
            throw RowError("skill_levels.tsv", 0,
                           "skillid " + std::to_string(id) + " is in the animation family " + std::to_string(base) +
                               ".." + std::to_string(base + 6) + " and may be drawn as " + std::to_string(v) +
                               ", which is not a level of the same skill");
        }
      }
    }

    readTable(dir, "maps.tsv", {"id", "name"}, [&](const Row& r) {
      expectNextId(r, r.number<int>("id", 0, 254), c.maps.size());
      c.maps.push_back(r.text("name"));
    });

    readTable(dir, "npcs.tsv", {"id", "name", "head", "body", "leg", "menu"}, [&](const Row& r) {
      NpcKind n;
      n.id = r.number<int>("id", 0, 126);
      expectNextId(r, n.id, c.npcs.size());
      n.name = r.text("name");
      n.head = r.number<int16_t>("head", -1);
      n.body = r.number<int16_t>("body", -1);
      n.leg = r.number<int16_t>("leg", -1);
      // Each of the three columns accepts only its own part type, or -1 for none.
      checkPartRef(r, c.parts, "head", n.head, 0);
      checkPartRef(r, c.parts, "body", n.body, 1);
      checkPartRef(r, c.parts, "leg", n.leg, 2);
      const std::string menu = r.text("menu");
      // A single "-" stands for no menu and leaves n.menu empty. Otherwise '|' separates rows and
      // ';' the entries in a row: "Talk;Shop|Leave" gives two rows, the first with two entries.
      if (menu != "-") {
        for (const auto& row : splitOn(menu, '|')) {
          std::vector<std::string> entries = splitOn(row, ';');
          for (const auto& e : entries)
            if (e.empty()) r.fail("menu: empty entry");
          if (entries.size() > 127) r.fail("menu: more than 127 entries in a row");
          n.menu.push_back(std::move(entries));
        }
        if (n.menu.size() > 127) r.fail("menu: more than 127 rows");
      }
      c.npcs.push_back(std::move(n));
    });

    readTable(dir, "mobs.tsv", {"id", "type", "name", "hp", "range", "speed", "dart"}, [&](const Row& r) {
      MobKind m;
      m.id = r.number<int>("id", 0, 126);
      expectNextId(r, m.id, c.mobs.size());
      m.type = r.number<int8_t>("type", 0);
      m.name = r.text("name");
      m.hp = r.number<int64_t>("hp", 1);
      m.rangeMove = r.number<int8_t>("range", 0);
      m.speed = r.number<int8_t>("speed", 0);
      m.dartType = r.number<int8_t>("dart", 0);
      c.mobs.push_back(std::move(m));
    });

    // Needs the finished skill levels, so it cannot move above the skill tables.
    readAnimation(dir, c);
    readWorld(dir, c);

    // The row callbacks cannot notice a table that has no rows, so the tables that must not be
    // empty are tested here.
    if (c.items.empty()) throw RowError("items.tsv", 0, "no items");
    if (c.classes.empty()) throw RowError("classes.tsv", 0, "no classes");
    if (c.maps.empty()) throw RowError("maps.tsv", 0, "no maps");
  } catch (const RowError& e) {
    result.file = e.file;
    result.line = e.line;
    result.error = e.file + ":" + std::to_string(e.line) + ": " + e.what();
    return result;
  } catch (const std::exception& e) {
    // Takes what is not tied to a row, such as a file system error. The result's file and line
    // stay as they were, and the message names the directory instead.
    result.error = dir.string() + ": " + e.what();
    return result;
  }
  result.content = std::move(c);
  return result;
}

}  // namespace rs::content
