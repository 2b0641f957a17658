// Message and binary codec, and the pure framing layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "base/ClientInstance.h"
#include "store/DataStreams.h"
#include "wire/Framing.h"
#include "wire/Message.h"
#include "store/MyStream.h"
#include "wire/NinjaUtil.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "../support/Bytes.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

using Bytes = std::vector<int8_t>;

// B lets the tables use unsigned hex. Written straight into a Bytes brace list, 0xFF would be
// rejected as a narrowing conversion from int to int8_t. Here it becomes the byte -1.
constexpr auto B = &test::signedBytes;  // short, for the tables

// Turns bytes into text such as "FF FE", so that a failed comparison shows the bytes in the same
// form as the specification examples below.
std::string hex(std::span<const int8_t> b) {
  std::string s;
  // Room for two hex digits, the space and the terminating zero that snprintf adds.
  char tmp[4];
  for (int8_t x : b) {
    // The step through uint8_t stops sign extension. Converted directly, -2 would become FFFFFFFE,
    // print as eight digits and be cut to fit tmp. With it the result is "FE".
    std::snprintf(tmp, sizeof tmp, "%02X ", static_cast<unsigned>(static_cast<uint8_t>(x)));
    s += tmp;
  }
  // Drops the space after the last byte. The guard is needed because pop_back on an empty string
  // is undefined; empty input gives "".
  if (!s.empty()) s.pop_back();
  return s;
}

// ---------------------------------------------------------------- the reader table

struct ReadCase {
  const char* name;
  Bytes input;
  // Returns the value as text, so that readers with different result types can share one table. It
  // may also call several methods in a row, as the mark/reset row does.
  std::function<std::string(myReader&)> read;
  std::string expected;
  // Expected posRead after the call. It catches a reader that returns the right value but consumes
  // the wrong number of bytes.
  int posAfter;
};

// The branches must be `if constexpr`: the ones not taken are discarded, and std::to_string has no
// overload for std::string. Strings are put in quotes, so an empty result shows as "" instead of
// nothing.
template <class T>
std::string str(T v) {
  if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
  else if constexpr (std::is_same_v<T, std::string>) return "\"" + v + "\"";
  else return std::to_string(v);
}

// Built on the first call and kept for the whole run. That matters because the readers only look
// at the input vectors stored in the table.
const std::vector<ReadCase>& readCases() {
  // Some rows pin rules that the method names do not suggest. A bool is true only for a positive
  // signed byte: 02 and 7F are true, FF (-1) and 80 (-128) are false. readDouble takes a four-byte
  // integer. In malformed text C3 28 FF, the 28 survives as "(" between two replacement
  // characters, while the surrogate ED A0 80 becomes a single one. The readInt3Byte row reads
  // through its own Message and copies the cursor back into r, so the position check still
  // applies.
  static const std::vector<ReadCase> cases = {
      {"readBool 01", B({0x01}), [](myReader& r) { return str(r.readBool()); }, "true", 1},
      {"readBool 02", B({0x02}), [](myReader& r) { return str(r.readBool()); }, "true", 1},
      {"readBool 7F", B({0x7F}), [](myReader& r) { return str(r.readBoolean()); }, "true", 1},
      {"readBool 00", B({0x00}), [](myReader& r) { return str(r.readBool()); }, "false", 1},
      {"readBool FF", B({0xFF}), [](myReader& r) { return str(r.readBool()); }, "false", 1},
      {"readBool 80", B({0x80}), [](myReader& r) { return str(r.readBoolean()); }, "false", 1},
      {"readSByte FF", B({0xFF}), [](myReader& r) { return str(int(r.readSByte())); }, "-1", 1},
      {"readByte 80", B({0x80}), [](myReader& r) { return str(int(r.readByte())); }, "-128", 1},
      {"readUnsignedByte FF", B({0xFF}), [](myReader& r) { return str(r.readUnsignedByte()); }, "255", 1},
      {"readShort FF FE", B({0xFF, 0xFE}), [](myReader& r) { return str(int(r.readShort())); }, "-2", 2},
      {"readUnsignedShort FF FE", B({0xFF, 0xFE}), [](myReader& r) { return str(r.readUnsignedShort()); }, "65534", 2},
      {"readInt", B({0x12, 0x34, 0x56, 0x78}), [](myReader& r) { return str(r.readInt()); }, "305419896", 4},
      {"readInt negative", B({0xFF, 0xFF, 0xFF, 0xFE}), [](myReader& r) { return str(r.readInt()); }, "-2", 4},
      {"readLong", B({0x80, 0, 0, 0, 0, 0, 0, 0}), [](myReader& r) { return str(r.readLong()); }, "-9223372036854775808", 8},
      {"readLong 2^32", B({0, 0, 0, 1, 0, 0, 0, 0}), [](myReader& r) { return str(r.readLong()); }, "4294967296", 8},
      {"readDouble is int32", B({0xFF, 0xFF, 0xFF, 0xFB}), [](myReader& r) { return str(int(r.readDouble())); }, "-5", 4},
      {"readStatLong", B({0, 0, 0, 2, 0, 0, 0, 0}), [](myReader& r) { return str(int64_t(r.readStatLong())); }, "8589934592", 8},
      {"readIntToLongDQT", B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), [](myReader& r) { return str(int64_t(r.readIntToLongDQT())); }, "-1", 8},
      {"DefShotToLong", B({0, 0, 0, 0, 0, 0, 1, 0}), [](myReader& r) { return str(r.DefShotToLong()); }, "256", 8},
      {"readShortOptionTemp", B({0xC8}), [](myReader& r) { return str(int(r.readShortOptionTemp())); }, "200", 1},
      {"ReadParamDQT", B({0, 0, 1, 0}), [](myReader& r) { return str(r.ReadParamDQT()); }, "256", 4},
      {"readByteToInt", B({0, 0, 0, 7}), [](myReader& r) { return str(r.readByteToInt()); }, "7", 4},
      {"readUTF Tang", B({0x00, 0x05, 0x54, 0xC4, 0x83, 0x6E, 0x67}), [](myReader& r) { return str(r.readUTF()); }, "\"T\xC4\x83ng\"", 7},
      {"readUTF 00 00", B({0x00, 0x00, 0x41}), [](myReader& r) { return str(r.readUTF()); }, "\"\"", 2},
      {"readStringUTF", B({0x00, 0x02, 0x68, 0x69}), [](myReader& r) { return str(r.readStringUTF()); }, "\"hi\"", 4},
      {"readUTF malformed", B({0x00, 0x03, 0xC3, 0x28, 0xFF}), [](myReader& r) { return str(r.readUTF()); }, "\"\xEF\xBF\xBD(\xEF\xBF\xBD\"", 5},
      {"readUTF surrogate", B({0x00, 0x03, 0xED, 0xA0, 0x80}), [](myReader& r) { return str(r.readUTF()); }, "\"\xEF\xBF\xBD\"", 5},
      {"readInt3Byte is 4 bytes", B({0, 0, 1, 2, 9}), [](myReader& r) { Message m(int8_t{1}, Bytes{0, 0, 1, 2, 9}); int v = m.readInt3Byte(); r.posRead = m.reader().posRead; return str(v); }, "258", 4},
      {"available", B({1, 2, 3}), [](myReader& r) { r.readSByte(); return str(r.available()); }, "2", 1},
      {"mark/reset", B({1, 2, 3}), [](myReader& r) { r.readSByte(); r.mark(0); r.readShort(); r.reset(); return str(int(r.readSByte())); }, "2", 2},
      {"convertSbyteToByte", B({}), [](myReader&) { return str(myReader::convertSbyteToByte(-1)); }, "255", 0},
  };
  return cases;
}

