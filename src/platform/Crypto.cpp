/*
 * Wraps OpenSSL for random bytes, AES-256-GCM, digests and keyed hashes. The functions that enter
 * the library call initCrypto() first, so its exit behaviour is set before OpenSSL could
 * initialise itself with the defaults. Sealing returns the ciphertext with the tag appended, and
 * opening splits that same layout again. The two GCM functions report failure as nullopt, while
 * the random and hash functions throw.
 */
#include "platform/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace rs::plat {

namespace {

// Lets the early returns below free the cipher context without a cleanup path of their own.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Several OpenSSL calls take lengths as int; checking first keeps the casts from cutting a larger
// size short.
bool fitsInt(size_t n) { return n <= static_cast<size_t>(std::numeric_limits<int>::max()); }

// OpenSSL wants a non-null pointer even for empty input.
const unsigned char* ptr(std::span<const uint8_t> s) {
  static const unsigned char kEmpty = 0;
  return s.empty() ? &kEmpty : s.data();
}

}  // namespace

void initCrypto() {
  // The library must not tear itself down at exit under a thread still using it (the record
  // writer may be finishing a protected record then); the process's end frees it anyway.
  static const bool done = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
  (void)done;
}

std::vector<uint8_t> randomBytes(size_t n) {
  initCrypto();
  std::vector<uint8_t> out(n);
  // A failure throws instead of handing back the zero-filled buffer, which a caller could mistake
  // for random data. Asking for zero bytes gives an empty vector.
  if (n > 0 && (!fitsInt(n) || RAND_bytes(out.data(), static_cast<int>(n)) != 1)) {
    throw std::runtime_error("secure random generator failed");
  }
  return out;
}

// The caller supplies the nonce and must never use one twice with the same key, as GCM loses its
// protection then. The nonce is not part of the result, so it has to be kept for opening.
std::optional<std::vector<uint8_t>> aes256GcmSeal(std::span<const uint8_t> key, std::span<const uint8_t> nonce,
                                                  std::span<const uint8_t> aad, std::span<const uint8_t> plain) {
  initCrypto();
  if (key.size() != kAes256KeySize || nonce.size() != kGcmNonceSize || !fitsInt(aad.size()) ||
      !fitsInt(plain.size() + kGcmTagSize)) {
    return std::nullopt;
  }
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  std::vector<uint8_t> out(plain.size() + kGcmTagSize);
  int len = 0;
  // The order matters: the cipher is chosen first, then the nonce length, and only then are key
  // and nonce loaded, since the length decides how many nonce bytes are read.
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1) {
    return std::nullopt;
  }
  // A null output buffer marks the input as additional data: the tag covers it, but it is neither
  // encrypted nor stored in the result, so opening needs the same bytes again.
  if (!aad.empty() && EVP_EncryptUpdate(ctx.get(), nullptr, &len, aad.data(), static_cast<int>(aad.size())) != 1) {
    return std::nullopt;
  }
  int written = 0;
  if (!plain.empty()) {
    if (EVP_EncryptUpdate(ctx.get(), out.data(), &len, plain.data(), static_cast<int>(plain.size())) != 1) {
      return std::nullopt;
    }
    written = len;
  }
  // GCM adds no padding, so this writes no further bytes, but it completes the tag that is fetched
  // next.
  if (EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &len) != 1) return std::nullopt;
  written += len;
  if (static_cast<size_t>(written) != plain.size() ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagSize), out.data() + written) != 1) {
    return std::nullopt;
  }
  return out;
}

// A wrong key, altered data and malformed sizes all give nullopt, so the caller cannot tell them
// apart. An empty plaintext opens to an empty vector, which is a success.
std::optional<std::vector<uint8_t>> aes256GcmOpen(std::span<const uint8_t> key, std::span<const uint8_t> nonce,
                                                  std::span<const uint8_t> aad,
                                                  std::span<const uint8_t> sealed) {
  initCrypto();
  if (key.size() != kAes256KeySize || nonce.size() != kGcmNonceSize || sealed.size() < kGcmTagSize ||
      !fitsInt(aad.size()) || !fitsInt(sealed.size())) {
    return std::nullopt;
  }
  // Cannot wrap around, because input shorter than a tag was turned away above.
  const size_t cipherLen = sealed.size() - kGcmTagSize;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  std::vector<uint8_t> out(cipherLen);
  int len = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1) {
    return std::nullopt;
  }
  if (!aad.empty() && EVP_DecryptUpdate(ctx.get(), nullptr, &len, aad.data(), static_cast<int>(aad.size())) != 1) {
    return std::nullopt;
  }
  int written = 0;
  if (cipherLen > 0) {
    if (EVP_DecryptUpdate(ctx.get(), out.data(), &len, sealed.data(), static_cast<int>(cipherLen)) != 1) {
      return std::nullopt;
    }
    written = len;
  }
  // The tag buffer is not modified by OpenSSL despite the non-const parameter.
  auto* tag = const_cast<uint8_t*>(sealed.data() + cipherLen);
  // The expected tag has to be set before the final call, which is where it is compared.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagSize), tag) != 1) {
    return std::nullopt;
  }
  uint8_t finalBlock[16];
  if (EVP_DecryptFinal_ex(ctx.get(), finalBlock, &len) != 1) {
    // The decrypted bytes were written before the tag was checked, so they are wiped when the
    // check fails rather than left in freed memory.
    OPENSSL_cleanse(out.data(), out.size());
    return std::nullopt;
  }
  if (static_cast<size_t>(written + len) != cipherLen) return std::nullopt;
  return out;
}

std::array<uint8_t, 16> md5(std::span<const uint8_t> data) {
  initCrypto();
  std::array<uint8_t, 16> out{};
  unsigned int len = 0;
  if (EVP_Digest(ptr(data), data.size(), out.data(), &len, EVP_md5(), nullptr) != 1 || len != out.size())
    throw std::runtime_error("MD5 failed");
  return out;
}

Sha256Digest sha256(std::span<const uint8_t> data) {
  initCrypto();
  Sha256Digest out{};
  unsigned int len = 0;
  if (EVP_Digest(ptr(data), data.size(), out.data(), &len, EVP_sha256(), nullptr) != 1 || len != kSha256Size) {
    throw std::runtime_error("SHA-256 failed");
  }
  return out;
}

Sha256Digest hmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data) {
  initCrypto();
  Sha256Digest out{};
  unsigned int len = 0;
  // Only the key length is passed as an int; the data length goes through as size_t and needs no
  // such check.
  if (!fitsInt(key.size()) ||
      HMAC(EVP_sha256(), ptr(key), static_cast<int>(key.size()), ptr(data), data.size(), out.data(), &len) ==
          nullptr ||
      len != kSha256Size) {
    throw std::runtime_error("HMAC-SHA256 failed");
  }
  return out;
}

bool constantTimeEqual(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  // Unequal lengths return at once, so timing can reveal the length; for equal lengths the
  // comparison's time does not depend on where the bytes differ.
  if (a.size() != b.size()) return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace rs::plat
