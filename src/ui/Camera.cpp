/*
 * Computes the view geometry, moves the camera towards its target and works out which tiles to
 * draw. clamp() relies on the limits from setLimits(), and findTilesInSight() on the tile counts
 * from setView(), so both must run before placeAt() or ease().
 */
#include "ui/Camera.h"

#include <algorithm>

namespace rs {

void Camera::setView(int w, int h, int tabH) {
  gW = w;
  gH = h;
  gW2 = w / 2;
  gH2 = h / 2;
  gW3 = w / 3;
  gH3 = h / 3;
  gH23 = 2 * h / 3;
  gW23 = h - 120;
  gW34 = 3 * w / 4;
  gH34 = 3 * h / 4;
  gW6 = w / 6;
  gH6 = h / 6;
  // One column more when the view cuts a tile at both edges.
  gssw = w / kTile + 2 + (w % kTile != 0 ? 1 : 0);
  gssh = h / kTile + 2;
  cmdBarX = 0;
  cmdBarW = w;
  cmdBarY = h - tabH - cmdBarH;
  csPadMaxH = h <= 287 ? 48 : h / 6;
}

void Camera::setLimits(int tmw, int tmh) {
  cmxLim = (tmw - 1) * kTile - gW;
  cmyLim = (tmh - 1) * kTile - gH;
}

void Camera::placeAt(int x, int y, int tmh) {
  cmx = cmtoX = x;
  cmy = cmtoY = y;
  cmdx = cmdy = cmvx = cmvy = 0;
  clamp();
  findTilesInSight(tmh);
}

void Camera::ease(int tmh) {
  if (cmx != cmtoX || cmy != cmtoY) {
    // Four times the distance, shifted down by 4 bits, is a quarter of it: 10 pixels give 40, a
    // move of 2 and a rest of 8. The rest carries over, so even a distance of 1 is covered after
    // four frames.
    cmvx = (cmtoX - cmx) * 4;
    cmvy = (cmtoY - cmy) * 4;
    cmdx += cmvx;
    cmdy += cmvy;
    cmx += cmdx >> 4;
    cmy += cmdy >> 4;
    cmdx &= 15;
    cmdy &= 15;
  }
  clamp();
  findTilesInSight(tmh);
}

void Camera::clamp() {
  if (cmx < kTile) cmx = kTile;
  if (cmx > cmxLim) cmx = cmxLim;
  if (cmy < 0) cmy = 0;
  if (cmy > cmyLim) cmy = cmyLim;
}

void Camera::findTilesInSight(int tmh) {
  gssx = std::max(0, cmx / kTile - 1);
  gssy = std::max(0, cmy / kTile);
  gssxe = gssx + gssw;
  gssye = std::min(gssy + gssh, tmh - 1);
}

}  // namespace rs