TEST(Codec, ReaderTable) {
  for (const ReadCase& c : readCases()) {
    SCOPED_TRACE(c.name);
    // A new reader for each row, so neither the cursor nor a failure carries over to the next one.
    myReader r(c.input);
    std::string got;
    // ASSERT leaves the test body, so a reader that throws ends the table at that row; the trace
    // names it.
    ASSERT_NO_THROW(got = c.read(r));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(r.posRead, c.posAfter);
  }
}

// Compares addresses, not contents. Since the reader only views the bytes, the caller must keep
// the vector alive and must not resize it while reading. A Message owns its payload, and its
// reader views that payload.
TEST(Codec, ReaderDoesNotCopy) {
  Bytes data = B({1, 2});
  myReader r(data);
  EXPECT_EQ(r.buffer.data(), data.data());
  Message m(int8_t{3}, B({4, 5, 6}));
  EXPECT_EQ(m.reader().buffer.data(), m.payload().data());
  EXPECT_EQ(m.reader().available(), 3);
}

// Reading past the end: the exact text, posRead at the length, for every reader.
TEST(Codec, ExhaustedReader) {
  // name, reader, bytes it needs
  const std::vector<std::tuple<const char*, std::function<void(myReader&)>, int>> reads = {
      {"readSByte", [](myReader& r) { r.readSByte(); }, 1},
      {"readUnsignedByte", [](myReader& r) { r.readUnsignedByte(); }, 1},
      {"readBool", [](myReader& r) { r.readBool(); }, 1},
      {"readShort", [](myReader& r) { r.readShort(); }, 2},
      {"readUnsignedShort", [](myReader& r) { r.readUnsignedShort(); }, 2},
      {"readInt", [](myReader& r) { r.readInt(); }, 4},
      {"readLong", [](myReader& r) { r.readLong(); }, 8},
      {"readUTF", [](myReader& r) { r.readUTF(); }, 2},
      {"readDouble", [](myReader& r) { r.readDouble(); }, 4},
      {"readShortOptionTemp", [](myReader& r) { r.readShortOptionTemp(); }, 1},
  };
  for (const auto& [name, read, need] : reads) {
    SCOPED_TRACE(name);
    // Tries each shortage, not just empty input: readLong runs with 0 to 7 bytes. For readUTF the
    // need is 2, so here it is the length itself that is missing or cut.
    for (int have = 0; have < need; ++have) {
      const Bytes input(static_cast<size_t>(have), 0x01);
      myReader r(input);
      try {
        read(r);
        ADD_FAILURE() << "no error";
      } catch (const ReadError& e) {
        // Compares the whole text, including the leading and trailing spaces.
        EXPECT_STREQ(e.what(), " loi doc sbyte eof ");
      }
      // A failed read still uses up what was there: readInt with three bytes left ends at position
      // 3, not back at 0.
      EXPECT_EQ(r.posRead, static_cast<int>(input.size()));
    }
  }
  // A string whose count runs past the data.
  Bytes s = B({0x00, 0x05, 0x41});
  // The count says five bytes but one follows. The cursor ends at 3: two count bytes and the
  // single text byte.
  myReader r(s);
  EXPECT_THROW(r.readUTF(), ReadError);
  EXPECT_EQ(r.posRead, 3);
  // The reader stays exhausted.
  EXPECT_THROW(r.readSByte(), ReadError);
  EXPECT_EQ(r.posRead, 3);
}

// The string count is a signed 16-bit number: 80 00 is -32768 and FF FF is -1. Both must raise the
// error, and must not be taken as large lengths or as an empty string.
TEST(Codec, ReadUtfNegativeCountThrows) {
  Bytes data = B({0x80, 0x00, 0x41});
  myReader r(data);
  EXPECT_THROW(r.readUTF(), ReadError);
  Bytes data2 = B({0xFF, 0xFF});
  myReader r2(data2);
  EXPECT_THROW(r2.readUTF(), ReadError);
}

// The checked readers agree with the throwing ones on good data and fail without throwing:
// nullopt, posRead at the end, and every later checked read fails too.
TEST(Codec, CheckedReadersMatchTheThrowingOnesAndFailSticky) {
  // In order: FF as signed byte, 80 as unsigned byte, 02 as bool, FF FE as short, 12 34 56 78 as
  // int, eight bytes holding 2^32, a malformed three-byte text, the text "hi", and two raw bytes.
  const Bytes good = B({0xFF, 0x80, 0x02, 0xFF, 0xFE, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 1, 0, 0, 0, 0,
                        0x00, 0x03, 0xC3, 0x28, 0xFF, 0x00, 0x02, 0x68, 0x69, 7, 8});
  // Two readers over the same bytes, each with its own cursor. They must be advanced in step, or
  // the later comparisons would look at different fields.
  myReader t(good), c(good);
  // The checked reader returns an optional. An empty one never equals a plain value, so a failed
  // read also fails the comparison.
  EXPECT_EQ(c.tryReadSByte(), t.readSByte());
  EXPECT_EQ(c.tryReadUnsignedByte(), t.readUnsignedByte());
  EXPECT_EQ(c.tryReadBool(), t.readBool());
  EXPECT_EQ(c.tryReadShort(), int16_t{-2});
  // Only c has read FF FE so far. Moving it back to t's position lets both read the same two bytes
  // again, now as unsigned 65534.
  c.posRead = t.posRead;
  EXPECT_EQ(c.tryReadUnsignedShort(), t.readUnsignedShort());
  EXPECT_EQ(c.tryReadInt(), t.readInt());
  EXPECT_EQ(c.tryReadLong(), t.readLong());
  EXPECT_EQ(c.tryReadUTF(), t.readUTF());  // malformed bytes replaced alike
  EXPECT_EQ(c.tryReadUTFBytes(), std::optional<std::string_view>("hi"));
  // Moves t past "hi", which c has just read as raw text bytes, so that both stand at the last two
  // bytes.
  t.readUTF();
  const auto two = c.tryReadBytes(2);
  ASSERT_TRUE(two);
  EXPECT_EQ(hex(*two), hex(t.readBytes(2)));
  EXPECT_EQ(c.posRead, t.posRead);
  EXPECT_FALSE(c.failed());

  // name, where the read starts in 80 00 41, the read
  const std::vector<std::tuple<const char*, int, std::function<bool(myReader&)>>> reads = {
      {"tryReadShort at the last byte", 2, [](myReader& r) { return r.tryReadShort().has_value(); }},
      {"tryReadInt", 0, [](myReader& r) { return r.tryReadInt().has_value(); }},
      {"tryReadLong", 0, [](myReader& r) { return r.tryReadLong().has_value(); }},
      {"tryReadUTF past the data", 1, [](myReader& r) { return r.tryReadUTF().has_value(); }},
      {"tryReadUTFBytes negative count", 0, [](myReader& r) { return r.tryReadUTFBytes().has_value(); }},
      {"tryReadBytes(-1)", 0, [](myReader& r) { return r.tryReadBytes(-1).has_value(); }},
      {"tryReadBytes(4)", 0, [](myReader& r) { return r.tryReadBytes(4).has_value(); }},
  };
  const Bytes three = B({0x80, 0x00, 0x41});
  // The start position selects the failure within 80 00 41. From 0 the string count is negative;
  // from 1 it is 00 41, or 65, with no text behind it; from 2 a short has only one byte left.
  for (const auto& [name, start, read] : reads) {
    SCOPED_TRACE(name);
    myReader r(three);
    r.posRead = start;
    bool ok = true;
    ASSERT_NO_THROW(ok = read(r));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.posRead, 3);
    // Gives the reader bytes to read again. The next read must fail because of the remembered
    // failure, not because the data has run out.
    r.posRead = 0;
    EXPECT_FALSE(r.tryReadSByte());  // sticky
  }
  myReader r(three);
  EXPECT_FALSE(r.tryReadLong());
  // Close also clears the failure flag, so a later failed() does not report the earlier read.
  r.Close();
  EXPECT_FALSE(r.failed());
}

