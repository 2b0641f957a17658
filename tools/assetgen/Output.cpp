/*
 * Puts generated files under one root folder and keeps a list of them. Each write goes through
 * prepare, which makes the folder and the temporary path, then fills that path, then calls commit,
 * which renames it and records its size in written_. error_ is shared by all of them and is not
 * cleared, so after one failure later writes fail too. writeManifest belongs last, because it
 * deletes previously listed files that are absent from written_.
 */
#include "assetgen/Output.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace rs::assetgen {

namespace fs = std::filesystem;

namespace {
// Every leading slash has to go: joining root_ with an absolute path would drop the root.
std::string relName(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return std::string(name);
}
}  // namespace

Output::Output(fs::path root) : root_(std::move(root)) {}

fs::path Output::prepare(std::string_view name, fs::path& tmp) {
  fs::path final = root_ / relName(name);
  std::error_code ec;
  fs::create_directories(final.parent_path(), ec);
  if (ec) error_ = "cannot create " + final.parent_path().string() + ": " + ec.message();
  tmp = final;
  // Appends to the file name, as in a.png.part, so the temporary file shares the target's folder
  // and the rename stays within it.
  tmp += ".part";
  return final;
}

bool Output::commit(std::string_view name, const fs::path& tmp, const fs::path& final) {
  std::error_code ec;
  uintmax_t size = fs::file_size(tmp, ec);
  if (!ec) fs::rename(tmp, final, ec);
  if (ec) {
    // The message is built before the clean-up, because remove overwrites ec.
    error_ = "cannot finish " + final.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  written_[relName(name)] = size;
  return true;
}

bool Output::writeBytes(std::string_view name, std::span<const uint8_t> bytes) {
  fs::path tmp;
  fs::path final = prepare(name, tmp);
  if (!error_.empty()) return false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing first brings out errors in buffered data, and the enclosing block closes the file
    // before commit measures and renames it.
    out.flush();
    if (!out) {
      error_ = "cannot write " + tmp.string();
      return false;
    }
  }
  return commit(name, tmp, final);
}

bool Output::writePng(std::string_view name, const Raster& r) {
  fs::path tmp;
  fs::path final = prepare(name, tmp);
  if (!error_.empty()) return false;
  if (!savePng(r, tmp)) {
    error_ = "cannot write PNG " + tmp.string();
    return false;
  }
  return commit(name, tmp, final);
}

bool Output::copyFile(std::string_view name, const fs::path& from) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    error_ = "missing " + from.string() + " (install fonts-dejavu-core)";
    return false;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    error_ = "empty " + from.string();
    return false;
  }
  return writeBytes(name, bytes);
}

bool Output::writeManifest() {
  // Files an earlier run listed but this one did not write are stale: remove them so the
  // folder holds exactly what the manifest says.
  {
    std::ifstream old(root_ / "manifest.txt");
    std::string name;
    uintmax_t size;
    // Reading splits at whitespace, so listed names must not contain any. With no old manifest the
    // loop simply does not run.
    while (old >> name >> size) {
      if (written_.count(name) || name.find("..") != std::string::npos) continue;
      std::error_code ec;
      fs::remove(root_ / name, ec);
    }
  }
  std::string text;
  for (const auto& [name, size] : written_) text += name + " " + std::to_string(size) + "\n";
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // The manifest does not list itself.
  fs::path tmp;
  fs::path final = prepare("manifest.txt", tmp);
  if (!error_.empty()) return false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) {
      error_ = "cannot write " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  // Renamed here and not through commit, which would add the manifest to written_.
  fs::rename(tmp, final, ec);
  if (ec) error_ = "cannot finish " + final.string() + ": " + ec.message();
  return !ec;
}

}  // namespace rs::assetgen
