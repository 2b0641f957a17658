// The backend-neutral parts of backend.h: which display the process paints on.
#include "platform/backend.h"

namespace rs::plat {

namespace {
Display* gDisplay = nullptr;  // platform-wide: one display per process
}  // namespace

Display* display() { return gDisplay; }
void setDisplay(Display* d) { gDisplay = d; }

}  // namespace rs::plat
