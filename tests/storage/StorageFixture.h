// Fresh data directory, a current client instance and the main-thread name per test.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "host/ClientInstance.h"
#include "platform/Paths.h"
#include "platform/Thread.h"

namespace rs::storagetest {

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("rs-storage-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    plat::setDataDir(dir_);
    plat::setCurrentThreadName(plat::kMainThreadName);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_;
  ClientInstance instance_{0};
  InstanceScope scope_{instance_};
};

}  // namespace rs::storagetest
