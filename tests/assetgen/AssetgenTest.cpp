// Checks the folder the asset tool generated during the build: completeness, sizes, glyph
// tables, seams. Also renders a proof sheet of every font for people to look at.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Paths.h"
#include "content/AssetNames.h"
#include "content/FontTable.h"
#include "wire/Utf8.h"

namespace fs = std::filesystem;
using namespace rs;

namespace {

const fs::path kAssets = fs::path(RS_BINARY_DIR) / "assets";
// The tool draws single icons for these ids; the rest come from the server.
constexpr int kBuiltinIcons = 10;

// Skips a test when there is no manifest at all. A folder that has its manifest but lacks a
// picture still reaches the tests and fails there.
class AssetFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kAssets / "manifest.txt")) GTEST_SKIP() << "no generated assets in " << kAssets;
  }
};

// Strips leading slashes, because fs::path's / operator drops its left side when the right side is
// absolute: kAssets / "/a.png" would be just "/a.png".
std::string rel(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return std::string(name);
}

// The generated pictures are checked with SDL's own surfaces, as the tool draws them.
struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Null when SDL cannot create the surface. Colour 0 is transparent black in ARGB, so a new surface
// holds no ink.
SurfacePtr makeSurface(int w, int h) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (s) SDL_FillRect(s.get(), nullptr, 0);
  return s;
}

bool savePng(SDL_Surface* s, const fs::path& file) { return s && IMG_SavePNG(s, file.string().c_str()) == 0; }

// Null for a missing, empty or undecodable file alike, so one check by the caller covers all
// three.
SurfacePtr load(const fs::path& file) {
  auto bytes = plat::readFile(file);
  if (!bytes || bytes->empty()) return nullptr;
  // The stream reads straight from bytes, which must stay alive until decoding is done. The final
  // 1 has SDL_image close the stream, also on failure.
  SurfacePtr s(IMG_Load_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1));
  if (!s) return nullptr;
  // One pixel format for every check.
  return SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

// 0xAARRGGBB of an ARGB8888 surface, 0 outside it.
uint32_t px(SDL_Surface* s, int x, int y) {
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  // pitch counts bytes and may exceed w * 4, so the row is found on a byte pointer first and x is
  // applied after the cast to 32-bit pixels.
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch)[x];
}
// Any alpha above 0 counts as ink, however faint. Positions outside the surface read as 0 and so
// count as blank.
bool inked(SDL_Surface* s, int x, int y) { return (px(s, x, y) >> 24) != 0; }

// A picture's name with its size at zoom 1; the test multiplies the size by the zoom.
struct Expected {
  std::string name;
  int w, h;
};

std::vector<Expected> packagedPictures() {
  std::vector<Expected> v;
  for (const assets::Picture& p :
       {assets::kBtn0Left, assets::kBtn0Mid, assets::kBtn0Right, assets::kBtn1Left, assets::kBtn1Mid,
        assets::kBtn1Right, assets::kClear, assets::kShuriken, assets::kPopupFrame, assets::kDialogFrame,
        assets::kCmdBar, assets::kSplash, assets::kCayCot, assets::kLogo})
    v.push_back({std::string(p.name), p.w, p.h});
  for (const assets::Picture& p : assets::kBorder) v.push_back({std::string(p.name), p.w, p.h});
  // Layer heights are indexed by layer alone, so a given layer has the same height in every
  // background type.
  for (int t = 0; t < assets::kBgTypes; ++t)
    for (int l = 0; l < assets::kBgLayers; ++l)
      v.push_back({assets::bgLayer(t, l), assets::kBgLayerW, assets::kBgLayerH[size_t(l)]});
  for (int n = 0; n < assets::kSuns; ++n) v.push_back({assets::sun(n), assets::kSunSize, assets::kSunSize});
  for (int id = 0; id < kBuiltinIcons; ++id)
    v.push_back({assets::smallIcon(id), assets::kSmallIconSize, assets::kSmallIconSize});
  return v;
}

struct Glyphs {
  std::vector<std::array<int, 4>> rects;  // x, y, w, h as stored
};

// Reads a big-endian 16-bit count, then 8 bytes for each glyph. The length must match exactly: a
// count of 3 needs 2 + 3 * 8 = 26 bytes, and 25 or 27 are refused. Nothing is added to g unless
// the length fits.
bool parseGlyphFile(const std::vector<uint8_t>& b, Glyphs& g) {
  // The cast through int16_t keeps the sign: bytes FF FF read as -1, which the n < 0 test refuses,
  // and 01 2C read as 300.
  auto at = [&](size_t i) { return int(int16_t(uint16_t(b[i] << 8 | b[i + 1]))); };
  if (b.size() < 2) return false;
  int n = at(0);
  if (n < 0 || b.size() != 2 + size_t(n) * 8) return false;
  for (int i = 0; i < n; ++i) {
    size_t o = 2 + size_t(i) * 8;
    g.rects.push_back({at(o), at(o + 2), at(o + 4), at(o + 6)});
  }
  return true;
}

