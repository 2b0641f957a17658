// A fresh data directory per test: unique under the system temp folder, made the client's
// data directory (with the main-thread name set, as the stores check it), removed at the end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/Paths.h"
#include "platform/Thread.h"

namespace rs::test {

class TempDataDir {
 public:
  // The data directory is root()/dataSub; an empty dataSub makes it root() itself, other
  // folders beside it (assets, say) are the caller's.
  explicit TempDataDir(const std::string& prefix, const std::filesystem::path& dataSub = {})
      : root_(std::filesystem::temp_directory_path() / uniqueName(prefix)), dataSub_(dataSub) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(data());
    plat::setDataDir(data());
    plat::setCurrentThreadName(plat::kMainThreadName);
  }
  ~TempDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path data() const { return dataSub_.empty() ? root_ : root_ / dataSub_; }

 private:
  // pid keeps parallel test processes apart, the test name tells a leftover's owner, the
  // counter keeps two directories of one test apart.
  static std::string uniqueName(const std::string& prefix) {
    static std::atomic<int> counter{0};
    std::string test = "none";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) test = info->name();
    std::replace(test.begin(), test.end(), '/', '_');  // parameterised names hold a '/'
    return prefix + "_" + std::to_string(::getpid()) + "_" + test + "_" + std::to_string(counter++);
  }

  std::filesystem::path root_;
  std::filesystem::path dataSub_;
};

// A fixture whose SetUp makes the directory and whose TearDown removes it. Fixtures with more
// to do call these first and last, so the directory lives exactly through their own steps.
class DataDirTest : public ::testing::Test {
 protected:
  explicit DataDirTest(std::string prefix, std::filesystem::path dataSub = {})
      : prefix_(std::move(prefix)), dataSub_(std::move(dataSub)) {}

  void SetUp() override {
    data_.emplace(prefix_, dataSub_);
    dir_ = data_->root();
  }
  void TearDown() override { data_.reset(); }

  std::filesystem::path dir_;  // the directory's root; the data directory unless dataSub is given

 private:
  std::string prefix_;
  std::filesystem::path dataSub_;
  std::optional<TempDataDir> data_;
};

}  // namespace rs::test