// The three bulk reads treat a shortage differently. readFully takes everything or nothing and
// stays silent, read(span) stores what is left and then throws, and read(dst, offset, count)
// checks the destination before touching the source.
TEST(Codec, ReadArrays) {
  Bytes data = B({1, 2, 3, 4, 5, 6, 7, 8, 9});
  {
    myReader r(data);
    Bytes ten(10, 0);
    r.readFully(ten);  // 9 left: reads nothing, reports nothing
    EXPECT_EQ(r.posRead, 0);
    EXPECT_EQ(ten, Bytes(10, 0));
    Bytes nine(9, 0);
    r.readFully(nine);
    EXPECT_EQ(nine, data);
    EXPECT_EQ(r.posRead, 9);
    // An empty destination is accepted even at the end of the data and leaves the cursor alone.
    Bytes none;
    r.readFully(none);
    EXPECT_EQ(r.posRead, 9);
  }
  {
    myReader r(data);
    Bytes four(4, 0);
    EXPECT_EQ(r.read(four), 4);
    EXPECT_EQ(four, B({1, 2, 3, 4}));
    EXPECT_EQ(r.read(std::span<int8_t>()), 0);
    Bytes six(6, 0);
    EXPECT_THROW(r.read(six), ReadError);  // 5 left: stored, then eof
    // The five remaining bytes were stored before the error, and the sixth slot keeps its old
    // zero. A caller that catches the error therefore has a partly filled array.
    EXPECT_EQ(six, B({5, 6, 7, 8, 9, 0}));
    EXPECT_EQ(r.posRead, 9);
  }
  {
    myReader r(data);
    Bytes dst(5, 0);
    // The offset applies to the destination, not to the source: the first three source bytes land
    // in slots 1 to 3.
    r.read(dst, 1, 3);
    EXPECT_EQ(dst, B({0, 1, 2, 3, 0}));
    r.read(dst, 0, 0);  // count < 1: nothing
    r.read(std::span<int8_t>(), 0, 3);
    EXPECT_EQ(r.posRead, 3);
    // Past the caller's array: refused before anything is read.
    EXPECT_THROW(r.read(dst, 3, 3), std::out_of_range);
    // The previous call fails because 3 + 3 is more than 5. This one has a negative offset, and
    // the next one an offset that is itself beyond the five slots.
    EXPECT_THROW(r.read(dst, -1, 2), std::out_of_range);
    EXPECT_THROW(r.read(dst, 6, 1), std::out_of_range);
    // After the three refusals both the cursor and the destination are as before, so a caller can
    // go on reading.
    EXPECT_EQ(r.posRead, 3);
    EXPECT_EQ(dst, B({0, 1, 2, 3, 0}));
  }
  {
    myReader r(data);
    // A closed reader behaves like an exhausted one: nothing available, and a read gives the usual
    // ReadError.
    r.Close();
    EXPECT_EQ(r.available(), 0);
    EXPECT_THROW(r.readSByte(), ReadError);
  }
}

// ---------------------------------------------------------------- the writer table

struct WriteCase {
  const char* name;
  std::function<void(myWriter&)> write;
  // Leaving this empty has a second meaning: the test then expects getData() to return no value at
  // all.
  Bytes expected;
};

TEST(Codec, WriterTable) {
  // Narrowing keeps the low bits: 70000 is 0x11170, so writeShort stores 11 70. writeChar writes a
  // zero byte and then the low 8 bits, so 0x1E41 comes out as 00 41. Calls with a count below 1 or
  // an empty source write nothing.
  const std::vector<WriteCase> cases = {
      {"writeSByte", [](myWriter& w) { w.writeSByte(-2); }, B({0xFE})},
      {"writeByte low 8 bits", [](myWriter& w) { w.writeByte(0x1234); }, B({0x34})},
      {"writeUnsignedByte", [](myWriter& w) { w.writeUnsignedByte(200); }, B({0xC8})},
      {"writeBoolean", [](myWriter& w) { w.writeBoolean(true); w.writeBoolean(false); }, B({1, 0})},
      {"writeShort", [](myWriter& w) { w.writeShort(-2); }, B({0xFF, 0xFE})},
      {"writeShort 70000 keeps low 16 bits", [](myWriter& w) { w.writeShort(70000); }, B({0x11, 0x70})},
      {"writeInt", [](myWriter& w) { w.writeInt(0x12345678); }, B({0x12, 0x34, 0x56, 0x78})},
      {"writeInt negative", [](myWriter& w) { w.writeInt(-2); }, B({0xFF, 0xFF, 0xFF, 0xFE})},
      {"writeUTF Tang", [](myWriter& w) { w.writeUTF("T\xC4\x83ng"); }, B({0x00, 0x05, 0x54, 0xC4, 0x83, 0x6E, 0x67})},
      {"writeUTF empty", [](myWriter& w) { w.writeUTF(""); }, B({0x00, 0x00})},
      {"writeChar A", [](myWriter& w) { w.writeChar('A'); }, B({0x00, 0x41})},
      {"writeChar low 8 bits", [](myWriter& w) { w.writeChar(0x1E41); }, B({0x00, 0x41})},
      {"write array", [](myWriter& w) { w.write(B({1, 2, 3})); }, B({1, 2, 3})},
      {"writeSByte array", [](myWriter& w) { w.writeSByte(B({4, 5})); }, B({4, 5})},
      {"write offset count", [](myWriter& w) { w.write(B({1, 2, 3, 4}), 1, 2); }, B({2, 3})},
      {"write count < 1", [](myWriter& w) { w.write(B({1, 2}), 0, 0); w.write(Bytes{}, 0, 3); }, B({})},
      {"writeSByteUncheck", [](myWriter& w) { w.writeSByteUncheck(9); }, B({9})},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    myWriter w;
    c.write(w);
    EXPECT_EQ(hex(w.view()), hex(c.expected));
    auto data = w.getData();
    // "Nothing written" is an empty optional, not an empty vector. An empty string is different:
    // its two length bytes count as data.
    if (c.expected.empty()) {
      EXPECT_FALSE(data.has_value());
    } else {
      ASSERT_TRUE(data.has_value());
      EXPECT_EQ(*data, c.expected);
    }
  }
}

