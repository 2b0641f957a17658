// Glyph files and the icon table are read from disk; both decoders must take any bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/SmallImage.h"
#include "ui/mFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto glyphs = rs::mFont::decodeGlyphFile(bytes);
  if (glyphs.glyphs.size() * 8 + 2 > size && !glyphs.glyphs.empty()) __builtin_trap();
  const auto icons = rs::SmallImage::decodeIconTable(bytes);
  if (icons.records.size() * 9 + 2 > size && !icons.records.empty()) __builtin_trap();
  for (const auto& r : icons.records)
    if (r[0] < 0 || r[0] > 255) __builtin_trap();
  return 0;
}
