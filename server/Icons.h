// The numbered icons on the server side: the single pictures the asset tool wrote for every
// zoom ("world/x<z>/icon/<id>.png" under the asset folder), the version table announced to
// each client (-77) and the answer to an icon request (-67), both for the zoom the
// connection described itself with.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Connection.h"
#include "wire/RequestTable.h"

namespace rs::world {

class IconService {
 public:
  static constexpr int kZooms = 4;

  // Reads every picture once (they are small and few); `sealed`: pictures go out sealed
  // with a fresh key each (the client must be set the same way).
  explicit IconService(bool sealed = false);

  // Pictures found per zoom (0 when the asset folder has none).
  int pictureCount(int zoom) const;

  // The client description of a connection: its zoom from now on (clamped to 1..4).
  void describe(int connectionId, int zoom);
  void forget(int connectionId) { zoom_.erase(connectionId); }
  // 1 for a connection that has not described itself.
  int zoomOf(int connectionId) const;
  bool described(int connectionId) const { return zoom_.count(connectionId) != 0; }

  // -77 for `zoom`: a version per icon number; 0 where there is no picture.
  std::vector<int8_t> versionsPayload(int zoom) const;
  // The picture of one icon, on the connection that asked; unknown numbers are logged and
  // left unanswered (the client keeps its placeholder).
  void handle(Connection& c, const req::RequestIcon& q, int64_t nowMs);

 private:
  struct Picture {
    std::vector<int8_t> png;
    int8_t version = 0;
  };
  bool sealed_;
  std::array<std::map<int, Picture>, kZooms> pictures_;  // by zoom - 1, then icon id
  std::map<int, int> zoom_;                               // by connection id
  int iconCount_ = 0;
};

}  // namespace rs::world
