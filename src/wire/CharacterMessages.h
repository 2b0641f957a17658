// The account's characters and the player's own character: the character list (0), the
// order to create one (2) and the own character in full (-30/0). Layouts and the
// encode/decode convention: wire/ServerMessage.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "wire/ItemMessages.h"
#include "wire/ServerMessage.h"

namespace rs::smsg {

// 0: int8 n (a negative n lists none), then per character int32 id, UTF name, int16 head,
// int16 body, int16 leg, int64 power.
struct CharacterList {
  static constexpr Cmd kCommand = Cmd::CharacterList;
  struct Entry {
    int32_t playerID = 0;
    std::string name;
    int16_t head = 0, body = 0, leg = 0;
    int64_t ppoint = 0;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> characters;
  std::vector<int8_t> encode() const;
  static CharacterList decode(myReader& r);
  bool operator==(const CharacterList&) const = default;
};

// 2, no payload: the account has no character, the client opens the creation screen.
struct CreateCharacter {
  static constexpr Cmd kCommand = Cmd::CreateCharacter;
  std::vector<int8_t> encode() const { return {}; }
  static CreateCharacter decode(myReader&) { return {}; }
  bool operator==(const CreateCharacter&) const = default;
};

// -30/0, in this order:
//   identity  int32 charID, int8 ctaskId, int8 cgender, int16 head, UTF cName, int8 cPk,
//             int8 cTypePk, int64 cPower
//   buffs     int16 eff5BuffHp, int16 eff5BuffMp
//   class     int8 classId
//   skills    int8 n (negative: none), n × int16 skill id
//   money     int64 xu, int32 luongKhoa, int32 luong
//   items     uint8 n equipped records; int8 n bag records; int8 n box records (negative:
//             none; the bag's and box's option counts are signed)
//   heads     int16 n (negative: none), n × (int16 head id, int16 avatar id)
//   avatar    3 × int16, the information bar's parts
//   state     int8 isNhapThe (non-zero: true), int32 deltaTime, int8 isNewMember
//   effects   int16 idAuraEff, int8 idEff_Set_Item, int16 idHat
struct OwnCharacter {
  static constexpr Cmd kCommand = Cmd::MessageSubCommand;
  static constexpr SubCommand kSub = SubCommand::OwnCharacter;
  int32_t charID = 0;
  int8_t ctaskId = 0;
  int8_t cgender = 0;
  int16_t head = 0;
  std::string cName;
  int8_t cPk = 0;
  int8_t cTypePk = 0;
  int64_t cPower = 0;
  int16_t eff5BuffHp = 0, eff5BuffMp = 0;
  int8_t classId = 0;
  std::vector<int16_t> skillIds;
  int64_t xu = 0;
  int32_t luongKhoa = 0, luong = 0;
  ItemSlots arrItemBody, arrItemBag, arrItemBox;
  struct HeadAvatar {
    int16_t head = 0, avatar = 0;
    bool operator==(const HeadAvatar&) const = default;
  };
  std::vector<HeadAvatar> heads;
  std::array<int16_t, 3> infoMeCharId{};
  int8_t isNhapThe = 0;
  int32_t deltaTime = 0;
  int8_t isNewMember = 0;
  int16_t idAuraEff = -1;
  int8_t idEff_Set_Item = -1;
  int16_t idHat = -1;

  std::vector<int8_t> encode(const ItemSwitches& sw = {}) const;
  static OwnCharacter decode(myReader& r, const ItemSwitches& sw = {});
  bool operator==(const OwnCharacter&) const = default;
};

}  // namespace rs::smsg
