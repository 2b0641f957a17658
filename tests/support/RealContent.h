// The content folder of the source tree, loaded once per test program. A broken folder fails
// the first test that asks and stops the program: every later check would only repeat it.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "content/Content.h"

namespace rs::test {

inline const content::Content& realContent() {
  static const content::LoadResult loaded = content::load(RS_SOURCE_DIR "/content");
  EXPECT_TRUE(loaded.ok()) << loaded.error;
  if (!loaded.ok()) std::abort();
  return *loaded.content;
}

// Whether `r` refuses the content at `file`:`line` (line 0: the file as a whole), its error
// starting "file:line: " and holding `needle`.
inline ::testing::AssertionResult refusedAt(const content::LoadResult& r, const std::string& file, int line,
                                            const std::string& needle) {
  if (r.ok()) return ::testing::AssertionFailure() << "loaded; expected a refusal at " << file << ":" << line;
  const std::string at = file + ":" + std::to_string(line) + ": ";
  if (r.file != file || r.line != line || r.error.rfind(at, 0) != 0)
    return ::testing::AssertionFailure() << "refused at " << r.file << ":" << r.line << ", not " << file << ":"
                                         << line << ": " << r.error;
  if (r.error.find(needle) == std::string::npos)
    return ::testing::AssertionFailure() << "the error does not hold \"" << needle << "\": " << r.error;
  return ::testing::AssertionSuccess();
}

// A private copy of that folder to break on purpose; removed with the object.
struct ContentCopy {
  std::filesystem::path dir;
  ContentCopy() {
    char tmpl[] = "/tmp/rs-content-copy-XXXXXX";
    dir = ::mkdtemp(tmpl);
    std::filesystem::copy(RS_SOURCE_DIR "/content", dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  ~ContentCopy() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  ContentCopy(const ContentCopy&) = delete;
  ContentCopy& operator=(const ContentCopy&) = delete;

  // Appends one line to a file of the copy; returns its line number.
  int append(const std::string& file, const std::string& line) const {
    int n = 0;
    {
      std::ifstream in(dir / file);
      std::string l;
      while (std::getline(in, l)) ++n;
    }
    std::ofstream(dir / file, std::ios::app) << line << "\n";
    return n + 1;
  }
  void write(const std::string& file, const std::string& text) const {
    std::ofstream(dir / file, std::ios::binary) << text;
  }
};

}  // namespace rs::test
