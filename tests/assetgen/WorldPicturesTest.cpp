// The world's pictures and map files the asset tool generated from the content: every
// picture the content names exists at every zoom with its size, characters' frames come out
// distinct where the states must be told apart, the built-in grids and decoration tables
// are the content's, and monster sheets cut cleanly. Also renders previews of every map and
// contact sheets of the pieces at zoom 1 and 2 into the build folder, for people to look at.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/CharInfo.h"
#include "content/Content.h"
#include "content/IconSheets.h"
#include "content/Races.h"
#include "content/TravelTables.h"
#include "content/WorldAssets.h"
#include "platform/Paths.h"
#include "wire/MobMessages.h"
#include "../support/RealContent.h"

namespace rs {
namespace {

namespace fs = std::filesystem;
namespace ci = content::charinfo;
using test::realContent;

// The fixture and every test read under this folder; a manifest.txt in it is the sign that the
// asset tool has run.
const fs::path kAssets = fs::path(RS_BINARY_DIR) / "assets";
const fs::path kPreview = fs::path(RS_BINARY_DIR) / "world-preview";
// Edge of a map tile in logical pixels. Positions and sizes below stay logical until they are
// multiplied by the zoom z.
constexpr int T = content::kTileSize;

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The 32-bit ARGB format is what px() reads. The default fill of 0 is fully transparent, so
// inkedPixels() counts just what was copied in afterwards.
SurfacePtr makeSurface(int w, int h, uint32_t fill = 0) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (s) SDL_FillRect(s.get(), nullptr, fill);
  return s;
}

// Returns null for a missing, empty or undecodable file. The result is converted to ARGB8888
// because a PNG may decode to another layout, which px() would misread.
SurfacePtr load(const fs::path& file) {
  auto bytes = plat::readFile(file);
  if (!bytes || bytes->empty()) return nullptr;
  // The last argument makes SDL_image close the stream. The stream only points into bytes, which
  // live until the function returns, after the decoding is done.
  SurfacePtr s(IMG_Load_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1));
  if (!s) return nullptr;
  return SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

// Coordinates outside the surface, or a null surface, read as 0, which is a transparent pixel.
uint32_t px(SDL_Surface* s, int x, int y) {
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  // The pitch is in bytes and may exceed 4 * w, so the row offset is added to a byte pointer
  // before the cast to 32-bit pixels.
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch)[x];
}

// Counts the pixels whose alpha is not zero, whatever their colour. The surface must not be null.
int inkedPixels(SDL_Surface* s) {
  int n = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) n += (px(s, x, y) >> 24) != 0;
  return n;
}

// Joining a path with a name that starts with a slash would drop the left side, so "/a/b.png"
// becomes "a/b.png" before it is appended to the asset folder.
std::string rel(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return std::string(name);
}
fs::path zoomed(int z, std::string_view name) { return kAssets / ("x" + std::to_string(z)) / rel(name); }

// A picture loaded once per test program.
SDL_Surface* picture(const fs::path& file) {
  // The cache owns the surfaces, so callers must not free them. They are shared, so a blend mode
  // set by one user stays set for the next. A failed load leaves the slot null and is tried again
  // on the next call.
  static std::map<fs::path, SurfacePtr> cache;
  auto& slot = cache[file];
  if (!slot) slot = load(file);
  return slot.get();
}

// A part picture as the client finds it: a built-in single icon, else the icon table's
// single copy (the same pixels as its sheet region).
SDL_Surface* partPicture(int id, int z) {
  if (SDL_Surface* s = picture(zoomed(z, assets::smallIcon(id)))) return s;
  return picture(kAssets / icons::worldIcon(z, id));
}

// Coordinates and the source rectangle are in zoomed pixels. A null source draws nothing, so a
// preview just lacks that piece.
void blit(SDL_Surface* src, SDL_Surface* dst, int x, int y, const SDL_Rect* from = nullptr) {
  if (!src) return;
  // Set on each call because the tests that cut frames out of a sheet leave the same cached
  // surface on BLENDMODE_NONE, which would paint transparent pixels over the target.
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  SDL_Rect to{x, y, 0, 0};
  SDL_BlitSurface(src, const_cast<SDL_Rect*>(from), dst, &to);
}

// Searches by the part's own id, not its position in the list. The pointer goes into c.parts, and
// it is null when no part has that id.
const content::BodyPart* partOf(const content::Content& c, int id) {
  for (const auto& p : c.parts)
    if (p.id == id) return &p;
  return nullptr;
}

