// MyStream.readFile: packaged data files by path.
//
// The name looked up is Main.res ("res") followed by `path`, unchanged: "/map/3" becomes the
// resource "res/map/3", i.e. the file <assets>/res/map/3 (plat::findAsset, zoom 0; no
// extension is added). A path without a leading slash is concatenated as is ("x" -> "resx").
#pragma once

#include <memory>
#include <string>

#include "store/DataStreams.h"

namespace rs {

class MyStream {
 public:
  // The stream, or null when anything fails.
  static std::unique_ptr<DataInputStream> readFile(const std::string& path);
};

}  // namespace rs
