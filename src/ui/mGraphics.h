// The drawing surface: logical integer coordinates scaled by the zoom factor onto the
// display's renderer, with a current colour, a translation and one clip rectangle.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "ui/Image.h"

namespace rs {

class Small;

struct Color {
  float r = 0.f, g = 0.f, b = 0.f, a = 1.f;
};

// Style of an engine text label: font, alignment in its box, colour.
struct LabelStyle {
  const plat::Font* font = nullptr;
  int alignment = 0;  // 0 upper-left, 1 upper-right, 2 upper-centre
  Color color;
};

class mGraphics {
 public:
  static constexpr int HCENTER = 1, VCENTER = 2, LEFT = 4, RIGHT = 8, TOP = 16, BOTTOM = 32,
                       BASELINE = 64;
  static constexpr int TRANS_NONE = 0, TRANS_MIRROR_ROT180 = 1, TRANS_MIRROR = 2, TRANS_ROT180 = 3,
                       TRANS_MIRROR_ROT270 = 4, TRANS_ROT90 = 5, TRANS_ROT270 = 6,
                       TRANS_MIRROR_ROT90 = 7;
  static constexpr Color transParentColor{1.f, 1.f, 1.f, 0.f};
  static constexpr std::size_t kMaxCachedTextures = 400;
  static constexpr std::size_t kMaxCachedLabels = 256;  // per generation (two kept)

  // Textures of one colour each (translucent fills, lines), by packed colour 0xAARRGGBB: at
  // most kMaxCachedTextures, and a new colour pushes out the one used least recently.
  class ColorCache {
   public:
    // Marks the colour as just used.
    plat::Texture* find(uint32_t argb);
    void put(uint32_t argb, plat::TexturePtr texture);
    bool contains(uint32_t argb) const { return map_.count(argb) != 0; }
    std::size_t size() const { return map_.size(); }
    void clear();

   private:
    struct Entry {
      plat::TexturePtr texture;
      std::list<uint32_t>::iterator use;
    };
    std::unordered_map<uint32_t, Entry> map_;
    std::list<uint32_t> order_;  // most recently used first
  };

  struct CachedLabel {
    plat::TexturePtr texture;
    int w = 0, h = 0;
  };
  struct LabelKey {
    const plat::Font* font = nullptr;
    std::string text;
    bool operator==(const LabelKey&) const = default;
  };
  struct LabelKeyHash {
    std::size_t operator()(const LabelKey& k) const {
      return std::hash<std::string>()(k.text) ^ (std::hash<const void*>()(k.font) * 31u);
    }
  };
  // A layer kept as a texture of the frame's size (see paintCachedLayer).
  struct CachedLayer {
    plat::TexturePtr texture;
    std::vector<int64_t> key;
    std::vector<ImagePtr> pictures;  // held: what was painted stays what the key names
    uint64_t renderer = 0;
    int w = 0, h = 0;
    bool valid = false;
  };
  struct Statics {
    int zoomLevel = 1;
    int addYWhenOpenKeyBoard = 0;
    // The world zoom of the frame being painted (the feature hub's setting; 1: none).
    float worldZoomScale = 1.f;
    ColorCache cachedTextures;
    // Rendered engine-text labels, two generations: a full current one becomes the old one.
    std::unordered_map<LabelKey, CachedLabel, LabelKeyHash> labels, oldLabels;
    long long labelRenders = 0;  // how many labels were rendered (not served from the cache)
    std::unordered_map<std::string, CachedLayer> layers;
    long long layerPaints = 0;  // how often a cached layer had to be painted
    // The renderer the cached textures above belong to; another one (a new display) empties them.
    uint64_t renderer = 0;
    // Paint everything blended and uncached, as before the fast paths: the reference that
    // tests compare the fast frames with.
    bool directPainting = false;
  };
  static Statics& S();

  // Zoom factor for a device of the given pixel size.
  static int chooseZoom(int deviceW, int deviceH, bool desktop);
  // Logical size of a device dimension: d / zoom + d % zoom.
  static int logicalSize(int device, int zoom) { return device / zoom + device % zoom; }

  // --- state ---
  float r = 0.f, g = 0.f, b = 0.f, a = 1.f;
  int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
  bool isClip = false;
  bool isTranslate = false;
  int translateX = 0, translateY = 0;
  int clipTX = 0, clipTY = 0;
  float boderSize = 0.f;

  // --- translation and clip ---
  void translate(int tx, int ty);
  int getTranslateX() const;
  int getTranslateY() const;
  void setClip(int x, int y, int w, int h);
  void reset();
  // The play screen's camera rectangle (not the clip).
  int getClipX() const;
  int getClipY() const;
  int getClipWidth() const;
  int getClipHeight() const;

