// The table reader behind every content file (see Content.h for the line format): rows
// read by column name, with the file and line of the first fault. Internal to the loaders.
#pragma once

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "wire/Utf8.h"

namespace rs::content {

struct RowError : std::runtime_error {
  std::string file;
  int line;
  RowError(std::string f, int l, const std::string& what) : std::runtime_error(what), file(std::move(f)), line(l) {}
};

// The client reads texts with a signed 16-bit byte count.
inline constexpr size_t kMaxText = 32767;

// One row of a table file, read by column name.
class Row {
 public:
  Row(const std::string& file, int line, const std::vector<std::string>& header, std::vector<std::string> cells)
      : file_(file), line_(line), header_(header), cells_(std::move(cells)) {}

  int line() const { return line_; }
  [[noreturn]] void fail(const std::string& what) const { throw RowError(file_, line_, what); }

  const std::string& raw(const char* column) const {
    for (size_t i = 0; i < header_.size(); ++i)
      if (header_[i] == column) return cells_[i];
    fail(std::string("no column ") + column);
  }
  std::string text(const char* column, bool allowEmpty = false) const {
    const std::string& s = raw(column);
    if (s.empty() && !allowEmpty) fail(std::string(column) + ": empty");
    if (s.size() > kMaxText) fail(std::string(column) + ": longer than 32767 bytes");
    if (!utf8::valid(s)) fail(std::string(column) + ": not valid UTF-8");
    return s;
  }
  template <class T>
  T number(const char* column, int64_t lo = std::numeric_limits<T>::min(),
           int64_t hi = std::numeric_limits<T>::max()) const {
    return parseNumber<T>(raw(column), column, lo, hi);
  }
  template <class T>
  T parseNumber(const std::string& s, const std::string& what, int64_t lo, int64_t hi) const {
    int64_t v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || p != end) fail(what + ": not a whole number: \"" + s + "\"");
    if (v < lo || v > hi)
      fail(what + ": " + std::to_string(v) + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<T>(v);
  }

 private:
  const std::string& file_;
  int line_;
  const std::vector<std::string>& header_;
  std::vector<std::string> cells_;
};

// Every piece between separators, empty ones included ("a,,b" gives three).
inline std::vector<std::string> splitOn(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// Reads `name` from `dir`, checks its header and hands every row to `each`.
template <class F>
void readTable(const std::filesystem::path& dir, const std::string& name, const std::vector<std::string>& columns,
               F&& each) {
  std::ifstream in(dir / name, std::ios::binary);
  if (!in) throw RowError(name, 0, "cannot open " + (dir / name).string());
  std::string line;
  std::vector<std::string> header;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto cells = splitOn(line, '\t');
    if (header.empty()) {
      if (cells != columns) {
        std::string want;
        for (const auto& c : columns) want += (want.empty() ? "" : " ") + c;
        throw RowError(name, number, "header must name the columns: " + want);
      }
      header = std::move(cells);
      continue;
    }
    if (cells.size() != header.size())
      throw RowError(name, number, std::to_string(cells.size()) + " columns, expected " +
                                       std::to_string(header.size()) + " (tab-separated)");
    each(Row(name, number, header, std::move(cells)));
  }
  if (header.empty()) throw RowError(name, number, "no header line");
}

}  // namespace rs::content