// Follows the capacity rule. When posWrite + n exceeds lenght, lenght grows by n + 1024; a write
// that fits exactly does not grow the buffer.
TEST(Codec, WriterGrowth) {
  myWriter w;
  EXPECT_EQ(w.lenght, 2048);
  // The write at i = 2048 finds the buffer full and takes it to 3073, which is enough for the
  // remaining bytes.
  for (int i = 0; i < 3000; ++i) w.writeSByte(static_cast<int8_t>(i));
  EXPECT_EQ(w.posWrite, 3000);
  EXPECT_EQ(w.lenght, 2048 + 1 + 1024);  // grown once, by n + 1024
  auto data = w.getData();
  ASSERT_TRUE(data);
  ASSERT_EQ(data->size(), 3000u);
  // Checks the bytes on both sides of the growth point, so content lost while moving to the larger
  // buffer would show.
  for (int i = 0; i < 3000; ++i) ASSERT_EQ((*data)[i], static_cast<int8_t>(i));

  myWriter small(4);
  small.writeInt(1);
  // Four bytes into a capacity of four: 0 + 4 is not greater than 4, so nothing grows.
  EXPECT_EQ(small.lenght, 4);
  small.writeShort(2);  // 4 + 2 > 4: 4 + 2 + 1024
  EXPECT_EQ(small.lenght, 4 + 2 + 1024);
  Bytes big(5000, 7);
  small.write(big);  // 6 + 5000 > 1030: 1030 + 5000 + 1024
  EXPECT_EQ(small.lenght, 1030 + 5000 + 1024);
  EXPECT_EQ(small.posWrite, 5006);

  // writeSByteUncheck never writes past the buffer.
  myWriter none(0);
  none.writeSByteUncheck(1);
  none.writeSByteUncheck(2);
  EXPECT_EQ(hex(none.view()), "01 02");

  // Close drops the buffer; the writer still works afterwards.
  w.Close();
  EXPECT_FALSE(w.getData());
  w.writeByte(5);
  // Only the new byte is there, so Close also put the write position back to the start.
  EXPECT_EQ(hex(w.view()), "05");

  // write(data, offset, count) past the source array is refused.
  myWriter x;
  // Offset 1 plus count 2 goes past the two source bytes. The check comes before writing, hence
  // posWrite stays 0.
  EXPECT_THROW(x.write(B({1, 2}), 1, 2), std::out_of_range);
  EXPECT_EQ(x.posWrite, 0);
}

TEST(Codec, Utf8RoundTrip) {
  myWriter w;
  // The accented texts have more bytes than characters, so a length counted in characters would
  // break them. The last one has 32767 bytes, the largest count a signed 16-bit field can hold.
  const std::string texts[] = {"", "a", "Tăng cấp", "Người chơi đã rời khỏi", std::string(32767, 'x')};
  // All the texts go into one buffer back to back, so a wrong length in one would shift the ones
  // after it.
  for (const auto& t : texts) EXPECT_TRUE(w.tryWriteUTF(t));
  // The copy needs a name of its own, because the reader below only views it.
  auto data = *w.getData();
  myReader r(data);
  for (const auto& t : texts) EXPECT_EQ(r.readUTF(), t);
  EXPECT_EQ(r.available(), 0);

  // A text the reader would refuse is not written by the checked writer.
  myWriter big;
  // A length of 32768 would be stored as 80 00, which readUTF takes as -32768 and refuses. The
  // checked writer returns false and leaves out even the length bytes.
  EXPECT_FALSE(big.tryWriteUTF(std::string(32768, 'x')));
  EXPECT_EQ(big.posWrite, 0);
}

// ---------------------------------------------------------------- Message, NinjaUtil

TEST(Codec, MessageConstructors) {
  // 0x1FF keeps its low 8 bits, FF, which is -1 as a signed command.
  Message a(0x1FF);  // low 8 bits
  EXPECT_EQ(a.command, -1);
  Message b(-27);
  EXPECT_EQ(b.command, -27);
  EXPECT_FALSE(b.getData().has_value());
  EXPECT_TRUE(b.writtenBytes().empty());
  b.writer().writeShort(3);
  ASSERT_TRUE(b.getData());
  EXPECT_EQ(*b.getData(), B({0, 3}));
  Message c(int8_t{66});
  EXPECT_EQ(c.command, 66);
  EXPECT_EQ(c.reader().available(), 0);
  // A message built without a payload still has a usable reader. It is simply empty, so reading
  // gives the ordinary end error.
  EXPECT_THROW(c.reader().readSByte(), ReadError);

  Bytes payload = B({0, 0, 0, 5});
  // The address is taken before the move, since the moved-from vector can no longer be asked for
  // it.
  const int8_t* where = payload.data();
  Message d(int8_t{-32}, std::move(payload));
  EXPECT_EQ(d.payload().data(), where);  // moved, not copied
  EXPECT_EQ(d.reader().readInt(), 5);
  // getData() reports what went through the writer. A received payload does not show up there.
  EXPECT_FALSE(d.getData());  // nothing written
  d.cleanup();
}

// The overload taking a Message reads a four-byte length and gives no array for 1 or for a
// negative value. In those cases it has consumed only the length, so the bytes after it can still
// be read.
TEST(Codec, ByteArrayFromMessage) {
  {
    Message m(int8_t{1}, B({0x00, 0x00, 0x00, 0x01, 0x2A}));
    EXPECT_FALSE(NinjaUtil::readByteArray(m).has_value());
    EXPECT_EQ(m.reader().posRead, 4);
    // The byte after the length 1 was left in place for the caller.
    EXPECT_EQ(m.reader().readSByte(), 0x2A);
  }
  {
    Message m(int8_t{1}, B({0xFF, 0xFF, 0xFF, 0xFF, 0x2A}));  // -1
    EXPECT_FALSE(NinjaUtil::readByteArray(m).has_value());
    EXPECT_EQ(m.reader().available(), 1);
  }
  {
    Message m(int8_t{1}, B({0x00, 0x00, 0x00, 0x02, 0x2A, 0x2B, 0x2C}));
    auto a = NinjaUtil::readByteArray(m);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, B({0x2A, 0x2B}));
    EXPECT_EQ(m.reader().available(), 1);
  }
  {
    // A length beyond the data: the eof error propagates; nothing huge is allocated.
    Message m(int8_t{1}, B({0x7F, 0xFF, 0xFF, 0xFF, 0x2A}));
    EXPECT_THROW(NinjaUtil::readByteArray(m), ReadError);
    // All five bytes are used up: four for the length, and the single data byte before the end was
    // hit.
    EXPECT_EQ(m.reader().posRead, 5);
  }
}

// The overload taking a myReader has other rules. Length 1 gives a one-byte array, length 0 gives
// an empty array that is present, and failures are logged and returned as no value instead of
// being thrown.
TEST(Codec, ByteArrayFromReader) {
  {
    Bytes d = B({0x00, 0x00, 0x00, 0x01, 0x2A});
    myReader r(d);
    auto a = NinjaUtil::readByteArray(r);  // always reads the bytes, even for length 1
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, B({0x2A}));
  }
  {
    Bytes d = B({0x00, 0x00, 0x00, 0x00});
    myReader r(d);
    auto a = NinjaUtil::readByteArray(r);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->empty());
  }
  // Three ways to fail: five bytes promised with one there, the length itself cut after two bytes,
  // and a length of -2.
  for (const Bytes& d : {B({0x00, 0x00, 0x00, 0x05, 0x01}), B({0x00, 0x00}), B({0xFF, 0xFF, 0xFF, 0xFE, 1, 2})}) {
    // A new capture in each pass, so the message found below belongs to this input and not to an
    // earlier one.
    plat::LogCapture log;
    myReader r(d);
    EXPECT_FALSE(NinjaUtil::readByteArray(r).has_value());
    EXPECT_TRUE(log.contains("LOI DOC readByteArray dos  NINJAUTIL")) << log.text();
  }
}

// ---------------------------------------------------------------- streams

