/*
 * Builds messages over a received payload or an empty writer, and hands out their bytes.
 */
#include "wire/Message.h"

namespace rs {

Message::Message(int command) : Message(static_cast<int8_t>(command)) {}

Message::Message(int8_t command) : command(command), dos_(std::make_unique<myWriter>()) {}

// payload_ is declared before dis_, so the vector is in place when the span over it is made.
Message::Message(int8_t command, std::vector<int8_t> payload)
    : command(command), payload_(std::move(payload)), dis_(std::span<const int8_t>(payload_)) {}

Message::~Message() = default;

std::vector<int8_t> Message::takePayload() {
  // Reset first, so the reader does not view a vector that is handed away.
  dis_ = myReader();
  return std::move(payload_);
}

myWriter& Message::writer() {
  if (!dos_) dos_ = std::make_unique<myWriter>();
  return *dos_;
}

std::optional<std::vector<int8_t>> Message::getData() const {
  if (!dos_) return std::nullopt;
  return dos_->getData();
}

std::span<const int8_t> Message::writtenBytes() const {
  if (!dos_) return {};
  return dos_->view();
}

}  // namespace rs
