// Small text helpers shared by the parsers and the screens.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace rs::text {

inline bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Without the leading and trailing ASCII white space.
inline std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}
inline std::string trimmed(std::string_view s) { return std::string(trim(s)); }

// ASCII letters lower-cased; other bytes (UTF-8 included) left as they are.
inline std::string asciiLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace rs::text
