// The resource download's messages (-74): each kind decodes to what was encoded, the bytes
// are the layout spelled out by hand, and cuts fail, except inside a file's bytes, which the
// client checks against the declared size itself.
#include <gtest/gtest.h>

#include <vector>

#include "wire/RequestTable.h"
#include "wire/ResourceMessages.h"

namespace rs::smsg {
namespace {

using Bytes = std::vector<int8_t>;

TEST(ResourceMessages, EveryKindRoundTripsAndIsTheLayout) {
  // The two file rows show that the size is a field of its own: of() takes it from the bytes, 2
  // here, while a message built with 3 goes out with 3 ahead of the same two bytes.
  const struct {
    const char* what;
    ResourceMessage m;
    Bytes bytes;
  } cases[] = {
      {"version", ResourceVersion{0x01020304}, {0, 1, 2, 3, 4}},
      {"start", ResourceStart{-2}, {1, -1, -2}},
      {"file", ResourceFile::of("/a", {7, 8}), {2, 0, 2, '/', 'a', 0, 0, 0, 2, 7, 8}},
      {"file declaring one byte more", ResourceFile{"/a", 3, {7, 8}}, {2, 0, 2, '/', 'a', 0, 0, 0, 3, 7, 8}},
      {"done", ResourceDone{-1}, {3, -1, -1, -1, -1}},
      {"music", ResourceMusic{"0", {5}}, {4, 0, 1, '0', 0, 0, 0, 1, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(encodeResourceMessage(c.m), c.bytes);
    myReader r(c.bytes);
    EXPECT_EQ(decodeResourceMessage(r), c.m);
    EXPECT_EQ(r.available(), 0);
  }
  const Bytes unknown = {5, 1, 2};
  myReader r(unknown);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(decodeResourceMessage(r))) << "kinds above 4 carry nothing";
  EXPECT_EQ(code(ResourceVersion::kCommand), -74);
}

TEST(ResourceMessages, CutsFailExceptInsideAFilesBytes) {
  const Bytes file = encodeResourceMessage(ResourceFile::of("/bg/b10", {1, 2, 3}));
  // Kind byte, name length, the 7 characters of the name and the int32 size make 14 bytes. The
  // whole message has 17, so cuts to 14, 15 and 16 bytes must still decode, with 0, 1 and 2 file
  // bytes.
  const size_t header = 1 + 2 + 7 + 4;
  for (size_t keep = 0; keep < file.size(); ++keep) {
    myReader r(std::span<const int8_t>(file).first(keep));
    if (keep < header) {
      EXPECT_THROW(decodeResourceMessage(r), ReadError) << keep;
    } else {
      const auto f = std::get<ResourceFile>(decodeResourceMessage(r));
      EXPECT_EQ(f.size, 3);
      EXPECT_EQ(f.bytes.size(), keep - header) << "what came, for the client to compare";
    }
  }
  // Music declares a length too, but is held to it: with one of its 2 bytes missing it throws,
  // where a file would return what came.
  for (const ResourceMessage& m : {ResourceMessage{ResourceVersion{1}}, ResourceMessage{ResourceMusic{"m", {1, 2}}}}) {
    const Bytes b = encodeResourceMessage(m);
    for (size_t keep = 0; keep < b.size(); ++keep) {
      myReader r(std::span<const int8_t>(b).first(keep));
      EXPECT_THROW(decodeResourceMessage(r), ReadError) << keep;
    }
  }
  const Bytes negative = {4, 0, 0, -1, -1, -1, -1};
  myReader r(negative);
  EXPECT_THROW(decodeResourceMessage(r), ReadError) << "a negative music length";
}

TEST(ResourceMessages, TheRequestsCarryTheTokenFirst) {
  // Each token byte holds its own index, so [39] is the token's last byte and [40] the first after
  // it, which also fixes kTokenSize at 40.
  req::Bytes token(kTokenSize);
  for (size_t i = 0; i < token.size(); ++i) token[i] = static_cast<uint8_t>(i);
  const auto get = req::encode(req::GetResource{.token = token, .action = 2});
  ASSERT_TRUE(get);
  ASSERT_EQ(get->size(), kTokenSize + 1);
  EXPECT_EQ((*get)[39], 39);
  EXPECT_EQ((*get)[40], 2);
  const auto report = req::encode(req::ReportResourceProgress{.token = token, .savedFiles = 258});
  ASSERT_TRUE(report);
  // After the token come the action byte 4 and 258 as a big-endian int32: 0, 0, 1, 2.
  EXPECT_EQ(*report, [&] {
    req::Bytes b = token;
    for (uint8_t v : {4, 0, 0, 1, 2}) b.push_back(v);
    return b;
  }());
  // A report and a request tell apart by the action byte after the token.
  const auto decoded = req::decode(-74, *report);
  ASSERT_TRUE(decoded.ok());
  EXPECT_NE(decoded.request->as<req::ReportResourceProgress>(), nullptr);
}

}  // namespace
}  // namespace rs::smsg
