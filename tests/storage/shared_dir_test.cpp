// What the two instances of one process and the writes of killed processes leave in the one
// data directory they share.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "store/Rms.h"
#include "store/ServerRecords.h"
#include "../support/MadeInstance.h"
#include "../support/TempDataDir.h"

namespace rs::storagetest {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (!e.is_directory()) out.push_back(e.path().filename().string());
  return out;
}

TEST(SharedDataDir, AWipeByOneInstanceCoversWhatTheOtherHasQueued) {
  test::TempDataDir dir("rs-wipe");
  test::MadeInstance first(0), second(1);
  {
    // Large records keep the second instance's writer busy well past the wipe's start.
    InstanceScope scope(second);
    std::vector<Rms::Write> batch;
    for (int i = 0; i < 40; ++i) batch.push_back({"big" + std::to_string(i), Rms::Bytes(256 * 1024, 7)});
    Rms::gI().saveBatch(std::move(batch));
    Rms::saveRMSInt("TVmapVersion", 5);
  }
  {
    InstanceScope scope(first);
    Rms::clearAll();
  }
  // Nothing of what was queued before the wipe lands after it, and no temporary file is left.
  {
    InstanceScope scope(second);
    Rms::gI().flush();
    EXPECT_EQ(Rms::loadRMSInt("TVmapVersion"), -1);
  }
  EXPECT_EQ(filesIn(dir.data()), std::vector<std::string>{});
}

TEST(SharedDataDir, TemporariesOfDeadWritersGoThoseOfLiveOnesStay) {
  test::TempDataDir dir("rs-stale");
  // A process that has ended: its pid names no one any more.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = ".acc.tmp." + std::to_string(child) + ".3";
  const std::string live = ".pass.tmp." + std::to_string(::getpid()) + ".0";
  for (const std::string& name : {dead, live, std::string("acc"), std::string(".hidden"), std::string(".x.tmp.12")})
    std::ofstream(dir.data() / name) << "x";
  EXPECT_EQ(plat::removeStaleTemporaries(dir.data()), 1);
  EXPECT_FALSE(fs::exists(dir.data() / dead));
  for (const std::string& kept : {live, std::string("acc"), std::string(".hidden"), std::string(".x.tmp.12")})
    EXPECT_TRUE(fs::exists(dir.data() / kept)) << kept;
}

TEST(SharedDataDir, OnlyOurTemporaryNamesAreRecognised) {
  const struct {
    const char* name;
    long owner;
  } cases[] = {
      {".acc.tmp.1234.0", 1234}, {".a.b.tmp.99.17", 99}, {"acc.tmp.1234.0", -1}, {".acc.tmp..0", -1},
      {".acc.tmp.12x.0", -1},    {".acc.tmp.12.", -1},   {".acc.tmp.12.a", -1},   {".tmp.5.1", -1},
      {".acc.tmp.0.1", -1},      {".acc.tmp.99999999999999.1", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::temporaryOwner(c.name), c.owner) << c.name;
}

TEST(ServerKeptRecords, NumberAndTotalSizeAreBoundedAndRefusalsLogged) {
  test::TempDataDir dir("rs-srvrec");
  test::MadeInstance inst(0);
  InstanceScope scope(inst);
  ServerRecords& r = ServerRecords::gI();
  r.limits = {3, 100};
  EXPECT_TRUE(r.store(1, std::vector<int8_t>(40, 1)));
  EXPECT_TRUE(r.store(2, std::vector<int8_t>(40, 2)));
  plat::LogCapture log;
  EXPECT_FALSE(r.store(3, std::vector<int8_t>(21, 3)));  // 101 bytes in all
  EXPECT_TRUE(log.contains("server record 3 refused: too many bytes"));
  EXPECT_TRUE(r.store(2, std::vector<int8_t>(10, 2)));   // replacing frees its old size
  EXPECT_TRUE(r.store(3, std::vector<int8_t>(21, 3)));
  EXPECT_FALSE(r.store(4, std::vector<int8_t>(1, 4)));   // a fourth record
  EXPECT_EQ(r.count(), 3u);
  EXPECT_EQ(r.totalBytes(), 71u);
  EXPECT_FALSE(r.load(4));
  ASSERT_TRUE(r.load(2));
  EXPECT_EQ(r.load(2)->size(), 10u);
  // A flood of refusals logs one line, not one per message.
  const size_t lines = log.text().size();
  for (int i = 0; i < 1000; ++i) r.store(100 + i, std::vector<int8_t>(1, 0));
  EXPECT_LT(log.text().size() - lines, 200u);
}

TEST(ServerKeptRecords, WhatIsAlreadyStoredCountsAtTheNextStart) {
  test::TempDataDir dir("rs-srvrec2");
  {
    test::MadeInstance inst(0);
    InstanceScope scope(inst);
    ASSERT_TRUE(ServerRecords::gI().store(-7, std::vector<int8_t>(50, 1)));
  }
  test::MadeInstance inst(0);
  InstanceScope scope(inst);
  ServerRecords& r = ServerRecords::gI();
  r.limits = {10, 60};
  EXPECT_FALSE(r.store(8, std::vector<int8_t>(20, 1)));
  EXPECT_TRUE(ServerRecords::isServerRecordName("-7"));
  EXPECT_FALSE(ServerRecords::isServerRecordName("acc"));
  EXPECT_FALSE(ServerRecords::isServerRecordName("-"));
}

}  // namespace
}  // namespace rs::storagetest