TEST(Codec, DataStreams) {
  DataOutputStream out;
  EXPECT_FALSE(out.toByteArray().has_value());
  out.writeByte(200);
  out.writeShort(-3);
  out.writeUTF("Tăng");
  Bytes bytes = *out.toByteArray();
  DataInputStream in(bytes);
  EXPECT_EQ(in.available(), static_cast<int>(bytes.size()));
  // read() returns the byte as unsigned, so C8 comes back as 200 and not -56.
  EXPECT_EQ(in.read(), 200);
  EXPECT_EQ(in.readShort(), -3);
  EXPECT_EQ(in.readUTF(), "Tăng");
  EXPECT_EQ(in.available(), 0);
  // The end of the data is reported by an exception, not by a special return value.
  EXPECT_THROW(in.read(), ReadError);

  // The vector is a temporary that is gone after this statement, so the stream has to hold the
  // bytes itself.
  DataInputStream owned(Bytes{0x01, 0x7F});
  EXPECT_EQ(owned.readUnsignedByte(), 1);
  EXPECT_EQ(owned.readByte(), 127);
  owned.close();
  EXPECT_EQ(owned.available(), 0);
}

// Gives each test a private asset directory holding one resource, res/map/3. The asset directory
// is a process-wide setting, so the old value is saved first and put back afterwards.
class AssetDirFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = plat::assetDir();
    // The object's address and the seed go into the name, so that fixtures are unlikely to share a
    // directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("rs_net_codec_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir_ / "res" / "map");
    // The explicit length 4 is needed because the text starts with a zero byte and would otherwise
    // be taken as empty. The bytes 00 02 68 69 read as "hi". The stream is a temporary, so the
    // file is flushed and closed at the end of the statement.
    std::ofstream(dir_ / "res" / "map" / "3", std::ios::binary) << std::string("\x00\x02hi", 4);
    plat::setAssetDir(dir_);
  }
  void TearDown() override {
    // Put back before the directory is deleted, so the setting does not point at a path that no
    // longer exists.
    plat::setAssetDir(saved_);
    // With an error_code, remove_all reports a failed cleanup without throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path saved_, dir_;
};

TEST_F(AssetDirFixture, ResourcesAreCachedPerInstance) {
  // Two instances in one process. InstanceScope selects the current one, and S() then gives that
  // instance's own state, including its resource cache.
  test::MadeInstance first(0), second(1);
  {
    InstanceScope scope(first);
    auto s = MyStream::readFile("/map/3");  // "res" + "/map/3" -> <assets>/res/map/3
    ASSERT_TRUE(s);
    EXPECT_EQ(s->readUTF(), "hi");
    // The cache key is the full resource name with "res" in front, not the shorter name passed to
    // readFile.
    EXPECT_EQ(DataInputStream::S().resourceDataCache.count("res/map/3"), 1u);
  }
  // With the file gone, a later successful read can only come from a cache.
  std::filesystem::remove(dir_ / "res" / "map" / "3");
  {
    InstanceScope scope(first);  // served from this instance's cache
    auto s = MyStream::readFile("/map/3");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->readUTF(), "hi");
  }
  {
    InstanceScope scope(second);  // the other instance has its own (empty) cache
    EXPECT_FALSE(MyStream::readFile("/map/3"));
    // The failed lookup left no entry behind in the second instance.
    EXPECT_TRUE(DataInputStream::S().resourceDataCache.empty());
  }
  {
    InstanceScope scope(first);
    try {
      // The constructor throws for a missing resource, while getResourceAsStream returns null for
      // the same name. Callers have to handle whichever form they use.
      DataInputStream missing(std::string("nosuch"));
      ADD_FAILURE() << "no error";
    } catch (const MissingResource& e) {
      EXPECT_STREQ(e.what(), "Missing resource: nosuch");
    }
    EXPECT_EQ(DataInputStream::getResourceAsStream("nosuch"), nullptr);
    EXPECT_EQ(DataInputStream::getResourceAsStream("../escape"), nullptr);
  }
}

TEST_F(AssetDirFixture, ResourcesWithoutAnInstanceAreNotCached) {
  // The precondition for this test: an instance still selected by an earlier test would make it
  // check the wrong case.
  ASSERT_EQ(ClientInstance::current(), nullptr);
  auto s = DataInputStream::getResourceAsStream("res/map/3");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->readUTF(), "hi");
  EXPECT_TRUE(MyStream::readFile("/map/3"));
  EXPECT_FALSE(MyStream::readFile("/map/4"));
}

// ---------------------------------------------------------------- framing

using namespace rs::net;

TEST(Framing, ChainAndScrambleTheSpecExample) {
  // Each output byte is the XOR of the input bytes up to that point: 01, then 01 ^ 02 = 03, then
  // 03 ^ 04 = 07.
  EXPECT_EQ(chainKey(B({0x01, 0x02, 0x04})), B({0x01, 0x03, 0x07}));
  EXPECT_EQ(chainKey(B({0x05})), B({0x05}));

  KeyMessage km;
  km.rawKey = B({0x01, 0x02, 0x04});
  km.host = "127.0.0.1";
  km.port = 14446;
  km.connect = true;
  // The message carries the raw key. The receiver does the chaining itself through chainedKey(),
  // as the key stream setup below shows.
  auto decoded = KeyMessage::decode(km.encode());
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->complete);
  EXPECT_EQ(decoded->rawKey, km.rawKey);
  EXPECT_EQ(decoded->host, "127.0.0.1");
  EXPECT_EQ(decoded->port, 14446);
  EXPECT_TRUE(decoded->connect);

  KeyStream ks;
  ks.setKey(decoded->chainedKey());
  EXPECT_EQ(ks.key(), B({0x01, 0x03, 0x07}));
  // Command 05 with no payload goes out as 04 03 07; the cursor wraps after the third byte.
  EXPECT_EQ(hex(encodeClientFrame(5, {}, &ks)), "04 03 07");
  // The three frame bytes used the three key bytes: 05 ^ 01, 00 ^ 03 and 00 ^ 07. The cursor is
  // therefore back at 0.
  EXPECT_EQ(ks.curW, 0);
  EXPECT_EQ(ks.curR, 0);  // the other direction untouched
  // Scrambling a zero returns the key byte itself, which shows that the next byte starts again at
  // key[0].
  EXPECT_EQ(ks.writeKey(int8_t{0}), 0x01);
  EXPECT_EQ(ks.curW, 1);
}

TEST(Framing, KeyRequestGoesOutUnscrambled) {
  // E5 is the key command as an unsigned byte, followed by a zero length. A null stream and a
  // stream without a key must give the same bytes.
  EXPECT_EQ(hex(encodeClientFrame(kKeyCommand, {}, nullptr)), "E5 00 00");
  KeyStream noKey;
  EXPECT_EQ(hex(encodeClientFrame(kKeyCommand, {}, &noKey)), "E5 00 00");
  // Before the key the payload is not written: the length is 00 00.
  EXPECT_EQ(hex(encodeClientFrame(7, B({1, 2}), nullptr)), "07 00 00");
  EXPECT_EQ(noKey.curW, 0);
}