// Part ids, resolved through partOf().
struct Look {
  int head, body, leg;
};

// Frame `f` of a figure with its feet at (cx, cy) in logical pixels, facing right, drawn
// piece by piece as the client draws characters.
void paintFigure(const content::Content& c, SDL_Surface* dst, int z, const Look& look, int f, int cx, int cy,
                 bool shadow = true) {
  // The shadow's size is brought back to logical pixels before halving: 24 pixels wide at zoom 2
  // is 12 logical, so it starts 6 to the left of cx.
  if (shadow) {
    SDL_Surface* sd = picture(zoomed(z, assets::kShadow.name));
    if (sd) blit(sd, dst, (cx - sd->w / z / 2) * z, (cy - sd->h / z / 2) * z);
  }
  // k picks both the part and its column in kCharInfo, so this order must match the table's. It is
  // also the paint order: the body goes last, over the head and legs.
  const int parts[3] = {look.head, look.leg, look.body};
  for (int k = 0; k < 3; ++k) {
    const ci::Piece& piece = ci::kCharInfo[size_t(f)][size_t(k)];
    const content::BodyPart* p = partOf(c, parts[k]);
    if (!p) continue;
    // The frame table says which picture of the part this pose uses. A part with too few pictures
    // makes at() throw instead of drawing a wrong one.
    const auto& pic = p->pictures.at(size_t(piece.index));
    // The piece's dy counts upwards from the feet and the picture's own dy downwards. With cy 40,
    // piece.dy 30 and pic.dy 2 the top is at 12, or pixel 24 at zoom 2.
    blit(partPicture(pic.id, z), dst, (cx + piece.dx + pic.dx) * z, (cy - piece.dy + pic.dy) * z);
  }
}

// Surfaces of different sizes count as different. The comparison takes in all 32 bits, so two
// transparent pixels with different colour values differ as well. Neither surface may be null.
bool samePixels(SDL_Surface* a, SDL_Surface* b) {
  if (a->w != b->w || a->h != b->h) return false;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x)
      if (px(a, x, y) != px(b, x, y)) return false;
  return true;
}

class WorldFiles : public ::testing::Test {
 protected:
  // Skipping in SetUp keeps the test body from running, so a build without generated assets
  // reports skips, not failures.
  void SetUp() override {
    if (!fs::exists(kAssets / "manifest.txt")) GTEST_SKIP() << "no generated assets in " << kAssets;
  }
};

