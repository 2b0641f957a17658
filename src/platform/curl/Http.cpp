/*
 * Fetches one URL with libcurl and returns status, body and error text in one result. get() blocks
 * the calling thread; constructing an HttpFetch runs the same function on a worker thread, and the
 * owner polls take(), which hands the result over once. The two threads share a State holding
 * cancel flag, done flag and mutex-guarded result.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <utility>

namespace rs::plat {

namespace {

struct Sink {
  std::string* body;
  size_t cap;
  bool overflow = false;
};

size_t onData(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t len = size * n;
  // With a cap of 10 and 8 bytes held, a chunk of 2 fits, while a chunk of 3 would make 11 and is
  // refused whole.
  if (sink->body->size() + len > sink->cap) {
    sink->overflow = true;
    return 0;  // aborts the transfer
  }
  sink->body->append(data, len);
  return len;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(user);
  return cancel && cancel->load() ? 1 : 0;
}

std::once_flag curlInit;

}  // namespace

bool isHttpUrl(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

HttpResult HttpFetch::get(const std::string& url, const HttpLimits& limits,
                          const std::atomic<bool>* cancel) {
  HttpResult r;
  if (!isHttpUrl(url)) {
    r.error = "not an http(s) address";
    return r;
  }
  std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.error = "no HTTP handle";
    return r;
  }
  Sink sink{&r.body, limits.maxBodyBytes};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // libcurl leaves the progress callback off by default, and cancelling depends on it.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  curl_easy_cleanup(curl);
  // Tested before rc, because the refused write also fails the transfer and its general message
  // would hide the real reason.
  if (sink.overflow) {
    r.error = "answer larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
  } else if (rc != CURLE_OK) {
    r.error = curl_easy_strerror(rc);
  } else if (r.status < 200 || r.status > 299) {
    r.error = "HTTP status " + std::to_string(r.status);
  } else {
    r.ok = true;
  }
  if (!r.ok) r.body.clear();
  return r;
}

HttpFetch::HttpFetch(std::string url, HttpLimits limits) : state_(std::make_shared<State>()) {
  worker_ = std::thread([state = state_, url = std::move(url), limits] {
    HttpResult r = get(url, limits, &state->cancel);
    {
      std::lock_guard<std::mutex> lock(state->m);
      state->result = std::move(r);
    }
    // Set after the result is stored, so once done reads true take() finds the result there.
    state->done.store(true);
  });
}

HttpFetch::~HttpFetch() {
  // The join waits for the worker; raising the flag first lets onProgress end a running transfer
  // early instead of at its timeout.
  state_->cancel.store(true);
  if (worker_.joinable()) worker_.join();
}

std::optional<HttpResult> HttpFetch::take() {
  if (!state_->done.load()) return std::nullopt;
  std::lock_guard<std::mutex> lock(state_->m);
  return std::exchange(state_->result, std::nullopt);
}

}  // namespace rs::plat
