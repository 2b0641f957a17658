#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/ClientInstance.h"

namespace rs {
namespace {

struct Counter {
  int value = 0;
};

struct Log {
  std::string events;
};

// Records its own destruction into another per-instance object.
std::string* gTeardown = nullptr;  // test-only: records what the destructors still saw

struct Dependent {
  Dependent() { per<Log>().events += "made;"; }
  ~Dependent() {
    per<Log>().events += "gone;";
    *gTeardown = per<Log>().events;
  }
};

TEST(ClientInstance, StateOfOneInstanceIsNotSeenByTheOther) {
  ClientInstance first(0), second(1);
  {
    InstanceScope scope(first);
    per<Counter>().value = 7;
  }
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
  ClientInstance* seen = &first;
  std::thread([&] { seen = ClientInstance::current(); }).join();
  EXPECT_EQ(seen, nullptr);
}

TEST(ClientInstance, StateMayCreateStateAndIsDestroyedInReverse) {
  auto instance = std::make_unique<ClientInstance>(0);
  {
    InstanceScope scope(*instance);
    per<Dependent>();
    EXPECT_TRUE(instance->has<Log>());
    EXPECT_EQ(per<Log>().events, "made;");
  }
  // Log was created first (inside Dependent's constructor), so it outlives Dependent and
  // Dependent's destructor still reaches it through the instance.
  std::string teardown;
  gTeardown = &teardown;
  instance.reset();
  gTeardown = nullptr;
  EXPECT_EQ(teardown, "made;gone;");
}

int gLateDestroyed = 0;  // test-only counter

struct Late {
  ~Late() { ++gLateDestroyed; }
};

// Reaches state made after it, which teardown has already destroyed by then.
struct Early {
  ~Early() { per<Late>(); }
};

TEST(ClientInstance, TeardownSurvivesStateRemadeByADestructor) {
  gLateDestroyed = 0;
  {
    ClientInstance instance(0);
    InstanceScope scope(instance);
    per<Early>();
    per<Late>();
  }
  // Destroyed once in reverse order, made anew by Early's destructor, destroyed again.
  EXPECT_EQ(gLateDestroyed, 2);
}

}  // namespace
}  // namespace rs
