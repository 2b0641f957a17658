// The one UTF-8 codec: text from the network, the record store, the UI and the state log is
// decoded here and nowhere else.
//
// A stray or cut-off byte decodes to U+FFFD, one per byte. A whole sequence for a value UTF-8
// must not carry (overlong, surrogate, above U+10FFFF) decodes to one U+FFFD, or to one per
// byte under Rules::replacePerByte. Decoded text therefore always encodes back to valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rs::utf8 {

// How forbidden input is read. The defaults are plain UTF-8, as the wire and the UI read it.
struct Rules {
  // A forbidden but well-shaped sequence gives one U+FFFD per byte rather than one in all.
  bool replacePerByte = false;
  // Also accept the modified forms that string records may hold: C0 80 for U+0000, and a
  // supplementary character written as a surrogate pair of two three-byte sequences.
  bool modified = false;
};
inline constexpr Rules kStandard{};
inline constexpr Rules kPerByte{true, false};  // the state log: every bad byte shows
inline constexpr Rules kRecord{true, true};    // string records

// One step of decoding at s[i] (i < s.size()): the character and the bytes it took, or
// U+FFFD with ok false and the bytes that it replaces.
struct Step {
  char32_t cp = 0;
  std::size_t size = 1;
  bool ok = false;
};
Step next(std::string_view s, std::size_t i, Rules rules = kStandard);

std::u32string decode(std::string_view text, Rules rules = kStandard);
// The text as valid UTF-8: whatever decode replaces becomes U+FFFD (EF BF BD).
std::string sanitize(std::string_view text, Rules rules = kStandard);
// Whether the text is plain valid UTF-8 (decode would replace nothing).
bool valid(std::string_view text);

// Code points that UTF-8 cannot carry (surrogates, above U+10FFFF) are written as U+FFFD.
std::string encode(std::u32string_view text);
void append(std::string& out, char32_t cp);

}  // namespace rs::utf8
