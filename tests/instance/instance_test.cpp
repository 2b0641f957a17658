/*
 * Checks the container that holds a client's state. A test makes each state type in a
 * ClientInstance once, then reaches it through per<T>(), which resolves against the instance that
 * an InstanceScope has made current on the calling thread. The small types below record what they
 * see, so order of making and destroying becomes a string to compare. The last test does the same
 * separation check on the full client state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "base/ClientInstance.h"
#include "host/ClientState.h"
#include "ui/CanvasState.h"

namespace rs {
namespace {

struct Counter {
  int value = 0;
};

struct Log {
  std::string events;
};

std::string* gTeardown = nullptr;  // test-only: what the destructors still saw

// Made after Log; reads it when made and when destroyed.
struct Dependent {
  Dependent() { per<Log>().events += "made;"; }
  ~Dependent() {
    per<Log>().events += "gone;";
    *gTeardown = per<Log>().events;
  }
};

TEST(ClientInstance, StateOfOneInstanceIsNotSeenByTheOther) {
  ClientInstance first(0), second(1);
  first.make<Counter>().value = 7;
  second.make<Counter>();
  {
    InstanceScope scope(second);
    EXPECT_EQ(per<Counter>().value, 0);
    per<Counter>().value = 3;
  }
  InstanceScope scope(first);
  EXPECT_EQ(per<Counter>().value, 7);
}

TEST(ClientInstance, ScopesNestAndRestore) {
  ClientInstance first(0), second(1);
  EXPECT_EQ(ClientInstance::current(), nullptr);
  {
    InstanceScope a(first);
    {
      InstanceScope b(second);
      EXPECT_EQ(ClientInstance::current(), &second);
    }
    EXPECT_EQ(ClientInstance::current(), &first);
  }
  EXPECT_EQ(ClientInstance::current(), nullptr);
}

TEST(ClientInstance, WorkerThreadsHaveNoCurrentInstance) {
  ClientInstance first(0);
  InstanceScope scope(first);
  // Starts out non-null, so a null afterwards can only have been written by the thread.
  ClientInstance* seen = &first;
  std::thread([&] { seen = ClientInstance::current(); }).join();
  EXPECT_EQ(seen, nullptr);
}

TEST(ClientInstance, StateIsMadeInOrderAndDestroyedInReverse) {
  auto instance = std::make_unique<ClientInstance>(0);
  instance->make<Log>();
  // The constructor runs with its instance current, even when none is current outside.
  instance->make<Dependent>();
  EXPECT_EQ(instance->state<Log>().events, "made;");
  // Log was made first, so it outlives Dependent, whose destructor still reads it.
  std::string teardown;
  // Log dies together with the instance, so its text has to be copied out. This must be set before
  // the reset, because ~Dependent writes through the pointer without testing it.
  gTeardown = &teardown;
  instance.reset();
  gTeardown = nullptr;
  EXPECT_EQ(teardown, "made;gone;");
}

using ClientInstanceDeathTest = ::testing::Test;

TEST_F(ClientInstanceDeathTest, ReadingStateNeverMakesIt) {
  ClientInstance instance(0);
  InstanceScope scope(instance);
  // The statement dies in a child process, so Counter is still unmade here and the make below
  // succeeds.
  EXPECT_DEATH(per<Counter>(), "Counter.*used before it was made");
  instance.make<Counter>();
  EXPECT_DEATH(instance.make<Counter>(), "Counter.*made twice");
}

TEST(ClientInstance, TwoWholeClientStatesLiveAndGoSideBySide) {
  auto first = std::make_unique<ClientInstance>(0);
  auto second = std::make_unique<ClientInstance>(1);
  makeClientState(*first);
  makeClientState(*second);
  first->state<CanvasState::Statics>().w = 320;
  EXPECT_EQ(second->state<CanvasState::Statics>().w, 0);
  first.reset();
  EXPECT_EQ(second->state<CanvasState::Statics>().w, 0);
}

}  // namespace
}  // namespace rs
