// realmside-assetgen --out DIR: draws every packaged picture and font file the client loads.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "assetgen/Glyphs.h"
#include "assetgen/Icons.h"
#include "assetgen/Info.h"
#include "assetgen/Logo.h"
#include "assetgen/Output.h"
#include "assetgen/Pictures.h"
#include "assetgen/ResourceSet.h"
#include "assetgen/Scenery.h"
#include "assetgen/WorldArt.h"
#include "content/Content.h"

namespace {

constexpr const char* kUsage =
    "usage: realmside-assetgen --out DIR [--content DIR]\n"
    "Draws every packaged picture, glyph sheet and glyph file into DIR (created when missing)\n"
    "and lists them in DIR/manifest.txt. Files of an earlier run that are no longer made go.\n"
    "The world's pictures and map files come from the content folder (default: the source\n"
    "tree's).\n";

// Returns 1 so that main can report and leave in one statement. The line end is added only when
// missing, because messages that finish with kUsage already have one.
int fail(const std::string& what) {
  const bool endsLine = !what.empty() && what.back() == '\n';
  std::fprintf(stderr, "realmside-assetgen: %s%s", what.c_str(), endsLine ? "" : "\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir;
  // A compile-time default that --content replaces.
  std::string contentDir = RS_CONTENT_DIR;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // An option given last without a value fails the i + 1 test and is reported as an unknown
    // argument. When an option is repeated, the last value wins.
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      outDir = argv[++i];
    } else if (std::strcmp(argv[i], "--content") == 0 && i + 1 < argc) {
      contentDir = argv[++i];
    } else {
      return fail(std::string("unknown argument ") + argv[i] + "\n" + kUsage);
    }
  }
  if (outDir.empty()) return fail(std::string("no output folder\n") + kUsage);

  auto start = std::chrono::steady_clock::now();
  // Loaded before SDL_ttf starts, so a content error can return without any TTF_Quit.
  const rs::content::LoadResult content = rs::content::load(contentDir);
  if (!content.ok()) return fail("content " + contentDir + ": " + content.error);
  if (TTF_Init() != 0) return fail(std::string("TTF_Init: ") + TTF_GetError());
  rs::assetgen::Output out(outDir);
  std::string error;
  // The chain stops at the first writer that fails, leaving its message in `error`; the later
  // writers do not run.
  bool ok = rs::assetgen::writeBitmapFonts(out, error) && rs::assetgen::writeEngineFonts(out, error) &&
            rs::assetgen::writePictures(out, error) && rs::assetgen::writeLogo(out, error) &&
            rs::assetgen::writeIcons(out, error) && rs::assetgen::writeInfo(out, error) &&
            rs::assetgen::writeScenery(out, error) && rs::assetgen::writeWorld(out, *content.content, error) &&
            rs::assetgen::writeResourceSet(out, error);  // last: it lists what the others made
  // The manifest is written only when each writer succeeded. Its failure is read from out.error(),
  // since writeManifest takes no error string.
  if (ok && !out.writeManifest()) ok = false, error = out.error();
  // Runs before the result is checked, so both success and failure shut SDL_ttf down.
  TTF_Quit();
  if (!ok) return fail(error);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::printf("realmside-assetgen: %zu files in %s (%lld ms)\n", out.count(), outDir.c_str(),
              static_cast<long long>(ms.count()));
  return 0;
}
