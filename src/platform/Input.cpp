#include "platform/Input.h"

namespace rs::plat {

InputState& input() {
  static InputState state;  // platform-wide: one window, one set of devices
  return state;
}

}  // namespace rs::plat
