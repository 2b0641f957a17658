// The system browser.
#pragma once

#include <string>

namespace rs::plat {
// Opens `url` in the system browser; false with `error` set when the platform cannot.
bool openUrl(const std::string& url, std::string& error);
}  // namespace rs::plat
