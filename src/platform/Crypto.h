// Cryptographic primitives over OpenSSL libcrypto: secure random bytes, AES-256-GCM,
// SHA-256 and HMAC-SHA256.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rs::plat {

inline constexpr size_t kAes256KeySize = 32;
inline constexpr size_t kGcmNonceSize = 12;
inline constexpr size_t kGcmTagSize = 16;
inline constexpr size_t kSha256Size = 32;

using Sha256Digest = std::array<uint8_t, kSha256Size>;

// Sets the library up before anything else uses it (other libraries included); called at
// the start of each program and by the functions here. Idempotent.
void initCrypto();

// Bytes from the system's secure generator; throws std::runtime_error when it fails
// (never falls back to weaker randomness).
std::vector<uint8_t> randomBytes(size_t n);

// Encrypts and authenticates `plain` (and authenticates `aad`): ciphertext followed by the
// 16-byte tag. nullopt when the key or nonce has the wrong size or the library fails.
std::optional<std::vector<uint8_t>> aes256GcmSeal(std::span<const uint8_t> key, std::span<const uint8_t> nonce,
                                                  std::span<const uint8_t> aad, std::span<const uint8_t> plain);
// Reverses aes256GcmSeal; nullopt when anything was changed or the sizes are wrong.
std::optional<std::vector<uint8_t>> aes256GcmOpen(std::span<const uint8_t> key, std::span<const uint8_t> nonce,
                                                  std::span<const uint8_t> aad,
                                                  std::span<const uint8_t> sealed);

Sha256Digest sha256(std::span<const uint8_t> data);
// A name digest only (cache record prefixes), never for anything that must resist an attacker.
std::array<uint8_t, 16> md5(std::span<const uint8_t> data);
Sha256Digest hmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data);

// Comparison whose time does not depend on where the inputs differ.
bool constantTimeEqual(std::span<const uint8_t> a, std::span<const uint8_t> b);

}  // namespace rs::plat
