// The map message layouts (wire/MapMessages.h, wire/MobMessages.h, wire/GroundItemMessages.h,
// wire/NpcMessages.h, wire/PlayMessages.h) against arbitrary bytes:
// the first input byte picks the message (and a frame sheet's form). Whatever decodes must
// encode to bytes that decode to the same value, unless the encoder refuses to send it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "RoundTrip.h"
#include "wire/MapMessages.h"
#include "wire/GroundItemMessages.h"
#include "wire/MobMessages.h"
#include "wire/NpcMessages.h"
#include "wire/PlayMessages.h"

namespace {

using namespace rs;
using namespace rs::smsg;
using fuzzing::roundTrip;
using fuzzing::roundTripWith;

}  // namespace

// One call tests one layout. The first byte alone selects it, so an input that fails replays the
// same way, and the remaining bytes go unchanged to the round-trip helper.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without this check data[0] would be read from an empty input and size - 1 would wrap to a huge
  // length. A size of 1 passes and gives the decoder an empty span.
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  const std::span<const int8_t> in(reinterpret_cast<const int8_t*>(data + 1), size - 1);
  // The remainder runs from 0 to 32. Changing the modulus makes saved inputs select other layouts.
  switch (pick % 33) {
    case 0: roundTrip<MapInfo>(in); break;
    case 1: roundTrip<MapGrid>(in); break;
    case 2: roundTrip<TileData>(in); break;
    case 3: roundTrip<DecorationTemplates>(in); break;
    case 4: roundTrip<DecorationVersions>(in); break;
    case 5: roundTrip<DecorationPicture>(in); break;
    case 6: roundTrip<MonsterGraphics>(in); break;
    case 8: roundTrip<MonsterDies>(in); break;
    case 9: roundTrip<MonsterRevives>(in); break;
    case 10: roundTrip<MonsterHit>(in); break;
    case 11: roundTrip<MonsterAttacksPlayer>(in); break;
    case 12: roundTrip<MonsterAttacksOther>(in); break;
    case 13: roundTrip<MonsterHp>(in); break;
    case 14: roundTrip<MonsterBossLevel>(in); break;
    case 15: roundTrip<MonsterBodyImage>(in); break;
    case 16: roundTrip<MonsterWind>(in); break;
    case 17: roundTrip<MonsterLeavesItem>(in); break;
    case 18: roundTrip<GroundItemGone>(in); break;
    case 19:
    case 20: {
      // PickedUp takes two remainders because its decoder must be told which form to read: 19 and
      // 52 pass false, 20 and 53 pass true. The encoder gets no flag and works from the decoded
      // value alone.
      const bool money = pick % 33 == 20;
      roundTripWith<PickedUp>(
          in, [money](myReader& r) { return PickedUp::decode(r, money); }, [](const PickedUp& m) { return m.encode(); });
      break;
    }
    case 21: roundTrip<OtherPickedUp>(in); break;
    case 22: roundTrip<Threw>(in); break;
    case 23: roundTrip<CharacterDrops>(in); break;
    case 24: roundTrip<GroundItemAppears>(in); break;
    case 25: roundTrip<NpcDialogue>(in); break;
    case 26: roundTrip<NpcMenu>(in); break;
    case 27: roundTrip<NpcChat>(in); break;
    case 28: roundTrip<NpcShown>(in); break;
    case 29: roundTrip<TaskInfo>(in); break;
    case 30: roundTrip<TaskProgress>(in); break;
    case 31: roundTrip<InfoLine>(in); break;
    case 32: roundTrip<ZoneList>(in); break;
    // Only remainder 7 has no case of its own, so it lands here.
    default: {
      // Bits 5 and 6 of the same byte give the form. Picks 7, 40, 73 and 106 all leave remainder 7
      // and yield forms 0, 1, 2 and 3.
      const int8_t form = static_cast<int8_t>(pick >> 5 & 3);
      // Both lambdas capture the same form, so the bytes are written in the layout they are read
      // back with.
      roundTripWith<FrameSheet>(
          in, [form](myReader& r) { return FrameSheet::decode(r, form); },
          [form](const FrameSheet& s) { return s.encode(form); });
      break;
    }
  }
  return 0;
}
