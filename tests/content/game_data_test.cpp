// The game data set from the content folder: the six records go through the client's own
// path (stored from -87, read back at the end of the data check) and come out as the
// tables the content describes; broken animation or part rows are refused by file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "content/Content.h"
#include "content/IconSheets.h"
#include "base/ClientInstance.h"
#include "store/Rms.h"
#include "platform/Paths.h"
#include "platform/Thread.h"
#include "screens/CreateCharScr.h"
#include "world/Templates.h"
#include "../support/RealContent.h"
#include "../support/TempDataDir.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

namespace fs = std::filesystem;
using content::Content;
using test::realContent;

// Linear search by id. The pointer leads into c.parts, so it is good only while that vector lives
// unchanged. Null means the id has no row, a case the callers have to handle.
const content::BodyPart* partOf(const Content& c, int id) {
  for (const auto& p : c.parts)
    if (p.id == id) return &p;
  return nullptr;
}

class ClientStore : public test::DataDirTest {
 protected:
  ClientStore() : DataDirTest("rs-gamedata") {}
};

void expectPicture(const PartImage& got, const content::PlacedPicture& want) {
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.dx, want.dx);
  EXPECT_EQ(got.dy, want.dy);
}

// The ASSERT leaves only this helper, not the test that called it. It keeps the loop from indexing
// past a shorter list, and the calling test carries on with its next check.
void expectFrames(const std::vector<SkillInfoPaint>& got, const std::vector<content::SkillPaintFrame>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const auto& g = got[i];
    const auto& w = want[i];
    EXPECT_EQ(g.status, w.status);
    // The client has nine named fields where the content has arrays of three slots. Both are laid
    // out as id, dx, dy for slots 0, 1 and 2, so one failure shows the whole set of offsets at
    // once.
    EXPECT_EQ((std::array<int, 9>{g.effS0Id, g.e0dx, g.e0dy, g.effS1Id, g.e1dx, g.e1dy, g.effS2Id, g.e2dx, g.e2dy}),
              (std::array<int, 9>{w.eff[0], w.effDx[0], w.effDy[0], w.eff[1], w.effDx[1], w.effDy[1], w.eff[2],
                                  w.effDx[2], w.effDy[2]}));
    EXPECT_EQ((std::array<int, 3>{g.arrowId, g.adx, g.ady}), (std::array<int, 3>{w.arrow, w.adx, w.ady}));
  }
}