// Where the client takes a glyph from: the second-column rule applied.
std::array<int, 4> resolve(std::array<int, 4> r, SDL_Surface* sheet) {
  // A cell that would end below the sheet continues in the second column, which starts at half the
  // width. On a sheet 80 wide and 100 high, y 120 with height 12 ends at 132, so the cell moves to
  // x 40, y 20. A cell straddling the bottom, say y 95, would get y -5, which the bounds check on
  // glyph cells catches.
  if (r[1] + r[3] > sheet->h) r[1] -= sheet->h, r[0] = sheet->w / 2;
  return r;
}

// The order matters: record i of a glyph file belongs to character i of this string.
std::u32string charsOf(const fonts::FamilyDef& f) {
  return utf8::decode(f.numbers ? fonts::kNumberChars : fonts::kTextChars);
}

struct LoadedFamily {
  Glyphs glyphs;
  SurfacePtr sheet;
};

// The sheet stays null when either the glyph file or the picture fails, so a caller need only test
// the sheet. The first sheet of the family stands for its shapes; the other sheets share its glyph
// records.
LoadedFamily loadFamily(const fonts::FamilyDef& f) {
  LoadedFamily out;
  auto bytes = plat::readFile(kAssets / rel(f.glyphFile));
  if (!bytes || !parseGlyphFile(*bytes, out.glyphs)) return out;
  for (const fonts::SheetDef& s : fonts::kSheets)
    if (s.family == f.family) {
      out.sheet = load(kAssets / "myfont" / (std::string(s.name) + ".png"));
      break;
    }
  return out;
}

// Ink rows [first, last] of a glyph cell, or {-1, -1} when blank.
std::pair<int, int> inkRows(SDL_Surface* sheet, std::array<int, 4> r) {
  // Rows count from the top of the cell, so results from different cells can be compared. Ink in
  // rows 2 to 9 gives {2, 9}; first is set once, while last moves down with each inked row.
  int first = -1, last = -1;
  for (int y = 0; y < r[3]; ++y)
    for (int x = 0; x < r[2]; ++x)
      if (inked(sheet, r[0] + x, r[1] + y)) {
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

}  // namespace

// A 10 by 24 picture, for example, must load as 30 by 72 at zoom 3. The ink check catches a file
// of the right size that was saved blank.
TEST_F(AssetFolder, EveryPictureExistsAtEveryZoomWithItsSize) {
  for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z)
    for (const Expected& e : packagedPictures()) {
      SCOPED_TRACE(e.name + " at x" + std::to_string(z));
      SurfacePtr s = load(kAssets / ("x" + std::to_string(z)) / rel(e.name));
      ASSERT_TRUE(s) << "missing or undecodable";
      EXPECT_EQ(s->w, e.w * z);
      EXPECT_EQ(s->h, e.h * z);
      bool anyInk = false;
      for (int y = 0; y < s->h && !anyInk; ++y)
        for (int x = 0; x < s->w && !anyInk; ++x) anyInk = inked(s.get(), x, y);
      EXPECT_TRUE(anyInk) << "picture is empty";
    }
}

// Compares whole files byte by byte, from zoom 2 up. The faces are read from the system font
// folder, so the test fails, rather than skips, on a machine without them.
TEST_F(AssetFolder, EngineFontsAreCopiesOfTheirFaces) {
  for (const fonts::EngineFontDef& f : fonts::kEngineFonts) {
    auto face = plat::readFile(fs::path(fonts::kSystemFontDir) / std::string(f.face));
    ASSERT_TRUE(face);
    for (int z = 2; z <= fonts::kMaxZoom; ++z) {
      auto copy = plat::readFile(kAssets / assets::engineFont(z, f.name));
      ASSERT_TRUE(copy) << assets::engineFont(z, f.name);
      EXPECT_TRUE(*copy == *face) << assets::engineFont(z, f.name);
    }
  }
}

// Compares in both directions: each file on disk must be listed with its size, and each listed
// name must be on disk.
TEST_F(AssetFolder, ManifestListsEveryFileWithItsSize) {
  std::ifstream in(kAssets / "manifest.txt");
  std::map<std::string, uintmax_t> listed;
  std::string name;
  // Name and size are read as whitespace-separated pairs, so a file name must not contain a space.
  // Reading ends at the first pair that does not parse.
  uintmax_t size;
  while (in >> name >> size) listed[name] = size;
  std::set<std::string> onDisk;
  for (const auto& e : fs::recursive_directory_iterator(kAssets)) {
    if (!e.is_regular_file()) continue;
    // generic_string writes forward slashes, so the result can be looked up as a manifest name on
    // any platform.
    std::string r = fs::relative(e.path(), kAssets).generic_string();
    // These two are exempt from the listing; any other regular file must appear in it.
    if (r == "manifest.txt" || r == ".stamp") continue;
    EXPECT_NE(e.path().extension(), ".part") << "left-over partial file " << r;
    onDisk.insert(r);
    auto it = listed.find(r);
    if (it == listed.end()) {
      ADD_FAILURE() << r << " is not in the manifest";
    } else {
      EXPECT_EQ(it->second, e.file_size()) << r;
    }
  }
  for (const auto& [n, s] : listed) EXPECT_TRUE(onDisk.count(n)) << n << " listed but absent";
  for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z)
    EXPECT_TRUE(listed.count("x" + std::to_string(z) + "/mainImage/splash.png"));
}

