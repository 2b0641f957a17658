// The login road's answers: notices, the login wait, the quick-play account, the
// registration result and the data versions that open the data check. Layouts and the
// encode/decode convention: wire/ServerMessage.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/ServerMessage.h"

namespace rs::smsg {

// -26: UTF text. Refuses a login, or tells the player anything else.
struct Notice {
  static constexpr Cmd kCommand = Cmd::Notice;
  std::string text;
  std::vector<int8_t> encode() const;
  static Notice decode(myReader& r);
  bool operator==(const Notice&) const = default;
};

// 122: int16 seconds before the next login may be tried.
struct LoginWait {
  static constexpr Cmd kCommand = Cmd::LoginWait;
  int16_t seconds = 0;
  std::vector<int8_t> encode() const;
  static LoginWait decode(myReader& r);
  bool operator==(const LoginWait&) const = default;
};

// -101: UTF name of the quick-play account the server made; the client logs in with it.
struct QuickPlayAccount {
  static constexpr Cmd kCommand = Cmd::QuickPlayAccount;
  std::string name;
  std::vector<int8_t> encode() const;
  static QuickPlayAccount decode(myReader& r);
  bool operator==(const QuickPlayAccount&) const = default;
};

// 1: bool ok; only a refusal carries its reason (UTF).
struct RegistrationResult {
  static constexpr Cmd kCommand = Cmd::RegistrationResult;
  bool ok = false;
  std::string reason;  // not sent when ok
  std::vector<int8_t> encode() const;
  static RegistrationResult decode(myReader& r);
  bool operator==(const RegistrationResult&) const = default;
};

// -28/4: int8 versions of data, map templates, skill templates and item templates; a byte
// the client reads and does not use (written 0); int8 n, n × int64 power needed per level
// (a negative n means none).
struct DataVersions {
  static constexpr Cmd kCommand = Cmd::MessageNotMap;
  static constexpr NotMap kSub = NotMap::DataVersions;
  int8_t data = 0, map = 0, skill = 0, item = 0;
  std::vector<int64_t> powerPerLevel;
  std::vector<int8_t> encode() const;
  static DataVersions decode(myReader& r);
  bool operator==(const DataVersions&) const = default;
};

}  // namespace rs::smsg
