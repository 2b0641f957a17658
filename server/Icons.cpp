/*
 * Serves icon pictures from memory. The constructor loads the usable files for each zoom and
 * derives a version from their bytes; versionsPayload() lists those versions, and handle() answers
 * a request with the picture. Requests use the zoom describe() stored for the connection, so it
 * has to come first for a client that is not at zoom 1.
 */
#include "Icons.h"

#include <algorithm>

#include "content/IconSheets.h"
#include "platform/Crypto.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "wire/IconMessages.h"

namespace rs::world {

namespace {

// Keeps zoom - 1 a valid index into pictures_: 0 becomes 1 and 9 becomes 4.
int clampZoom(int zoom) { return std::clamp(zoom, 1, IconService::kZooms); }

// A version that changes with the picture: a client keeps what it stored while it holds.
int8_t versionOf(const std::vector<uint8_t>& png) {
  const plat::Sha256Digest d = plat::sha256(png);
  // Gives 1 to 127: it fits int8_t and never hits 0, which means no picture. A first byte of 200
  // gives 1 + 73 = 74.
  return static_cast<int8_t>(1 + d[0] % 127);
}

std::string hexKey() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (uint8_t b : plat::randomBytes(16)) {
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 15]);
  }
  return key;
}

}  // namespace

IconService::IconService(bool sealed) : sealed_(sealed), iconCount_(icons::maxId() + 1) {
  for (int z = 1; z <= kZooms; ++z) {
    for (const icons::Group& g : icons::kGroups) {
      for (int id = g.first; id < g.first + g.count; ++id) {
        auto png = plat::readAsset(icons::worldIcon(z, id), 0);
        // A file skipped here keeps version 0 in the table and its requests go unanswered.
        if (!png || png->empty() || png->size() > static_cast<size_t>(smsg::IconPicture::kMaxBytes)) continue;
        Picture p;
        p.version = versionOf(*png);
        p.png.assign(png->begin(), png->end());
        pictures_[static_cast<size_t>(z - 1)][id] = std::move(p);
      }
    }
  }
  if (pictureCount(1) == 0)
    plat::logWarn("icons: no pictures under ", plat::assetDir().string(), "/world: icon requests stay unanswered");
  else
    plat::logInfo("icons: ", pictureCount(1), " pictures per zoom", sealed_ ? ", sent sealed" : "");
}

int IconService::pictureCount(int zoom) const {
  return static_cast<int>(pictures_[static_cast<size_t>(clampZoom(zoom) - 1)].size());
}

void IconService::describe(int connectionId, int zoom) { zoom_[connectionId] = clampZoom(zoom); }

int IconService::zoomOf(int connectionId) const {
  const auto it = zoom_.find(connectionId);
  return it == zoom_.end() ? 1 : it->second;
}

std::vector<int8_t> IconService::versionsPayload(int zoom) const {
  smsg::IconVersions m;
  // One entry per number from 0 to the highest, so the index is the icon id.
  m.versions.assign(static_cast<size_t>(iconCount_), 0);
  for (const auto& [id, p] : pictures_[static_cast<size_t>(clampZoom(zoom) - 1)])
    if (id >= 0 && id < iconCount_) m.versions[static_cast<size_t>(id)] = p.version;
  return smsg::payloadOf(m);
}

void IconService::handle(Connection& c, const req::RequestIcon& q, int64_t) {
  const int zoom = zoomOf(c.id());
  const auto& byId = pictures_[static_cast<size_t>(zoom - 1)];
  const auto it = byId.find(q.id);
  if (it == byId.end()) {
    plat::logInfo("#", c.id(), " icon ", q.id, " (x", zoom, "): no such picture");
    return;
  }
  smsg::IconPicture m;
  m.id = q.id;
  if (sealed_) {
    // The key is drawn anew for each answer and placed in the message beside the bytes it sealed.
    m.key = hexKey();
    m.bytes = smsg::sealIconPicture(*m.key, it->second.png);
  } else {
    m.bytes = it->second.png;
  }
  plat::logInfo("#", c.id(), " icon ", q.id, " (x", zoom, "): sent ", m.bytes.size(), " bytes");
  c.send(code(smsg::IconPicture::kCommand), smsg::payloadOf(m));
}

}  // namespace rs::world