TEST_F(AssetFolder, GlyphFilesMatchTheirCharactersAndSheets) {
  for (const fonts::FamilyDef& f : fonts::kFamilies) {
    SCOPED_TRACE(std::string(f.glyphFile));
    auto bytes = plat::readFile(kAssets / rel(f.glyphFile));
    ASSERT_TRUE(bytes);
    Glyphs g;
    ASSERT_TRUE(parseGlyphFile(*bytes, g)) << "malformed glyph file";
    ASSERT_EQ(g.rects.size(), charsOf(f).size());
    // Any record would do as the reference, since each one is compared with it below.
    const int lineH = g.rects.back()[3];

    int sheetW = -1, sheetH = -1;
    for (const fonts::SheetDef& s : fonts::kSheets) {
      if (s.family != f.family) continue;
      SCOPED_TRACE(std::string(s.name));
      SurfacePtr sheet = load(kAssets / "myfont" / (std::string(s.name) + ".png"));
      ASSERT_TRUE(sheet);
      // All sheets of a family must have one size because resolve works from the sheet's width and
      // height: on a sheet of another height the same record would land on a different cell.
      if (sheetW < 0) sheetW = sheet->w, sheetH = sheet->h;
      EXPECT_EQ(sheet->w, sheetW);
      EXPECT_EQ(sheet->h, sheetH);
      for (const auto& rec : g.rects) {
        EXPECT_EQ(rec[3], lineH) << "line height not uniform";
        auto r = resolve(rec, sheet.get());
        EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] > 0 && r[0] + r[2] <= sheet->w && r[1] + r[3] <= sheet->h)
            << "glyph outside its sheet: " << r[0] << "," << r[1] << " " << r[2] << "x" << r[3];
      }
      // Ink is exactly the sheet's colour, background fully transparent.
      int wrong = 0;
      for (int y = 0; y < sheet->h; ++y)
        for (int x = 0; x < sheet->w; ++x) {
          uint32_t p = px(sheet.get(), x, y);
          if (p >> 24 == 0) continue;
          // The whole pixel is compared, alpha included, so a half-transparent edge counts as
          // wrong even in the right colour. With colour AA3311 the one accepted ink pixel is
          // FFAA3311.
          if (p != (0xFF000000u | s.color)) ++wrong;
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(AssetFolder, VietnameseLettersHaveTheirMarksAndSpaceIsBlank) {
  for (const fonts::FamilyDef& f : fonts::kFamilies) {
    SCOPED_TRACE(std::string(f.glyphFile));
    LoadedFamily fam = loadFamily(f);
    ASSERT_TRUE(fam.sheet);
    std::u32string chars = charsOf(f);
    ASSERT_EQ(fam.glyphs.rects.size(), chars.size());
    // c must be in this family's characters: a failed find would index far past the records. That
    // is why number families are asked just for the space, digits and signs before the continue.
    auto cell = [&](char32_t c) { return resolve(fam.glyphs.rects[chars.find(c)], fam.sheet.get()); };
    EXPECT_EQ(inkRows(fam.sheet.get(), cell(U' ')).first, -1) << "space has ink";
    if (f.numbers) {
      for (char32_t c : std::u32string_view(U"0123456789+-"))
        EXPECT_NE(inkRows(fam.sheet.get(), cell(c)).first, -1);
      continue;
    }
    // The rows of a bare A are the yardstick. Cells share one line height, so row numbers can be
    // compared from letter to letter.
    auto [aTop, aBottom] = inkRows(fam.sheet.get(), cell(U'A'));
    ASSERT_NE(aTop, -1);
    // Marks above reach higher than the bare letter, dots below lower; none is cut off.
    for (char32_t c : {U'Ẩ', U'Ẫ', U'Ỗ', U'Ữ', U'Ế'}) {
      // Rows grow downwards, so a mark above gives a smaller number: if A starts at row 4, its
      // marked form must start at row 3 or less.
      auto [top, bottom] = inkRows(fam.sheet.get(), cell(c));
      EXPECT_LT(top, aTop) << "U+" << std::hex << unsigned(c);
      // A blank cell gives -1, which would pass the comparison above; this line rules it out.
      EXPECT_GT(top, -1);
    }
    // These carry a mark on each side of the letter, so both ends are compared with A.
    for (char32_t c : {U'Ặ', U'Ộ'}) {
      auto [top, bottom] = inkRows(fam.sheet.get(), cell(c));
      EXPECT_LT(top, aTop) << "U+" << std::hex << unsigned(c);
      EXPECT_GT(bottom, aBottom) << "U+" << std::hex << unsigned(c);
    }
    for (char32_t c : {U'Ạ', U'Ự', U'Ỵ'}) EXPECT_GT(inkRows(fam.sheet.get(), cell(c)).second, aBottom);
    for (char32_t c : {U'ẩ', U'ặ', U'ỗ', U'đ', U'ư', U'ơ'})
      EXPECT_NE(inkRows(fam.sheet.get(), cell(c)).first, -1);
    // Both copies of '*' are drawn.
    size_t star1 = chars.find(U'*'), star2 = chars.find(U'*', star1 + 1);
    ASSERT_NE(star2, std::u32string::npos);
    EXPECT_NE(inkRows(fam.sheet.get(), resolve(fam.glyphs.rects[star2], fam.sheet.get())).first, -1);
  }
}

namespace {

// A glyph as drawn at zoom 1: its cell width and the ink inside its cell.
struct GlyphPicture {
  int w = 0;
  std::set<std::pair<int, int>> ink;  // (x, row)
  // The ordering lets a picture be a map key. Width takes part, so two blank glyphs of different
  // widths count as different pictures.
  bool operator<(const GlyphPicture& o) const { return std::tie(w, ink) < std::tie(o.w, o.ink); }
  int topRow() const {
    // A blank picture gives INT32_MAX here and -1 from bottomRow, so callers comparing rows need a
    // letter that has ink.
    int t = INT32_MAX;
    for (const auto& [x, y] : ink) t = std::min(t, y);
    return t;
  }
  int bottomRow() const {
    int b = -1;
    for (const auto& [x, y] : ink) b = std::max(b, y);
    return b;
  }
};

// Ink is stored relative to the cell, so glyphs from different places on the sheet can be compared
// pixel for pixel.
GlyphPicture pictureOf(const LoadedFamily& fam, size_t i) {
  auto r = resolve(fam.glyphs.rects[i], fam.sheet.get());
  GlyphPicture g;
  g.w = r[2];
  for (int y = 0; y < r[3]; ++y)
    for (int x = 0; x < r[2]; ++x)
      if (inked(fam.sheet.get(), r[0] + x, r[1] + y)) g.ink.insert({x, y});
  return g;
}

// The bare letter under a capital's marks (A for Ẫ, O for Ơ), or 0 for other characters.
char32_t bareOf(char32_t c) {
  // The two strings run in parallel: Ẫ is in the row headed by Â, which is at index 2 of capitals,
  // and bare[2] is A. Each row from 12 on must be headed by one of these capitals.
  const std::u32string_view capitals = U"AĂÂEÊIOÔƠUƯY", bare = U"AAAEEIOOOUUY";
  for (size_t row = 12; row < fonts::kToneRows.size(); ++row)
    if (fonts::kToneRows[row].find(c) != std::u32string_view::npos && c != fonts::kToneRows[row][0])
      return bare[capitals.find(fonts::kToneRows[row][0])];
  // Row heads are skipped above and handled here: Ê is at index 2, which gives E. A plain A is in
  // neither place and gives 0.
  const size_t m = std::u32string_view(U"ĂÂÊÔƠƯ").find(c);
  return m == std::u32string_view::npos ? 0 : std::u32string_view(U"AAEOOU")[m];
}

}  // namespace

TEST_F(AssetFolder, EveryLetterOfTheTableHasItsOwnPicture) {
  // The marks are drawn for the letters of the tone table; each of them is a text character.
  const std::u32string text = utf8::decode(fonts::kTextChars);
  for (std::u32string_view row : fonts::kToneRows)
    for (char32_t c : row) EXPECT_NE(text.find(c), std::u32string::npos) << "U+" << std::hex << unsigned(c);
  for (const fonts::FamilyDef& f : fonts::kFamilies) {
    SCOPED_TRACE(std::string(f.glyphFile));
    LoadedFamily fam = loadFamily(f);
    ASSERT_TRUE(fam.sheet);
    const std::u32string chars = charsOf(f);
    ASSERT_EQ(fam.glyphs.rects.size(), chars.size());
    // Keyed by picture: emplace refuses a second equal one and returns the entry already there, so
    // the message can name both characters.
    std::map<GlyphPicture, char32_t> seen;
    for (size_t i = 0; i < chars.size(); ++i) {
      if (chars.find(chars[i]) != i) continue;  // the second '*' is the same character
      auto [it, fresh] = seen.emplace(pictureOf(fam, i), chars[i]);
      EXPECT_TRUE(fresh) << "U+" << std::hex << unsigned(chars[i]) << " looks exactly like U+"
                         << unsigned(it->second);
    }
  }
}

TEST_F(AssetFolder, MarksOfCapitalsStayInsideTheLineHeightAndOffTheLetter) {
  for (const fonts::FamilyDef& f : fonts::kFamilies) {
    if (f.numbers) continue;
    SCOPED_TRACE(std::string(f.glyphFile));
    LoadedFamily fam = loadFamily(f);
    ASSERT_TRUE(fam.sheet);
    const std::u32string chars = charsOf(f);
    const int lineH = fam.glyphs.rects.back()[3];

    // Nothing is drawn outside the cells: a mark pushed out of its cell would show there.
    std::set<std::pair<int, int>> inCells;
    // Collects the cells in sheet coordinates, after the second-column rule, so that the scan
    // below can tell cell ink from stray ink.
    for (size_t i = 0; i < chars.size(); ++i) {
      auto r = resolve(fam.glyphs.rects[i], fam.sheet.get());
      EXPECT_EQ(r[3], lineH);
      for (int y = 0; y < r[3]; ++y)
        for (int x = 0; x < r[2]; ++x) inCells.insert({r[0] + x, r[1] + y});
    }
    int stray = 0;
    for (int y = 0; y < fam.sheet->h; ++y)
      for (int x = 0; x < fam.sheet->w; ++x) stray += inked(fam.sheet.get(), x, y) && !inCells.count({x, y});
    EXPECT_EQ(stray, 0) << "ink outside every glyph cell";

    // The horns of Ơ and Ư grow out of the letter; every other mark stands clear of it.
    std::map<char32_t, std::set<std::pair<int, int>>> horns;
    for (auto [withHorn, plain] : {std::pair{U'Ơ', U'O'}, std::pair{U'Ư', U'U'}}) {
      // A horn is what remains of Ơ or Ư once the ink of O or U is taken away. It is stored under
      // the plain letter, because the loop below looks it up by bareLetter.
      const GlyphPicture h = pictureOf(fam, chars.find(withHorn)), o = pictureOf(fam, chars.find(plain));
      for (const auto& px : h.ink)
        if (!o.ink.count(px)) horns[plain].insert(px);
      EXPECT_FALSE(horns[plain].empty()) << "no horn";
    }
    for (std::u32string_view row : std::span(fonts::kToneRows).subspan(12)) {
      const bool hornRow = row[0] == U'Ơ' || row[0] == U'Ư';
      for (size_t tone = 0; tone < row.size(); ++tone) {
        const char32_t c = row[tone], bareLetter = bareOf(c);
        // Plain row heads such as A have no marks to examine, and bareOf gives 0 for them.
        if (!bareLetter) continue;
        SCOPED_TRACE("U+" + std::to_string(unsigned(c)));
        const GlyphPicture marked = pictureOf(fam, chars.find(c));
        const GlyphPicture bare = pictureOf(fam, chars.find(bareLetter));
        EXPECT_GE(marked.topRow(), 0);
        EXPECT_LT(marked.bottomRow(), lineH);
        // Each ink pixel of the bare letter must be at the same place in the marked one. The
        // subtraction below relies on this: a letter shifted by one pixel would otherwise be taken
        // for a mark.
        for (const auto& px : bare.ink) EXPECT_TRUE(marked.ink.count(px)) << "the letter itself changed";
        bool markAbove = false, markBelow = false;
        for (const auto& [x, y] : marked.ink) {
          // What passes this line is mark ink: neither the letter nor, in the two horn rows, the
          // horn.
          if (bare.ink.count({x, y}) || (hornRow && horns[bareLetter].count({x, y}))) continue;
          markAbove = markAbove || y < bare.topRow();
          markBelow = markBelow || y > bare.bottomRow();
          EXPECT_TRUE(y < bare.topRow() || y > bare.bottomRow()) << "a mark inside the letter at " << x << "," << y;
          // Looks at the 3 by 3 block around the mark's pixel, so a diagonal contact counts too: a
          // mark at (3, 2) and letter ink at (4, 3) fail.
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              EXPECT_FALSE(bare.ink.count({x + dx, y + dy})) << "a mark touches the letter at " << x << "," << y;
        }
        const bool vowelMark = row[0] != bareLetter && !hornRow;  // Ă Â Ê Ô and their tones
        // Position in the row decides the side: tones 1 to 4 sit above, 5 below, and 0 adds
        // nothing. The vowel's own mark adds to that, so Ặ, tone 5 in the row of Ă, must have ink
        // on both sides, while Ạ must have it below alone.
        const bool wantsAbove = (tone >= 1 && tone <= 4) || vowelMark;
        EXPECT_EQ(markAbove, wantsAbove);
        EXPECT_EQ(markBelow, tone == 5);
      }
    }
  }
}

namespace {

// Rows where two columns of a layer differ, counting opaque/transparent and colour.
int columnDifference(SDL_Surface* s, int a, int b) {
  // Each differing row adds 1, because the bool from != counts as 0 or 1.
  int d = 0;
  for (int y = 0; y < s->h; ++y) d += px(s, a, y) != px(s, b, y);
  return d;
}

}  // namespace

// Checks zooms 1 and 3 as samples, for every type and layer.
TEST_F(AssetFolder, SceneryLayersTileWithoutASeam) {
  for (int z : {1, 3})
    for (int t = 0; t < assets::kBgTypes; ++t)
      for (int l = 0; l < assets::kBgLayers; ++l) {
        SCOPED_TRACE(assets::bgLayer(t, l) + " x" + std::to_string(z));
        SurfacePtr s = load(kAssets / ("x" + std::to_string(z)) / rel(assets::bgLayer(t, l)));
        ASSERT_TRUE(s);
        // The wrap from the last column to the first must look like any step between
        // neighbouring columns inside the picture.
        int worstInside = 0;
        // The picture sets its own limit: if neighbouring columns differ in at most 5 rows, a wrap
        // that differs in 5 passes and one that differs in 6 fails.
        for (int x = 0; x + 1 < s->w; ++x)
          worstInside = std::max(worstInside, columnDifference(s.get(), x, x + 1));
        EXPECT_LE(columnDifference(s.get(), s->w - 1, 0), worstInside);
        // Transparent above the silhouette, opaque at the bottom.
        for (int x = 0; x < s->w; x += 7) {
          EXPECT_TRUE(inked(s.get(), x, s->h - 1));
          EXPECT_FALSE(inked(s.get(), x, 0)) << "no sky left at column " << x;
        }
      }
}

TEST_F(AssetFolder, ButtonPiecesJoinWithoutSeams) {
  for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z)
    for (const auto& set : {std::array{assets::kBtn0Left, assets::kBtn0Mid, assets::kBtn0Right},
                            std::array{assets::kBtn1Left, assets::kBtn1Mid, assets::kBtn1Right}}) {
      SCOPED_TRACE(std::string(set[1].name) + " x" + std::to_string(z));
      SurfacePtr l = load(kAssets / ("x" + std::to_string(z)) / rel(set[0].name));
      SurfacePtr m = load(kAssets / ("x" + std::to_string(z)) / rel(set[1].name));
      SurfacePtr r = load(kAssets / ("x" + std::to_string(z)) / rel(set[2].name));
      ASSERT_TRUE(l && m && r);
      // The tile's height sets the rows compared. Where a cap is shorter, px gives 0, which does
      // not match a tile row that has ink.
      for (int y = 0; y < m->h; ++y) {
        // The tile repeats: every column alike; the caps continue it at their inner edge.
        for (int x = 1; x < m->w; ++x) ASSERT_EQ(px(m.get(), x, y), px(m.get(), 0, y)) << x << "," << y;
        EXPECT_EQ(px(l.get(), l->w - 1, y), px(m.get(), 0, y)) << y;
        EXPECT_EQ(px(r.get(), 0, y), px(m.get(), 0, y)) << y;
      }
      // The outer corners are cut round.
      EXPECT_FALSE(inked(l.get(), 0, 0));
      EXPECT_FALSE(inked(r.get(), r->w - 1, r->h - 1));
    }
}

TEST_F(AssetFolder, FramesStretchAlongTheirEdges) {
  for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z)
    for (const assets::Picture& p : {assets::kPopupFrame, assets::kDialogFrame}) {
      SCOPED_TRACE(std::string(p.name) + " x" + std::to_string(z));
      SurfacePtr s = load(kAssets / ("x" + std::to_string(z)) / rel(p.name));
      ASSERT_TRUE(s);
      // The slice covers rows and columns 8 to 15 at zoom 1 and 16 to 31 at zoom 2; c1 itself is
      // excluded. Within it, each column must equal the first over the full height, and each row
      // the first over the full width, so repeating the slice does not distort the border.
      const int c0 = 8 * z, c1 = 16 * z;  // the middle slice
      for (int y = 0; y < s->h; ++y)
        for (int x = c0; x < c1; ++x) ASSERT_EQ(px(s.get(), x, y), px(s.get(), c0, y)) << x << "," << y;
      for (int x = 0; x < s->w; ++x)
        for (int y = c0; y < c1; ++y) ASSERT_EQ(px(s.get(), x, y), px(s.get(), x, c0)) << x << "," << y;
    }
}

