// The token key file and the token, the resource set's list, and the set the asset generator
// wrote for the world server.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "../support/MadeInstance.h"
#include "../support/TempDataDir.h"
#include "base/LaunchSettings.h"
#include "content/ResourceManifest.h"
#include "platform/KeyFile.h"
#include "platform/Paths.h"
#include "resources/ClientVerifier.h"

namespace rs {
namespace {

namespace fs = std::filesystem;

class KeyFileTest : public test::DataDirTest {
 protected:
  KeyFileTest() : DataDirTest("rs_key") {}
  // Each call overwrites the same file k, so one case leaves nothing behind for the next. Binary
  // mode keeps \r\n exactly as given, and the temporary stream is closed at the end of its
  // statement, before the returned path is read.
  fs::path write(const std::string& bytes) {
    const fs::path p = dir_ / "k";
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    return p;
  }
};

// At most one line ending goes, \n or \r\n: "secret\n\n" keeps its first newline, and spaces
// survive. An empty rest is no key, so "\n" and "" are refused alike. The size limit is inclusive:
// kMaxKeyFileBytes bytes pass, one more gives no key.
TEST_F(KeyFileTest, TheKeyIsTheFilesBytesWithoutOneTrailingNewline) {
  const struct {
    std::string file;
    std::optional<std::string> key;
  } cases[] = {
      {"secret", "secret"},
      {"secret\n", "secret"},
      {"secret\r\n", "secret"},
      {"secret\n\n", "secret\n"},
      {" spaced key \n", " spaced key "},
      {"\n", std::nullopt},
      {"", std::nullopt},
      {std::string(plat::kMaxKeyFileBytes, 'k'), std::string(plat::kMaxKeyFileBytes, 'k')},
      {std::string(plat::kMaxKeyFileBytes + 1, 'k'), std::nullopt},
  };
  for (const auto& c : cases) {
    const plat::KeyFile k = plat::readKeyFile(write(c.file));
    // Fatal on a mismatch, because the branch below dereferences k.key wherever the case expects
    // one.
    ASSERT_EQ(k.key.has_value(), c.key.has_value()) << c.file.size() << " bytes: " << k.error;
    if (c.key) {
      EXPECT_EQ(std::string(k.key->begin(), k.key->end()), *c.key);
    } else {
      EXPECT_FALSE(k.error.empty());
      EXPECT_EQ(k.error.find("secret"), std::string::npos) << "the error never shows the key";
    }
  }
  EXPECT_FALSE(plat::readKeyFile(dir_ / "missing").key);
}

TEST_F(KeyFileTest, AMissingKeyIsMadeOnceFromRandomCharacters) {
  // The folder sub is not made here, so the call has to create the parent as well as the file.
  const fs::path p = dir_ / "sub" / "client.key";
  const plat::KeyFile made = plat::loadOrCreateKeyFile(p);
  ASSERT_TRUE(made.key) << made.error;
  EXPECT_TRUE(made.created);
  EXPECT_EQ(made.key->size(), plat::kNewKeyChars);
  struct stat st{};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode; what is left must be read and write for the
  // owner and nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const plat::KeyFile again = plat::loadOrCreateKeyFile(p);
  EXPECT_FALSE(again.created);
  EXPECT_EQ(again.key, made.key);
  // A second path gets its own key. Without this, a fixed key would pass all the checks above.
  const plat::KeyFile other = plat::loadOrCreateKeyFile(dir_ / "other.key");
  EXPECT_NE(other.key, made.key);
}

TEST_F(KeyFileTest, TokensVerifyUnderTheirKeyOnlyAndCarryFreshBytes) {
  // The file ends in a newline, yet the token must verify under the ten bytes of "shared key" and
  // fail under the eleven with the newline: it is made from the stripped key.
  std::ofstream(dir_ / "client.key") << "shared key\n";
  LaunchSettings launch;
  launch.clientKeyFile = dir_ / "client.key";
  test::MadeInstance ci(0, launch);
  InstanceScope scope(ci);
  EXPECT_EQ(ClientVerifier::keyFile(), dir_ / "client.key");
  const auto a = ClientVerifier::GenerateToken(), b = ClientVerifier::GenerateToken();
  ASSERT_TRUE(a && b);
  const std::string k = "shared key";
  const std::vector<uint8_t> key(k.begin(), k.end());
  EXPECT_TRUE(ClientVerifier::verify(key, *a));
  EXPECT_TRUE(ClientVerifier::verify(key, *b));
  // Both tokens come from one key, so a difference in the first eight bytes can only come from
  // fresh input to each call.
  EXPECT_FALSE(std::equal(a->begin(), a->begin() + 8, b->begin())) << "a new nonce for every token";
  const std::string withNewline = "shared key\n";
  EXPECT_FALSE(ClientVerifier::verify(std::vector<uint8_t>(withNewline.begin(), withNewline.end()), *a));
  auto changed = *a;
  // One flipped bit in byte 3, inside the eight bytes compared above, is enough: the fresh part is
  // covered by the check too.
  changed[3] ^= 0x40;
  EXPECT_FALSE(ClientVerifier::verify(key, changed));
  EXPECT_FALSE(ClientVerifier::verify(key, std::span<const uint8_t>(a->data(), 39)));
  // Without a key there is no token, and the reason names the file, not a key.
  fs::remove(dir_ / "client.key");
  std::string why;
  EXPECT_FALSE(ClientVerifier::GenerateToken(&why));
  EXPECT_NE(why.find("client.key"), std::string::npos) << why;
}

TEST(ResourceManifest, EntriesParseAndBrokenOnesAreRefusedWithTheirLine) {
  // The text mixes a comment, an empty line and a \r\n ending, none of which may reach the
  // entries. One path may appear at two zooms, as /bg/b10 does.
  const std::string good =
      "# comment\n"
      "file\t1\t/bg/b10\tx1/bg/b10.png\n"
      "\n"
      "file\t2\t/bg/b10\tx2/bg/b10.png\r\n"
      "music\t0\tworld/music/0.wav\n";
  const auto parsed = content::parseResourceManifest(good);
  ASSERT_TRUE(parsed.manifest) << parsed.error;
  ASSERT_EQ(parsed.manifest->files.size(), 2u);
  EXPECT_EQ(parsed.manifest->files[1], (content::ResourceEntry{2, "/bg/b10", "x2/bg/b10.png"}));
  EXPECT_EQ(content::parseResourceManifest(content::encodeResourceManifest(*parsed.manifest)).manifest,
            parsed.manifest);
  // Each error is a fragment looked for in the message. The clash between /bg/b10 and /t/b10 shows
  // that the last part of a path must be unique within one zoom, while the same name at zooms 1
  // and 2 is accepted above.
  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"file\t5\t/bg/b10\tf", "line 1: zoom 5"},
      {"file\t1\tbg/b10\tf", "must start with '/'"},
      {"file\t1\t/bg/\tf", "names no record"},
      {"file\t1\t/bg/..\tf", "names no record"},
      {"file\t1\t/bg/a\\b\tf", "must start with '/'"},
      {"file\t1\t/bg/b10\tf\nfile\t1\t/t/b10\tg", "line 2: a second path ending in b10"},
      {"file\t1\t/bg/b10\t../f", "not inside the resource folder"},
      {"file\t1\t/bg/b10\t/etc/passwd", "not inside the resource folder"},
      {"file\t1\t/bg/b10", "zoom, path and file"},
      {"music\ta/b\tf", "names no record"},
      {"music\tm\tf\nmusic\tm\tg", "a second music piece"},
      {"picture\t1\t/x\tf", "unknown entry"},
  };
  for (const auto& b : bad) {
    const auto r = content::parseResourceManifest(b.text);
    EXPECT_FALSE(r.manifest) << b.text;
    EXPECT_NE(r.error.find(b.error), std::string::npos) << b.text << " -> " << r.error;
  }
}

