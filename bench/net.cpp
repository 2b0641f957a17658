// The session's receive path (unscramble, frame, queue, drain to the handler) per key length,
// against a like-for-like baseline of the same stream: 16 KiB socket reads, one new 1 KiB
// buffer per message with its bytes copied in. Also memcpy of the same bytes, and the
// frame-thread cost of draining one step's 8 messages of 1 KiB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "host/ClientState.h"
#include "wire/Framing.h"
#include "net/IMessageHandler.h"
#include "wire/Message.h"
#include "net/Session_ME.h"
#include "Report.h"

namespace {

// The stream is 512 frames of 3 header bytes and 1024 payload bytes, 525824 bytes in all. In reads
// of 16384 that makes 32 full reads and a last one of 1536.
constexpr int kMessages = 512;
constexpr std::size_t kPayload = 1024;
constexpr std::size_t kRead = 16 * 1024;
constexpr int kKeyLengths[] = {1, 5, 64, 127};
// 1000 / 50 is 20 ms, divided by 1.5 gives 13.33 ms, held in nanoseconds because the reporter's
// times are.
constexpr double kStepNanos = 1000.0 / 50 / 1.5 * 1e6;  // the real step at the default game speed

struct CountingHandler : rs::IMessageHandler {
  std::size_t bytes = 0, messages = 0;
  void onMessage(rs::Message& m) override {
    // Payload bytes only, without headers, so a run that lost nothing has bytes equal to messages
    // times kPayload.
    bytes += m.payload().size();
    ++messages;
  }
  void onConnectionFail(bool) override {}
  void onDisconnected(bool) override {}
  void onConnectOK(bool) override {}
};

// Seeded by the length alone, so each call for one length returns the same key. stream() scrambles
// with one call's result and the session is given another's, and the two have to match.
std::vector<int8_t> keyOf(int length) {
  std::mt19937 rng(static_cast<uint32_t>(length) * 7919u);
  std::vector<int8_t> raw(static_cast<std::size_t>(length));
  for (auto& b : raw) b = static_cast<int8_t>(rng());
  return rs::net::chainKey(raw);
}

// kMessages scrambled server frames of kPayload bytes, from cursor 0.
const std::vector<int8_t>& stream(int keyLength) {
  // Encoded once per key length and kept, so the timed loops only read it. Map nodes do not move,
  // so a reference handed out earlier stays valid when another length is added.
  static std::map<int, std::vector<int8_t>> streams;
  auto [it, fresh] = streams.try_emplace(keyLength);
  if (fresh) {
    rs::net::KeyStream ks;
    ks.setKey(keyOf(keyLength));
    std::vector<int8_t> payload(kPayload);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<int8_t>(i * 7);
    // One key stream runs through all the frames, so they can only be unscrambled in order from
    // the first.
    for (int i = 0; i < kMessages; ++i) rs::net::encodeServerFrame(12, payload, &ks, it->second);
  }
  return it->second;
}

// Collector side + update(), as the session runs them, in 16 KiB reads.
void receivePath(benchmark::State& state, int keyLength) {
  rs::ClientInstance ci(0);
  rs::makeClientState(ci);
  rs::InstanceScope scope(ci);
  CountingHandler handler;
  rs::Session_ME& s = rs::Session_ME::gI();
  s.setHandler(&handler);
  const std::vector<int8_t>& in = stream(keyLength);
  const std::vector<int8_t> key = keyOf(keyLength);
  for (auto _ : state) {
    // Attached anew in each iteration, because the stream starts over from its first frame and the
    // key has to start over with it.
    auto feed = s.attachOffline(key);
    for (std::size_t off = 0; off < in.size(); off += kRead) {
      const std::size_t n = std::min(kRead, in.size() - off);
      feed.feed(std::span<const int8_t>(in.data() + off, n));
      while (s.receiveQueueSize() > 0) s.update();
    }
  }
  // Totals over all iterations. On an error the reporter keeps no result for this name, and main
  // prints no line for it.
  if (handler.messages != static_cast<std::size_t>(kMessages) * state.iterations() ||
      handler.bytes != handler.messages * kPayload)
    state.SkipWithError("messages lost");
  // Headers are counted here and in the other two throughput benchmarks alike, so their rates can
  // be divided by each other.
  state.SetBytesProcessed(static_cast<int64_t>(in.size()) * state.iterations());
  s.close();
}

// The same stream in the same reads: each message a new 1 KiB buffer its bytes are copied
// into, handed to the same counting, then freed.
void BM_Baseline(benchmark::State& state) {
  const std::vector<int8_t>& in = stream(5);
  std::size_t bytes = 0, messages = 0;
  for (auto _ : state) {
    // These live outside the read loop because a message can straddle two reads: the first read
    // holds 15 whole messages, then a header and 976 payload bytes, and the second brings the
    // remaining 48.
    std::unique_ptr<int8_t[]> msg;
    std::size_t header = 0, have = 0;
    for (std::size_t off = 0; off < in.size(); off += kRead) {
      const int8_t* p = in.data() + off;
      std::size_t n = std::min(kRead, in.size() - off);
      while (n > 0) {
        // The header is skipped, not parsed, and may itself be split between reads, hence the
        // running count.
        if (header < 3) {
          const std::size_t h = std::min<std::size_t>(3 - header, n);
          header += h, p += h, n -= h;
          continue;
        }
        // The fill count restarts only with a new buffer; a message continued from the last read
        // keeps what it has.
        if (!msg) msg.reset(new int8_t[kPayload]), have = 0;
        const std::size_t take = std::min(kPayload - have, n);
        std::memcpy(msg.get() + have, p, take);
        have += take, p += take, n -= take;
        if (have == kPayload) {
          // Makes the buffer count as used, so the allocation and the copy are not optimised away.
          benchmark::DoNotOptimize(msg.get());
          bytes += have;
          ++messages;
          msg.reset();
          header = 0;
        }
      }
    }
  }
  if (messages != static_cast<std::size_t>(kMessages) * state.iterations() || bytes != messages * kPayload)
    state.SkipWithError("messages lost");
  state.SetBytesProcessed(static_cast<int64_t>(in.size()) * state.iterations());
}
BENCHMARK(BM_Baseline)->Name("baseline");

void BM_Memcpy(benchmark::State& state) {
  const std::vector<int8_t>& in = stream(5);
  // Allocated before the loop, so only the copy is timed.
  std::vector<int8_t> out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(in.size()) * state.iterations());
}
BENCHMARK(BM_Memcpy)->Name("memcpy");