TEST_F(AssetFolder, SpinnerFramesAreDistinctRotations) {
  SurfacePtr s = load(kAssets / "x1" / rel(assets::kShuriken.name));
  ASSERT_TRUE(s);
  const int n = s->w;
  // The strip holds eight square frames one below the other, so frame f starts at row f * n. Width
  // alone gives the frame size.
  ASSERT_EQ(s->h, 8 * n);
  std::set<std::vector<uint32_t>> frames;
  for (int f = 0; f < 8; ++f) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) pixels.push_back(px(s.get(), x, f * n + y));
    // The set drops equal frames, so a size of 8 means that no two are alike.
    frames.insert(pixels);
  }
  EXPECT_EQ(frames.size(), 8u);
}

TEST_F(AssetFolder, LogoIsTheSamePixelArtAtEveryZoomAndItsShineStaysOnTheTitle) {
  SurfacePtr one = load(kAssets / "x1" / rel(assets::kLogo.name));
  ASSERT_TRUE(one);
  // Larger zooms enlarge the logical picture pixel for pixel.
  for (int z = 2; z <= fonts::kMaxZoom; ++z) {
    SurfacePtr big = load(kAssets / ("x" + std::to_string(z)) / rel(assets::kLogo.name));
    ASSERT_TRUE(big);
    int differ = 0;
    for (int y = 0; y < big->h; ++y)
      for (int x = 0; x < big->w; ++x) differ += px(big.get(), x, y) != px(one.get(), x / z, y / z);
    EXPECT_EQ(differ, 0) << "x" << z;
  }
  // Frame 0 rests; each other frame lights a different part of it, and only where frame 0
  // is opaque: the shine never paints outside the logo.
  const int w = assets::kLogoW, h = assets::kLogoFrameH;
  std::set<std::vector<uint32_t>> frames;
  for (int f = 0; f < assets::kLogoFrames; ++f) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Both reads come from the zoom 1 picture: the same spot in frame f and in frame 0, which
        // lies at the top of the strip.
        const uint32_t p = px(one.get(), x, f * h + y), rest = px(one.get(), x, y);
        pixels.push_back(p);
        if (p != rest) {
          EXPECT_NE(rest >> 24, 0u) << "frame " << f << " at " << x << "," << y;
        }
      }
    frames.insert(pixels);
  }
  EXPECT_EQ(frames.size(), size_t(assets::kLogoFrames));
  // Opaque in the middle (the banner), transparent in the top corners.
  EXPECT_NE(px(one.get(), w / 2, h / 2) >> 24, 0u);
  EXPECT_EQ(px(one.get(), 0, 0) >> 24, 0u);
  EXPECT_EQ(px(one.get(), w - 1, 0) >> 24, 0u);
}