// Works in stages: store the skills, store the game data, compare the stored records byte for
// byte, then have the client read its tables and compare those field by field. A failure in the
// record stage points at encoding or storing, a later one at the reading.
TEST_F(ClientStore, GameDataArrivesAsTheContentTables) {
  const Content& c = realContent();
  test::MadeInstance inst(0);
  InstanceScope scope(inst);
  // The skill set first: the client sizes its animation table by the skill levels it holds.
  ASSERT_TRUE(Templates::applySkills(content::encodeSkills(c)).stored);
  // Stores the records only as far as this test relies on it; the tables are looked at after
  // readAnimationTables below.
  const auto applied = Templates::applyGameData(content::encodeGameData(c));
  ASSERT_TRUE(applied.stored) << applied.error;
  // The stored records are the encoder's bytes, in the client's record names.
  const std::pair<const char*, std::vector<int8_t>> records[] = {
      {"TV_dart", content::encodeDarts(c)},   {"TV_arrow", content::encodeArrows(c)},
      {"TV_effect", content::encodeEffects(c)}, {"TV_image", content::encodeImages(c)},
      {"TV_part", content::encodeParts(c)},   {"TV_skill", content::encodeSkillPaints(c)}};
  // Encodes each table a second time and expects identical bytes, so the encoders must give the
  // same output for the same content.
  for (const auto& [name, bytes] : records) {
    const auto rec = Rms::loadRMS(name);
    ASSERT_TRUE(rec) << name;
    EXPECT_EQ(*rec, bytes) << name;
  }
  // The icon table is the one the asset tool lays the sheets out by, byte for byte.
  for (int zoom = 1; zoom <= 4; ++zoom) {
    // The asset side has unsigned bytes and the encoder signed ones. Building the signed vector
    // from the iterators converts each byte, so 200 is compared as -56.
    const std::vector<uint8_t> table = icons::encodeTable(zoom);
    EXPECT_EQ(content::encodeImages(c, zoom), std::vector<int8_t>(table.begin(), table.end())) << zoom;
  }

  // Must follow the stored records and the skills: it fills the tables that the rest of the test
  // reads through Templates::S().
  Templates::readAnimationTables();
  const auto& s = Templates::S();

  ASSERT_EQ(s.darts.size(), c.darts.size());
  for (size_t i = 0; i < c.darts.size(); ++i) {
    const auto& g = s.darts[i];
    const auto& w = c.darts[i];
    EXPECT_EQ(g.id, w.id);
    EXPECT_EQ(g.nUpdate, w.nUpdate);
    EXPECT_EQ(g.va, w.va);
    EXPECT_EQ(g.xdPercent, w.xdPercent);
    EXPECT_EQ(g.tail, w.tail);
    EXPECT_EQ(g.tailBorder, w.tailBorder);
    EXPECT_EQ(g.xd1, w.xd1);
    EXPECT_EQ(g.xd2, w.xd2);
    EXPECT_EQ(g.head, w.head);
    EXPECT_EQ(g.headBorder, w.headBorder);
  }

  ASSERT_EQ(s.arrows.size(), c.arrows.size());
  for (size_t i = 0; i < c.arrows.size(); ++i) {
    EXPECT_EQ(s.arrows[i].id, c.arrows[i].id);
    // An arrow has exactly three pictures on both sides, so no size needs checking first.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.arrows[i].imgId[k], c.arrows[i].pictures[k]);
  }

  ASSERT_EQ(s.effects.size(), c.effects.size());
  for (size_t i = 0; i < c.effects.size(); ++i) {
    EXPECT_EQ(s.effects[i].idEf, c.effects[i].id);
    EXPECT_EQ(s.effects[i].idEf, static_cast<int>(i) + 1);  // frames find effect n at n - 1
    // Asserted because the frames are indexed on both sides in the loop below.
    ASSERT_EQ(s.effects[i].arrEfInfo.size(), c.effects[i].frames.size());
    for (size_t k = 0; k < c.effects[i].frames.size(); ++k) {
      const auto& g = s.effects[i].arrEfInfo[k];
      EXPECT_EQ(g.idImg, c.effects[i].frames[k].id);
      EXPECT_EQ(g.dx, c.effects[i].frames[k].dx);
      EXPECT_EQ(g.dy, c.effects[i].frames[k].dy);
    }
  }

  // Parts by id; ids without a row are picture-less heads.
  ASSERT_EQ(s.parts.size(), static_cast<size_t>(c.parts.back().id) + 1);
  // The size check above takes the last content row for the highest id, so the rows must be in
  // rising order. Rows 0, 2 and 5 would give six parts, with 1, 3 and 4 as fillers.
  for (size_t id = 0; id < s.parts.size(); ++id) {
    SCOPED_TRACE(testing::Message() << "part " << id);
    const auto* want = partOf(c, static_cast<int>(id));
    const Part& got = s.parts[id];
    // A filler has type 0 and three pictures, each set to kNoPicture. The continue is needed
    // because want is null here and is dereferenced below.
    if (!want) {
      EXPECT_EQ(got.type, 0);
      ASSERT_EQ(got.pi.size(), 3u);
      for (const auto& pi : got.pi) EXPECT_EQ(pi.id, content::kNoPicture);
      continue;
    }
    EXPECT_EQ(got.type, want->type);
    ASSERT_EQ(got.pi.size(), want->pictures.size());
    for (size_t k = 0; k < got.pi.size(); ++k) expectPicture(got.pi[k], want->pictures[k]);
  }

  // Every skill level of every class finds its animation at its skill id.
  size_t levels = 0;
  for (const auto& k : c.classes)
    for (const auto& sk : k.skills)
      for (const auto& l : sk.levels) {
        SCOPED_TRACE(testing::Message() << sk.name << " level " << int(l.point));
        ++levels;
        // The order of these checks matters: the index has to be in range before the slot is
        // tested, and the slot filled before it is dereferenced. A negative id becomes a huge
        // size_t and fails here as well.
        ASSERT_LT(static_cast<size_t>(l.skillId), s.sks.size());
        ASSERT_TRUE(s.sks[l.skillId]);
        const SkillPaint& g = *s.sks[l.skillId];
        // Looked up by id, since the rows of skillPaints need not stand in skill id order. The
        // ASSERT after the loop stops the test when a level has no row.
        const content::SkillPaintKind* w = nullptr;
        for (const auto& p : c.skillPaints)
          if (p.id == l.skillId) w = &p;
        ASSERT_TRUE(w);
        EXPECT_EQ(g.id, w->id);
        EXPECT_EQ(g.effectHappenOnMob, w->hit);
        EXPECT_EQ(g.numEff, w->numEff);
        expectFrames(g.skillStand, w->stand);
        expectFrames(g.skillfly, w->fly);
      }
  // Each id was found below this size, so with unique ids the equality means there are no spare
  // slots. 36 levels have to use exactly the ids 0 to 35.
  EXPECT_EQ(s.sks.size(), levels);
}

