// Names and logical sizes of the packaged pictures, shared by the client (which loads them)
// and the asset generator (which draws them). Pictures exist once per zoom factor under
// x<zoom>/ at <logical size> × zoom pixels; glyph sheets and files exist once, for zoom 1.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rs::assets {

struct Picture {
  std::string_view name;
  int w, h;  // logical pixels
};

// Soft-key button pieces (normal and pressed): 10-pixel caps and a 10-pixel middle tile.
inline constexpr Picture kBtn0Left{"/mainImage/btn0left.png", 10, 24};
inline constexpr Picture kBtn0Mid{"/mainImage/btn0mid.png", 10, 24};
inline constexpr Picture kBtn0Right{"/mainImage/btn0right.png", 10, 24};
inline constexpr Picture kBtn1Left{"/mainImage/btn1left.png", 10, 24};
inline constexpr Picture kBtn1Mid{"/mainImage/btn1mid.png", 10, 24};
inline constexpr Picture kBtn1Right{"/mainImage/btn1right.png", 10, 24};

// The clear image, and the border pieces: 0 corner, 1 edge, 2 centre fill.
inline constexpr Picture kClear{"/mainImage/myTexture2der.png", 16, 16};
inline constexpr std::array<Picture, 3> kBorder = {{
    {"/mainImage/myTexture2dbd0.png", 8, 8},
    {"/mainImage/myTexture2dbd1.png", 8, 8},
    {"/mainImage/myTexture2dbd2.png", 8, 8},
}};

// The busy spinner of wait dialogs: a strip of 8 frames of 16×16.
inline constexpr Picture kShuriken{"/mainImage/myTexture2dshuriken.png", 16, 128};

// Dialog and pop-up frames, nine-slice: corners of 8, edges stretched, centre filled.
inline constexpr Picture kPopupFrame{"/mainImage/popupframe.png", 24, 24};
inline constexpr Picture kDialogFrame{"/mainImage/dialogframe.png", 24, 24};
// Soft-key bar background tile.
inline constexpr Picture kCmdBar{"/mainImage/cmdbar.png", 8, 26};

// Splash art, centred on the splash screen.
inline constexpr Picture kSplash{"/mainImage/splash.png", 240, 120};

// The game's logo on the front and login screens: a strip of kLogoFrames frames of
// kLogoW × kLogoFrameH, top to bottom. Frame 0 is the logo at rest, the others a shine
// crossing the title from left to right.
inline constexpr int kLogoW = 160;
inline constexpr int kLogoFrameH = 56;
inline constexpr int kLogoFrames = 6;
inline constexpr Picture kLogo{"/mainImage/logo.png", kLogoW, kLogoFrameH * kLogoFrames};

// Scenery: background types 0..kBgTypes-1, each with kBgLayers layer pictures
// "/bg/b<type><layer>.png" (far to near), every layer kBgLayerW wide; sun pictures
// "/bg/sun<n>.png"; "/bg/caycot.png" for the types that show it.
inline constexpr int kBgTypes = 3;
inline constexpr int kBgLayers = 4;
inline constexpr int kBgLayerW = 256;
inline constexpr std::array<int, kBgLayers> kBgLayerH = {60, 80, 70, 48};
inline constexpr int kSuns = 2;
inline constexpr int kSunSize = 32;  // suns are square
inline constexpr Picture kCayCot{"/bg/caycot.png", 24, 96};

inline std::string bgLayer(int type, int layer) {
  return "/bg/b" + std::to_string(type) + std::to_string(layer) + ".png";
}
inline std::string sun(int n) { return "/bg/sun" + std::to_string(n) + ".png"; }

// Icon sheets and single icons. What lies where on the sheets is the icon table of
// content/IconSheets.h.
inline constexpr int kBigSheets = 5;
inline std::string bigSheet(int i) { return "/img/Big" + std::to_string(i) + ".png"; }
// Built-in single icons are square.
inline constexpr int kSmallIconSize = 16;
inline std::string smallIcon(int id) { return "/smallimage/Small" + std::to_string(id) + ".png"; }

// The packaged resource set: its version (a store that never downloaded resources holds
// these, and remembers so as "ResVersion"), and the "info" blob the client describes itself
// with, read as "res" + "/info": text lines naming the set.
inline constexpr int kPackagedResourceVersion = 1;
inline constexpr std::string_view kInfoResource = "res/info";
inline std::string infoText(int iconCount) {
  return "realmside-assets " + std::to_string(kPackagedResourceVersion) + "\nicons " + std::to_string(iconCount) +
         "\nsheets " + std::to_string(kBigSheets) + "\n";
}

// Engine font files, per zoom: "FontSys/x<zoom>/<name>.ttf".
inline std::string engineFont(int zoom, std::string_view name) {
  return "FontSys/x" + std::to_string(zoom) + "/" + std::string(name) + ".ttf";
}

}  // namespace rs::assets