// Runs the tool again into a fresh folder: same files, same bytes; and a failure to write
// ends with a non-zero status.
TEST_F(AssetFolder, GenerationIsDeterministicAndFailsLoudly) {
  const fs::path tool = fs::path(RS_BINARY_DIR) / "realmside-assetgen";
  if (!fs::exists(tool)) GTEST_SKIP() << "tool not built";
  // The process id keeps test processes running at the same time out of each other's folders. The
  // remove_all below clears what an earlier process with the same id may have left.
  const fs::path again = fs::temp_directory_path() / ("rs-assetgen-" + std::to_string(::getpid()));
  fs::remove_all(again);
  // The quotes keep paths with spaces whole. Normal output is dropped, while error text still
  // reaches the test log.
  ASSERT_EQ(std::system(("'" + tool.string() + "' --out '" + again.string() + "' > /dev/null").c_str()), 0);
  auto a = plat::readFile(kAssets / "manifest.txt");
  auto b = plat::readFile(again / "manifest.txt");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(*a == *b) << "file list or sizes differ between runs";
  // Walking the new folder is enough: the equal manifests above cover the file list, and the
  // contents are compared here.
  for (const auto& e : fs::recursive_directory_iterator(again)) {
    if (!e.is_regular_file()) continue;
    std::string r = fs::relative(e.path(), again).generic_string();
    auto x = plat::readFile(e.path()), y = plat::readFile(kAssets / r);
    ASSERT_TRUE(x && y) << r;
    EXPECT_TRUE(*x == *y) << r << " differs between runs";
  }
  // A plain file where the output folder should be.
  const fs::path blocked = again / "manifest.txt" / "sub";
  EXPECT_NE(std::system(("'" + tool.string() + "' --out '" + blocked.string() + "' 2> /dev/null").c_str()),
            0);
  // Two wrong command lines: no --out at all, then an option the tool does not know. Both must end
  // with a non-zero status.
  EXPECT_NE(std::system(("'" + tool.string() + "' 2> /dev/null").c_str()), 0);
  EXPECT_NE(std::system(("'" + tool.string() + "' --bogus 2> /dev/null").c_str()), 0);
  fs::remove_all(again);
}

