// Expected payloads written out by hand, big-endian as the wire has them:
// Spell{}.i8(1).i16(300).utf("A").b
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace rs::smsg {

struct Spell {
  std::vector<int8_t> b;
  Spell& i8(int v) {
    b.push_back(static_cast<int8_t>(v));
    return *this;
  }
  Spell& i16(int v) { return i8(v >> 8).i8(v); }
  Spell& i32(int64_t v) { return i16(static_cast<int>(v >> 16)).i16(static_cast<int>(v)); }
  Spell& i64(int64_t v) { return i32(v >> 32).i32(v); }
  Spell& utf(std::string_view s) {
    i16(static_cast<int>(s.size()));
    for (char c : s) i8(c);
    return *this;
  }
};

}  // namespace rs::smsg
