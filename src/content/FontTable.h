// The one definition of the client's fonts, shared by the client and the asset generator:
// which characters a glyph file covers and in what order, which sheets exist and in what
// colour, and which DejaVu face and pixel size each font is made from.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rs::fonts {

// Characters of the text fonts, in glyph-record order. The '*' appears twice; both records
// are kept so the second copy's index stays valid.
inline constexpr std::string_view kTextChars =
    " 0123456789+-*='_?.,<>/[]{}!@#$%^&*():"
    "aáàảãạăắằẳẵặâấầẩẫậbcdđeéèẻẽẹêếềểễệfghiíìỉĩịjklmnoóòỏõọôốồổỗộơớờởỡợpqrstuúùủũụưứừửữựvwxyýỳỷỹỵz"
    "AÁÀẢÃẠĂẮẰẲẴẶÂẤẦẨẪẬBCDĐEÉÈẺẼẸÊẾỀỂỄỆFGHIÍÌỈĨỊJKLMNOÓÒỎÕỌÔỐỒỔỖỘƠỚỜỞỠỢPQRSTUÚÙỦŨỤƯỨỪỬỮỰVWXYÝỲỶỸỴZ";

// The Vietnamese vowels of kTextChars, one row per base vowel, each row in tone order:
// none, acute, grave, hook above, tilde, dot below. Small letters first, then capitals, in
// the order kTextChars lists them. The glyph sheets draw every tone mark themselves from
// this table, so no two of these letters can share a picture.
inline constexpr int kTones = 6;
inline constexpr std::array<std::u32string_view, 24> kToneRows = {{
    U"aáàảãạ", U"ăắằẳẵặ", U"âấầẩẫậ", U"eéèẻẽẹ", U"êếềểễệ", U"iíìỉĩị",
    U"oóòỏõọ", U"ôốồổỗộ", U"ơớờởỡợ", U"uúùủũụ", U"ưứừửữự", U"yýỳỷỹỵ",
    U"AÁÀẢÃẠ", U"ĂẮẰẲẴẶ", U"ÂẤẦẨẪẬ", U"EÉÈẺẼẸ", U"ÊẾỀỂỄỆ", U"IÍÌỈĨỊ",
    U"OÓÒỎÕỌ", U"ÔỐỒỔỖỘ", U"ƠỚỜỞỠỢ", U"UÚÙỦŨỤ", U"ƯỨỪỬỮỰ", U"YÝỲỶỸỴ",
}};

// Characters of the number fonts.
inline constexpr std::string_view kNumberChars = " 0123456789+-";

// Text colour of each font number (0xRRGGBB).
inline constexpr std::array<uint32_t, 31> kPalette = {
    0x000000, 0xFF0000, 0x637DFF, 0xFFFFFF, 0xFFAA00, 0x532905, 0x005325, 0x00CC00,
    0x70B474, 0xFFEACC, 0x000000, 0x00FFFF, 0x005325, 0xFFFF00, 0x555555, 0xFF7777,
    0x0080FF, 0x84C729, 0xEFEBEF, 0x7A1125, 0xFFDF2F, 0xE44A55, 0x3EF0E3, 0x474747,
    0xF59C38, 0xFF0000, 0xFFAA00, 0x00CC00, 0xFFFFFF, 0x637DFF, 0xF59C38};

// DejaVu faces (from fonts-dejavu-core) that every font is drawn from.
inline constexpr std::string_view kFaceSans = "DejaVuSans.ttf";
inline constexpr std::string_view kFaceSansBold = "DejaVuSans-Bold.ttf";
inline constexpr std::string_view kSystemFontDir = "/usr/share/fonts/truetype/dejavu";

// Glyph families at zoom 1: one glyph file ("/myfont/<name>") per family, shared by every
// coloured sheet of the family.
enum class Family : uint8_t { Tahoma7b, Tahoma7, Tahoma8b, Number };