TEST_F(WorldFiles, EveryPictureTheWorldNamesExistsAtEveryZoomWithItsSize) {
  const content::Content& c = realContent();
  const auto& w = c.world;
  // Sizes are logical; the check multiplies them by the zoom.
  struct Want {
    std::string name;
    int w, h;
  };
  std::vector<Want> want;
  // A strip is one column of tiles: a set of 10 tiles is T wide and 10 * T tall.
  for (const auto& s : w.tileSets) want.push_back({assets::tileStrip(s.id), T, T * int(s.tiles.size())});
  for (const assets::Picture& p : {assets::kWaterfall, assets::kWaterfallTop, assets::kWaterSurface,
                                   assets::kWaterSurfaceN, assets::kWaterSurfaceN2, assets::kLight, assets::kShadow})
    want.push_back({std::string(p.name), p.w, p.h});
  for (const auto& p : w.decorationPictures) want.push_back({assets::decorationPicture(p.id), p.w, p.h});
  for (const auto& l : w.partLooks) {
    // The result is dereferenced unchecked, so each part look must name a part that exists in the
    // content.
    const content::BodyPart& p = *partOf(c, l.part);
    // Part type 0 is a head, 1 a body and anything else is measured as legs. All the pictures of
    // one part share that size.
    const int pw = p.type == 0 ? ci::kHeadW : p.type == 1 ? ci::kBodyW : ci::kLegW;
    const int ph = p.type == 0 ? ci::kHeadH : p.type == 1 ? ci::kBodyH : ci::kLegH;
    for (const auto& pic : p.pictures) want.push_back({assets::smallIcon(pic.id), pw, ph});
  }
  for (int z = 1; z <= 4; ++z)
    for (const Want& x : want) {
      SDL_Surface* s = picture(zoomed(z, x.name));
      // Must be an ASSERT, since the lines after it read through the pointer.
      ASSERT_TRUE(s) << x.name << " at zoom " << z;
      EXPECT_EQ(s->w, x.w * z) << x.name << " at zoom " << z;
      EXPECT_EQ(s->h, x.h * z) << x.name << " at zoom " << z;
      EXPECT_GT(inkedPixels(s), 0) << x.name << " is blank";
    }
  // The water sheets animate: each of their frames differs from the others.
  for (const assets::Picture& p : {assets::kWaterfall, assets::kWaterfallTop, assets::kWaterSurface,
                                   assets::kWaterSurfaceN, assets::kWaterSurfaceN2}) {
    SDL_Surface* s = picture(zoomed(1, p.name));
    ASSERT_TRUE(s);
    std::vector<SurfacePtr> frames;
    for (int f = 0; f < assets::kWaterFrames; ++f) {
      frames.push_back(makeSurface(T, T));
      // Frames are stacked downwards, so frame 2 starts at y = 2 * T.
      SDL_Rect from{0, f * T, T, T};
      // Without blending the pixels are copied exactly, alpha included. Blending onto the empty
      // surface would darken half-transparent water.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_BlitSurface(s, &from, frames.back().get(), nullptr);
    }
    for (int a = 0; a < assets::kWaterFrames; ++a)
      for (int b = a + 1; b < assets::kWaterFrames; ++b)
        EXPECT_FALSE(samePixels(frames[size_t(a)].get(), frames[size_t(b)].get())) << p.name << ": " << a << ", " << b;
  }
  // Every part anyone is drawn with has its pictures: NPCs, the creation screen's looks.
  auto expectPart = [&](int id, int type) {
    const content::BodyPart* p = partOf(c, id);
    // A failed ASSERT returns from the lambda alone, so the remaining parts are still checked.
    ASSERT_TRUE(p) << "part " << id;
    EXPECT_EQ(p->type, type) << "part " << id;
    // Either source will do here: partPicture() falls back from the built-in icon to the icon
    // table's single copy.
    for (const auto& pic : p->pictures)
      for (int z = 1; z <= 4; ++z) EXPECT_TRUE(partPicture(pic.id, z)) << "picture " << pic.id << " at zoom " << z;
  };
  for (const auto& n : c.npcs) expectPart(n.head, 0), expectPart(n.body, 1), expectPart(n.leg, 2);
  for (int race = 0; race < 3; ++race) {
    // Both hair tables are covered, three heads per race in each.
    for (int hair = 0; hair < 3; ++hair) expectPart(content::hairID[race][hair], 0), expectPart(content::hairIDOld[race][hair], 0);
    expectPart(content::defaultBody[race], 1);
    expectPart(content::defaultLeg[race], 2);
  }
  // The items lying on the ground show their icons.
  for (const auto& it : c.items) EXPECT_TRUE(icons::find(it.icon)) << it.name;
}

