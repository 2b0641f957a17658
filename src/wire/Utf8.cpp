/*
 * Decodes, checks, repairs and writes UTF-8. One stepping routine judges the sequence at an index
 * and says how many bytes it covers, and the decode, sanitize and validity loops all advance by
 * that size, so they agree on what is malformed. The size is at least 1, which is what ends those
 * loops. Sanitize passes each decoded character on to append, the same encoder that encode uses.
 */
#include "wire/Utf8.h"

#include <algorithm>

namespace rs::utf8 {

namespace {

constexpr char32_t kReplacement = U'\uFFFD';

inline unsigned u(char c) { return static_cast<unsigned char>(c); }
inline bool cont(char c) { return (u(c) & 0xC0) == 0x80; }
inline bool surrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

bool ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (u(c) & 0x80) == 0; });
}

// One step at s[i]; inlined into the loops below (next() is the same for callers outside).
inline Step step(std::string_view s, std::size_t i, Rules rules) {
  const unsigned b0 = u(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  const std::size_t left = s.size() - i;
  // Must come before the general path, where C0 80 would decode to 0 and be refused as overlong.
  if (rules.modified && b0 == 0xC0 && left >= 2 && u(s[i + 1]) == 0x80) return {0, 2, true};

  // The lead byte's top bits give the length: E2 >> 4 is 0xE, so 3. A continuation byte or F8 and
  // above matches nothing and gives 0.
  const std::size_t len = (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  const Step stray{kReplacement, 1, false};  // a stray or cut sequence: replaced byte by byte
  if (len == 0 || left < len) return stray;
  char32_t cp = b0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    if (!cont(s[i + k])) return stray;
    cp = (cp << 6) | (u(s[i + k]) & 0x3F);
  }
  if (rules.modified && len == 3 && cp >= 0xD800 && cp <= 0xDBFF && left >= 6 && u(s[i + 3]) == 0xED &&
      (u(s[i + 4]) & 0xF0) == 0xB0 && cont(s[i + 5])) {
    // ED A0 BD ED B8 80 gives cp D83D and low DE00, so 0x10000 + 0xF400 + 0x200 = U+1F600.
    const char32_t low = 0xD000 | (char32_t(u(s[i + 4]) & 0x3F) << 6) | (u(s[i + 5]) & 0x3F);
    return {0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00), 6, true};
  }
  // Smallest value that needs each length, indexed by len. C1 81 decodes to 0x41, below 0x80, so
  // it is overlong.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp >= kMin[len] && !surrogate(cp) && cp <= 0x10FFFF) return {cp, len, true};
  // With size 1 the continuation bytes left behind are met as strays by the next steps, one U+FFFD
  // each.
  return {kReplacement, rules.replacePerByte ? 1 : len, false};
}

}  // namespace

Step next(std::string_view s, std::size_t i, Rules rules) { return step(s, i, rules); }

std::u32string decode(std::string_view s, Rules rules) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Step st = step(s, i, rules);
    out.push_back(st.cp);
    i += st.size;
  }
  return out;
}

std::string sanitize(std::string_view s, Rules rules) {
  if (ascii(s)) return std::string(s);
  std::string out;
  // Only a first guess: a replaced single byte grows to three, and the string grows further when
  // needed.
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    const Step st = step(s, i, rules);
    append(out, st.cp);
    i += st.size;
  }
  return out;
}

bool valid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Step st = step(s, i, kStandard);
    if (!st.ok) return false;
    i += st.size;
  }
  return true;
}

void append(std::string& out, char32_t cp) {
  if (surrogate(cp) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) append(out, cp);
  return out;
}

}  // namespace rs::utf8
