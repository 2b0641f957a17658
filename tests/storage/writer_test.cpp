// Write-behind: the frame thread queues records and goes on; they land in order behind it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "StorageFixture.h"
#include "store/RecordWriter.h"
#include "store/Rms.h"
#include "platform/Paths.h"
#include "../support/MadeInstance.h"

namespace rs::storagetest {
namespace {

namespace fs = std::filesystem;
using Outcome = RecordWriter::Outcome;

// A writer whose disk is held shut until opened, and which fails the records named "bad".
struct GatedDisk {
  // Guards open and written, which the writer's thread uses while the test thread calls release().
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  // Names in the order they landed, without those that failed. The tests read it without the lock,
  // but only after flush() or the writer's destruction.
  std::vector<std::string> written;

  // The returned function captures this, so the disk must outlive the writer; each test declares
  // it first for that reason.
  RecordWriter::WriteFn fn() {
    return [this](const fs::path&, const RecordWriter::Record& r) {
      std::unique_lock<std::mutex> lock(m);
      // The predicate covers spurious wakeups and a release() that came before the wait began.
      cv.wait(lock, [this] { return open; });
      if (r.name == "bad") throw std::runtime_error("cannot write record bad");
      written.push_back(r.name);
    };
  }
  void release() {
    {
      // Setting the flag under the lock means a writer that has just found the disk shut cannot
      // miss the notification.
      std::lock_guard<std::mutex> lock(m);
      open = true;
    }
    cv.notify_all();
  }
};

std::vector<uint8_t> bytes(uint8_t v) { return {v}; }

TEST(RecordWriter, QueuesWithoutWaitingAndServesQueuedBytesUntilTheyLand) {
  GatedDisk disk;
  RecordWriter w(disk.fn());
  const fs::path dir = "/nowhere";
  auto first = w.enqueue(dir, {{"a", bytes(1)}});
  auto second = w.enqueue(dir, {{"a", bytes(2)}, {"b", bytes(3)}});
  // The disk is shut: enqueue returned anyway, and reads see the newest queued bytes.
  EXPECT_EQ(w.pending(dir, "a"), std::optional<std::optional<std::vector<uint8_t>>>(bytes(2)));
  EXPECT_EQ(w.pending(dir, "b"), std::optional<std::optional<std::vector<uint8_t>>>(bytes(3)));
  // Queued bytes are looked up by directory and name together, so the same name under another
  // directory finds nothing.
  EXPECT_FALSE(w.pending("/elsewhere", "a").has_value());
  EXPECT_EQ(first->load(), Outcome::Pending);
  disk.release();
  w.flush();
  EXPECT_EQ(first->load(), Outcome::Written);
  EXPECT_EQ(second->load(), Outcome::Written);
  // Both writes of a reach the disk in order; the newer one does not replace the older in the
  // queue.
  EXPECT_EQ(disk.written, (std::vector<std::string>{"a", "a", "b"}));
  EXPECT_FALSE(w.pending(dir, "a").has_value());
}

TEST(RecordWriter, AFailureSkipsTheRestOfItsBatchAndWhatFollowsIt) {
  GatedDisk disk;
  RecordWriter w(disk.fn());
  const fs::path dir = "/d";
  auto table = w.enqueue(dir, {{"bad", bytes(1)}, {"version", bytes(7)}});
  // The last argument names the batches this one depends on. When table fails, version2 must fail
  // as well, though its own write was never tried.
  auto dependent = w.enqueue(dir, {{"version2", bytes(8)}}, {table});
  auto independent = w.enqueue(dir, {{"other", bytes(9)}});
  disk.release();
  w.flush();
  EXPECT_EQ(table->load(), Outcome::Failed);
  EXPECT_EQ(dependent->load(), Outcome::Failed);
  EXPECT_EQ(independent->load(), Outcome::Written);
  EXPECT_EQ(disk.written, std::vector<std::string>{"other"});
  // Nothing of the failed batches is served any more: reads fall back to the disk.
  for (const char* name : {"bad", "version", "version2"}) EXPECT_FALSE(w.pending(dir, name).has_value()) << name;
}

TEST(RecordWriter, DestructionLandsWhatIsQueued) {
  GatedDisk disk;
  {
    RecordWriter w(disk.fn());
    w.enqueue("/d", {{"a", bytes(1)}, {"b", bytes(2)}});
    // The disk must be opened before the scope ends, or the destructor would wait forever for its
    // queued writes.
    disk.release();
  }
  EXPECT_EQ(disk.written, (std::vector<std::string>{"a", "b"}));
}

TEST_F(StorageTest, StoreReadsItsOwnQueuedWritesAndRemovals) {
  Rms::saveRMSInt("n", 5);
  // There is no flush before this load or the one after the delete, so both must reflect changes
  // that may still be queued.
  EXPECT_EQ(Rms::loadRMSInt("n"), 5);
  Rms::DeleteStorage("n");
  EXPECT_EQ(Rms::loadRMSInt("n"), -1);
  Rms::saveRMSString("acc", "abc");
  Rms::gI().flush();
  EXPECT_FALSE(fs::exists(dir_ / "n"));
  EXPECT_TRUE(fs::exists(dir_ / "acc"));
  EXPECT_EQ(Rms::loadRMSString("acc"), "abc");
}

TEST_F(StorageTest, AVersionNeverLandsOverATableThatDidNot) {
  fs::create_directories(dir_ / "TVmap" / "in-the-way");  // the table cannot be written
  // The table comes before its version in the batch, so a failed table stops the version from
  // being written. Otherwise the store would claim a version whose data it does not have.
  const Rms::Ticket t = Rms::gI().saveBatch({{"TVmap", {1, 2}}, {"TVmapVersion", {3}}});
  // A separate batch gets the same protection by passing the ticket.
  Rms::gI().saveBatch({{"TVitemVersion", {4}}}, {t});
  Rms::gI().flush();
  EXPECT_EQ(t->load(), Outcome::Failed);
  EXPECT_EQ(Rms::loadRMSInt("TVmapVersion"), -1);
  EXPECT_EQ(Rms::loadRMSInt("TVitemVersion"), -1);
  EXPECT_FALSE(fs::exists(dir_ / "TVmapVersion"));
}

TEST(RecordStore, AClosingInstanceLandsItsWrites) {
  test::TempDataDir dir("rs-writer");
  {
    test::MadeInstance inst(0);
    InstanceScope scope(inst);
    // Nothing here flushes: closing the instance at the end of the block has to land all 20
    // records before the files are checked.
    for (int i = 0; i < 20; ++i) Rms::saveRMSInt("r" + std::to_string(i), i);
  }
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(fs::exists(dir.data() / ("r" + std::to_string(i)))) << i;
}

}  // namespace
}  // namespace rs::storagetest
