// A bounded HTTP GET on a worker thread. The worker only fills the fetch's own shared
// result; the frame thread polls it and applies it.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace rs::plat {

struct HttpLimits {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  size_t maxBodyBytes = 64 * 1024;
  long maxRedirects = 3;
};

struct HttpResult {
  bool ok = false;      // a 2xx answer whose body arrived whole
  long status = 0;      // HTTP status, 0 when none arrived
  std::string body;
  std::string error;    // why it failed, empty when ok
};

// Only http and https addresses are fetched (redirects included).
bool isHttpUrl(const std::string& url);

class HttpFetch {
 public:
  HttpFetch(std::string url, HttpLimits limits = {});
  // Cancels a fetch still running and waits for its worker (it stops within a poll).
  ~HttpFetch();
  HttpFetch(const HttpFetch&) = delete;
  HttpFetch& operator=(const HttpFetch&) = delete;

  bool done() const { return state_->done.load(); }
  // The result once done (taken once), else nullopt.
  std::optional<HttpResult> take();

  // The blocking fetch the worker runs; also usable directly.
  static HttpResult get(const std::string& url, const HttpLimits& limits,
                        const std::atomic<bool>* cancel = nullptr);

 private:
  struct State {
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    std::mutex m;
    std::optional<HttpResult> result;
  };
  std::shared_ptr<State> state_;
  std::thread worker_;
};

}  // namespace rs::plat
