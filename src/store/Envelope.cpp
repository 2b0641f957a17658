/*
 * Seals and opens protected records with AES-256-GCM and keeps the key file this needs. seal
 * writes header, nonce and ciphertext with tag, and open cuts the record at the same offsets; both
 * build the authenticated data in envelopeAad, so the two sides must change together. Bytes
 * without the magic come back as Legacy rather than as an error, which leaves the caller to decide
 * about plain records.
 */
#include "store/Envelope.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Crypto.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace rs::envelope {

namespace fs = std::filesystem;

namespace {

// Magic plus version byte, 4 + 1 = 5: the nonce starts at offset 5 and the ciphertext at 5 + 12 =
// 17.
constexpr size_t kHeader = sizeof(kMagic) + 1;

std::vector<uint8_t> envelopeAad(std::string_view name) {
  std::vector<uint8_t> aad(std::begin(kMagic), std::end(kMagic));
  aad.push_back(kVersion);
  aad.insert(aad.end(), name.begin(), name.end());
  return aad;
}

}  // namespace

bool isSealed(std::span<const uint8_t> stored) {
  return stored.size() >= sizeof(kMagic) && std::equal(std::begin(kMagic), std::end(kMagic), stored.begin());
}

// The key for protected records; created (0600 from the start) when `create` is set.
std::optional<std::vector<uint8_t>> recordKey(bool create, const fs::path& dataDir) {
  const fs::path file = dataDir / "keys" / "rms.key";
  auto key = plat::readFile(file);
  if (key && key->size() == plat::kAes256KeySize) {
    struct stat st {};
    // Any group or other bit narrows the file again: 0644 & 077 is 044, so it becomes 0600.
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(file.c_str(), 0600);
    return key;
  }
  if (!create) return std::nullopt;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  ::chmod(file.parent_path().c_str(), 0700);
  std::vector<uint8_t> fresh = plat::randomBytes(plat::kAes256KeySize);
  if (key) {
    // A damaged key protects nothing any more; records sealed with it read as missing.
    plat::logError("record key file is damaged; making a new one");
    // The wrong-sized file already holds the name, so it is replaced; the create-only call below
    // is for a missing file.
    const auto written = plat::writeFileAtomic(file, fresh, 0600);
    if (!written) {
      plat::logError("cannot write record key file: ", written.error);
      return std::nullopt;
    }
    return fresh;
  }
  const auto created = plat::createFileAtomic(file, fresh, 0600);
  if (created) return fresh;
  if (created.existed) {  // another process made it first: use theirs
    // Returning our own bytes here would seal records with a key that is not the one on disk.
    key = plat::readFile(file);
    if (key && key->size() == plat::kAes256KeySize) return key;
  }
  plat::logError("cannot create record key file: ", created.error);
  return std::nullopt;
}

std::vector<uint8_t> seal(std::span<const uint8_t> key, std::string_view name, std::span<const uint8_t> plain,
                          std::span<const uint8_t> nonce) {
  const auto aad = envelopeAad(name);
  const auto sealed = plat::aes256GcmSeal(key, nonce, aad, plain);
  if (!sealed) return {};
  // Only magic and version are stored. The name behind them in aad is authenticated but not
  // written, so open must be given the same name.
  std::vector<uint8_t> out(aad.begin(), aad.begin() + kHeader);
  out.insert(out.end(), nonce.begin(), nonce.end());
  out.insert(out.end(), sealed->begin(), sealed->end());
  return out;
}

Opened open(std::span<const uint8_t> key, std::string_view name, std::span<const uint8_t> stored) {
  Opened result;
  if (!isSealed(stored)) {
    result.kind = Kind::Legacy;
    result.plain.assign(stored.begin(), stored.end());
    return result;
  }
  // Broken stands until decryption succeeds, so the early returns below report it with plain left
  // empty.
  result.kind = Kind::Broken;
  // The shortest valid record is 5 + 12 + 16 = 33 bytes, with an empty plain text; the check also
  // keeps the subspans below in range.
  if (stored.size() < kHeader + plat::kGcmNonceSize + plat::kGcmTagSize ||
      stored[sizeof(kMagic)] != kVersion) {
    return result;
  }
  const auto nonce = stored.subspan(kHeader, plat::kGcmNonceSize);
  const auto sealed = stored.subspan(kHeader + plat::kGcmNonceSize);
  auto plain = plat::aes256GcmOpen(key, nonce, envelopeAad(name), sealed);
  if (!plain) return result;
  result.kind = Kind::Sealed;
  result.plain = std::move(*plain);
  return result;
}

}  // namespace rs::envelope
