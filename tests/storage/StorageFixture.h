// Fresh data directory, a current client instance and the main-thread name per test.
#pragma once

#include <gtest/gtest.h>

#include "base/ClientInstance.h"
#include "../support/TempDataDir.h"
#include "../support/MadeInstance.h"

namespace rs::storagetest {

class StorageTest : public test::DataDirTest {
 protected:
  StorageTest() : DataDirTest("rs-storage") {}

  test::MadeInstance instance_{0};
  InstanceScope scope_{instance_};
};

}  // namespace rs::storagetest
