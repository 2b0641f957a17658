// A picture at device resolution: a renderer texture. Logical size = pixel size / zoom.
//
// Packaged pictures are read and decoded once per process into a table both client instances
// read: each entry holds the picture's texture for the renderer (one display per process), is
// immutable once published and lives as long as the process or an image holding it. Decoded
// pixels are freed once uploaded; the two callers that need pixels (getRGB: the dialog
// frame's colour; mGraphics::blend: tinting) read them back from the texture once.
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

// An entry of the packaged-picture table (see above).
struct PackagedPicture {
  int w = 0, h = 0;
  bool opaque = false;
  uint64_t renderer = 0;  // the renderer the texture belongs to
  plat::TexturePtr texture;
};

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

  // The packaged-picture table of the process.
  struct PackagedStats {
    std::size_t pictures = 0;      // entries
    std::size_t decodedBytes = 0;  // their pixels, 4 bytes each, as decoded once
    long long decodes = 0;         // pictures read and decoded since the process started
  };
  static PackagedStats packagedStats();
  // Empties the table (images in use keep their entries): the next creation of each picture
  // reads and decodes it again. For benches and tests.
  static void forgetPackagedPictures();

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
  // The pixels: read back from the texture on the first call and kept (slow; see above).
  // Null without a display.
  const plat::Picture* pixels() const;
  // Every pixel opaque: copies of it need no blending.
  bool isOpaque() const { return opaque_; }
  // Shares its texture through the packaged-picture table.
  bool isPackaged() const { return shared_ != nullptr; }
  // Holds a picture: a texture, or pixels waiting for one.
  bool hasPicture() const { return shared_ || own_ || pixels_; }
  // Becomes `picture` (a scaled copy, say): its own pixels, uploaded on the next draw.
  void replacePicture(plat::Picture picture);
  // Lets go of its picture: it draws nothing from now on (its owner's scope ended).
  void releasePicture() {
    shared_.reset();
    own_.reset();
    pixels_.reset();
  }

  int w = 0;
  int h = 0;
  float colorBlend[4] = {0.f, 0.f, 0.f, 1.f};

 private:
  static ImagePtr fromPackaged(std::shared_ptr<const PackagedPicture> p, std::string path, int zoom);

  std::shared_ptr<const PackagedPicture> shared_;
  std::string path_;  // packaged pictures: to find the entry again for another renderer
  int zoom_ = 0;
  plat::TexturePtr own_;
  mutable std::optional<plat::Picture> pixels_;  // until uploaded, or once read back
  bool opaque_ = false;
};

}  // namespace rs
