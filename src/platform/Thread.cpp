/*
 * Keeps a separate name for each thread, empty until that thread sets it.
 */
#include "platform/Thread.h"

namespace rs::plat {

namespace {
thread_local std::string tName;
}

void setCurrentThreadName(const std::string& name) { tName = name; }
const std::string& currentThreadName() { return tName; }

}  // namespace rs::plat
