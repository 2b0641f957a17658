// The world server at its default settings (100,000 hashing rounds; as many hashing workers
// as cores): another client's key exchange while a burst of logins is being served, against
// the same exchange on the idle server of the same run, and logins per second by the number
// of workers. Every simulated player speaks from a loopback address of its own.
//   build/bench_server                        # this build's realmside-world
//   RS_WORLD_BINARY=old/realmside-world build/bench_server   # another build, same load
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Report.h"
#include "WorldClient.h"
#include "platform/Clock.h"

namespace {

using rs::bench::WorldClient;
using rs::bench::WorldProcess;

constexpr int kBurstClients = 16;   // players logging in at once during the key exchanges
constexpr int kLoadClients = 32;    // players logging in for the throughput figure
constexpr int kLoadSeconds = 3;
const std::string kPass = "bench-password";

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The server the key exchanges are measured on.
std::unique_ptr<WorldProcess> gShared;
WorldProcess& sharedServer() {
  if (!gShared) {
    gShared = std::make_unique<WorldProcess>(std::vector<std::string>{});
    if (gShared->port() == 0) std::fprintf(stderr, "the world server did not start\n");
  }
  return *gShared;
}

// Players logging in back to back, each with an account of its own (registered first, from
// the player's address) on its own connection, until stopped. Logins are counted from start().
class LoginBurst {
 public:
  LoginBurst(int port, int clients, uint32_t firstAddress) {
    for (int i = 0; i < clients; ++i)
      threads_.emplace_back([this, port, i, firstAddress] {
        const uint32_t address = firstAddress + static_cast<uint32_t>(i);
        WorldClient c(port, rs::bench::loopback(address));
        if (!c.handshake()) {
          failed_ = true;
          return;
        }
        const std::string user = "bench" + std::to_string(address);
        c.send(rs::req::RequestRegister{.username = user, .pass = kPass});
        const auto r = c.read(60000);
        // Registered now, or by an earlier burst on this server.
        if (!r || r->command != 1) {
          failed_ = true;
          return;
        }
        ++ready_;
        while (!stop_) {
          c.send(rs::req::Login{.username = user, .pass = kPass, .version = "1.0"});
          if (!rs::bench::loggedIn(c.read(30000))) {
            failed_ = true;
            return;
          }
          if (counting_) ++logins_;
        }
      });
    while (ready_ < clients && !failed_) rs::plat::sleepMillis(5);
  }
  ~LoginBurst() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  void start() { counting_ = true; }
  int logins() const { return logins_; }
  bool failed() const { return failed_; }

 private:
  std::atomic<bool> stop_{false}, failed_{false}, counting_{false};
  std::atomic<int> ready_{0}, logins_{0};
  std::vector<std::thread> threads_;
};

// Connect, key request, key message: milliseconds, or a negative value on a failure.
double keyExchangeMs(int port) {
  const int64_t t0 = rs::plat::highResNanos();
  WorldClient c(port, rs::bench::loopback(2));
  if (!c.handshake()) return -1;
  return static_cast<double>(rs::plat::highResNanos() - t0) / 1e6;
}

double gIdleMs = 0, gBurstMs = 0, gBurstP90Ms = 0, gIdleP90Ms = 0;
std::map<int, double> gLoginsPerSecond;  // by workers (0: the default)

void measureKeyExchanges(benchmark::State& state, bool burst) {
  WorldProcess& server = sharedServer();
  if (server.port() == 0) {
    state.SkipWithError("no server");
    return;
  }
  std::unique_ptr<LoginBurst> load;
  if (burst) {
    load = std::make_unique<LoginBurst>(server.port(), kBurstClients, 10);
    load->start();
    while (load->logins() < kBurstClients && !load->failed()) rs::plat::sleepMillis(5);  // under way
  }
  std::vector<double> samples;
  for (auto _ : state) {
    const double ms = keyExchangeMs(server.port());
    if (ms < 0) {
      state.SkipWithError("key exchange failed");
      break;
    }
    samples.push_back(ms);
    // A player's pace, not a flood: the exchanges must not be the load themselves.
    rs::plat::sleepMillis(2);
  }
  if (load && load->failed()) state.SkipWithError("a login of the burst failed");
  const double med = median(samples), p90 = percentile(samples, 0.9);
  state.counters["median_ms"] = med;
  state.counters["p90_ms"] = p90;
  if (load) state.counters["logins"] = load->logins();
  (burst ? gBurstMs : gIdleMs) = med;
  (burst ? gBurstP90Ms : gIdleP90Ms) = p90;
}

void BM_KeyExchangeIdle(benchmark::State& state) { measureKeyExchanges(state, false); }
BENCHMARK(BM_KeyExchangeIdle)->Name("key_exchange_idle")->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_KeyExchangeDuringLogins(benchmark::State& state) { measureKeyExchanges(state, true); }
BENCHMARK(BM_KeyExchangeDuringLogins)
    ->Name("key_exchange_during_logins")
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Logins per second of kLoadClients players for kLoadSeconds, with `workers` hashing workers
// (0: the default).
void BM_Logins(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  const bool knowsWorkers = rs::bench::worldHasOption("--hash-workers");
  if (workers != 0 && !knowsWorkers) {
    state.SkipWithError("this build has no --hash-workers");
    return;
  }
  std::vector<std::string> args;
  if (workers != 0) args = {"--hash-workers", std::to_string(workers)};
  WorldProcess server(args);
  if (server.port() == 0) {
    state.SkipWithError("no server");
    return;
  }
  double rate = 0;
  for (auto _ : state) {
    int done = 0;
    bool failed = false;
    int64_t t0, t1;
    {
      LoginBurst load(server.port(), kLoadClients, 100);
      t0 = rs::plat::monotonicMillis();
      load.start();
      rs::plat::sleepMillis(kLoadSeconds * 1000);
      done = load.logins();
      t1 = rs::plat::monotonicMillis();
      failed = load.failed();
    }
    const double seconds = static_cast<double>(t1 - t0) / 1000.0;
    if (failed) state.SkipWithError("a login failed");
    rate = done / seconds;
  }
  state.counters["logins_per_s"] = rate;
  gLoginsPerSecond[workers] = rate;
}
BENCHMARK(BM_Logins)->Name("logins")->ArgName("workers")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Iterations(1)
    ->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  rs::bench::Collect reporter;
  if (!rs::bench::runBenchmarks(argc, argv, reporter)) return 1;
  if (gIdleMs > 0 && gBurstMs > 0)
    std::printf("key exchange: idle %.3f ms (p90 %.3f), during %d logins %.3f ms (p90 %.3f): ratio %.2f (goal <= 2)\n",
                gIdleMs, gIdleP90Ms, kBurstClients, gBurstMs, gBurstP90Ms, gBurstMs / gIdleMs);
  const auto one = gLoginsPerSecond.find(1);
  for (const auto& [workers, rate] : gLoginsPerSecond) {
    std::printf("logins per second, %s: %.1f", workers ? (std::to_string(workers) + " worker(s)").c_str() : "default",
                rate);
    if (one != gLoginsPerSecond.end() && one->second > 0) std::printf(" (x%.2f of one worker)", rate / one->second);
    std::printf("\n");
  }
  gShared.reset();
  return 0;
}
