// The envelope of protected records (remembered passwords and quick-play names): magic
// "\xA5RMS", version 1, a 12-byte nonce, the AES-256-GCM ciphertext and its 16-byte tag; the
// header and the record name are authenticated, so a sealed record cannot be moved to
// another name. Pure apart from the key file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace rs::envelope {

inline constexpr uint8_t kMagic[4] = {0xA5, 'R', 'M', 'S'};
inline constexpr uint8_t kVersion = 1;

std::vector<uint8_t> seal(std::span<const uint8_t> key, std::string_view name, std::span<const uint8_t> plain,
                          std::span<const uint8_t> nonce);

enum class Kind { Legacy, Sealed, Broken };
struct Opened {
  Kind kind = Kind::Broken;
  std::vector<uint8_t> plain;  // the legacy bytes themselves, or the opened ones
};
// Legacy: no envelope header (a plain value from an older client). Broken: a header whose
// contents are truncated, of an unknown version, or fail authentication.
Opened open(std::span<const uint8_t> key, std::string_view name, std::span<const uint8_t> stored);

// Whether stored bytes start with the envelope's magic.
bool isSealed(std::span<const uint8_t> stored);

// The key of protected records in `dataDir`/keys/rms.key, 0600 in a 0700 folder (so a wipe
// of the records keeps it); made when `create` is set and it is missing or damaged.
std::optional<std::vector<uint8_t>> recordKey(bool create, const std::filesystem::path& dataDir);

}  // namespace rs::envelope