TEST(GeneratedResourceSet, HoldsTheBackgroundsIconSheetsTableAndMusicOfEveryZoom) {
  const auto text = plat::readFile(fs::path(RS_BINARY_DIR) / "assets" / "resources.tsv");
  ASSERT_TRUE(text);
  const auto parsed = content::parseResourceManifest(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  ASSERT_TRUE(parsed.manifest) << parsed.error;
  // Keyed by zoom and path together, so a picture present at one zoom cannot hide its absence at
  // another.
  std::set<std::pair<int, std::string>> served;
  for (const auto& e : parsed.manifest->files) {
    served.emplace(e.zoom, e.path);
    EXPECT_TRUE(fs::is_regular_file(fs::path(RS_BINARY_DIR) / "assets" / e.file)) << e.file;
  }
  for (int z = content::kResourceMinZoom; z <= content::kResourceMaxZoom; ++z) {
    SCOPED_TRACE(z);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(served.count({z, "/bg/b1" + std::to_string(i)}));
    EXPECT_TRUE(served.count({z, "/img/Big0"}));
    EXPECT_TRUE(served.count({z, "/img/TV_image"}));
  }
  ASSERT_FALSE(parsed.manifest->music.empty());
  const auto wav = plat::readFile(fs::path(RS_BINARY_DIR) / "assets" / parsed.manifest->music[0].file);
  // A plain PCM WAV header takes 44 bytes, so a longer file holds more than a header. The two tags
  // sit at offsets 0 and 8, with the four-byte chunk size between them.
  ASSERT_TRUE(wav && wav->size() > 44);
  EXPECT_EQ(std::string(wav->begin(), wav->begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav->begin() + 8, wav->begin() + 12), "WAVE");
}

}  // namespace
}  // namespace rs
