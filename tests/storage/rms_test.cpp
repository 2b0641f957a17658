/*
 * Exercises the Rms record store: how values are encoded, which names it refuses, how it is wiped,
 * and what stays on disk when a write fails or its process is killed. Static calls from the test's
 * own thread take effect at once for later loads, but their files land behind them, so tests flush
 * before looking at dir_. Loads and saves from a worker thread go through a single slot that the
 * main thread serves in Rms::update(). The worker tests therefore choose when update() runs, and
 * so whether a request is served, refused or times out.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "StorageFixture.h"
#include "store/Rms.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace rs::storagetest {
namespace {

namespace fs = std::filesystem;
using Bytes = Rms::Bytes;

std::vector<uint8_t> fileBytes(const fs::path& p) { return plat::readFile(p).value_or(std::vector<uint8_t>{}); }

void writeRaw(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Directory iteration has no fixed order, so the names are sorted to make the comparisons stable.
// Subdirectories are listed too, and capitals sort before small letters.
std::vector<std::string> listDir(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(StorageTest, IntRecordsKeepTheLowByteSignExtended) {
  // An int record keeps one byte and reads it back signed: 200 is stored as 0xC8 and comes back as
  // 200 - 256 = -56, and 256 leaves a low byte of 0. Only -128 to 127 survive a round trip.
  const std::pair<int, int> cases[] = {{200, -56}, {127, 127}, {-128, -128}, {256, 0}, {-1, -1}, {2, 2}};
  for (const auto& [stored, read] : cases) {
    Rms::saveRMSInt("n", stored);
    EXPECT_EQ(Rms::loadRMSInt("n"), read) << stored;
    Rms::gI().flush();  // writes land behind the frame thread
    EXPECT_EQ(fs::file_size(dir_ / "n"), 1u);
  }
  // A missing record and an empty one both read as -1, so a caller cannot tell either from a
  // stored -1.
  EXPECT_EQ(Rms::loadRMSInt("missing"), -1);
  Rms::saveRMS("empty", {});
  Rms::gI().flush();
  // Without this check the -1 below could come from a missing file instead of an empty one.
  ASSERT_TRUE(fs::exists(dir_ / "empty"));
  EXPECT_EQ(Rms::loadRMSInt("empty"), -1);
}

TEST_F(StorageTest, ByteRecordsAreStoredUnchanged) {
  Bytes all;
  // The counter is an int because an int8_t could never reach 128 and the loop would not end.
  for (int v = -128; v < 128; ++v) all.push_back(static_cast<int8_t>(v));
  Rms::saveRMS("TVdata", all);
  EXPECT_EQ(Rms::loadRMS("TVdata"), all);
  Rms::gI().flush();
  EXPECT_EQ(fs::file_size(dir_ / "TVdata"), 256u);
  EXPECT_FALSE(Rms::loadRMS("nothing").has_value());
  Rms::DeleteStorage("TVdata");
  EXPECT_FALSE(Rms::loadRMS("TVdata").has_value());
  Rms::DeleteStorage("TVdata");  // already gone: no error
  EXPECT_EQ(Rms::GetiPhoneDocumentsPath(), dir_.string());
}

TEST_F(StorageTest, StringRecordsRoundTripAndUseTheUtfLayout) {
  const std::string text = "Xóa dữ liệu — Tăng sức mạnh \xF0\x9D\x84\x9E";
  Rms::saveRMSString("acc", text);
  EXPECT_EQ(Rms::loadRMSString("acc"), text);
  Rms::saveRMSString("acc", "");
  // An empty string is a real record and differs from the nullopt of a missing one.
  EXPECT_EQ(Rms::loadRMSString("acc"), "");
  EXPECT_FALSE(Rms::loadRMSString("nope").has_value());

  Rms::saveRMSString("fake", "Tăng");
  Rms::gI().flush();
  // The length counts encoded bytes, not characters: "Tăng" has four letters, but ă takes the two
  // bytes C4 83, so the count is 5.
  EXPECT_EQ(fileBytes(dir_ / "fake"), (std::vector<uint8_t>{0x00, 0x05, 0x54, 0xC4, 0x83, 0x6E, 0x67}));

  // Longer than the reader accepts: refused, the old record stays.
  plat::LogCapture log;
  // The length is read as a signed 16-bit number, so 32767 is the largest usable one; 32768 would
  // be 0x8000 and read as negative.
  Rms::saveRMSString("fake", std::string(32768, 'a'));
  EXPECT_EQ(Rms::loadRMSString("fake"), "Tăng");
  EXPECT_TRUE(log.contains("Cannot save RMS string fake"));
  Rms::saveRMSString("fake", std::string(32767, 'a'));
  EXPECT_EQ(Rms::loadRMSString("fake")->size(), 32767u);
}

TEST(StringRecordCodec, DecodesMalformedAndModifiedForms) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::optional<std::string> text;
  };
  // The first two bytes are a big-endian count of the bytes that follow. The result is nullopt
  // when the record as a whole is unusable: an incomplete count, a negative one, or fewer bytes
  // than promised. A bad sequence inside a complete record is instead replaced byte by byte with
  // U+FFFD (EF BF BD), so C4 before x costs one mark and the three bytes of a lone surrogate cost
  // three.
  const Case cases[] = {
      {{}, std::nullopt},
      {{0x00}, std::nullopt},
      {{0x00, 0x03, 'a', 'b'}, std::nullopt},           // short
      {{0x80, 0x00, 'a'}, std::nullopt},                // negative count
      {{0x00, 0x00}, std::string()},
      {{0x00, 0x02, 'h', 'i', 'x', 'y'}, "hi"},         // trailing bytes ignored
      {{0x00, 0x02, 0xC0, 0x80}, std::string("\0", 1)},  // modified NUL
      {{0x00, 0x06, 0xED, 0xA0, 0xB4, 0xED, 0xB4, 0x9E}, "\xF0\x9D\x84\x9E"},  // surrogate pair
      {{0x00, 0x03, 'a', 0xFF, 'b'}, "a\xEF\xBF\xBD" "b"},
      {{0x00, 0x02, 0xC4, 'x'}, "\xEF\xBF\xBDx"},
      {{0x00, 0x03, 0xED, 0xA0, 0xB4}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // lone surrogate
  };
  for (const auto& c : cases) {
    // For the empty case the pointer may be null, so the decoder has to check the length before it
    // reads.
    EXPECT_EQ(rms_codec::decodeString(c.bytes.data(), c.bytes.size()), c.text);
  }
}

TEST_F(StorageTest, WorkerRequestsAreServedByUpdateOnTheMainThread) {
  Rms& rms = Rms::gI();
  Rms::saveRMSInt("svselect", 3);
  std::atomic<bool> finished{false};
  std::optional<Bytes> loaded;
  int loadedInt = 0;
  std::thread worker([&] {
    plat::setCurrentThreadName("reader");
    rms.save("TVmap", Bytes{1, -2, 3});
    loaded = rms.load("TVmap");
    loadedInt = rms.loadInt("svselect");
    finished = true;
  });
  // The worker's requests are served only by update(). Joining at once instead of looping here
  // would leave them waiting until they time out.
  while (!finished) {
    Rms::update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_EQ(loaded, (Bytes{1, -2, 3}));
  EXPECT_EQ(loadedInt, 3);
  EXPECT_EQ(fileBytes(dir_ / "TVmap"), (std::vector<uint8_t>{1, 0xFE, 3}));
  EXPECT_EQ(rms.status(), Rms::kIdle);
}

TEST_F(StorageTest, WorkerLoadGivesUpAfterTwoAndAHalfSecondsWhenTheMainThreadStalls) {
  Rms& rms = Rms::gI();
  Rms::saveRMSInt("lowGraphic", 1);
  plat::LogCapture log;
  // Starts with a value, so the check after the join proves that load() returned nothing and not
  // merely that the variable was left alone.
  std::optional<Bytes> loaded = Bytes{9};
  double seconds = 0;
  std::thread worker([&] {
    plat::setCurrentThreadName("reader");
    const auto start = std::chrono::steady_clock::now();
    loaded = rms.load("lowGraphic");
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  worker.join();  // the main thread never calls update() meanwhile
  EXPECT_FALSE(loaded.has_value());
  // The lower bound is the timeout itself; the upper one leaves a second for slow scheduling.
  EXPECT_GE(seconds, 2.5);
  EXPECT_LT(seconds, 3.5);
  EXPECT_TRUE(log.contains("TOO LONG TO LOAD RMS lowGraphic"));
  // The request stays pending until the main thread comes back to it.
  EXPECT_EQ(rms.status(), Rms::kLoadRequested);
  // The late update() must still empty the slot, or it would stay busy and refuse later requests.
  Rms::update();
  EXPECT_EQ(rms.status(), Rms::kIdle);
}

TEST_F(StorageTest, BusySlotRefusesOtherWorkers) {
  Rms& rms = Rms::gI();
  Rms::saveRMS("a", Bytes{7});
  plat::LogCapture log;
  std::optional<Bytes> first;
  std::thread holder([&] {
    plat::setCurrentThreadName("reader");
    first = rms.load("a");
  });
  while (rms.status() != Rms::kLoadRequested) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::optional<Bytes> refused = Bytes{1};
  std::thread other([&] {
    plat::setCurrentThreadName("other");
    refused = rms.load("b");
    rms.save("c", Bytes{1});
  });
  // This join comes before any update(), so both refused calls have to return without being
  // served.
  other.join();
  EXPECT_FALSE(refused.has_value());
  EXPECT_TRUE(log.contains("Cannot load RMS b because current is loading a"));
  // The verb in the message follows the refused call, not the request in the slot: a is being
  // loaded in both cases.
  EXPECT_TRUE(log.contains("Cannot save RMS c because current is saving a"));
  EXPECT_FALSE(fs::exists(dir_ / "c"));
  Rms::update();
  holder.join();
  EXPECT_EQ(first, Bytes{7});
}

TEST_F(StorageTest, TwoWorkersRacingForTheSlotHaveExactlyOneWinner) {
  Rms& rms = Rms::gI();
  Rms::saveRMS("x", Bytes{1});
  Rms::saveRMS("y", Bytes{2});
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> ready{0}, done{0};
    std::optional<Bytes> gotX, gotY;
    auto run = [&](const char* name, std::optional<Bytes>& out) {
      plat::setCurrentThreadName(name);
      ++ready;
      // Both threads spin here until the other has arrived, so that their loads start as close
      // together as possible.
      while (ready < 2) {
      }
      out = rms.load(name);
      ++done;
    };
    std::thread tx(run, "x", std::ref(gotX));
    std::thread ty(run, "y", std::ref(gotY));
    while (done < 1) std::this_thread::sleep_for(std::chrono::microseconds(200));  // the loser returns at once
    // Updates start only after one worker has returned. Served earlier, the winner could free the
    // slot before the other thread asked for it, and both would get their data.
    while (done < 2) {
      Rms::update();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    tx.join();
    ty.join();
    EXPECT_NE(gotX.has_value(), gotY.has_value()) << round;
    if (gotX) {
      EXPECT_EQ(*gotX, Bytes{1});
    }
    if (gotY) {
      EXPECT_EQ(*gotY, Bytes{2});
    }
  }
}

TEST_F(StorageTest, ResourceSavesRequireTheMainThread) {
  Rms& rms = Rms::gI();
  std::string error;
  std::thread worker([&] {
    plat::setCurrentThreadName("download");
    // Only std::logic_error is caught; an exception of another type leaving the thread function
    // would end the whole test program.
    try {
      rms.saveChecked("x2/bg/b00.png", Bytes{1});  // refused name anyway; thread check comes first
      rms.saveChecked("bgItem", Bytes{1});
    } catch (const std::logic_error& e) {
      error = e.what();
    }
  });
  worker.join();
  EXPECT_EQ(error, "Resource save requires the main thread");
  EXPECT_FALSE(fs::exists(dir_ / "bgItem"));
  Rms::saveResourceChecked("bgItem", Bytes{5});
  EXPECT_EQ(Rms::loadRMS("bgItem"), Bytes{5});
}

TEST_F(StorageTest, ClearAllDeletesFilesButNotSubdirectories) {
  Rms::saveRMSInt("languageVersion", 2);
  Rms::saveRMSString("acc2", "second tab");  // the other instance's record goes too
  Rms::saveRMSString("pass", "hunter2");     // makes the key file
  fs::create_directories(dir_ / "cache");
  writeRaw(dir_ / "cache" / "inner", {1, 2});
  plat::LogCapture log;
  // Nothing is flushed beforehand, so the wipe has to cover writes that are still queued as well
  // as files already on disk.
  Rms::clearAll();
  EXPECT_TRUE(log.contains("clean rms"));
  EXPECT_EQ(listDir(dir_), (std::vector<std::string>{"cache", "keys"}));
  EXPECT_TRUE(fs::exists(dir_ / "cache" / "inner"));
  EXPECT_TRUE(fs::exists(Rms::keyFile()));
}

TEST_F(StorageTest, ClearSkipsAFileItCannotDeleteAndGoesOn) {
  for (const char* name : {"a", "b", "c"}) Rms::saveRMSInt(name, 1);
  Rms::gI().flush();
  plat::LogCapture log;
  // The callback does the deleting and returns false for a file it could not remove. That must be
  // logged and skipped without ending the walk, wherever b comes in the directory order.
  Rms::clearDirectory(dir_, [](const fs::path& file) {
    if (file.filename() == "b") return false;
    return fs::remove(file);
  });
  EXPECT_EQ(listDir(dir_), std::vector<std::string>{"b"});
  EXPECT_TRUE(log.contains("cannot delete b"));
}

TEST_F(StorageTest, NamesThatCouldLeaveTheDataDirectoryAreRefused) {
  // sub has to exist; otherwise a write to sub/x would fail for want of a directory, whatever the
  // name check did.
  fs::create_directories(dir_ / "sub");
  // The explicit length 3 keeps the embedded NUL. Without it the string would end there and become
  // the valid name "a".
  const std::string refused[] = {"", ".", "..", "../escape", "sub/x", "/tmp/abs", "a\\b", std::string("a\0b", 3),
                                 "..\\up"};
  for (const auto& name : refused) {
    plat::LogCapture log;
    // __saveRMS reports a refused name by throwing, while the calls below log it and act as if
    // there were no such record.
    EXPECT_THROW(Rms::__saveRMS(name, Bytes{1}), std::runtime_error) << name;
    Rms::saveRMSInt(name, 1);
    Rms::saveRMSString(name, "x");
    EXPECT_FALSE(Rms::loadRMS(name).has_value()) << name;
    EXPECT_EQ(Rms::loadRMSInt(name), -1) << name;
    Rms::DeleteStorage(name);
    EXPECT_TRUE(log.contains("Refused record name")) << name;
  }
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape"));
  EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
  EXPECT_TRUE(fs::is_directory(dir_));
  // Dots are refused only when they make up the whole name "." or "..", so "..." and "a..b" are
  // ordinary file names.
  for (const char* ok : {"2.4.0", ".hidden", "x2bgb00", "ImgByName_a b_aura_fix_v7", "...", "a..b"}) {
    Rms::saveRMSInt(ok, 4);
    EXPECT_EQ(Rms::loadRMSInt(ok), 4) << ok;
    Rms::gI().flush();
    EXPECT_TRUE(fs::exists(dir_ / ok)) << ok;
  }
}

// A child rewrites a large record in a loop, alternating two versions; killed at a random
// moment, it must leave one complete version behind.
TEST_F(StorageTest, RecordSurvivesAProcessKilledWhileWritingIt) {
  constexpr size_t kSize = 512 * 1024;
  // Each version is filled with one value, so a mix of old and new bytes shows up as a count below
  // kSize.
  auto version = [](int8_t fill) { return Bytes(kSize, fill); };
  Rms::saveRMS("TVitem0", version(1));
  std::mt19937 rng(12345);
  for (int round = 0; round < 6; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no end of its own: the child stops by the signal, or through _exit(3) if a
      // write throws. _exit also keeps it from running the parent's test cleanup.
      for (int i = 0;; ++i) {
        try {
          // fork() copies only the calling thread, so the child has no background writer to rely
          // on. __saveRMS reports its failures to its caller and can be used here.
          Rms::__saveRMS("TVitem0", version(i % 2 == 0 ? 2 : 1));
        } catch (...) {
          ::_exit(3);
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 40000)(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped on its own";
    const auto bytes = Rms::loadRMS("TVitem0");
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), kSize) << round;
    // Either version is acceptable, since the kill may come before or after any replacement; what
    // matters is that all bytes agree with the first.
    const int8_t fill = bytes->front();
    EXPECT_TRUE(fill == 1 || fill == 2);
    EXPECT_EQ(std::count(bytes->begin(), bytes->end(), fill), static_cast<long>(kSize)) << round;
  }
}

TEST_F(StorageTest, FailedWriteKeepsTheOldRecordAndLeavesNoTemporaryFile) {
  Rms::saveRMS("TVskill", Bytes(100, 5));
  Rms::gI().flush();  // on disk before the child tries to replace it
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file size limit stands in for a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    // The 100000-byte write goes past this limit. With SIGXFSZ ignored it fails with an error
    // instead of killing the child, and the parent's own limit is untouched.
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      Rms::__saveRMS("TVskill", Bytes(100000, 6));
    } catch (const std::runtime_error&) {
      ::_exit(0);  // the failure was reported
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Rms::loadRMS("TVskill"), Bytes(100, 5));
  EXPECT_EQ(listDir(dir_), std::vector<std::string>{"TVskill"});

  // A write that cannot replace its target (a directory is in the way) also cleans up.
  fs::create_directories(dir_ / "blocked" / "inside");
  // Here the target cannot be replaced because it is a directory, unlike above, where the data
  // itself did not fit.
  const auto result = plat::writeFileAtomic(dir_ / "blocked", std::vector<uint8_t>{1});
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(listDir(dir_), (std::vector<std::string>{"TVskill", "blocked"}));
}

TEST_F(StorageTest, CreateFileAtomicNeverReplacesAnExistingFile) {
  const fs::path p = dir_ / "once";
  EXPECT_TRUE(plat::createFileAtomic(p, std::vector<uint8_t>{1}).ok);
  // existed sets this outcome apart from an I/O error, so a caller can tell that another file was
  // there first.
  const auto second = plat::createFileAtomic(p, std::vector<uint8_t>{2});
  EXPECT_FALSE(second.ok);
  EXPECT_TRUE(second.existed);
  EXPECT_EQ(fileBytes(p), std::vector<uint8_t>{1});
  EXPECT_EQ(listDir(dir_), std::vector<std::string>{"once"});
}

}  // namespace
}  // namespace rs::storagetest
