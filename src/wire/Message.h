// Message: a signed 8-bit command and a payload.
//
// Received messages own their payload vector and read it through reader() without a copy;
// messages built for sending write through writer(). A received message costs no allocation
// of its own: it can live on the stack over a pooled payload vector (takePayload()).
//
// getData() convention: std::optional — nullopt means "no payload" (nothing was written);
// an engaged optional is never empty. For a received message getData() is nullopt (nothing
// was written); its bytes are payload().
//
// A Message is neither copyable nor movable (its reader views its own payload): hold it by
// std::unique_ptr.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace rs {

class Message {
 public:
  int8_t command = 0;

  // Outgoing: the low 8 bits of `command`, an empty writer.
  explicit Message(int command);
  explicit Message(int8_t command);
  // Received: takes the payload (moved in, not copied); reader() reads over it.
  Message(int8_t command, std::vector<int8_t> payload);
  ~Message();

  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  // The reader over the received payload (over nothing for an outgoing message).
  myReader& reader() { return dis_; }
  // The writer (created on first use for a received message).
  myWriter& writer();
  // The written bytes, nullopt when nothing was written (see the header comment).
  std::optional<std::vector<int8_t>> getData() const;
  // The written bytes without a copy (empty when nothing was written).
  std::span<const int8_t> writtenBytes() const;
  // The received payload bytes (empty for an outgoing message).
  std::span<const int8_t> payload() const { return payload_; }
  // Hands the payload vector back, its capacity kept, for the next received message: the
  // session pools them. The reader is left over nothing.
  std::vector<int8_t> takePayload();

  // Four bytes, whatever the name says: reader().readInt().
  int readInt3Byte() { return dis_.readInt(); }
  // Releases nothing; handlers call it when they are done with the message.
  void cleanup() {}

 private:
  std::vector<int8_t> payload_;
  myReader dis_;
  std::unique_ptr<myWriter> dos_;
};

}  // namespace rs