// Follows the references to parts from character creation, items, NPCs and two-frame heads, and
// checks that each leads to a part of the right type: 0 for a head, 1 for a body, 2 for a leg.
TEST(ContentParts, EveryPartTheGameNamesExistsWithItsType) {
  const Content& c = realContent();
  // who goes into the trace, since the same id may be named from several places. The ASSERT on a
  // missing part leaves only the lambda, so the remaining references are still checked.
  auto expectType = [&](int id, int type, const char* who) {
    SCOPED_TRACE(testing::Message() << who << " part " << id);
    const auto* p = partOf(c, id);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->type, type);
    // The number of pictures depends on the type: a head has 3 and a body 17, as the refusals
    // further down also show.
    EXPECT_EQ(static_cast<int>(p->pictures.size()), content::partPictureCount(type));
    for (const auto& pic : p->pictures) {
      EXPECT_GE(pic.id, content::kPartPicturesFirst);
      EXPECT_LE(pic.id, content::kPartPicturesLast);
    }
  };
  // Character creation: the heads it shows and sends, the bodies and legs of each race.
  for (int race = 0; race < CreateCharScr::kRaces; ++race) {
    // Two tables are checked for each race and hair, the heads shown and the heads sent, because
    // an id valid in one says nothing about the other.
    for (int hair = 0; hair < CreateCharScr::kHairs; ++hair) {
      expectType(CreateCharScr::hairID[race][hair], 0, "creation head");
      expectType(CreateCharScr::hairIDOld[race][hair], 0, "created head");
    }
    expectType(CreateCharScr::defaultBody[race], 1, "default body");
    expectType(CreateCharScr::defaultLeg[race], 2, "default leg");
  }
  for (const auto& it : c.items) {
    // -1 marks an item that names no part.
    if (it.part == -1) continue;
    // Items of type 0 must name a body part. Any other item that names a part is expected to name
    // a leg part.
    expectType(it.part, it.type == 0 ? 1 : 2, it.name.c_str());
  }
  for (const auto& n : c.npcs) {
    expectType(n.head, 0, n.name.c_str());
    expectType(n.body, 1, n.name.c_str());
    expectType(n.leg, 2, n.name.c_str());
  }
  for (const auto& g : c.heads2Fr)
    for (int16_t h : g) expectType(h, 0, "two-frame head");
}

// ---------------------------------------------------------------- broken content

using test::ContentCopy;
using test::refusedAt;

// Builds one row of 15 columns. Only the paint, form, first effect and arrow vary and the rest are
// fixed, so a case fails through the value it passes in.
std::string frameRow(const std::string& paint, const std::string& form, const std::string& eff0,
                     const std::string& arrow) {
  return paint + "\t" + form + "\t13\t" + eff0 + "\t0\t0\t0\t0\t0\t0\t0\t0\t" + arrow + "\t0\t0";
}

