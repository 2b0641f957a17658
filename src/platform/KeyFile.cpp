/*
 * Reads a key from a small file, or first creates that file with a random printable key. Failures
 * come back as a result with an error text and no key. Creation ends by reading the file again, so
 * new and existing keys pass the same checks.
 */
#include "platform/KeyFile.h"

#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Crypto.h"
#include "platform/Paths.h"

namespace rs::plat {

namespace fs = std::filesystem;

KeyFile readKeyFile(const fs::path& file) {
  KeyFile out;
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) {
    out.error = "key file " + file.string() + ": " + ec.message();
    return out;
  }
  // Checked before reading so a huge file is never loaded. The 2 spare bytes leave room for a
  // final CR LF; the exact limit is applied after trimming.
  if (size > kMaxKeyFileBytes + 2) {
    out.error = "key file " + file.string() + " is larger than " + std::to_string(kMaxKeyFileBytes) + " bytes";
    return out;
  }
  auto bytes = readFile(file);
  if (!bytes) {
    out.error = "key file " + file.string() + " cannot be read";
    return out;
  }
  // One line ending at most is removed: "abc\r\n" gives "abc", but "abc\n\n" keeps a newline.
  if (!bytes->empty() && bytes->back() == '\n') {
    bytes->pop_back();
    if (!bytes->empty() && bytes->back() == '\r') bytes->pop_back();
  }
  if (bytes->empty()) {
    out.error = "key file " + file.string() + " holds no key";
    return out;
  }
  if (bytes->size() > kMaxKeyFileBytes) {
    out.error = "key file " + file.string() + " is larger than " + std::to_string(kMaxKeyFileBytes) + " bytes";
    return out;
  }
  out.key = std::move(*bytes);
  return out;
}

KeyFile loadOrCreateKeyFile(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    // Exactly 64 characters, matching the six-bit mask: byte 200 & 63 is 8, which picks 'I'.
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::vector<uint8_t> text;
    try {
      // 64 letters: the low six bits of each byte pick one without bias.
      for (uint8_t b : randomBytes(kNewKeyChars)) text.push_back(static_cast<uint8_t>(kAlphabet[b & 63]));
    } catch (const std::exception& e) {
      return KeyFile{std::nullopt, false, std::string("no key made for ") + file.string() + ": " + e.what()};
    }
    text.push_back('\n');
    if (file.has_parent_path()) {
      fs::create_directories(file.parent_path(), ec);
      if (ec)
        return KeyFile{std::nullopt, false, "key file " + file.string() + ": cannot create its folder: " + ec.message()};
    }
    const FileCreateResult made = createFileAtomic(file, text, 0600);
    // An existing file is no error here: if another process made it since the check above, its key
    // is read below and `created` stays false.
    if (!made && !made.existed) return KeyFile{std::nullopt, false, "key file " + file.string() + ": " + made.error};
    KeyFile out = readKeyFile(file);
    out.created = static_cast<bool>(made);
    return out;
  }
  return readKeyFile(file);
}

}  // namespace rs::plat
