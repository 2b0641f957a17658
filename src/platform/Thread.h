// Thread names: storage decides by name whether it runs on the frame thread.
#pragma once

#include <string>

namespace rs::plat {

void setCurrentThreadName(const std::string& name);
const std::string& currentThreadName();

}  // namespace rs::plat

namespace rs::plat {
// The name the host gives the frame thread; storage serves other threads through a slot.
inline constexpr const char* kMainThreadName = "Main";
}  // namespace rs::plat