TEST_F(WorldFiles, CharacterFramesAreDistinctWhereTheStatesMustBeToldApart) {
  const content::Content& c = realContent();
  const int z = 1;
  // Draws one figure on an empty 48 by 48 surface with its feet at (24, 40). The shadow is left
  // out because it would add the same ink to every frame and count towards the minimum below.
  auto frame = [&](const Look& look, int f) {
    SurfacePtr s = makeSurface(48, 48);
    paintFigure(c, s.get(), z, look, f, 24, 40, false);
    return s;
  };
  for (int race = 0; race < 3; ++race) {
    const Look look{content::hairIDOld[race][0], content::defaultBody[race], content::defaultLeg[race]};
    std::vector<SurfacePtr> frames;
    // The list holds the frames in number order, so the frame constants serve directly as indexes.
    for (int f = 0; f < ci::kFrames; ++f) frames.push_back(frame(look, f));
    auto distinct = [&](int a, int b) {
      EXPECT_FALSE(samePixels(frames[size_t(a)].get(), frames[size_t(b)].get()))
          << "race " << race << ": frames " << a << " and " << b << " look the same";
    };
    distinct(ci::kStand0, ci::kStand1);
    // Each pair in the run cycle is compared once, not just neighbours.
    for (int a = ci::kRunFirst; a <= ci::kRunLast; ++a)
      for (int b = a + 1; b <= ci::kRunLast; ++b) distinct(a, b);
    // These poses are compared with each other and also with the first standing and running
    // frames. The f != g test is needed because a frame always equals itself.
    for (int f : {ci::kJump, ci::kFly, ci::kFall, ci::kThrown, ci::kHurt})
      for (int g : {ci::kStand0, ci::kRunFirst, ci::kJump, ci::kFly, ci::kFall, ci::kThrown, ci::kHurt})
        if (f != g) {
          distinct(f, g);
        }
    for (int a = ci::kAttackFirst; a <= ci::kAttackLast; ++a) distinct(a, ci::kStand0);
    // Attack frames go in pairs: first with first + 1, then first + 2 with first + 3. Stopping
    // before kAttackLast keeps a + 1 inside the range.
    for (int a = ci::kAttackFirst; a < ci::kAttackLast; a += 2) distinct(a, a + 1);  // winding up, striking
    // Only neighbouring roll frames must differ.
    for (int a = ci::kRollFirst; a < ci::kRollLast; ++a) distinct(a, a + 1);
    // Every piece drawn: even the curled-up roll has a head, a body and legs' worth.
    for (const auto& s : frames) EXPECT_GT(inkedPixels(s.get()), 150);
  }
  // The pictures of a part differ pose by pose.
  for (const auto& l : c.world.partLooks) {
    const content::BodyPart& p = *partOf(c, l.part);
    for (size_t i = 0; i < p.pictures.size(); ++i)
      for (size_t j = i + 1; j < p.pictures.size(); ++j)
        EXPECT_FALSE(samePixels(partPicture(p.pictures[i].id, z), partPicture(p.pictures[j].id, z)))
            << "part " << p.id << ": pictures " << i << " and " << j;
  }
}

TEST_F(WorldFiles, MapFilesAreTheContents) {
  const content::Content& c = realContent();
  for (const auto& m : c.world.maps) {
    // Read before the builtIn test because both outcomes matter: a carried map needs its file, and
    // any other map must have none.
    const auto grid = plat::readFile(kAssets / rel(assets::builtInGrid(m.id)));
    if (!m.builtIn) {
      EXPECT_FALSE(grid) << "map " << m.id << " is sent by the server, not carried";
      continue;
    }
    ASSERT_TRUE(grid) << "map " << m.id;
    // The file is a width byte, a height byte and one byte per tile, so a 30 by 20 map takes 602
    // bytes. The size is asserted first because the comparisons below index into the data.
    ASSERT_EQ(grid->size(), 2 + m.tiles.size());
    EXPECT_EQ((*grid)[0], m.w);
    EXPECT_EQ((*grid)[1], m.h);
    EXPECT_TRUE(std::equal(m.tiles.begin(), m.tiles.end(), grid->begin() + 2)) << "map " << m.id;
  }
  for (int race = 0; race < 3; ++race) {
    const content::MapDef& m = *c.world.find(content::travel::creationMap(race));
    const auto table = plat::readFile(kAssets / rel(assets::builtInMapTable(m.id)));
    ASSERT_TRUE(table) << "map " << m.id;
    // Reads a signed 16-bit number, high byte first: the bytes FF FE make 0xFFFE, which is -2.
    auto at = [&](size_t i) { return int(int16_t(uint16_t((*table)[i] << 8 | (*table)[i + 1]))); };
    // A two-byte count is followed by six bytes per decoration, so 3 decorations take 20 bytes.
    // Once this holds, the at() offsets below stay inside the table.
    ASSERT_EQ(table->size(), 2 + 6 * m.decorations.size());
    EXPECT_EQ(at(0), int(m.decorations.size()));
    EXPECT_GT(m.decorations.size(), 2u) << "the creation screen shows the home's decorations";
    for (size_t i = 0; i < m.decorations.size(); ++i) {
      // Each record holds the decoration number, then tx, then ty. Record 1 has them at offsets 8,
      // 10 and 12.
      EXPECT_EQ(at(2 + 6 * i), m.decorations[i].decoration);
      EXPECT_EQ(at(4 + 6 * i), m.decorations[i].tx);
      EXPECT_EQ(at(6 + 6 * i), m.decorations[i].ty);
    }
  }
  // The server's list of what it sends names files that are there.
  std::ifstream list(kAssets / "world/resources.txt");
  std::string kind, path;
  int n = 0;
  // Entries are pairs of words split by white space, so a path cannot contain a space. If the list
  // cannot be opened, the loop does not run and n stays 0 for the count check.
  while (list >> kind >> path) {
    EXPECT_TRUE(kind == "res" || kind == "bgitem") << kind;
    // Listed paths are relative to a zoom folder, so one entry stands for four files.
    for (int z = 1; z <= 4; ++z) EXPECT_TRUE(fs::exists(zoomed(z, path))) << path;
    ++n;
  }
  // The loop proves that listed files exist; comparing the totals also notices entries left out of
  // the list.
  EXPECT_EQ(n, int(assets::servedWorldPictures(c.world).size() + assets::servedDecorationPictures(c.world).size()));
}

