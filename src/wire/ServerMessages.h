// Layouts of messages the world server sends, defined once for the server (encode) and the
// client's handlers (decode). Encoders return the payload that follows the command byte;
// decoders read from the message's reader and throw rs::ReadError when the bytes run out,
// like every other handler read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wire/myReader.h"

namespace rs::smsg {

// Notice: shown by the client as a dialog (or, for two fixed texts, as an information line).
// Payload: one UTF string.
inline constexpr int8_t kNotice = -26;

// Throws std::length_error for a text over 32767 bytes (the client could not read it back).
std::vector<int8_t> encodeNotice(std::string_view text);
std::string decodeNotice(myReader& reader);

}  // namespace rs::smsg
