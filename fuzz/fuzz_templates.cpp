// Template decoders against arbitrary bytes: the first input byte picks the decoder and
// its wire switches.
#include <cstddef>
#include <cstdint>
#include <span>

#include "wire/myReader.h"
#include "world/Templates.h"

// Feeds everything after the first byte to one template decoder and ignores the decoded result.
// The remainder of the first byte by 11 picks the decoder, while its upper bits also set wire
// switches: 25 (0x19) gives case 3 with the first item option on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  const std::span<const int8_t> in(reinterpret_cast<const int8_t*>(data + 1), size - 1);
  const rs::ItemReadOptions opt{(pick & 0x10) != 0, (pick & 0x20) != 0};
  switch (pick % 11) {
    case 0: (void)rs::decodeGameData(in, (pick & 0x40) != 0); break;
    case 1: (void)rs::decodeSkills(in); break;
    case 2: (void)rs::decodeMapTemplates(in); break;
    case 3: (void)rs::decodeItemPart(in, opt); break;
    case 4: {
      const std::vector<rs::ItemOptionTemplate> options(8);
      rs::ItemTemplates table;
      table.add(rs::ItemTemplate{});
      rs::myReader r(in);
      while (r.available() > 0) {
        // Reader and table are shared by the whole run of records; the first failed one ends it.
        if (!rs::decodeItemRecord(r, opt, options, table).ok()) break;
      }
      break;
    }
    case 5: {
      const auto sp = rs::decodeSkillPaints(in, pick >> 4);
      // The count comes from the first byte (0 to 15), so the result must have that many entries
      // even when the input is cut short.
      if (sp.sks.size() != static_cast<size_t>(pick >> 4)) __builtin_trap();
      break;
    }
    case 6: (void)rs::decodeDarts(in); break;
    case 7: (void)rs::decodeArrows(in); break;
    case 8: (void)rs::decodeEffects(in); break;
    case 9: (void)rs::decodeParts(in); break;
    default: {
      const std::vector<rs::ItemOptionTemplate> options(8);
      rs::myReader r(in);
      (void)rs::readItemOption(r, options);
      break;
    }
  }
  return 0;
}
