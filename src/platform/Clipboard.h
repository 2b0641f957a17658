// The system clipboard, or an in-memory one where there is none (headless runs, tests).
#pragma once

#include <string>
#include <string_view>

namespace rs::plat {

// The clipboard's text (UTF-8), empty when it holds none.
std::string clipboardText();
void setClipboardText(std::string_view text);

// Force the in-memory clipboard even when a window exists.
void useMemoryClipboard(bool on);

}  // namespace rs::plat
