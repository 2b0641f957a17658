// UTF-8 to code points and back. Malformed bytes decode to U+FFFD, one per bad byte.
#pragma once

#include <string>
#include <string_view>

namespace rs::utf8 {

std::u32string decode(std::string_view text);
std::string encode(std::u32string_view text);
void append(std::string& out, char32_t cp);

}  // namespace rs::utf8
