// Engine log: everything goes to stderr, one line per call.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace rs::plat {

enum class LogLevel { Info, Warn, Error };

void logLine(LogLevel level, std::string_view text);

// Builds the line from any streamable parts: logInfo("loaded ", n, " glyphs").
template <class... Parts>
void logInfo(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  logLine(LogLevel::Info, out.str());
}
template <class... Parts>
void logWarn(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  logLine(LogLevel::Warn, out.str());
}
template <class... Parts>
void logError(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  logLine(LogLevel::Error, out.str());
}

// Tests capture the log to assert on what was (or was not) written.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::string text() const;
  bool contains(std::string_view needle) const { return text().find(needle) != std::string::npos; }
};

}  // namespace rs::plat
