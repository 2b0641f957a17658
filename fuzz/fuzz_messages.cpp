// The wire layouts of what the server sends against arbitrary bytes: the first input byte
// picks the message and the item switches. Whatever decodes must encode to bytes that decode
// to the same value, unless the value is one the encoder refuses to send.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "RoundTrip.h"
#include "wire/CharacterMessages.h"
#include "wire/IconMessages.h"
#include "wire/ItemMessages.h"
#include "wire/LoginMessages.h"
#include "wire/TemplateMessages.h"

namespace {

using namespace rs;
using namespace rs::smsg;
using fuzzing::roundTrip;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  const std::span<const int8_t> in(reinterpret_cast<const int8_t*>(data + 1), size - 1);
  const ItemSwitches sw{(pick & 0x40) != 0, (pick & 0x80) != 0};
  switch (pick % 42) {
    case 0: roundTrip<Notice>(in); break;
    case 1: roundTrip<LoginWait>(in); break;
    case 2: roundTrip<QuickPlayAccount>(in); break;
    case 3: roundTrip<RegistrationResult>(in); break;
    case 4: roundTrip<DataVersions>(in); break;
    case 5: roundTrip<CharacterList>(in); break;
    case 6: roundTrip<OwnCharacter>(in, sw); break;
    case 7: roundTrip<Bag>(in, sw); break;
    case 8: roundTrip<Body>(in, sw); break;
    case 9: roundTrip<GameData>(in, (pick & 0x40) != 0); break;
    case 10: roundTrip<MapTemplateSet>(in); break;
    case 11: roundTrip<SkillTemplateSet>(in); break;
    case 12: roundTrip<ItemTemplatePart>(in, sw); break;
    case 13: roundTrip<DartTable>(in); break;
    case 14: roundTrip<ArrowTable>(in); break;
    case 15: roundTrip<EffectTable>(in); break;
    case 16: roundTrip<ImageTable>(in); break;
    case 17: roundTrip<PartTable>(in); break;
    case 18: roundTrip<SkillPaintTable>(in); break;
    case 19: roundTrip<IconVersions>(in); break;
    case 20:
      roundTrip<IconPicture>(in, (pick & 0x40) != 0);
      // Whatever arrives sealed opens or is refused; it never reads past its bytes.
      (void)openIconPicture(std::string_view("key"), in);
      break;
    // The characters of the map and the player's statistics and money.
    case 21: roundTrip<CharEnter>(in); break;
    case 22: roundTrip<CharLeave>(in); break;
    case 23: roundTrip<CharMoved>(in); break;
    case 24: roundTrip<CharFalls>(in); break;
    case 25: roundTrip<CharsPlaced>(in); break;
    case 26: roundTrip<CharMovesFast>(in); break;
    case 28: roundTrip<CharLook>(in); break;
    case 29: roundTrip<CharSpeed>(in); break;
    case 30: roundTrip<CharHp>(in); break;
    case 31: roundTrip<CharWeapon>(in); break;
    case 32: roundTrip<CharPkType>(in); break;
    case 33: roundTrip<ResetPosition>(in); break;
    case 34: roundTrip<Statistics>(in); break;
    case 35: roundTrip<Experience>(in); break;
    case 36: roundTrip<SecondCurrency>(in); break;
    case 37: roundTrip<KillCounter>(in); break;
    case 38: roundTrip<Money>(in); break;
    case 39: roundTrip<MoneyHpKi>(in); break;
    case 40: roundTrip<Stamina>(in); break;
    default: {
      myReader r(in);
      try {
        (void)readItemSlots(r, r.readSByte(), sw, (pick & 0x20) ? OptionCount::Signed : OptionCount::Unsigned);
      } catch (const ReadError&) {
      }
      break;
    }
  }
  return 0;
}
