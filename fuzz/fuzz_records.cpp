// Record decoders against arbitrary bytes: string records, the protected-record envelope
// and the engine settings file. The first input byte picks the decoder.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "store/Envelope.h"
#include "store/Rms.h"
#include "platform/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t which = data[0] % 3;
  ++data;
  --size;
  switch (which) {
    case 0:
      (void)rs::rms_codec::decodeString(data, size);
      break;
    case 1: {
      static const std::vector<uint8_t> kKey(32, 0x42);
      (void)rs::envelope::open(kKey, "pass", std::span<const uint8_t>(data, size));
      break;
    }
    default:
      for (const auto& entry : rs::plat::SettingsStore::parse(data, size)) {
        if (!rs::plat::SettingsStore::isValidKey(entry.first)) __builtin_trap();
      }
      break;
  }
  return 0;
}
