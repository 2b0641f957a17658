// The fighting message layouts (wire/FightMessages.h) against arbitrary bytes: the first input
// byte picks the message (and, for -60, whether the receiver is the attacker). Whatever
// decodes must encode to bytes that decode to the same value, unless the encoder refuses it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "RoundTrip.h"
#include "wire/FightMessages.h"

namespace {

using namespace rs;
using namespace rs::smsg;
using fuzzing::roundTrip;
using fuzzing::roundTripWith;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  const std::span<const int8_t> in(reinterpret_cast<const int8_t*>(data + 1), size - 1);
  switch (pick % 8) {
    case 0: {
      // The receiver is the attacker when the pick says so and the attacker id allows it.
      int32_t receiver = 0x7FFFFFFF;
      if ((pick & 8) && in.size() >= 4)
        receiver = static_cast<int32_t>(static_cast<uint32_t>(uint8_t(in[0])) << 24 | uint32_t(uint8_t(in[1])) << 16 |
                                        uint32_t(uint8_t(in[2])) << 8 | uint32_t(uint8_t(in[3])));
      roundTripWith<SkillOnCharacters>(
          in, [receiver](myReader& r) { return SkillOnCharacters::decode(r, receiver); },
          [receiver](const SkillOnCharacters& m) { return m.encode(receiver); });
      break;
    }
    case 1: roundTrip<SkillOnMonsters>(in); break;
    case 2: roundTrip<UntargetedSkill>(in); break;
    case 3: roundTrip<SkillCooldowns>(in); break;
    case 4: roundTrip<Died>(in); break;
    case 5: roundTrip<RevivedInPlace>(in); break;
    case 6: roundTrip<PlayerHit>(in); break;
    default: roundTrip<OtherRevives>(in); break;
  }
  return 0;
}