TEST(Framing, KeyStreamRunsMatchBytes) {
  // Runs go in word-sized blocks over an expanded key: every key length, runs that start at
  // any cursor and cut blocks anywhere, in place and while copying.
  std::mt19937 rng(7);
  for (int len = 1; len <= kMaxKeyLength; ++len) {
    SCOPED_TRACE(len);
    Bytes key(static_cast<size_t>(len));
    for (auto& b : key) b = static_cast<int8_t>(rng());
    // a handles runs in place, c handles runs while copying, and b goes byte by byte as the
    // reference for both.
    KeyStream a, b, c;
    a.setKey(key);
    b.setKey(key);
    c.setKey(key);
    Bytes data(1000);
    for (auto& x : data) x = static_cast<int8_t>(rng());
    Bytes viaRun = data, viaCopy(data.size(), 0);
    size_t off = 0;
    while (off < viaRun.size()) {
      // n can be 0, so empty runs are covered as well. The min keeps the last run inside the data.
      const size_t n = std::min<size_t>(rng() % 300, viaRun.size() - off);
      a.readKey(std::span<int8_t>(viaRun.data() + off, n));
      c.readKeyCopy(std::span<const int8_t>(data.data() + off, n), viaCopy.data() + off);
      off += n;
    }
    // Must come after the loop above: it overwrites data, which readKeyCopy still needed as its
    // source.
    for (auto& x : data) x = b.readKey(x);
    ASSERT_EQ(viaRun, data);
    ASSERT_EQ(viaCopy, data);
    EXPECT_EQ(a.curR, b.curR);
    EXPECT_EQ(c.curR, b.curR);
    // The cursor is the number of bytes handled modulo the key length. For a key of 7 bytes, 1000
    // % 7 leaves it at 6.
    EXPECT_EQ(a.curR, 1000 % len);
    // The write stream in blocks matches it too, and leaves the read cursor alone.
    Bytes out(777, 0x33);
    a.writeKey(std::span<int8_t>(out));
    // The expected byte starts at key[0] although the read cursor has already moved, so the two
    // directions must keep separate cursors.
    for (int i = 0; i < 777; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], static_cast<int8_t>(0x33 ^ key[static_cast<size_t>(i % len)]));
    EXPECT_EQ(a.curW, 777 % len);
    EXPECT_EQ(a.curR, 1000 % len);
  }
  KeyStream none;
  const Bytes plain = B({1, 2, 3});
  Bytes copied(3, 0);
  none.readKeyCopy(plain, copied.data());  // no key: a plain copy
  EXPECT_EQ(copied, plain);
  KeyStream k;
  // Key lengths outside the accepted range, here 0 and 128, are refused.
  EXPECT_THROW(k.setKey({}), std::invalid_argument);
  EXPECT_THROW(k.setKey(Bytes(128, 1)), std::invalid_argument);
  EXPECT_EQ(k.readKey(int8_t{42}), 42);  // no key: unchanged
  k.setKey(B({9}));
  k.readKey(int8_t{0});
  k.writeKey(int8_t{0});
  k.clear();
  EXPECT_FALSE(k.hasKey());
  EXPECT_EQ(k.curR, 0);
  EXPECT_EQ(k.curW, 0);
}

TEST(Framing, ThreeByteLengthWithAScrambledStream) {
  // The chained key is 11 4B 88 80. Client and server each get their own stream, because a cursor
  // must follow one end of the connection only.
  const Bytes key = chainKey(B({0x11, 0x5A, 0xC3, 0x08}));
  KeyStream server, client;
  server.setKey(key);
  client.setKey(key);

  // The unscrambled header of command -32 with 256 payload bytes is E0 80 81 80.
  Bytes payload(256);
  for (int i = 0; i < 256; ++i) payload[i] = static_cast<int8_t>(i);
  // The length 256 is 00 01 00 with the lowest byte first, and adding 128 to each gives 80 81 80.
  // The header is thus four bytes, one more than usual.
  Bytes wire = encodeServerFrame(-32, payload, &server);
  ASSERT_EQ(wire.size(), 4u + 256u);
  KeyStream check;
  check.setKey(key);
  Bytes plain = wire;
  // XOR undoes itself, so a fresh stream with the same key, also starting at cursor 0, recovers
  // the plain frame.
  check.readKey(std::span<int8_t>(plain));
  EXPECT_EQ(hex(std::span<const int8_t>(plain).first(4)), "E0 80 81 80");

  // And built by hand: 80 81 80 scrambled by the stream is read as 256.
  KeyStream hand;
  hand.setKey(key);
  Bytes raw = B({0xE0, 0x80, 0x81, 0x80});
  raw.insert(raw.end(), payload.begin(), payload.end());
  // One run over header and payload together equals the encoder's output, so the cursor does not
  // restart between the two.
  hand.writeKey(std::span<int8_t>(raw));
  EXPECT_EQ(raw, wire);

  FrameDecoder dec(Direction::ServerToClient);
  dec.setKeyStream(&client);
  dec.feed(wire);
  auto f = dec.next();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->command, -32);
  EXPECT_EQ(f->payload, payload);
  EXPECT_FALSE(dec.next());
  EXPECT_TRUE(dec.atFrameBoundary());

  // The same command the other way is an ordinary 2-byte length.
  KeyStream c2s, s2c;
  c2s.setKey(key);
  s2c.setKey(key);
  // The direction decides the length format, not the command alone: the same -32 sent by the
  // client has a three-byte header.
  Bytes up = encodeClientFrame(-32, payload, &c2s);
  EXPECT_EQ(up.size(), 3u + 256u);
  FrameDecoder sdec(Direction::ClientToServer);
  sdec.setKeyStream(&s2c);
  sdec.feed(up);
  auto g = sdec.next();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->payload, payload);
}

TEST(Framing, LongLengthCommands) {
  // Goes through all 256 command values, so an extra entry in the set is noticed as well as a
  // missing one.
  for (int c = -128; c <= 127; ++c) {
    const bool expected = c == -87 || c == -74 || c == -67 || c == -66 || c == -32 || c == 11 || c == 66;
    EXPECT_EQ(isLongLengthCommand(static_cast<int8_t>(c)), expected) << c;
  }
  // 3-byte field: least significant first, each byte offset by 128.
  KeyStream zero;
  zero.setKey(B({0}));  // identity scrambling: the header is visible
  // 0x010203 has three different bytes, which makes the order visible: 03 02 01, each plus 128,
  // gives 83 82 81. The two-byte length below goes the other way, highest byte first.
  Bytes p(0x010203);
  Bytes w = encodeServerFrame(11, p, &zero);
  EXPECT_EQ(hex(std::span<const int8_t>(w).first(4)), "0B 83 82 81");
  Bytes s = encodeServerFrame(12, Bytes(0x0102), &zero);
  EXPECT_EQ(hex(std::span<const int8_t>(s).first(3)), "0C 01 02");
}

TEST(Framing, EncodersRefuseWhatTheLengthCannotCarry) {
  KeyStream ks;
  ks.setKey(B({3, 4}));
  // Starts with one byte because the encoders append. A refused frame must leave both this byte
  // and the key cursor untouched, or the stream would be out of step for the next frame.
  std::vector<int8_t> out = B({0x55});
  EXPECT_THROW(encodeClientFrame(1, Bytes(65536), &ks, out), std::length_error);
  EXPECT_THROW(encodeServerFrame(1, Bytes(65536), &ks, out), std::length_error);
  // One more than three bytes can express. The limit for a two-byte length is 65535, so the two
  // calls above are also one too large.
  EXPECT_THROW(encodeServerFrame(-32, Bytes(0x1000000), &ks, out), std::length_error);
  // A three-byte length cannot be sent without a key, however small the payload is.
  EXPECT_THROW(encodeServerFrame(-32, Bytes(3), nullptr, out), std::logic_error);
  EXPECT_EQ(out, B({0x55}));  // nothing appended
  EXPECT_EQ(ks.curW, 0);      // no key byte used
  EXPECT_NO_THROW(encodeClientFrame(1, Bytes(65535), &ks, out));
  EXPECT_NO_THROW(encodeServerFrame(-32, Bytes(0xFFFFFF), &ks, out));
  // The initial byte, then a frame with a 3-byte header and 65535 bytes, then one with a 4-byte
  // header and 0xFFFFFF bytes.
  EXPECT_EQ(out.size(), 1u + 3 + 65535 + 4 + 0xFFFFFF);
}