TEST_F(AssetFolder, HelpPrintsUsageAndSucceeds) {
  const fs::path tool = fs::path(RS_BINARY_DIR) / "realmside-assetgen";
  if (!fs::exists(tool)) GTEST_SKIP() << "tool not built";
  for (const char* flag : {"--help", "-h"}) {
    // Error output is merged in, so the search for "unknown" below also sees a complaint written
    // there.
    FILE* p = ::popen(("'" + tool.string() + "' " + flag + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // Called after the output has been read to its end, so the tool is not cut off while writing.
    // The result is a wait status, which is 0 for a normal exit with code 0.
    const int status = ::pclose(p);
    EXPECT_EQ(status, 0) << flag;
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // output begins with the usage line.
    EXPECT_EQ(out.rfind("usage: realmside-assetgen --out DIR", 0), 0u) << out;
    EXPECT_EQ(out.find("unknown"), std::string::npos) << out;
  }
}

namespace {

constexpr const char* kPangram = "Tiếng Việt: Đăng nhập, Máy chủ tắt hoặc mất sóng";
constexpr const char* kCapitals = "ẨẪẬ ẶỖỘ ỰỸỴ ĐĂNG NHẬP - Hệ thống 0123456789 (*_*) [ok]!";

// Draws text the way the client's bitmap fonts do, into an ARGB surface; returns the width.
int drawText(SDL_Surface* dst, const LoadedFamily& fam, const fonts::FamilyDef& f, std::string_view text,
             int x, int y) {
  std::u32string chars = charsOf(f);
  int x0 = x;
  for (char32_t c : utf8::decode(text)) {
    size_t i = chars.find(c);
    // A character outside the family's set is drawn as glyph 0 without any error, which is why the
    // proof test first checks its texts against the character table.
    if (i == std::u32string::npos) i = 0;
    auto r = resolve(fam.glyphs.rects[i], fam.sheet.get());
    SDL_Rect src{r[0], r[1], r[2], r[3]};
    SDL_Rect to{x, y, r[2], r[3]};
    SDL_BlitSurface(fam.sheet.get(), &src, dst, &to);
    // The gap is added after the last glyph too, so it is part of the returned width: glyphs 5 and
    // 6 wide with a gap of 1 give 5 + 1 + 6 + 1 = 13.
    x += r[2] + f.space;
  }
  return x - x0;
}

}  // namespace

TEST_F(AssetFolder, ProofSheetOfEveryFont) {
  for (std::string_view text : {std::string_view(kPangram), std::string_view(kCapitals)})
    for (char32_t c : utf8::decode(text))
      EXPECT_NE(utf8::decode(fonts::kTextChars).find(c), std::u32string::npos)
          << "U+" << std::hex << unsigned(c);

  const int rowH = 34, w = 360, buttonsH = 40;
  // One 34-pixel row for each sheet, 4 spare pixels, and 40 for the buttons: ten sheets would need
  // 340 + 4 + 40 = 384.
  SurfacePtr proof = makeSurface(w, rowH * int(fonts::kSheets.size()) + 4 + buttonsH);
  ASSERT_TRUE(proof);
  int y = 2;
  for (const fonts::SheetDef& s : fonts::kSheets) {
    // The enum value is used as the index, so kFamilies must keep the order of fonts::Family.
    const fonts::FamilyDef& f = fonts::kFamilies[size_t(s.family)];
    LoadedFamily fam = loadFamily(f);
    ASSERT_TRUE(fam.sheet);
    // loadFamily brings the family's first sheet. It is swapped for the one being shown, while the
    // glyph records stay, as they fit every sheet of the family.
    fam.sheet = load(kAssets / "myfont" / (std::string(s.name) + ".png"));
    ASSERT_TRUE(fam.sheet);
    // Light colours on a dark strip, dark ones on parchment.
    int lum = int((s.color >> 16 & 0xFF) * 3 + (s.color >> 8 & 0xFF) * 6 + (s.color & 0xFF));
    SDL_Rect strip{0, y - 2, w, rowH};
    // The weighted sum runs from 0 to 255 * 10 = 2550. White gives 2550 and gets the dark strip;
    // pure red gives 255 * 3 = 765 and gets parchment.
    SDL_FillRect(proof.get(), &strip, lum > 1200 ? 0xFF30303Cu : 0xFFF3E3BEu);
    const int lineH = fam.glyphs.rects.back()[3];
    if (f.numbers) {
      EXPECT_GT(drawText(proof.get(), fam, f, "+1234567890 -98765", 4, y), 0);
    } else {
      EXPECT_GT(drawText(proof.get(), fam, f, kPangram, 4, y), 0);
      drawText(proof.get(), fam, f, kCapitals, 4, y + lineH + 1);
    }
    y += rowH;
  }
  // Soft-key buttons as the client lays them out: caps, 10-px tiles, a partial tile.
  SDL_Rect strip{0, y - 2, w, buttonsH};
  SDL_FillRect(proof.get(), &strip, 0xFF5A7890u);
  const fonts::FamilyDef& bold = fonts::kFamilies[size_t(fonts::Family::Tahoma7b)];
  for (int pressed = 0; pressed < 2; ++pressed) {
    const auto& pieces = pressed ? std::array{assets::kBtn1Left, assets::kBtn1Mid, assets::kBtn1Right}
                                 : std::array{assets::kBtn0Left, assets::kBtn0Mid, assets::kBtn0Right};
    SurfacePtr img[3];
    for (int i = 0; i < 3; ++i) img[i] = load(kAssets / "x1" / rel(pieces[size_t(i)].name));
    ASSERT_TRUE(img[0] && img[1] && img[2]);
    const int size = 76, bx = 8 + pressed * 90, by = y + 4;
    // For the first button bx is 8: the tiles start at 18, 28, 38, 48 and 58, the last within the
    // limit of 8 + 76 - 20 = 64, and fill columns 18 to 67.
    for (int tx = bx + 10; tx <= bx + size - 20; tx += 10) {
      SDL_Rect to{tx, by, 10, 24};
      SDL_BlitSurface(img[1].get(), nullptr, proof.get(), &to);
    }
    // The remaining 76 % 10 = 6 columns start at 8 + 76 - 6 - 10 = 68 and end at 73, just before
    // the right cap at 74. SDL uses just x and y of the target rectangle, so its zero size does no
    // harm.
    SDL_Rect part{0, 0, size % 10, 24}, partTo{bx + size - size % 10 - 10, by, 0, 0};
    SDL_BlitSurface(img[1].get(), &part, proof.get(), &partTo);
    SDL_Rect l{bx, by, 0, 0}, r{bx + size - 10, by, 0, 0};
    SDL_BlitSurface(img[0].get(), nullptr, proof.get(), &l);
    SDL_BlitSurface(img[2].get(), nullptr, proof.get(), &r);
    LoadedFamily fam = loadFamily(bold);
    fam.sheet = load(kAssets / "myfont" / (pressed ? "tahoma_7b_green.png" : "tahoma_7b_brown.png"));
    ASSERT_TRUE(fam.sheet);
    // The label is drawn once on a scratch surface to learn its width, then centred on bx + 38,
    // half of the 76-pixel button. A width of 45 puts it at bx + 16.
    SurfacePtr scratch = makeSurface(w, 40);
    int tw = drawText(scratch.get(), fam, bold, "Đăng nhập", 0, 0);
    drawText(proof.get(), fam, bold, "Đăng nhập", bx + 38 - tw / 2, by + 7);
  }
  // A 3x copy for reading on an ordinary screen.
  SurfacePtr big = makeSurface(proof->w * 3, proof->h * 3);
  SDL_Rect all{0, 0, big->w, big->h};
  // Surfaces with alpha are blended by default; without blending, the scaled copy takes colour and
  // alpha unchanged.
  SDL_SetSurfaceBlendMode(proof.get(), SDL_BLENDMODE_NONE);
  ASSERT_EQ(SDL_BlitScaled(proof.get(), nullptr, big.get(), &all), 0);
  // Both pictures go beside the assets folder, not into it, where the manifest test would report
  // them as unlisted.
  EXPECT_TRUE(savePng(proof.get(), fs::path(RS_BINARY_DIR) / "font_proof.png"));
  EXPECT_TRUE(savePng(big.get(), fs::path(RS_BINARY_DIR) / "font_proof_x3.png"));
}
