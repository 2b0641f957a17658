#include "base/Cout.h"

#include "base/mSystem.h"
#include "platform/Log.h"

namespace rs {

namespace {
// Alternating prefixes make consecutive lines easy to tell apart in a busy log.
const char* nextPrefix() {
  const int n = Cout::S().count++;
  return n % 2 == 0 ? ">>>--- " : "***--- ";
}
}  // namespace

void Cout::println(const std::string& text) {
  if (!mSystem::S().isTest) return;
  plat::logInfo(nextPrefix(), text);
}

void Cout::LogWarning(const std::string& text) {
  if (!mSystem::S().isTest) return;
  plat::logWarn(nextPrefix(), text);
}

void Cout::LogError(const std::string& text) {
  if (!mSystem::S().isTest) return;
  plat::logError(nextPrefix(), text);
}

}  // namespace rs
