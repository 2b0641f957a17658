// Picture counts per body part type: what the content loader checks and the client's part
// decoder reads, so the two cannot drift apart.
#pragma once

namespace rs::content {

// 0 head 3, 1 body 17, 2 leg 14, 3 back item 2; -1 for an unknown type.
constexpr int partPictureCount(int type) {
  switch (type) {
    case 0: return 3;
    case 1: return 17;
    case 2: return 14;
    case 3: return 2;
    default: return -1;
  }
}

}  // namespace rs::content