TEST(Framing, DecoderErrors) {
  {
    FrameDecoder dec(Direction::ServerToClient, 100);
    dec.feed(B({0x01, 0x00, 0x65}));  // length 101 > 100
    EXPECT_FALSE(dec.next());
    EXPECT_TRUE(dec.hasError());
    // The error text names the refused length.
    EXPECT_NE(dec.error().find("101"), std::string::npos);
    dec.feed(B({0x01, 0x00, 0x00}));
    EXPECT_FALSE(dec.next());  // sticky
    // reset() clears the error and the leftover bytes, so the next bytes fed are read as the start
    // of a new frame.
    dec.reset();
    EXPECT_FALSE(dec.hasError());
    dec.feed(B({0x01, 0x00, 0x01, 0x09}));
    auto f = dec.next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload, B({9}));
  }
  {
    FrameDecoder dec(Direction::ServerToClient);  // no key: a 3-byte length cannot be read
    dec.feed(B({0xE0, 0x80, 0x80, 0x80}));
    EXPECT_FALSE(dec.next());
    EXPECT_TRUE(dec.hasError());
  }
  {
    FrameDecoder dec(Direction::ClientToServer);  // client frames: always two length bytes
    dec.feed(B({0xE0, 0x00, 0x00}));
    auto f = dec.next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->command, -32);
    EXPECT_FALSE(dec.hasError());
  }
  {
    // A cap that a 3-byte length exceeds.
    KeyStream k;
    k.setKey(B({0}));
    FrameDecoder dec(Direction::ServerToClient);
    dec.setKeyStream(&k);
    dec.setMaxPayload(1000);
    // Each length byte loses its offset of 128: 80 84 80 becomes 0, 4, 0, and 4 * 256 = 1024 is
    // above the cap of 1000.
    dec.feed(B({0x42, 0x80, 0x84, 0x80}));  // 66, length 1024
    EXPECT_FALSE(dec.next());
    EXPECT_TRUE(dec.hasError());
  }
}

// Decoding has two levels of failure. Without a usable key there is no result; with a full key but
// a damaged tail the key is returned and complete is false.
TEST(Framing, MalformedKeyMessages) {
  EXPECT_FALSE(KeyMessage::decode({}));
  EXPECT_FALSE(KeyMessage::decode(B({0x00})));              // n = 0
  EXPECT_FALSE(KeyMessage::decode(B({0xFF, 1, 2})));        // n = -1
  EXPECT_FALSE(KeyMessage::decode(B({0x80})));              // n = -128
  EXPECT_FALSE(KeyMessage::decode(B({0x03, 1, 2})));        // fewer than n key bytes
  auto cut = KeyMessage::decode(B({0x02, 7, 8, 0x00, 0x05, 0x41}));  // key fine, host cut short
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->rawKey, B({7, 8}));
  EXPECT_FALSE(cut->complete);
  auto noTail = KeyMessage::decode(B({0x01, 7}));
  ASSERT_TRUE(noTail);
  EXPECT_FALSE(noTail->complete);
  // The parts are the count byte, 127 key bytes, an empty host (two length bytes), four port bytes
  // and the connect flag. 127 is the largest count a signed byte can hold.
  Bytes longest(1 + 127 + 2 + 4 + 1, 0);
  longest[0] = 127;
  auto l = KeyMessage::decode(longest);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->rawKey.size(), 127u);
  EXPECT_TRUE(l->complete);
  KeyMessage bad;
  // An empty key cannot be encoded, nor can the 128 bytes tried below, matching what decode
  // accepts.
  EXPECT_THROW(bad.encode(), std::invalid_argument);
  bad.rawKey = Bytes(128, 1);
  EXPECT_THROW(bad.encode(), std::invalid_argument);
  // Survives any bytes.
  std::mt19937 rng(3);
  for (int i = 0; i < 5000; ++i) {
    Bytes junk(rng() % 64);
    for (auto& b : junk) b = static_cast<int8_t>(rng());
    EXPECT_NO_THROW(KeyMessage::decode(junk));
  }
}

// Random frames through encoder and decoder, random chunking, both directions, with the
// unscrambled key exchange first and the key installed by the caller between frames.
struct Sent {
  int8_t command;
  Bytes payload;
};

// Encodes a random session into one byte string, then feeds it to a decoder in random pieces and
// compares the frames. The order matters on both sides: the first frame is handled without a key,
// and the key is set before the second.
void roundTrip(Direction dir, uint32_t seed) {
  // All choices come from this generator, so the seed shown in the trace is enough to repeat a
  // failure.
  std::mt19937 rng(seed);
  const bool s2c = dir == Direction::ServerToClient;
  KeyMessage km;
  km.rawKey.resize(1 + rng() % 127);
  for (auto& b : km.rawKey) b = static_cast<int8_t>(rng());
  km.host = "10.0.0." + std::to_string(rng() % 255);
  km.port = static_cast<int32_t>(rng());
  km.connect = rng() % 2;

  KeyStream sender, receiver;
  std::vector<Sent> sent;
  Bytes wire;
  // The first frame, unscrambled: the key message (server) or the key request (client).
  if (s2c) {
    sent.push_back({kKeyCommand, km.encode()});
    encodeServerFrame(kKeyCommand, sent.back().payload, &sender, wire);
  } else {
    sent.push_back({kKeyCommand, {}});
    encodeClientFrame(kKeyCommand, {}, &sender, wire);
  }
  // Only now, after the first frame is encoded. Set earlier, the key would scramble the very frame
  // that announces it.
  sender.setKey(km.chainedKey());
  const int frames = 1 + static_cast<int>(rng() % 60);
  for (int i = 0; i < frames; ++i) {
    Sent s;
    s.command = static_cast<int8_t>(rng());
    const uint32_t kind = rng() % 10;
    // Out of ten, about two payloads are empty, six are below 64 bytes, one is below 3000, and one
    // lies between 60000 and 65535, just up to the two-byte limit.
    const size_t len = kind < 2 ? 0 : kind < 8 ? rng() % 64 : kind < 9 ? rng() % 3000 : 60000 + rng() % 5536;
    s.payload.resize(len);
    for (auto& b : s.payload) b = static_cast<int8_t>(rng());
    if (s2c) {
      // Only server frames with a long-length command may go past 65535 bytes. Some of them are
      // enlarged here to reach that range.
      if (isLongLengthCommand(s.command) && rng() % 4 == 0) s.payload.resize(65536 + rng() % 70000);
      encodeServerFrame(s.command, s.payload, &sender, wire);
    } else {
      encodeClientFrame(s.command, s.payload, &sender, wire);
    }
    sent.push_back(std::move(s));
  }

  FrameDecoder dec(dir);
  dec.setKeyStream(&receiver);  // set but keyless: "key not yet known"
  std::vector<Sent> got;
  size_t off = 0;
  auto drain = [&] {
    Frame f;
    while (dec.next(f)) {
      // The key has to be installed before the loop calls next() again, because scrambled frames
      // may already be waiting in the same chunk.
      if (got.empty()) {
        // The caller drives the transition once the first frame is out.
        if (s2c) {
          auto k = KeyMessage::decode(f.payload);
          ASSERT_TRUE(k);
          ASSERT_TRUE(k->complete);
          receiver.setKey(k->chainedKey());
        } else {
          // In this direction the receiver is the server, which already knows the key; the request
          // itself carries none.
          receiver.setKey(km.chainedKey());
        }
      }
      got.push_back({f.command, std::move(f.payload)});
    }
  };
  while (off < wire.size()) {
    const uint32_t mode = rng() % 4;
    // Mixes single bytes, pieces that cut headers, and pieces large enough to hold many frames.
    size_t n = mode == 0 ? 1 : mode == 1 ? 1 + rng() % 8 : mode == 2 ? 1 + rng() % 500 : 1 + rng() % 20000;
    n = std::min(n, wire.size() - off);
    if (rng() % 2) {
      dec.feed(std::span<const int8_t>(wire.data() + off, n));
      // Sometimes leaves frames waiting, so that bytes also pile up over several feeds.
      if (rng() % 3 != 0) drain();
    } else {
      // Lent bytes live in a buffer that is overwritten once the decoder has let go of them:
      // after next() said it needs more, or after retain().
      Bytes chunk(wire.begin() + static_cast<std::ptrdiff_t>(off), wire.begin() + static_cast<std::ptrdiff_t>(off + n));
      dec.lend(chunk);
      if (rng() % 3 != 0) drain();
      else dec.retain();
      // If the decoder still looked at the lent bytes, later frames would come out with 5C in them
      // and fail the comparison.
      std::fill(chunk.begin(), chunk.end(), int8_t{0x5C});
    }
    off += n;
  }
  // The last pieces may have been fed without draining, so the remaining frames are collected
  // here.
  drain();
  ASSERT_FALSE(dec.hasError()) << dec.error();
  EXPECT_TRUE(dec.atFrameBoundary());
  ASSERT_EQ(got.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    ASSERT_EQ(got[i].command, sent[i].command) << i;
    ASSERT_EQ(got[i].payload, sent[i].payload) << i;
  }
  // Both ends stop at the same place in the key, so their next frames would still match.
  EXPECT_EQ(receiver.curR, sender.curW);
}