TEST(ContentLoad, BrokenAnimationRowsNameFileAndLine) {
  // The right number of pictures for a head, used with types 1 and 7 to get the count and the type
  // refused.
  const std::string head3 = "2000 2001 2002";
  struct Case {
    const char* what;
    std::string file;
    std::string row;  // appended; its line is the expected one
    std::string needle;
  };
  // These rows depend on where the real tables end. Effect 12 leaves a gap while effect 10 gets as
  // far as its empty frames, so the effects stop at 9; likewise arrow 3 and dart 3 must not exist.
  // Adding such rows to the content means moving these ids. In the arrow column, values from 100
  // name darts: 3 is arrow 3 and 103 is dart 3, which is why arrow ids stop at 99.
  const std::vector<Case> cases = {
      {"part twice", "parts.tsv", "157\t1\t" + head3 + "\tx", "part 157 twice"},
      {"wrong picture count", "parts.tsv", "300\t1\t" + head3 + "\tx", "a body part has 17 pictures, found 3"},
      {"unknown part type", "parts.tsv", "300\t7\t" + head3 + "\tx", "type: 7 outside 0..3"},
      {"picture outside its range", "parts.tsv", "300\t0\t2000 2001 150\tx", "picture: 150 outside 2000..2999"},
      {"offset not a byte", "parts.tsv", "300\t0\t2000 2001:200:0 2002\tx", "dx: 200"},
      {"bad picture form", "parts.tsv", "300\t0\t2000 2001:1 2002\tx", "neither picture nor picture:dx:dy"},
      {"effect id gap", "effects.tsv", "12\t3000\tx", "out of order"},
      {"effect without frames", "effects.tsv", "10\t\tx", "frames: empty"},
      {"arrow id beyond 99", "arrows.tsv", "100\t3200\t3201\t3202\tx", "id: 100 outside 1..99"},
      {"dart id twice", "darts.tsv", "0\t1\t1\t1\t\t\t\t\t\t\tx", "out of order"},
      {"dart picture outside its range", "darts.tsv", "3\t1\t1\t1\t3300\t\t\t\t3301|9\t\tx", "head: 9 outside"},
      {"paint twice", "skill_paints.tsv", "3\t2\t1\tx", "animation 3 twice"},
      {"paint beyond the client's table", "skill_paints.tsv", "36\t2\t1\tx", "ids 0..35"},
      {"frame of an unknown paint", "skill_paint_frames.tsv", frameRow("77", "stand", "0", "0"), "no animation 77"},
      {"frame with unknown effect", "skill_paint_frames.tsv", frameRow("0", "stand", "10", "0"), "eff0: no effect 10"},
      {"frame with unknown arrow", "skill_paint_frames.tsv", frameRow("0", "fly", "0", "3"), "no arrow 3"},
      {"frame with unknown dart", "skill_paint_frames.tsv", frameRow("0", "fly", "0", "103"), "names dart 3"},
      {"frame form", "skill_paint_frames.tsv", frameRow("0", "walk", "0", "0"), "neither stand nor fly"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ContentCopy t;
    // The line is taken from the append instead of being written into the cases, so the content
    // files can grow without changing them.
    const int line = t.append(k.file, k.row);
    EXPECT_TRUE(refusedAt(content::load(t.dir), k.file, line, k.needle));
  }
}

// Edits an existing row instead of adding one, so the tables keep their length and the reference
// is the only thing broken.
TEST(ContentLoad, BrokenReferencesToPartsAndAnimations) {
  struct Case {
    const char* what;
    std::string file;
    std::string from, to;  // a text replaced in the copy
    bool atRow;            // the error names the replaced row, else the file (line 0)
    std::string errFile, needle;
  };
  // Each from text has to occur in the real file, and its first occurrence is the one replaced.
  // Part 157 is a body and 158 a leg, while 159 has no row, which gives the wrong type in one case
  // and a missing part in the other.
  const std::vector<Case> cases = {
      {"item names a missing part", "items.tsv", "1200\t157\t0", "1200\t159\t0", true, "items.tsv", "no part 159"},
      {"shirt names a leg part", "items.tsv", "1200\t157\t0", "1200\t158\t0", true, "items.tsv",
       "part 158 is a leg part, not a body part"},
      {"npc head is a body part", "npcs.tsv", "Trưởng làng Dừa\t200", "Trưởng làng Dừa\t157", true, "npcs.tsv",
       "head: part 157 is a body part"},
      {"two-frame head missing", "heads_2fr.tsv", "560 561", "560 562", true, "heads_2fr.tsv", "no part 562"},
      {"paint hit unknown effect", "skill_paints.tsv", "\n0\t2\t1\t", "\n0\t99\t1\t", true, "skill_paints.tsv",
       "hit: no effect 99"},
      {"the 1111 id", "skill_paints.tsv", "\n23\t", "\n1111\t", true, "skill_paints.tsv", "1111"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ContentCopy t;
    std::string text;
    {
      // Read in a scope of its own so that the stream is closed before the same file is written
      // again.
      std::ifstream in(t.dir / k.file);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = text.find(k.from);
    // Fails here if the content was edited and the text is gone; replace() would throw on npos.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, k.from.size(), k.to);
    t.write(k.file, text);
    // The row of the replaced text, past a leading line break.
    const size_t rowStart = at + (k.to[0] == '\n' ? 1 : 0);
    const int line = k.atRow ? 1 + static_cast<int>(std::count(text.begin(), text.begin() + rowStart, '\n')) : 0;
    EXPECT_TRUE(refusedAt(content::load(t.dir), k.errFile, line, k.needle));
  }
}

// A level of an animation family is drawn as one of the family's first levels at random: a
// family that holds a level of another skill would draw a punch as a ki wave.
TEST(ContentLoad, AnimationFamiliesHoldOneSkill) {
  // Swaps two ids instead of overwriting one, because an id used twice is refused for that reason
  // alone. Skill 0 level 7 goes from 6 to X, skill 1 level 1 from 7 to 6, then X becomes 7. The X
  // exists only in memory and is gone before the file is written.
  ContentCopy t;
  std::string text;
  {
    std::ifstream in(t.dir / "skill_levels.tsv");
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The punch's seventh level and the wave's first swap ids.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\n0\t0\t6\t7\t", "\n0\t0\tX\t7\t"},
                                 {"\n0\t1\t7\t1\t", "\n0\t1\t6\t1\t"}, {"\n0\t0\tX\t7\t", "\n0\t0\t7\t7\t"}}) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  t.write("skill_levels.tsv", text);
  const auto r = content::load(t.dir);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.file, "skill_levels.tsv");
  // After the swap, id 6 belongs to the other skill but still lies in the family 0..6, so a punch
  // level such as 4 could be drawn with the wrong animation.
  EXPECT_NE(r.error.find("skillid 4 is in the animation family 0..6 and may be drawn as 6"), std::string::npos) << r.error;
  // The content as it is keeps every family to one skill.
  EXPECT_TRUE(content::load(RS_CONTENT_DIR).ok());
}

// Rows dropped from the copy: the loader finds what is then missing.
TEST(ContentLoad, UncoveredAnimationsAreRefused) {
  struct Drop {
    std::string file, prefix;  // lines starting with prefix are removed
  };
  struct Case {
    const char* what;
    std::vector<Drop> drops;
    bool atRow;
    std::string needle;
  };
  // Prefixes end in a tab so that they match a whole column: 35 would otherwise also match 350.
  // The second case drops the frames of animation 35 along with its row, since frames left behind
  // would be refused for naming an unknown animation before the uncovered skill level is the only
  // problem.
  const std::vector<Case> cases = {
      {"a form without frames", {{"skill_paint_frames.tsv", "0\tfly\t"}}, true, "animation 0 has no fly frame"},
      {"a skill level without animation",
       {{"skill_paints.tsv", "35\t"}, {"skill_paint_frames.tsv", "35\t"}},
       false,
       "skill level 35 (Giáp đá, level 2) has no animation"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ContentCopy t;
    for (const auto& d : k.drops) {
      std::string text, l;
      std::ifstream in(t.dir / d.file);
      // Keeps the lines that do not start with the prefix; rfind with position 0 looks only at the
      // start of the line. getline strips the line break, so it is put back.
      while (std::getline(in, l))
        if (l.rfind(d.prefix, 0) != 0) text += l + "\n";
      t.write(d.file, text);
    }
    const auto r = content::load(t.dir);
    ASSERT_FALSE(r.ok());
    // Both errors are reported against the animation table, even where the dropped rows came from
    // the frames file.
    EXPECT_EQ(r.file, "skill_paints.tsv");
    // Animation 0 still has its row, so the error must point at a line, though not at a fixed one.
    // Animation 35 has no row left to point at, hence 0.
    if (k.atRow) EXPECT_GT(r.line, 0) << r.error;
    else EXPECT_EQ(r.line, 0) << r.error;
    EXPECT_NE(r.error.find(k.needle), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace rs
