/*
 * Makes and checks resource tokens, holding no state between calls. GenerateToken reads the key
 * file anew, draws a nonce and hands both to tokenOf, which puts the nonce in front of its MAC.
 * Because the nonce travels in clear inside the token, verify needs only the key to compute the
 * same MAC again.
 */
#include "resources/ClientVerifier.h"

#include <algorithm>
#include <exception>

#include "base/LaunchSettings.h"
#include "platform/Crypto.h"
#include "platform/KeyFile.h"
#include "platform/Paths.h"

namespace rs {

std::filesystem::path ClientVerifier::keyFile() {
  const auto& given = LaunchSettings::S().clientKeyFile;
  // In a subfolder, so the store's wipe (files directly in the data directory) keeps it.
  return given.empty() ? plat::dataDir() / "keys" / "client.key" : given;
}

ResourceToken ClientVerifier::tokenOf(std::span<const uint8_t> key,
                                      std::span<const uint8_t, smsg::kTokenNonceSize> nonce) {
  ResourceToken token{};
  std::copy(nonce.begin(), nonce.end(), token.begin());
  const plat::Sha256Digest mac = plat::hmacSha256(key, nonce);
  // The MAC fills the rest of the array: with 8 nonce bytes, the 32 bytes of SHA-256 make 40.
  std::copy(mac.begin(), mac.end(), token.begin() + smsg::kTokenNonceSize);
  return token;
}

std::optional<ResourceToken> ClientVerifier::GenerateToken(std::string* error) {
  const plat::KeyFile file = plat::readKeyFile(keyFile());
  if (!file.key) {
    if (error) *error = file.error;
    return std::nullopt;
  }
  try {
    const std::vector<uint8_t> nonce = plat::randomBytes(smsg::kTokenNonceSize);
    return tokenOf(*file.key, std::span<const uint8_t, smsg::kTokenNonceSize>(nonce.data(), nonce.size()));
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

bool ClientVerifier::verify(std::span<const uint8_t> key, std::span<const uint8_t> token) {
  // The length test must come first, since first() and subspan() are undefined on a span that is
  // too short.
  if (token.size() != smsg::kTokenSize) return false;
  const plat::Sha256Digest mac = plat::hmacSha256(key, token.first(smsg::kTokenNonceSize));
  return plat::constantTimeEqual(mac, token.subspan(smsg::kTokenNonceSize));
}

}  // namespace rs
