// The output folder: every file is written under a temporary name and renamed into place
// once complete, so an interrupted run never leaves a truncated file under a real name.
// Each written file is recorded for the manifest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "assetgen/Raster.h"

namespace rs::assetgen {

class Output {
 public:
  explicit Output(std::filesystem::path root);

  // `name` is relative to the root; a leading '/' is allowed (resource names carry one).
  // Each returns false and leaves an error message on failure.
  bool writeBytes(std::string_view name, std::span<const uint8_t> bytes);
  bool writePng(std::string_view name, const Raster& r);
  bool copyFile(std::string_view name, const std::filesystem::path& from);
  // "manifest.txt": one line per written file, "<name> <bytes>", sorted by name.
  bool writeManifest();

  const std::string& error() const { return error_; }
  // Every file written so far, by name relative to the root, with its size.
  const std::map<std::string, uintmax_t>& written() const { return written_; }
  size_t count() const { return written_.size(); }

 private:
  std::filesystem::path prepare(std::string_view name, std::filesystem::path& tmp);
  bool commit(std::string_view name, const std::filesystem::path& tmp, const std::filesystem::path& final);

  std::filesystem::path root_;
  std::map<std::string, uintmax_t> written_;
  std::string error_;
};

}  // namespace rs::assetgen
