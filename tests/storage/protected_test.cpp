/*
 * Checks how credential records are kept encrypted on disk: which names are covered, what reaches
 * the files and the log, how an old plain record is converted, and which damage makes a record
 * read as missing. The fixture tests go through the static Rms calls and then inspect or overwrite
 * the raw files under dir_. After a save they flush before touching those files, because a save
 * returns before its file is written. The last test calls envelope::seal and envelope::open
 * directly, without a store.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "StorageFixture.h"
#include "store/Envelope.h"
#include "store/Rms.h"
#include "platform/Crypto.h"
#include "platform/Log.h"

namespace rs::storagetest {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> fileBytes(const fs::path& p) { return plat::readFile(p).value_or(std::vector<uint8_t>{}); }

void writeRaw(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool contains(const std::vector<uint8_t>& hay, std::string_view needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// Builds the unencrypted layout of a string record: a two-byte big-endian length, then the text
// byte for byte. The 15 characters of "old-client-pass" become 00 0F and the text, 17 bytes in
// all.
std::vector<uint8_t> plainStringRecord(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() + 2);
  out.push_back(static_cast<uint8_t>(text.size() >> 8));
  out.push_back(static_cast<uint8_t>(text.size()));
  for (char c : text) out.push_back(static_cast<uint8_t>(c));
  return out;
}

TEST(ProtectedRecordNames, MatchExactlyTheCredentialRecords) {
  // The suffix after passAo or userAo must be digits only and at least one, while pass and pass2
  // match as whole names.
  for (const char* yes : {"pass", "pass2", "passAo0", "passAo12", "passAo20", "passAo2123", "userAo0",
                          "userAo21"}) {
    EXPECT_TRUE(Rms::isProtectedRecord(yes)) << yes;
  }
  for (const char* no : {"passAo", "passAox", "passAo1a", "passAo-1", "pass3", "Pass", "password", "acc",
                         "userAo", "userAox", "xpass", "pass2 ", "passAo 1"}) {
    EXPECT_FALSE(Rms::isProtectedRecord(no)) << no;
  }
}

TEST_F(StorageTest, PasswordsNeverReachTheDiskOrTheLogInTheClear) {
  const std::string secrets[] = {"hunter2-Mật-khẩu", "quickPlaySecret7", "secondTabSecret"};
  plat::LogCapture log;
  Rms::saveRMSString("pass", secrets[0]);
  Rms::saveRMSString("passAo3", secrets[1]);
  Rms::saveRMSString("pass2", secrets[2]);
  Rms::saveRMSString("acc", "visible-name");
  // These loads run before the flush, so they must be answered correctly even while the writes are
  // still queued.
  EXPECT_EQ(Rms::loadRMSString("pass"), secrets[0]);
  EXPECT_EQ(Rms::loadRMSString("passAo3"), secrets[1]);
  EXPECT_EQ(Rms::loadRMSString("pass2"), secrets[2]);
  Rms::gI().flush();  // writes land behind the frame thread

  bool sawAccount = false;
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
    if (!entry.is_regular_file()) continue;
    const auto bytes = fileBytes(entry.path());
    for (const auto& secret : secrets) EXPECT_FALSE(contains(bytes, secret)) << entry.path();
    sawAccount = sawAccount || contains(bytes, "visible-name");
  }
  EXPECT_TRUE(sawAccount);  // the scan does see plain records
  for (const auto& secret : secrets) EXPECT_FALSE(log.contains(secret));

  struct stat st {};
  ASSERT_EQ(::stat(Rms::keyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(fs::file_size(Rms::keyFile()), plat::kAes256KeySize);
  const auto stored = fileBytes(dir_ / "pass");
  ASSERT_GE(stored.size(), 5u);
  EXPECT_TRUE(std::equal(std::begin(envelope::kMagic), std::end(envelope::kMagic), stored.begin()));
}

TEST_F(StorageTest, PlainLegacyPasswordIsReadOnceAndRewrittenProtected) {
  const std::string secret = "old-client-pass";
  writeRaw(dir_ / "passAo1", plainStringRecord(secret));
  plat::LogCapture log;
  EXPECT_EQ(Rms::loadRMSString("passAo1"), secret);
  // No flush comes between the load and this read: the protected copy has to be on disk when
  // loadRMSString returns.
  const auto stored = fileBytes(dir_ / "passAo1");
  EXPECT_FALSE(contains(stored, secret));
  EXPECT_EQ(stored[0], envelope::kMagic[0]);
  EXPECT_EQ(Rms::loadRMSString("passAo1"), secret);
  EXPECT_FALSE(log.contains(secret));
}

TEST_F(StorageTest, TamperedOrMovedProtectedRecordReadsAsMissing) {
  const std::string secret = "tamper-me";
  Rms::saveRMSString("pass", secret);
  Rms::gI().flush();
  const auto good = fileBytes(dir_ / "pass");

  // Another record's ciphertext is bound to its own name.
  writeRaw(dir_ / "pass2", good);
  plat::LogCapture log;
  EXPECT_FALSE(Rms::loadRMSString("pass2").has_value());
  EXPECT_TRUE(log.contains("Protected record pass2 failed authentication"));

  // Offset 4 is the version byte, 8 lies past the five-byte header, and the other two count back
  // from the end. A single flipped bit at any of them must be enough to reject the record.
  for (size_t at : {size_t{4}, size_t{8}, good.size() - 20, good.size() - 1}) {
    auto bad = good;
    bad[at] ^= 0x01;
    writeRaw(dir_ / "pass", bad);
    EXPECT_FALSE(Rms::loadRMSString("pass").has_value()) << at;
  }
  writeRaw(dir_ / "pass", std::vector<uint8_t>(good.begin(), good.begin() + 10));  // truncated
  EXPECT_FALSE(Rms::loadRMSString("pass").has_value());
  // A fresh key (the old one lost) cannot open the record either.
  writeRaw(dir_ / "pass", good);
  // The good bytes were put back first, so the missing key is the only reason left for the load to
  // fail.
  fs::remove(Rms::keyFile());
  EXPECT_FALSE(Rms::loadRMSString("pass").has_value());
  EXPECT_FALSE(log.contains(secret));
}

TEST(ProtectedEnvelope, SealsAndOpensWithTheSameKeyAndName) {
  const std::vector<uint8_t> key(32, 7), nonce(12, 1), plain{'a', 'b'};
  const auto sealed = envelope::seal(key, "pass", plain, nonce);
  // Magic and version take 5 bytes, the nonce 12 and the tag 16, and the ciphertext is as long as
  // the plaintext: 35 bytes here.
  EXPECT_EQ(sealed.size(), 5 + 12 + plain.size() + 16);
  auto opened = envelope::open(key, "pass", sealed);
  EXPECT_EQ(opened.kind, envelope::Kind::Sealed);
  EXPECT_EQ(opened.plain, plain);
  EXPECT_EQ(envelope::open(std::vector<uint8_t>(32, 8), "pass", sealed).kind,
            envelope::Kind::Broken);
  auto future = sealed;
  future[4] = 2;  // unknown version
  EXPECT_EQ(envelope::open(key, "pass", future).kind, envelope::Kind::Broken);
  // Bytes without the magic come back unchanged as Legacy, not Broken, which is how an old plain
  // record can still be read.
  opened = envelope::open(key, "pass", plainStringRecord("x"));
  EXPECT_EQ(opened.kind, envelope::Kind::Legacy);
  EXPECT_EQ(opened.plain, plainStringRecord("x"));
}

}  // namespace
}  // namespace rs::storagetest
