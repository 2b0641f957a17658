/*
 * Writes each log line to stderr and, while at least one LogCapture lives, also to one shared
 * buffer, with a single mutex over both.
 */
#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace rs::plat {

namespace {
std::mutex gLogMutex;
int gCaptures = 0;
std::string gCaptured;
}  // namespace

void logLine(LogLevel level, std::string_view text) {
  const char* tag = level == LogLevel::Error ? "E " : level == LogLevel::Warn ? "W " : "I ";
  std::lock_guard<std::mutex> lock(gLogMutex);
  std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
  if (gCaptures > 0) {
    gCaptured.append(tag).append(text).push_back('\n');
  }
}

LogCapture::LogCapture() {
  std::lock_guard<std::mutex> lock(gLogMutex);
  // Only the first of several overlapping captures empties the buffer, so a later one also sees
  // lines logged before it began.
  if (gCaptures++ == 0) gCaptured.clear();
}

LogCapture::~LogCapture() {
  std::lock_guard<std::mutex> lock(gLogMutex);
  --gCaptures;
}

std::string LogCapture::text() const {
  std::lock_guard<std::mutex> lock(gLogMutex);
  return gCaptured;
}

}  // namespace rs::plat
