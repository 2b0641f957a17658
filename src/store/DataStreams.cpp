/*
 * Streams read packaged or caller-supplied bytes through the reader r. When a stream owns or
 * shares its bytes, owned_ keeps them alive, and r is set only after owned_ is filled. Named
 * resources pass through a cache per client instance, so several streams can share one buffer
 * while each keeps its own read position.
 */
#include "store/DataStreams.h"

#include "base/ClientInstance.h"
#include "platform/Paths.h"

namespace rs {

DataInputStream::Statics& DataInputStream::S() { return per<Statics>(); }

DataInputStream::DataInputStream(std::span<const int8_t> data) : r(data) {}

DataInputStream::DataInputStream(std::vector<int8_t>&& data)
    : owned_(std::make_shared<const std::vector<int8_t>>(std::move(data))) {
  r = myReader(std::span<const int8_t>(*owned_));
}

DataInputStream::DataInputStream(const std::string& name) {
  ClientInstance* instance = ClientInstance::current();
  if (instance != nullptr) {
    auto& cache = instance->state<Statics>().resourceDataCache;
    auto it = cache.find(name);
    if (it != cache.end()) owned_ = it->second;
  }
  if (!owned_) {
    auto bytes = plat::readAsset(name, 0);
    if (!bytes) throw MissingResource("Missing resource: " + name);
    auto data = std::make_shared<std::vector<int8_t>>(bytes->begin(), bytes->end());
    owned_ = data;
    // The cache shares ownership with this stream, so the bytes outlive it and the next load by
    // this name skips the asset read.
    if (instance != nullptr) instance->state<Statics>().resourceDataCache.emplace(name, owned_);
  }
  r = myReader(std::span<const int8_t>(*owned_));
}

std::unique_ptr<DataInputStream> DataInputStream::getResourceAsStream(const std::string& name) {
  try {
    return std::make_unique<DataInputStream>(name);
  } catch (const MissingResource&) {
    return nullptr;
  }
}

}  // namespace rs