// One step's drain on the frame thread: 8 queued 1 KiB messages handed to the handler.
void BM_DrainStep(benchmark::State& state) {
  rs::ClientInstance ci(0);
  rs::makeClientState(ci);
  rs::InstanceScope scope(ci);
  CountingHandler handler;
  rs::Session_ME& s = rs::Session_ME::gI();
  s.setHandler(&handler);
  const std::vector<int8_t>& in = stream(5);
  const std::vector<int8_t> key = keyOf(5);
  // All frames are equally long, so the division is exact: 525824 / 512 = 1027.
  const std::size_t frameBytes = in.size() / kMessages;
  for (auto _ : state) {
    // Attaching and feeding the 8 frames stay off the clock; only update() is timed.
    state.PauseTiming();
    auto feed = s.attachOffline(key);
    feed.feed(std::span<const int8_t>(in.data(), frameBytes * 8));
    state.ResumeTiming();
    // Called once, not in a loop: the check below holds only if one call hands over all 8.
    s.update();
  }
  if (handler.messages != 8u * static_cast<std::size_t>(state.iterations())) state.SkipWithError("drain did not take 8");
  s.close();
}
BENCHMARK(BM_DrainStep)->Name("drain_8x1KiB");

// Used both to register and to look up the result, so the two names cannot drift apart.
std::string receiveName(int keyLength) { return "receive_path_key" + std::to_string(keyLength); }

}  // namespace

int main(int argc, char** argv) {
  // Registered before the run starts, since the run takes only what is registered by then.
  for (int len : kKeyLengths)
    benchmark::RegisterBenchmark(receiveName(len).c_str(), [len](benchmark::State& st) { receivePath(st, len); });
  rs::bench::Collect reporter;
  if (!rs::bench::runBenchmarks(argc, argv, reporter)) return 1;
  const auto base = reporter.bytesPerSecond("baseline"), copy = reporter.bytesPerSecond("memcpy");
  if (base) std::printf("baseline (16 KiB reads, a new 1 KiB buffer per message): %.0f MB/s\n", *base / 1e6);
  bool met = true;
  for (int len : kKeyLengths) {
    const auto recv = reporter.bytesPerSecond(receiveName(len));
    // The command line may have left out either benchmark, and then there is no ratio to judge.
    if (!recv || !base) continue;
    // With a baseline of 8000 MB/s, 1000 MB/s gives 0.125 and just meets the goal.
    const double ratio = *recv / *base;
    met = met && ratio >= 1.0 / 8;
    std::printf("receive path, key of %3d: %6.0f MB/s, %.3f of the baseline%s", len, *recv / 1e6, ratio,
                ratio >= 1.0 / 8 ? "" : " (below the 1/8 goal)");
    if (copy) std::printf(", %.4f of memcpy", *recv / *copy);
    std::printf("\n");
  }
  if (base) std::printf("goal (>= 1/8 of the baseline at every key length): %s\n", met ? "met" : "NOT met");
  // One iteration is one drain, so its time compares directly with a step: 13333 ns would print as
  // about 0.1%.
  if (const auto drain = reporter.nanos("drain_8x1KiB"))
    std::printf("drain of 8 x 1 KiB: %.0f ns, %.4f%% of the real step\n", *drain, 100.0 * *drain / kStepNanos);
  return 0;
}
