// Record decoders against arbitrary bytes: string records, the protected-record envelope
// and the engine settings file. The first input byte picks the decoder. A string record
// always decodes to valid UTF-8 that encodes back into a record of the same text.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "store/Envelope.h"
#include "store/Rms.h"
#include "platform/SettingsStore.h"
#include "wire/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t which = data[0] % 3;
  ++data;
  --size;
  switch (which) {
    case 0: {
      const auto text = rs::rms_codec::decodeString(data, size);
      if (!text) break;
      if (!rs::utf8::valid(*text)) __builtin_trap();
      const auto record = rs::rms_codec::encodeString(*text);
      if (!record) break;  // replacements can make a text longer than a record holds
      const auto again = rs::rms_codec::decodeString(reinterpret_cast<const uint8_t*>(record->data()), record->size());
      if (again != text) __builtin_trap();
      break;
    }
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
