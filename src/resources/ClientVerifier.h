// The token every resource request carries: 8 fresh bytes from the secure generator and
// their HMAC-SHA256 under the key the client shares with its server. The key is a deployment
// setting: the file named by --client-key-file, else keys/client.key in the data directory
// (the run script writes it from the world server's key). It is read for each token and kept
// nowhere else; it never reaches a log.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "wire/ResourceMessages.h"

namespace rs {

using ResourceToken = std::array<uint8_t, smsg::kTokenSize>;

class ClientVerifier {
 public:
  // The key file of the current instance.
  static std::filesystem::path keyFile();
  // A token under the current instance's key; nullopt (with `error` saying why, never what
  // the key is) when there is no usable key or no secure random bytes.
  static std::optional<ResourceToken> GenerateToken(std::string* error = nullptr);
  // A token under `key` with the given nonce (the server side checks with the same rule).
  static ResourceToken tokenOf(std::span<const uint8_t> key, std::span<const uint8_t, smsg::kTokenNonceSize> nonce);
  // Whether `token` is a token under `key` (constant-time comparison of the MAC).
  static bool verify(std::span<const uint8_t> key, std::span<const uint8_t> token);
};

}  // namespace rs
