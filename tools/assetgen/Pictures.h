// The interface pictures: button pieces, borders, frames, spinner, soft-key bar, splash
// and the built-in item icons, each at every zoom.
#pragma once

#include <string>
#include <string_view>

#include "assetgen/Output.h"
#include "assetgen/Raster.h"

namespace rs::assetgen {

// Number of built-in single icons "/smallimage/Small<id>.png" (ids 0..kBuiltinIcons-1).
inline constexpr int kBuiltinIcons = 10;

bool writePictures(Output& out, std::string& error);

// Text rendered mono from a DejaVu face at `px` pixels, centred on cx with its top at `top`,
// as opaque pixels of colour c.
bool drawText(Raster& dst, std::string_view face, int px, const char* text, int cx, int top, uint32_t c,
              std::string& error);

// Each draws one picture at the given zoom, at its logical size × zoom.
Raster drawButtonLeft(int zoom, bool pressed);
Raster drawButtonMid(int zoom, bool pressed);
Raster drawButtonRight(int zoom, bool pressed);
Raster drawClear(int zoom);
Raster drawBorder(int piece, int zoom);
Raster drawShuriken(int zoom);
Raster drawFrame(int zoom, bool dialog);
Raster drawCmdBar(int zoom);
Raster drawSplash(int zoom, std::string& error);
Raster drawIcon(int id, int zoom);

}  // namespace rs::assetgen