TEST_F(WorldFiles, MonsterSheetsCutIntoTheirFrames) {
  const content::Content& c = realContent();
  for (const auto& l : c.world.mobLooks) {
    SCOPED_TRACE(c.mobs.at(size_t(l.mob)).name);
    const auto bytes = plat::readFile(kAssets / assets::worldMobFrames(l.mob));
    ASSERT_TRUE(bytes);
    const std::vector<int8_t> data(bytes->begin(), bytes->end());
    myReader r(data);
    const smsg::FrameSheet sheet = smsg::FrameSheet::decode(r, assets::kMobForm);
    // Nothing may be left over: remaining bytes would mean the record and the form it was decoded
    // with disagree about its length.
    EXPECT_EQ(r.available(), 0);
    ASSERT_EQ(sheet.frames.size(), size_t(assets::kMobFrames));
    for (int z = 1; z <= 4; ++z) {
      SDL_Surface* s = picture(kAssets / assets::worldMobPicture(z, l.mob));
      ASSERT_TRUE(s) << "zoom " << z;
      std::vector<SurfacePtr> cut;
      for (const auto& p : sheet.pieces) {
        // Piece rectangles are stored once in logical pixels and serve every zoom, so they are
        // scaled before being compared with the sheet.
        EXPECT_LE((p.x0 + p.w) * z, s->w);
        EXPECT_LE((p.y0 + p.h) * z, s->h);
        SurfacePtr piece = makeSurface(p.w * z, p.h * z);
        SDL_Rect from{p.x0 * z, p.y0 * z, p.w * z, p.h * z};
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(s, &from, piece.get(), nullptr);
        // The minimum grows with the area: 20 pixels at zoom 1, 320 at zoom 4.
        EXPECT_GT(inkedPixels(piece.get()), 20 * z * z);
        // Pieces are kept in sheet order, because the comparison below indexes them with the frame
        // constants.
        cut.push_back(std::move(piece));
      }
      // Standing, walking, attacking and hurt each show something of their own.
      for (int a : {assets::kMobStand, assets::kMobMove, assets::kMobAttack, assets::kMobHurt})
        for (int b : {assets::kMobStand + 1, assets::kMobMove + 1, assets::kMobAttack + 1})
          if (a != b) {
            // Each state's first piece is set against the second piece of standing, walking and
            // attacking, which covers both movement within a state and the difference between
            // states.
            EXPECT_FALSE(samePixels(cut[size_t(a)].get(), cut[size_t(b)].get())) << a << " / " << b;
          }
    }
    // Its feet on the spawn point: the frame stands centred above it.
    for (const auto& f : sheet.frames) {
      ASSERT_EQ(f.size(), 1u);
      // Offsets run from the spawn point to the piece's top left corner. A monster 24 wide and 20
      // high has dx -12 and dy -20; with an odd width of 33, dx is -16, since the division drops
      // the fraction.
      EXPECT_EQ(f[0].dy, -l.h);
      EXPECT_EQ(f[0].dx, -l.w / 2);
    }
  }
}

// ---------------------------------------------------------------- previews

