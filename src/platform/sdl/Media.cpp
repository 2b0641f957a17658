// Audio and video of the SDL backend. Nothing plays yet: the mixer and the video decoder come
// with the sound and intro features; until then every call is the documented no-op.
#include "platform/backend.h"

namespace rs::plat {

bool audioAvailable() { return false; }
SoundPtr loadSound(std::span<const uint8_t>) { return nullptr; }
void playSound(Sound&, bool, float) {}
void stopSounds() {}

VideoPtr openVideo(const std::filesystem::path&) { return nullptr; }

}  // namespace rs::plat
