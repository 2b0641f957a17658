// The session's receive path (unscramble, frame, queue, drain) against memcpy of the same
// bytes, and the frame-thread cost of draining one step's 8 messages of 1 KiB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "host/ClientState.h"
#include "wire/Framing.h"
#include "net/IMessageHandler.h"
#include "wire/Message.h"
#include "net/Session_ME.h"
#include "platform/Thread.h"
#include "Report.h"

namespace {

constexpr int kMessages = 512;
constexpr std::size_t kPayload = 1024;
constexpr double kStepNanos = 20e6;

struct CountingHandler : rs::IMessageHandler {
  std::size_t bytes = 0, messages = 0;
  void onMessage(rs::Message& m) override {
    bytes += m.payload().size();
    ++messages;
  }
  void onConnectionFail(bool) override {}
  void onDisconnected(bool) override {}
  void onConnectOK(bool) override {}
};

const std::vector<int8_t> kKey = rs::net::chainKey(std::vector<int8_t>{0x21, 0x43, 0x65, 0x07, 0x19});

// kMessages scrambled server frames of kPayload bytes, from cursor 0.
const std::vector<int8_t>& stream() {
  static const std::vector<int8_t> bytes = [] {
    rs::net::KeyStream ks;
    ks.setKey(kKey);
    std::vector<int8_t> payload(kPayload), out;
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<int8_t>(i * 7);
    for (int i = 0; i < kMessages; ++i) rs::net::encodeServerFrame(12, payload, &ks, out);
    return out;
  }();
  return bytes;
}


// Collector side + update(), as the session runs them, in 16 KiB reads.
void BM_ReceivePath(benchmark::State& state) {
  rs::ClientInstance ci(0);
  rs::makeClientState(ci);
  rs::InstanceScope scope(ci);
  rs::plat::setCurrentThreadName("bench collector");  // queue, as the collector does
  CountingHandler handler;
  rs::Session_ME& s = rs::Session_ME::gI();
  s.setHandler(&handler);
  const std::vector<int8_t>& in = stream();
  for (auto _ : state) {
    auto feed = s.attachOffline(kKey);
    for (std::size_t off = 0; off < in.size(); off += 16384) {
      const std::size_t n = std::min<std::size_t>(16384, in.size() - off);
      feed.feed(std::span<const int8_t>(in.data() + off, n));
      while (s.receiveQueueSize() > 0) s.update();
    }
  }
  if (handler.messages != static_cast<std::size_t>(kMessages) * state.iterations())
    state.SkipWithError("messages lost");
  state.SetBytesProcessed(static_cast<int64_t>(in.size()) * state.iterations());
  s.close();
}
BENCHMARK(BM_ReceivePath)->Name("receive_path");

void BM_Memcpy(benchmark::State& state) {
  const std::vector<int8_t>& in = stream();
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
  rs::plat::setCurrentThreadName("bench collector");
  CountingHandler handler;
  rs::Session_ME& s = rs::Session_ME::gI();
  s.setHandler(&handler);
  const std::vector<int8_t>& in = stream();
  const std::size_t frameBytes = in.size() / kMessages;
  for (auto _ : state) {
    state.PauseTiming();
    auto feed = s.attachOffline(kKey);
    feed.feed(std::span<const int8_t>(in.data(), frameBytes * 8));
    state.ResumeTiming();
    s.update();
  }
  if (handler.messages != 8u * static_cast<std::size_t>(state.iterations())) state.SkipWithError("drain did not take 8");
  s.close();
}
BENCHMARK(BM_DrainStep)->Name("drain_8x1KiB");

}  // namespace

int main(int argc, char** argv) {
  rs::bench::Collect reporter;
  if (!rs::bench::runBenchmarks(argc, argv, reporter)) return 1;
  const auto recvRate = reporter.bytesPerSecond("receive_path"), copyRate = reporter.bytesPerSecond("memcpy");
  if (recvRate && copyRate) {
    const double recv = *recvRate / 1e6, copy = *copyRate / 1e6;
    std::printf("receive path: %.0f MB/s, memcpy %.0f MB/s, ratio %.4f\n", recv, copy, recv / copy);
  }
  if (const auto drain = reporter.nanos("drain_8x1KiB"))
    std::printf("drain of 8 x 1 KiB: %.0f ns, %.4f%% of a 20 ms step\n", *drain, 100.0 * *drain / kStepNanos);
  return 0;
}
