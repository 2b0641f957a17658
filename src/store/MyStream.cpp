/*
 * Opens packaged files under the instance's resource prefix, or under "res" without a current
 * instance, and turns exceptions into null.
 */
#include "store/MyStream.h"

#include "base/ClientInstance.h"
#include "base/mSystem.h"

namespace rs {

std::unique_ptr<DataInputStream> MyStream::readFile(const std::string& path) {
  try {
    const std::string prefix = ClientInstance::current() != nullptr ? mSystem::S().res : "res";
    return DataInputStream::getResourceAsStream(prefix + path);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace rs
