// UTF-8 to code points and back. A stray or cut-off byte decodes to U+FFFD, one per byte; a
// whole sequence for a value UTF-8 must not carry (overlong, surrogate, above U+10FFFF) to one
// U+FFFD. Decoded text therefore always encodes back to valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace rs::utf8 {

std::u32string decode(std::string_view text);
// Code points that UTF-8 cannot carry (surrogates, above U+10FFFF) are written as U+FFFD.
std::string encode(std::u32string_view text);
void append(std::string& out, char32_t cp);

}  // namespace rs::utf8
