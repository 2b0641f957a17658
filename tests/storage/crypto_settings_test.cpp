/*
 * Checks the hashing and AES-GCM wrappers against published vectors, then the integer settings
 * store. The crypto tests compare whole byte vectors, built by the small helpers at the top, and
 * expect an empty result whenever sealing or opening is refused. The store is tested through its
 * file, by writing, wiping the Rms data and reading with a new object, and through its parser,
 * with handmade and random text.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "StorageFixture.h"
#include "store/Rms.h"
#include "platform/Crypto.h"
#include "platform/SettingsStore.h"

namespace rs::storagetest {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> fromHex(std::string_view hex) {
  std::vector<uint8_t> out;
  // Takes two digits per byte, so "0b1f" gives 0x0b and 0x1f. An odd last digit is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// Copies any byte container into a vector, so that digests compare directly with fromHex().
template <class C>
std::vector<uint8_t> vec(const C& c) {
  return {c.begin(), c.end()};
}

TEST(Crypto, HashesMatchKnownVectors) {
  EXPECT_EQ(vec(plat::sha256(bytesOf("abc"))),
            fromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  EXPECT_EQ(vec(plat::sha256({})), fromHex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
  // RFC 4231 test cases 1 and 2.
  EXPECT_EQ(vec(plat::hmacSha256(std::vector<uint8_t>(20, 0x0b), bytesOf("Hi There"))),
            fromHex("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"));
  EXPECT_EQ(vec(plat::hmacSha256(bytesOf("Jefe"), bytesOf("what do ya want for nothing?"))),
            fromHex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
}

TEST(Crypto, AesGcmMatchesKnownVectorsAndRejectsChanges) {
  const std::vector<uint8_t> key(32, 0), nonce(12, 0);
  // GCM reference test cases 13 (empty text) and 14 (one zero block).
  EXPECT_EQ(plat::aes256GcmSeal(key, nonce, {}, {}), fromHex("530f8afbc74536b9a963b4f1c4cb738b"));
  const auto sealed = plat::aes256GcmSeal(key, nonce, {}, std::vector<uint8_t>(16, 0));
  EXPECT_EQ(sealed, fromHex("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"));
  EXPECT_EQ(plat::aes256GcmOpen(key, nonce, {}, *sealed), std::vector<uint8_t>(16, 0));

  const auto aad = bytesOf("header");
  const auto withAad = *plat::aes256GcmSeal(key, nonce, aad, bytesOf("secret"));
  EXPECT_EQ(plat::aes256GcmOpen(key, nonce, aad, withAad), bytesOf("secret"));
  // The header isn't encrypted but is covered by the tag, so changing one letter's case makes
  // opening fail, just like a wrong key or a flipped ciphertext bit.
  EXPECT_FALSE(plat::aes256GcmOpen(key, nonce, bytesOf("Header"), withAad));
  EXPECT_FALSE(plat::aes256GcmOpen(std::vector<uint8_t>(32, 1), nonce, aad, withAad));
  auto flipped = withAad;
  flipped[0] ^= 0x80;
  EXPECT_FALSE(plat::aes256GcmOpen(key, nonce, aad, flipped));
  EXPECT_FALSE(plat::aes256GcmOpen(key, nonce, aad, std::vector<uint8_t>(15, 0)));  // shorter than a tag
  EXPECT_FALSE(plat::aes256GcmSeal(std::vector<uint8_t>(16, 0), nonce, {}, {}));   // wrong key size
  EXPECT_FALSE(plat::aes256GcmSeal(key, std::vector<uint8_t>(8, 0), {}, {}));      // wrong nonce size
}

TEST(Crypto, RandomBytesAndConstantTimeCompare) {
  const auto a = plat::randomBytes(32), b = plat::randomBytes(32);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(plat::randomBytes(0).empty());
  EXPECT_TRUE(plat::constantTimeEqual(a, a));
  EXPECT_FALSE(plat::constantTimeEqual(a, b));
  // Different lengths compare unequal even when the shorter one is a prefix.
  EXPECT_FALSE(plat::constantTimeEqual(a, std::span<const uint8_t>(a).first(31)));
}

TEST_F(StorageTest, SettingsStoreRoundTripsAndSurvivesAWipe) {
  {
    plat::SettingsStore store(plat::SettingsStore::defaultFile());
    // The key isn't stored yet, so the caller's default comes back; this relies on the fixture's
    // fresh directory.
    EXPECT_EQ(store.getInt("KN_WindowWidth", 1024), 1024);
    EXPECT_TRUE(store.setInt("KN_WindowWidth", 800));
    EXPECT_TRUE(store.setInt("KN_WindowHeight", -320));
    // A newline or '=' in a key would break the key=value lines of the file, so it is refused.
    EXPECT_FALSE(store.setInt("bad key\n=1", 5));
    EXPECT_TRUE(store.flush());
  }
  Rms::clearAll();
  // A new object has to load from the file, which shows that the values survived clearAll().
  plat::SettingsStore again(plat::SettingsStore::defaultFile());
  EXPECT_EQ(again.getInt("KN_WindowWidth", 0), 800);
  EXPECT_EQ(again.getInt("KN_WindowHeight", 0), -320);
  EXPECT_EQ(again.getInt("bad key\n", 7), 7);
  EXPECT_EQ(plat::engineSettings().getInt("KN_WindowWidth", 0), 800);
}

TEST(SettingsParser, KeepsGoodLinesAndIgnoresGarbage) {
  const std::string text =
      "KN_WindowWidth=1024\n\xff\xfe=3\nno equals\nKN_WindowHeight = 600\r\nBig=99999999999\n=5\n"
      "Y=12abc\nZ=\nNeg=-7\nKN_WindowWidth=1280";
  const auto parsed = plat::SettingsStore::parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // The later duplicate wins, spaces and the CR are trimmed, and the last line needs no newline.
  // Values that overflow an int, trail letters or are empty drop their line.
  const std::map<std::string, int> expected{{"KN_WindowWidth", 1280}, {"KN_WindowHeight", 600}, {"Neg", -7}};
  EXPECT_EQ(parsed, expected);
  EXPECT_EQ(plat::SettingsStore::parse(
                reinterpret_cast<const uint8_t*>(plat::SettingsStore::serialize(expected).data()),
                plat::SettingsStore::serialize(expected).size()),
            expected);

  // The fixed seed makes a failing input repeatable.
  std::mt19937 rng(7);
  for (int i = 0; i < 500; ++i) {
    std::vector<uint8_t> junk(rng() % 200);
    // Mostly characters that matter to the format, so that some lines parse; about one in four is
    // scrambled into an arbitrary byte.
    for (auto& b : junk) b = static_cast<uint8_t>("a=1\n\r 9-"[rng() % 8] ^ (rng() % 4 == 0 ? rng() : 0));
    for (const auto& [key, value] : plat::SettingsStore::parse(junk.data(), junk.size())) {
      EXPECT_TRUE(plat::SettingsStore::isValidKey(key));
      (void)value;
    }
  }
}

}  // namespace
}  // namespace rs::storagetest