// A map as the play screen would show it (without the scenery): tiles, water, decorations
// by layer, NPCs, monsters and, at each home, a figure of that race.
SurfacePtr previewMap(const content::Content& c, const content::MapDef& m, int z) {
  const auto& w = c.world;
  // The opaque background keeps the finished preview free of transparent pixels.
  SurfacePtr s = makeSurface(m.pxw() * z, m.pxh() * z, 0xFF9CC8E8);
  // Paints the decorations of one layer in map order. The three calls below place layer 1 behind
  // the tiles, layer 2 over them but behind the figures, and layer 3 in front of everything.
  auto decorations = [&](int layer) {
    for (const auto& d : m.decorations) {
      const auto& k = w.decorations.at(size_t(d.decoration));
      if (k.layer != layer) continue;
      blit(picture(zoomed(z, assets::decorationPicture(k.image))), s.get(), (d.tx * T + k.dx) * z, (d.ty * T + k.dy) * z);
    }
  };
  decorations(1);
  SDL_Surface* strip = picture(zoomed(z, assets::tileStrip(m.tileSet)));
  SDL_Surface* fall = picture(zoomed(z, assets::kWaterfall.name));
  SDL_Surface* fallTop = picture(zoomed(z, assets::kWaterfallTop.name));
  for (int ty = 0; ty < m.h; ++ty)
    for (int tx = 0; tx < m.w; ++tx) {
      // Flags and tiles are both stored row by row, so one index serves the two.
      const int32_t f = m.flags[size_t(ty * m.w + tx)];
      const int tile = m.tiles[size_t(ty * m.w + tx)];
      SDL_Rect frame{0, 0, T * z, T * z};
      // A waterfall flag wins over the cell's tile number. The preview is still, so it takes the
      // first frame of the water sheet.
      if (f & content::cell::kWaterfall) blit(fall, s.get(), tx * T * z, ty * T * z, &frame);
      else if (f & content::cell::kWaterfallTop) blit(fallTop, s.get(), tx * T * z, ty * T * z, &frame);
      else if (tile) {
        // Tile number 0 means an empty cell, so numbers start at 1 and tile 5 lies 4 * T down the
        // strip.
        SDL_Rect from{0, (tile - 1) * T * z, T * z, T * z};
        blit(strip, s.get(), tx * T * z, ty * T * z, &from);
      }
    }
  decorations(2);
  for (const auto& n : m.npcs) {
    const auto& k = c.npcs.at(size_t(n.npc));
    // NPCs are drawn in frame 0, three logical pixels below their map position.
    paintFigure(c, s.get(), z, {k.head, k.body, k.leg}, 0, n.x, n.y + 3);
  }
  for (int race = 0; race < 3; ++race)
    if (w.homes[size_t(race)].map == m.id)
      paintFigure(c, s.get(), z, {content::hairIDOld[race][0], content::defaultBody[race], content::defaultLeg[race]},
                  ci::kRunFirst, w.homes[size_t(race)].x, w.homes[size_t(race)].y);
  for (const auto& mob : m.mobs) {
    const auto& l = w.mobLooks.at(size_t(mob.mob));
    SDL_Surface* sheet = picture(kAssets / assets::worldMobPicture(z, mob.mob));
    // The sheet's top left l.w by l.h area is used as the standing picture. For a 24 by 20 monster
    // at (100, 200) it goes to (88, 180), so its feet meet the spawn point.
    SDL_Rect from{0, 0, l.w * z, l.h * z};
    blit(sheet, s.get(), (mob.x - l.w / 2) * z, (mob.y - l.h) * z, &from);
  }
  SDL_Surface* surface = picture(zoomed(z, assets::kWaterSurface.name));
  // The water surface needs its own pass after the figures, so that it covers whoever stands in
  // it.
  for (int ty = 0; ty < m.h; ++ty)
    for (int tx = 0; tx < m.w; ++tx)
      if (m.flags[size_t(ty * m.w + tx)] & content::cell::kWater) {
        SDL_Rect frame{0, 0, T * z, T * z};
        blit(surface, s.get(), tx * T * z, ty * T * z, &frame);
      }
  decorations(3);
  return s;
}

