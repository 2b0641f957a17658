/*
 * Keeps the decoration pictures by number and paints the decorations placed on the current map.
 * Lookup loads a picture or stores a placeholder and asks the server; when the server's PNG
 * arrives it replaces the entry in the shared map. Painting only reads that map, so a decoration
 * whose picture was never looked up is skipped.
 */
#include "world/BgItem.h"

#include <exception>
#include <string>

#include "content/WorldAssets.h"
#include "platform/Log.h"
#include "requests/Service.h"
#include "ui/Camera.h"
#include "ui/mGraphics.h"
#include "world/TileMap.h"

namespace rs {

const ImagePtr& BgItem::pictureOf(int idImage) {
  Statics& s = S();
  auto it = s.imgNew.find(idImage);
  if (it != s.imgNew.end()) return it->second;
  ImagePtr img;
  try {
    img = Image::createImage(assets::decorationPicture(idImage));
  } catch (const std::exception&) {
    // not carried: asked of the server below
  }
  if (!img) {
    // Storing the placeholder below makes the next lookup a hit, which stops a second request for
    // the same number.
    img = Image::createImage(1, 1);
    Service::gI().getBgTemplate(idImage);
  }
  // Map entries do not move, so the returned reference outlasts later inserts and shows the real
  // picture once pictureArrived assigns it.
  return s.imgNew.emplace(idImage, std::move(img)).first->second;
}

void BgItem::pictureArrived(int idImage, std::span<const int8_t> png) {
  const std::vector<uint8_t> bytes(png.begin(), png.end());
  ImagePtr img;
  try {
    img = Image::createImage(std::span<const uint8_t>(bytes));
  } catch (const std::exception& e) {
    plat::logWarn("decoration picture ", idImage, ": ", e.what());
  }
  // A picture that cannot be decoded leaves the entry as it was.
  if (img) S().imgNew[idImage] = std::move(img);
}

void BgItem::paint(mGraphics& g) const {
  const Statics& s = S();
  auto it = s.imgNew.find(idImage);
  if (it == s.imgNew.end() || !it->second) return;
  const ImagePtr& img = it->second;
  if (trans == mGraphics::TRANS_MIRROR) {
    // Mirrored about the tile it stands on, so a pair of the same picture faces each other.
    const int w = img->getWidth();
    g.drawRegion(img, 0, 0, w, img->getHeight(), mGraphics::TRANS_MIRROR, x + TileMap::size - dx - w + transX,
                 y + dy + transY, 0);
  } else {
    g.drawImage(img, x + dx + transX, y + dy + transY, 0);
  }
}

void BgItem::paintLayer(mGraphics& g, int layer) {
  const Camera& cam = Camera::S();
  const Statics& s = S();
  for (const BgItem& b : TileMap::S().vCurrItem) {
    if (b.layer != layer) continue;
    auto it = s.imgNew.find(b.idImage);
    if (it == s.imgNew.end() || !it->second) continue;
    const int w = it->second->getWidth(), h = it->second->getHeight();
    // Must mirror the same way as paint does: with x 48, dx 4, width 30 and a 24-pixel tile the
    // left edge is 48 + 24 - 4 - 30 = 38.
    const int left = b.trans == mGraphics::TRANS_MIRROR ? b.x + TileMap::size - b.dx - w : b.x + b.dx;
    const int top = b.y + b.dy;
    if (left + w < cam.cmx || left > cam.cmx + cam.gW || top + h < cam.cmy || top > cam.cmy + cam.gH) continue;
    b.paint(g);
  }
}

}  // namespace rs
