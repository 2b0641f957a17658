/*
 * Answers clock, quit and web-page requests. Quitting just sets a flag in the current instance,
 * and a page is opened only after its address passes the check.
 */
#include "base/mSystem.h"

#include <cctype>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/backend.h"

namespace rs {

int64_t mSystem::currentTimeMillis() { return plat::nowMillis(); }

void mSystem::exitWP() { S().isQuitApp = true; }

bool mSystem::isOpenableUrl(const std::string& url) {
  // Only web pages: a link from server text must not open local files or launch handlers.
  const auto starts = [&](const char* prefix) {
    const std::string p(prefix);
    // An address that is nothing but the prefix fails too, and this size test keeps url[i] in
    // range below.
    if (url.size() <= p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  if (!starts("http://") && !starts("https://")) return false;
  // Spaces, control bytes and DEL fail; bytes from 0x80 up pass.
  for (unsigned char ch : url)
    if (ch < 0x21 || ch == 0x7f) return false;
  return true;
}

void mSystem::platformRequest(const std::string& url) {
  if (!isOpenableUrl(url)) {
    plat::logWarn("refused to open url: ", url);
    return;
  }
  if (!plat::openUrl(url)) plat::logWarn("open url failed: ", plat::backendError());
}


}  // namespace rs
