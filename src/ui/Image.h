// A picture at device resolution: a renderer texture plus, when cheap, the decoded pixels
// (kept for getRGB and tinting). Logical size = pixel size / zoom.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace rs {

class Image;
using ImagePtr = std::shared_ptr<Image>;

class Image {
 public:
  struct Statics {
    // Work handed to the frame thread (image creation from received data and the like).
    std::vector<std::function<void()>> pending;
  };
  static Statics& S();

  // Packaged picture by name; throws std::runtime_error
  // "NULL POINTER EXCEPTION AT Image __createImage <path>" when it does not exist.
  static ImagePtr createImage(const std::string& path);
  // PNG/JPEG bytes from outside; null (and logged) when empty, undecodable, or announcing a
  // size beyond plat::PictureLimits (checked before the decoder runs).
  static ImagePtr createImage(std::span<const uint8_t> bytes);
  static ImagePtr createImage(const std::vector<uint8_t>& bytes) {
    return createImage(std::span<const uint8_t>(bytes));
  }
  // Slice [offset, offset+length) of signed bytes; null when it does not fit.
  static ImagePtr createImage(const std::vector<int8_t>& data, int offset, int length);
  // Blank (transparent) RGBA image of w×h device pixels.
  static ImagePtr createImage(int w, int h);
  // From 0xRRGGBB pixels (row-major, w×h), alpha forced opaque; `processAlpha` is ignored.
  static ImagePtr createRGBImage(const std::vector<int>& rgb, int w, int h, bool processAlpha);
  // Takes the pixels; null when there are none.
  static ImagePtr fromPicture(plat::Picture picture);

  // Queues work for the frame thread; update() runs what is queued (once per step).
  static void post(std::function<void()> work);
  static void update();

  // out[0] = colour of pixel (x, y) as 0xRRGGBB (y from the top); offset and scan ignored.
  void getRGB(std::vector<int>& out, int offset, int scanLength, int x, int y, int w, int h) const;

  int getWidth() const;   // logical
  int getHeight() const;  // logical
  int getRealImageWidth() const { return w; }
  int getRealImageHeight() const { return h; }

  // The texture, created on first use when the image was made before a display existed.
  plat::Texture* tex();
  // The decoded pixels. May be null.
  const plat::Picture* pixels() const;

  plat::TexturePtr texture;
  std::optional<plat::Picture> surface;  // copy of the pixels, or none
  int w = 0;
  int h = 0;
  float colorBlend[4] = {0.f, 0.f, 0.f, 1.f};
};

}  // namespace rs
