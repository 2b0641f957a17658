// Which client instance's tab is active: the one piece of client state the whole process
// shares. Read and written on the frame thread only.
#pragma once

#include <atomic>

namespace rs {

class TabMn {
 public:
  enum Tab { Tab1 = 0, Tab2 = 1 };

  static Tab tab() { return static_cast<Tab>(tab_.load(std::memory_order_relaxed)); }
  static void setTab(Tab t) { tab_.store(t, std::memory_order_relaxed); }
  // The tab of the instance with this index (0 the first, 1 the second).
  static Tab tabOf(int instanceIndex) { return instanceIndex == 1 ? Tab2 : Tab1; }
  static bool isActive(int instanceIndex) { return tab() == tabOf(instanceIndex); }

 private:
  static inline std::atomic<int> tab_{Tab1};
};

}  // namespace rs
