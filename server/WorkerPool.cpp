#include "WorkerPool.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/Log.h"
#include "platform/Thread.h"

namespace rs::world {

namespace {

// The workers yield to the loop: a key exchange or a frame waits for no hash. A batch
// thread of lower priority still uses every idle core.
void lowerThisThread() {
  sched_param none{};
  ::sched_setscheduler(0, SCHED_BATCH, &none);  // on Linux this is the calling thread
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
}

}  // namespace

WorkerPool::WorkerPool(int workers, std::function<void()> wake) : wake_(std::move(wake)) {
  for (int i = 0; i < workers; ++i)
    threads_.emplace_back([this, i] {
      plat::setCurrentThreadName("worker " + std::to_string(i));
      lowerThisThread();
      serve();
    });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::submit(std::function<void()> work, std::function<void()> then) {
  if (threads_.empty()) {
    try {
      work();
    } catch (const std::exception& e) {
      plat::logError("worker: job failed: ", e.what());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    done_.push_back(std::move(then));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({std::move(work), std::move(then)});
  }
  ready_.notify_one();
}

void WorkerPool::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    try {
      job.work();
    } catch (const std::exception& e) {
      // The continuation sees what the job left (its result unset) and answers for it.
      plat::logError("worker: job failed: ", e.what());
    }
    lock.lock();
    --running_;
    const bool first = done_.empty();
    done_.push_back(std::move(job.then));
    // One wake per batch: the loop collects all that is done when it wakes.
    if (first && wake_) wake_();
  }
}

int WorkerPool::collect() {
  std::vector<std::function<void()>> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done.swap(done_);
  }
  for (auto& then : done) then();
  return static_cast<int>(done.size());
}

int WorkerPool::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(queue_.size() + done_.size()) + running_;
}

}  // namespace rs::world
