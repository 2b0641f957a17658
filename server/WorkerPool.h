// Threads for the work the loop must not wait on (hashing and checking passwords): the loop
// hands a job over and gets its continuation back, on its own thread, once the job is done.
// The loop is woken through `wake` (its self-pipe).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rs::world {

class WorkerPool {
 public:
  // `workers` threads (0: every job runs at once inside submit(), its continuation still
  // waiting for collect(), as a single-threaded host wants). `wake` is called from a worker
  // when a continuation starts waiting; it must not block.
  WorkerPool(int workers, std::function<void()> wake);
  // Jobs not yet started are dropped with their continuations; running ones finish first.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> work, std::function<void()> then);
  // Runs the continuations of the finished jobs on the calling thread; how many ran.
  int collect();
  int workers() const { return static_cast<int>(threads_.size()); }
  // Jobs handed over and not yet collected.
  int pending() const;

 private:
  struct Job {
    std::function<void()> work, then;
  };
  void serve();

  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> queue_;
  std::vector<std::function<void()>> done_;
  int running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace rs::world