  // --- colour ---
  void setColor(int rgb);
  void setColor(int rgb, float alpha);
  void setColor(const Color& color);  // r, g, b only

  // --- shapes ---
  void fillRect(int x, int y, int w, int h);
  void fillRect(int x, int y, int w, int h, int color, int alpha);
  void fillRect(int x, int y, int w, int h, int border);  // rounded corners of radius `border`
  void drawRect(int x, int y, int w, int h);
  void drawLine(int x1, int y1, int x2, int y2);
  void fillTrans(const ImagePtr& img, int x, int y, int w, int h);
  void fillArg(int i, int j, int k, int l, int m, int n);

  // --- images ---
  void drawImage(const ImagePtr& image, int x, int y);
  void drawImage(const ImagePtr& image, int x, int y, int anchor);
  void drawImage(const ImagePtr& image, float x, float y, int anchor);
  void drawRegion(const ImagePtr& image, int x0, int y0, int w0, int h0, int transform, int x, int y,
                  int anchor);
  void drawRegion(const ImagePtr& image, int x0, int y0, int w0, int h0, int transform, float x,
                  float y, int anchor);
  void drawRegion(const ImagePtr& image, int x0, int y0, int w0, int h0, int transform, int x, int y,
                  int anchor, bool isClip);
  // Not supported; logs "not implemented".
  void drawRegion(Small* small, int x0, int y0, int w0, int h0, int transform, int x, int y,
                  int anchor);
  // Source rectangle in device pixels (icon sheets), destination logical.
  void drawRegionDevice(const ImagePtr& image, int sx, int sy, int sw, int sh, int transform, int x,
                        int y, int anchor);
  void drawImageScale(const ImagePtr& image, int x, int y, int w, int h, int transform);
  void drawRegionSeamless(const ImagePtr& image, int x0, int y0, int w, int h, int x, int y);
  void drawImageSeamless(const ImagePtr& image, int x, int y);
  void drawImageFog(const ImagePtr& image, int x, int y, int anchor);

  // --- text ---
  // Engine label at logical (x, y): the box is full screen width wide and 100 device pixels high.
  void drawString(const std::string& text, int x, int y, const LabelStyle& style);

  // --- cached layers ---
  // Runs `paint` once into a texture of the frame's size and copies that texture to the frame
  // while `key` and `pictures` (everything the painting depends on: numbers, and the pictures
  // it draws) stay the same, instead of painting again. `paint` must cover the whole frame with
  // opaque pixels (scenery does). Under a translation or a clip that cuts into the frame it
  // paints directly.
  void paintCachedLayer(std::string_view name, std::span<const int64_t> key, std::span<const ImagePtr> pictures,
                        const std::function<void(mGraphics&)>& paint);

  // A texture the caller painted (a render target), at its device size with its top-left at
  // logical (x, y), under the translation and the clip. Blend::None copies it: for textures
  // whose every pixel is opaque.
  void drawTexture(plat::Texture& texture, int x, int y, plat::Blend blend = plat::Blend::Alpha);

  // --- helpers ---
  static int getImageWidth(const ImagePtr& img);
  static int getImageHeight(const ImagePtr& img);
  static int getRealImageWidth(const ImagePtr& img);
  static int getRealImageHeight(const ImagePtr& img);
  static Color setColorObj(int rgb);
  static int getIntByColor(const Color& c);
  static bool isNotTranColor(const Color& c);
  static ImagePtr blend(const ImagePtr& img, float level, int rgb);
  static int blendColor(float level, int color, int colorBlend);
  static bool intersectRect(const plat::Rect& r1, const plat::Rect& r2);

  // Colour-texture cache: adds the texture when its area is below the logical screen area;
  // when the cache is full the colour used least recently goes.
  static void cache(uint32_t argb, plat::TexturePtr texture);

 private:
  plat::Renderer* renderer() const;
  // The current colour packed 0xAARRGGBB (alpha 255 for lines).
  uint32_t packedColor(bool lineColor) const;
  plat::Texture* colorTexture(uint32_t argb);
  // A fill of one device rectangle (already clipped) in the current colour.
  void fillSpan(plat::Renderer& ren, const plat::Rect& rc, uint32_t argb);
  // The clip in device pixels as it applies now.
  plat::Rect deviceClip() const;
  void beginClip(plat::Renderer& ren) const;
  void endClip(plat::Renderer& ren) const;
  void regionImpl(const ImagePtr& image, int sx, int sy, int sw, int sh, int transform, float dx,
                  float dy, int anchor, bool integral);
  void fillDevice(int x, int y, int w, int h);
  // Cuts a device rectangle to the clip; false when nothing is left.
  bool clipDevice(plat::Rect& rc) const;

  plat::TexturePtr uncached_;  // a colour texture that did not fit the cache, kept for one draw
};

}  // namespace rs