TEST_F(WorldFiles, PreviewsOfEveryMapAndContactSheets) {
  const content::Content& c = realContent();
  // Saving a PNG does not create folders. The call does nothing if the folder is already there.
  fs::create_directories(kPreview);
  for (int z : {1, 2}) {
    for (const auto& m : c.world.maps) {
      SurfacePtr s = previewMap(c, m, z);
      ASSERT_TRUE(s);
      const fs::path file = kPreview / ("map" + std::to_string(m.id) + "_x" + std::to_string(z) + ".png");
      // IMG_SavePNG returns 0 on success.
      EXPECT_EQ(IMG_SavePNG(s.get(), file.string().c_str()), 0) << file;
    }
    // Figures: every frame of each race, then every NPC standing.
    const int cell = 40;
    // Three rows for the races, then the NPCs with kFrames to a row. The rounding leaves at least
    // one spare row at the bottom.
    SurfacePtr figures = makeSurface(cell * ci::kFrames * z, cell * (3 + 1 + int(c.npcs.size()) / ci::kFrames + 1) * z,
                                     0xFFE8EEF4);
    for (int race = 0; race < 3; ++race)
      for (int f = 0; f < ci::kFrames; ++f)
        paintFigure(c, figures.get(), z, {content::hairIDOld[race][0], content::defaultBody[race], content::defaultLeg[race]},
                    f, f * cell + cell / 2, race * cell + cell - 4);
    for (size_t i = 0; i < c.npcs.size(); ++i) {
      const auto& n = c.npcs[i];
      // NPCs alternate between frames 0 and 1, so both show up on the sheet. The first NPC row has
      // its feet at 4 * 40 - 4 = 156, one cell below the last race's 116.
      paintFigure(c, figures.get(), z, {n.head, n.body, n.leg}, int(i % 2), int(i % ci::kFrames) * cell + cell / 2,
                  int(4 + i / ci::kFrames) * cell - 4);
    }
    EXPECT_EQ(IMG_SavePNG(figures.get(), (kPreview / ("figures_x" + std::to_string(z) + ".png")).string().c_str()), 0);
    // Monsters in all their frames, decorations and tile strips.
    int width = 0, height = 0;
    // As wide as the widest monster's row of frames, and as high as all rows together with 4
    // logical pixels between them. The y step below must use the same 4.
    for (const auto& l : c.world.mobLooks) width = std::max(width, l.w * assets::kMobFrames + 8), height += l.h + 4;
    SurfacePtr mobs = makeSurface(width * z, height * z, 0xFFE8EEF4);
    int y = 2;
    for (const auto& l : c.world.mobLooks) {
      SDL_Surface* sheet = picture(kAssets / assets::worldMobPicture(z, l.mob));
      const auto bytes = plat::readFile(kAssets / assets::worldMobFrames(l.mob));
      const std::vector<int8_t> data(bytes->begin(), bytes->end());
      myReader r(data);
      const smsg::FrameSheet fs_ = smsg::FrameSheet::decode(r, assets::kMobForm);
      for (size_t f = 0; f < fs_.pieces.size(); ++f) {
        const auto& p = fs_.pieces[f];
        SDL_Rect from{p.x0 * z, p.y0 * z, p.w * z, p.h * z};
        blit(sheet, mobs.get(), int(f) * (l.w + 1) * z, y * z, &from);
      }
      y += l.h + 4;
    }
    EXPECT_EQ(IMG_SavePNG(mobs.get(), (kPreview / ("monsters_x" + std::to_string(z) + ".png")).string().c_str()), 0);
    int dw = 0, dh = 0;
    // The decorations stand in a single row, so widths add up and only the tallest height counts.
    for (const auto& p : c.world.decorationPictures) dw += p.w + 4, dh = std::max<int>(dh, p.h);
    SurfacePtr decos = makeSurface(dw * z, (dh + 4 + T * 16 + 4) * z, 0xFFE8EEF4);
    int x = 2;
    for (const auto& p : c.world.decorationPictures) {
      // Lines up the bottom edges: with dh 60, a picture 20 high starts at 42 and one 60 high at
      // 2, and both end at 62.
      blit(picture(zoomed(z, assets::decorationPicture(p.id))), decos.get(), x * z, (dh - p.h + 2) * z);
      x += p.w + 4;
    }
    // Back to the left edge for the tile strips, which go below the decorations.
    x = 2;
    for (const auto& s : c.world.tileSets) {
      SDL_Surface* strip = picture(zoomed(z, assets::tileStrip(s.id)));
      for (size_t t = 0; t < s.tiles.size(); ++t) {
        SDL_Rect from{0, int(t) * T * z, T * z, T * z};
        // Unrolls the strip into rows of 8 with a one-pixel gap: tile 10 lands in column 2 of row
        // 1, at x + 2 * (T + 1).
        blit(strip, decos.get(), (x + int(t % 8) * (T + 1)) * z, (dh + 6 + int(t / 8) * (T + 1)) * z, &from);
      }
      // Moves past the 8 columns just drawn, plus a gap of 8 before the next set.
      x += 8 * (T + 1) + 8;
    }
    EXPECT_EQ(IMG_SavePNG(decos.get(), (kPreview / ("pieces_x" + std::to_string(z) + ".png")).string().c_str()), 0);
  }
}

}  // namespace
}  // namespace rs
