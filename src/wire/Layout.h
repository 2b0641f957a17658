// Checked pieces the message layouts are written with (internal to src/wire/*Messages.cpp):
// counts read against the bytes that are left, counts and texts written only when the
// field can carry them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace rs::smsg::layout {

// A count from the bytes, refused when negative or when `minBytes` per element cannot fit
// into what is left: nothing is allocated for data that is not there.
inline int bounded(const myReader& r, int n, int minBytes) {
  if (n < 0) throw ReadError("negative count " + std::to_string(n));
  if (static_cast<int64_t>(n) * minBytes > r.available())
    throw ReadError("count " + std::to_string(n) + " beyond the data");
  return n;
}

// The same for the counts where a negative value means none.
inline int boundedOrNone(const myReader& r, int n, int minBytes) { return n < 0 ? 0 : bounded(r, n, minBytes); }

[[noreturn]] inline void tooLarge(const char* what, size_t n, int64_t max) {
  throw std::length_error(std::string(what) + ": " + std::to_string(n) + " over " + std::to_string(max));
}

// Counts in their field widths.
inline void count8(myWriter& w, size_t n, const char* what) {
  if (n > 127) tooLarge(what, n, 127);
  w.writeByte(static_cast<int>(n));
}
inline void countU8(myWriter& w, size_t n, const char* what) {
  if (n > 255) tooLarge(what, n, 255);
  w.writeUnsignedByte(static_cast<uint8_t>(n));
}
inline void count16(myWriter& w, size_t n, const char* what) {
  if (n > 32767) tooLarge(what, n, 32767);
  w.writeShort(static_cast<int>(n));
}

// The client reads texts with a signed 16-bit byte count.
inline void text(myWriter& w, std::string_view s) {
  if (s.size() > 32767) tooLarge("text bytes", s.size(), 32767);
  w.writeUTF(s);
}

}  // namespace rs::smsg::layout