TEST(Framing, RandomRoundTripsServerToClient) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    roundTrip(Direction::ServerToClient, seed);
  }
}

TEST(Framing, RandomRoundTripsClientToServer) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    roundTrip(Direction::ClientToServer, seed);
  }
}

TEST(Framing, KeyMessageAndScrambledFramesInOneChunk) {
  // The key frame and the frames after it arrive in one read: the decoder must not unscramble
  // past the key frame before the caller installs the key.
  KeyMessage km;
  km.rawKey = B({0x01, 0x02, 0x04});
  KeyStream server;
  // The server stream has no key yet, so this frame is plain. The same stream scrambles the next
  // two once setKey has been called.
  Bytes wire = encodeServerFrame(kKeyCommand, km.encode(), &server);
  server.setKey(km.chainedKey());
  encodeServerFrame(5, B({9, 8, 7}), &server, wire);
  encodeServerFrame(-32, Bytes(300, 1), &server, wire);
  KeyStream client;
  FrameDecoder dec(Direction::ServerToClient);
  dec.feed(wire);
  auto key = dec.next();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->command, kKeyCommand);
  // The later frames are still held as raw bytes, waiting for the key.
  EXPECT_GT(dec.pending(), 0u);
  // The stream gets its key before it is attached, so the next call to next() can unscramble at
  // once.
  client.setKey(KeyMessage::decode(key->payload)->chainedKey());
  dec.setKeyStream(&client);
  auto a = dec.next();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->command, 5);
  EXPECT_EQ(a->payload, B({9, 8, 7}));
  auto b = dec.next();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->command, -32);
  EXPECT_EQ(b->payload, Bytes(300, 1));
  EXPECT_EQ(dec.pending(), 0u);
}

TEST(Framing, LentFramesGoStraightIntoTheCallersBuffer) {
  const Bytes key = chainKey(B({0x21, 0x43, 0x65}));
  KeyStream server, client;
  server.setKey(key);
  client.setKey(key);
  Bytes wire;
  // Each frame is a 3-byte header and 100 payload bytes, 103 in all. Commands 0 to 2 are not
  // long-length ones.
  for (int i = 0; i < 3; ++i) encodeServerFrame(static_cast<int8_t>(i), Bytes(100, static_cast<int8_t>(i + 1)), &server, wire);
  FrameDecoder dec(Direction::ServerToClient);
  dec.setKeyStream(&client);
  // Two whole frames and the start of the third.
  dec.lend(std::span<const int8_t>(wire).first(2 * 103 + 50));
  Frame f;
  // The capacity is larger than the 100-byte payloads, so filling the buffer never forces a new
  // allocation and the address can be compared.
  f.payload.reserve(128);
  const int8_t* storage = f.payload.data();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(dec.next(f));
    EXPECT_EQ(f.command, i);
    EXPECT_EQ(f.payload, Bytes(100, static_cast<int8_t>(i + 1)));
    EXPECT_EQ(f.payload.data(), storage);  // no allocation: the caller's buffer was reused
  }
  EXPECT_FALSE(dec.next(f));
  EXPECT_EQ(dec.pending(), 50u);  // the cut frame was kept: the lent bytes are free again
  // Brings the missing 53 bytes of the third frame, which are joined to the 50 bytes kept by the
  // decoder.
  dec.lend(std::span<const int8_t>(wire).subspan(2 * 103 + 50));
  ASSERT_TRUE(dec.next(f));
  EXPECT_EQ(f.command, 2);
  EXPECT_EQ(f.payload, Bytes(100, 3));
  EXPECT_TRUE(dec.atFrameBoundary());
}

TEST(Framing, LargeLengthDoesNotReserveUpFront) {
  KeyStream k;
  k.setKey(B({0}));
  FrameDecoder dec(Direction::ServerToClient);
  dec.setKeyStream(&k);
  // The offset of 128 wraps around within a byte: FF + 80 gives 7F, so three 7F bytes stand for
  // 0xFFFFFF.
  dec.feed(B({0x42, 0x7F, 0x7F, 0x7F}));  // 66, length 0xFFFFFF, no bytes yet
  EXPECT_FALSE(dec.next());
  // An incomplete frame is not an error. The decoder waits, and the four header bytes still count
  // as pending.
  EXPECT_FALSE(dec.hasError());
  EXPECT_FALSE(dec.atFrameBoundary());
  EXPECT_EQ(dec.pending(), 4u);
}

// The digits after the point are not a decimal fraction. They match the rest after whole kilobytes
// divided by 102, rounded down: 101 gives 0 and 102 gives 1. For 2047 the rest is 1023, which
// gives 10 and so the text "1.10Kb".
TEST(Framing, TrafficText) {
  EXPECT_EQ(trafficText(0), "0.0Kb");
  EXPECT_EQ(trafficText(101), "0.0Kb");
  EXPECT_EQ(trafficText(102), "0.1Kb");
  EXPECT_EQ(trafficText(1024), "1.0Kb");
  EXPECT_EQ(trafficText(2047), "1.10Kb");
  EXPECT_EQ(trafficText(5 + 5 + 1000), "0.9Kb");
}

}  // namespace
}  // namespace rs
