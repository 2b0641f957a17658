// The content loader against arbitrary file contents: a copy of the shipped content with
// one file (picked by the first input byte) replaced by the rest of the input. A server
// started with --content reads such files; a bad one must be refused, never crash it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "content/Content.h"
#include "content/StartingKit.h"

namespace {

namespace fs = std::filesystem;

struct Copy {
  // In memory where there is a memory file system: each input reads every file again.
  fs::path dir = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                 ("rs-fuzz-content-" + std::to_string(::getpid()));
  std::vector<fs::path> files;
  Copy() {
    fs::remove_all(dir);
    fs::copy(RS_CONTENT_DIR, dir, fs::copy_options::recursive);
    for (const auto& e : fs::recursive_directory_iterator(dir))  // the grids too
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
  }
  ~Copy() { fs::remove_all(dir); }
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void put(const fs::path& p, const char* data, size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Copy copy;
  if (size == 0 || copy.files.empty()) return 0;
  const fs::path& target = copy.files[data[0] % copy.files.size()];
  const std::string original = slurp(target);
  put(target, reinterpret_cast<const char*>(data + 1), size - 1);
  const rs::content::LoadResult loaded = rs::content::load(copy.dir);
  if (loaded.ok()) {
    // What loads is what the server sends: every payload must encode.
    const rs::content::Content& c = *loaded.content;
    (void)rs::content::loadStartingKit(copy.dir, c);
    (void)rs::content::encodeGameData(c);
    (void)rs::content::encodeMapTemplates(c);
    (void)rs::content::encodeSkills(c);
    (void)rs::content::encodeItemParts(c);
  } else if (loaded.error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  put(target, original.data(), original.size());
  return 0;
}