struct FamilyDef {
  Family family;
  std::string_view glyphFile;  // resource name of the glyph file
  std::string_view face;       // DejaVu face rendered into the sheets
  int pixelSize;               // face size at zoom 1
  bool numbers;                // covers kNumberChars instead of kTextChars
  int space;                   // extra advance per glyph
};

inline constexpr std::array<FamilyDef, 4> kFamilies = {{
    {Family::Tahoma7b, "/myfont/tahoma_7b", kFaceSansBold, 9, false, 0},
    {Family::Tahoma7, "/myfont/tahoma_7", kFaceSans, 10, false, 0},
    {Family::Tahoma8b, "/myfont/tahoma_8b", kFaceSansBold, 11, false, -1},
    {Family::Number, "/myfont/number", kFaceSansBold, 9, true, 0},
}};

// Coloured glyph sheets at zoom 1 ("/myfont/<name>.png").
struct SheetDef {
  std::string_view name;
  Family family;
  uint32_t color;  // 0xRRGGBB
};

inline constexpr std::array<SheetDef, 27> kSheets = {{
    {"tahoma_7b_red", Family::Tahoma7b, kPalette[1]},
    {"tahoma_7b_blue", Family::Tahoma7b, kPalette[2]},
    {"tahoma_7b_white", Family::Tahoma7b, kPalette[3]},
    {"tahoma_7b_yellow", Family::Tahoma7b, kPalette[4]},
    {"tahoma_7b_brown", Family::Tahoma7b, kPalette[5]},
    {"tahoma_7b_green2", Family::Tahoma7b, kPalette[6]},
    {"tahoma_7b_green", Family::Tahoma7b, kPalette[7]},
    {"tahoma_7b_focus", Family::Tahoma7b, kPalette[8]},
    {"tahoma_7b_unfocus", Family::Tahoma7b, kPalette[9]},
    {"tahoma_7", Family::Tahoma7, kPalette[10]},
    {"tahoma_7_blue1", Family::Tahoma7, kPalette[11]},
    {"tahoma_7_green2", Family::Tahoma7, kPalette[12]},
    {"tahoma_7_yellow", Family::Tahoma7, kPalette[13]},
    {"tahoma_7_grey", Family::Tahoma7, kPalette[14]},
    {"tahoma_7_red", Family::Tahoma7, kPalette[15]},
    {"tahoma_7_blue", Family::Tahoma7, kPalette[16]},
    {"tahoma_7_green", Family::Tahoma7, kPalette[17]},
    {"tahoma_7_white", Family::Tahoma7, kPalette[18]},
    {"tahoma_7_orange", Family::Tahoma7, kPalette[24]},
    {"tahoma_8b", Family::Tahoma8b, kPalette[19]},
    {"number_yellow", Family::Number, kPalette[20]},
    {"number_red", Family::Number, kPalette[21]},
    {"number_green", Family::Number, kPalette[22]},
    {"number_gray", Family::Number, kPalette[23]},
    {"number_orange", Family::Number, kPalette[24]},
    {"number_black", Family::Number, 0x000000},
    {"number_white", Family::Number, 0xFFFFFF},
}};

// Engine fonts (zoom > 1): "FontSys/x<zoom>/<name>.ttf", a copy of a DejaVu face, opened at
// the pixel size of the zoom.
struct EngineFontDef {
  std::string_view name;
  std::string_view face;
  std::array<int, 5> pixelSize;  // by zoom; entries 0 and 1 unused
};

inline constexpr std::array<EngineFontDef, 3> kEngineFonts = {{
    {"barmeneb", kFaceSansBold, {0, 0, 15, 22, 30}},
    {"chelthm", kFaceSans, {0, 0, 15, 22, 30}},
    {"staccato", kFaceSansBold, {0, 0, 19, 28, 38}},
}};

inline constexpr int kMinZoom = 1;
inline constexpr int kMaxZoom = 4;

}  // namespace rs::fonts
