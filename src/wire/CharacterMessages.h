// The characters: the account's list (0), the order to create one (2) and the player's own
// character in full (-30/0); the other characters of the map: one enters (-5), leaves (-6),
// moves (-7), is knocked out (-8), is placed with its HP (18), moves fast (58), comes back to
// life (84), its look and single values (-30/7 .. -30/12, -30/35); the player's position put
// back (46), and the player's statistics and money (-42, -3, -2, -1, -68, -69, -97, 19, 6,
// -30/4 .. -30/6). Layouts and the encode/decode convention: wire/ServerMessage.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/ItemMessages.h"
#include "wire/ServerMessage.h"
#include "wire/myWriter.h"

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


// One timed effect on a character: int8 template id, int32 timeStart, int32 timeLength,
// int16 param.
struct CharEffect {
  int8_t templateId = 0;
  int32_t timeStart = 0, timeLength = 0;
  int16_t param = 0;
  bool operator==(const CharEffect&) const = default;
};

// A character's look and state as other clients draw it, in this order: int8 clevel, bool
// isInvisiblez, int8 cTypePk, int8 class id, int8 cgender, int16 head, UTF cName, int64
// cHP, int64 cHPFull, int16 body, int16 leg, uint8 bag, int8 unused, int16 cx, int16 cy,
// int16 eff5BuffHp, int16 eff5BuffMp, int8 n effects (CharEffect each).
struct CharInfo {
  // The name that marks the player's own new pet (shown as "$").
  static constexpr const char* kOwnNewPet = "$@";
  int8_t clevel = 0;
  bool isInvisiblez = false;
  int8_t cTypePk = 0;
  int8_t classId = 0;
  int8_t cgender = 0;
  int16_t head = 0;
  std::string cName;
  int64_t cHP = 0, cHPFull = 0;
  int16_t body = -1, leg = -1;
  uint8_t bag = 0;
  int8_t unused = 0;
  int16_t cx = 0, cy = 0;
  int16_t eff5BuffHp = 0, eff5BuffMp = 0;
  std::vector<CharEffect> effects;
  void encode(myWriter& w) const;
  static CharInfo decode(myReader& r);
  bool operator==(const CharInfo&) const = default;
};

// -5, a character enters the map: int32 charID, int32 clanID, CharInfo, int8 arrival (0
// normal, 1 teleport, 2 appear).
struct CharEnter {
  static constexpr Cmd kCommand = Cmd::CharacterEnters;
  static constexpr int32_t kNoClan = -1, kCloneClan = -2, kBossClan = -100;
  int32_t charID = 0;
  int32_t clanID = kNoClan;
  CharInfo info;
  int8_t arrival = 0;
  std::vector<int8_t> encode() const;
  static CharEnter decode(myReader& r);
  bool operator==(const CharEnter&) const = default;
};

// -6, a character leaves the map: int32 charID.
struct CharLeave {
  static constexpr Cmd kCommand = Cmd::CharacterLeaves;
  int32_t charID = 0;
  std::vector<int8_t> encode() const;
  static CharLeave decode(myReader& r);
  bool operator==(const CharLeave&) const = default;
};

// -7, a character moves: int32 charID, int16 x, int16 y.
struct CharMoved {
  static constexpr Cmd kCommand = Cmd::CharacterMoves;
  int32_t charID = 0;
  int16_t x = 0, y = 0;
  std::vector<int8_t> encode() const;
  static CharMoved decode(myReader& r);
  bool operator==(const CharMoved&) const = default;
};

// -8, a character is knocked out: int32 charID, int8 cPk, int16 x, int16 y (where it lands).
struct CharFalls {
  static constexpr Cmd kCommand = Cmd::CharacterFalls;
  int32_t charID = 0;
  int8_t cPk = 0;
  int16_t x = 0, y = 0;
  std::vector<int8_t> encode() const;
  static CharFalls decode(myReader& r);
  bool operator==(const CharFalls&) const = default;
};

// 18, several characters placed with their HP: int8 n, n × (int32 charID, int16 x, int16 y,
// int64 hp).
struct CharsPlaced {
  static constexpr Cmd kCommand = Cmd::CharactersHpAndPosition;
  struct Entry {
    int32_t charID = 0;
    int16_t x = 0, y = 0;
    int64_t hp = 0;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> chars;
  std::vector<int8_t> encode() const;
  static CharsPlaced decode(myReader& r);
  bool operator==(const CharsPlaced&) const = default;
};

// 58, a character moves fast to a point (put there at once): int32 charID, int16 x, int16 y.
struct CharMovesFast {
  static constexpr Cmd kCommand = Cmd::MoveFast;
  int32_t charID = 0;
  int16_t x = 0, y = 0;
  std::vector<int8_t> encode() const;
  static CharMovesFast decode(myReader& r);
  bool operator==(const CharMovesFast&) const = default;
};

// -30/7, another character's whole look: int32 charID, CharInfo.
struct CharLook {
  static constexpr Cmd kCommand = Cmd::MessageSubCommand;
  static constexpr SubCommand kSub = SubCommand::OtherLook;
  int32_t charID = 0;
  CharInfo info;
  std::vector<int8_t> encode() const;
  static CharLook decode(myReader& r);
  bool operator==(const CharLook&) const = default;
};

// -30/8, a character's run speed: int32 charID, int8 speed.
struct CharSpeed {
  static constexpr Cmd kCommand = Cmd::MessageSubCommand;
  static constexpr SubCommand kSub = SubCommand::Speed;
  int32_t charID = 0;
  int8_t speed = 0;
  std::vector<int8_t> encode() const;
  static CharSpeed decode(myReader& r);
  bool operator==(const CharSpeed&) const = default;
};

// -30/9, a character's HP: int32 charID, int64 cHP, int64 cHPFull.
struct CharHp {
  static constexpr Cmd kCommand = Cmd::MessageSubCommand;
  static constexpr SubCommand kSub = SubCommand::Hp;
  int32_t charID = 0;
  int64_t cHP = 0, cHPFull = 0;
  std::vector<int8_t> encode() const;
  static CharHp decode(myReader& r);
  bool operator==(const CharHp&) const = default;
};

// -30/10, -30/11, -30/12, a character's weapon, body or leg part with its HP: int32 charID,
// int16 part, int64 cHP.
template <SubCommand S>
struct CharPartOf {
  static constexpr Cmd kCommand = Cmd::MessageSubCommand;
  static constexpr SubCommand kSub = S;
  int32_t charID = 0;
  int16_t part = -1;
  int64_t cHP = 0;
  std::vector<int8_t> encode() const {
    myWriter w;
    w.writeInt(charID);
    w.writeShort(part);
    w.writeLong(cHP);
    return w.bytes();
  }
  static CharPartOf decode(myReader& r) {
    CharPartOf m;
    m.charID = r.readInt();
    m.part = r.readShort();
    m.cHP = r.readLong();
    return m;
  }
  bool operator==(const CharPartOf&) const = default;
};
using CharWeapon = CharPartOf<SubCommand::WeaponPart>;
using CharBody = CharPartOf<SubCommand::BodyPart>;
using CharLeg = CharPartOf<SubCommand::LegPart>;

// -30/35, a character's fighting mode: int32 charID, int8 cTypePk.
struct CharPkType {
  static constexpr Cmd kCommand = Cmd::MessageSubCommand;
  static constexpr SubCommand kSub = SubCommand::PkType;
  int32_t charID = 0;
  int8_t cTypePk = 0;
  std::vector<int8_t> encode() const;
  static CharPkType decode(myReader& r);
  bool operator==(const CharPkType&) const = default;
};

// 46, the player is put back to a point (the server refused a move): int16 x, int16 y.
struct ResetPosition {
  static constexpr Cmd kCommand = Cmd::ResetPosition;
  int16_t x = 0, y = 0;
  std::vector<int8_t> encode() const;
  static ResetPosition decode(myReader& r);
  bool operator==(const ResetPosition&) const = default;
};

// ---- the player's own statistics and money ----

// -42, in this order: int64 cHPGoc, cMPGoc, cDamGoc, cHPFull, cMPFull, cHP, cMP; int8 cspeed;
// int8 hpFrom1000TiemNang, mpFrom1000TiemNang, damFrom1000TiemNang; int64 cDamFull, cDefull;
// int8 cCriticalFull; int64 cTiemNang; int16 expForOneAdd; int64 cDefGoc; int8 cCriticalGoc;
// then optionally (all of it or none) int32 tlDef, tlPst, tlNeDon, tlHutHp, tlHutMp,
// tileGiamGlare, timeGiamGlare; bool khangGlare, isKhongLanh, wearingVoHinh, teleport; int32
// setNailCritDame. A payload that ends inside the optional part decodes without it.
struct Statistics {
  static constexpr Cmd kCommand = Cmd::Statistics;
  struct More {
    int32_t tlDef = 0, tlPst = 0, tlNeDon = 0, tlHutHp = 0, tlHutMp = 0, tileGiamGlare = 0, timeGiamGlare = 0;
    bool khangGlare = false, isKhongLanh = false, wearingVoHinh = false, teleport = false;
    int32_t setNailCritDame = 0;
    bool operator==(const More&) const = default;
  };
  int64_t cHPGoc = 0, cMPGoc = 0, cDamGoc = 0, cHPFull = 0, cMPFull = 0, cHP = 0, cMP = 0;
  int8_t cspeed = 0;
  int8_t hpFrom1000TiemNang = 0, mpFrom1000TiemNang = 0, damFrom1000TiemNang = 0;
  int64_t cDamFull = 0, cDefull = 0;
  int8_t cCriticalFull = 0;
  int64_t cTiemNang = 0;
  int16_t expForOneAdd = 0;
  int64_t cDefGoc = 0;
  int8_t cCriticalGoc = 0;
  std::optional<More> more;
  std::vector<int8_t> encode() const;
  static Statistics decode(myReader& r);
  bool operator==(const Statistics&) const = default;
};

// -3, power or potential gained: int8 kind; kinds 10, 11 and 12 (standing for 0 power, 1
// potential, 2 both) carry an int64 amount, every other kind an int32.
struct Experience {
  static constexpr Cmd kCommand = Cmd::Experience;
  int8_t kind = 0;
  int64_t amount = 0;
  static constexpr bool isLong(int8_t kind) { return kind >= 10 && kind <= 12; }
  // The kind the amount counts for: 0 power, 1 potential, 2 both, others nothing.
  int8_t effectiveKind() const { return isLong(kind) ? static_cast<int8_t>(kind - 10) : kind; }
  std::vector<int8_t> encode() const;
  static Experience decode(myReader& r);
  bool operator==(const Experience&) const = default;
};

// -2, the second currency changes by an amount: int32.
struct SecondCurrency {
  static constexpr Cmd kCommand = Cmd::SecondCurrency;
  int32_t amount = 0;
  std::vector<int8_t> encode() const;
  static SecondCurrency decode(myReader& r);
  bool operator==(const SecondCurrency&) const = default;
};

// -1, gold bought with the second currency: int32 amount (added to the gold, taken from the
// second currency).
struct GoldFromSecond {
  static constexpr Cmd kCommand = Cmd::GoldAndSecondCurrency;
  int32_t amount = 0;
  std::vector<int8_t> encode() const;
  static GoldFromSecond decode(myReader& r);
  bool operator==(const GoldFromSecond&) const = default;
};

// -68 stamina and -69 its maximum: int16 each.
template <Cmd C>
struct StaminaOf {
  static constexpr Cmd kCommand = C;
  int16_t value = 0;
  std::vector<int8_t> encode() const {
    myWriter w;
    w.writeShort(value);
    return w.bytes();
  }
  static StaminaOf decode(myReader& r) { return StaminaOf{r.readShort()}; }
  bool operator==(const StaminaOf&) const = default;
};
using Stamina = StaminaOf<Cmd::Stamina>;
using MaxStamina = StaminaOf<Cmd::MaxStamina>;

// -97, activity points: int32.
struct ActivityPoints {
  static constexpr Cmd kCommand = Cmd::ActivityPoints;
  int32_t points = 0;
  std::vector<int8_t> encode() const;
  static ActivityPoints decode(myReader& r);
  bool operator==(const ActivityPoints&) const = default;
};

// 19, the kill counter: uint16 countKill, uint16 countKillMax.
struct KillCounter {
  static constexpr Cmd kCommand = Cmd::KillCounter;
  uint16_t countKill = 0, countKillMax = 0;
  std::vector<int8_t> encode() const;
  static KillCounter decode(myReader& r);
  bool operator==(const KillCounter&) const = default;
};

// 6, the money: int64 xu (gold), int32 luong (gems), int32 luongKhoa (locked gems).
struct Money {
  static constexpr Cmd kCommand = Cmd::Money;
  int64_t xu = 0;
  int32_t luong = 0, luongKhoa = 0;
  std::vector<int8_t> encode() const;
  static Money decode(myReader& r);
  bool operator==(const Money&) const = default;
};

// -30/4, money, HP and ki together: int64 xu, int32 luong, int64 cHP, int64 cMP, int32
// luongKhoa.
struct MoneyHpKi {
  static constexpr Cmd kCommand = Cmd::MessageSubCommand;
  static constexpr SubCommand kSub = SubCommand::MoneyHpKi;
  int64_t xu = 0;
  int32_t luong = 0;
  int64_t cHP = 0, cMP = 0;
  int32_t luongKhoa = 0;
  std::vector<int8_t> encode() const;
  static MoneyHpKi decode(myReader& r);
  bool operator==(const MoneyHpKi&) const = default;
};

// -30/5 the player's HP and -30/6 its ki: int64 each.
template <SubCommand S>
struct OwnValueOf {
  static constexpr Cmd kCommand = Cmd::MessageSubCommand;
  static constexpr SubCommand kSub = S;
  int64_t value = 0;
  std::vector<int8_t> encode() const {
    myWriter w;
    w.writeLong(value);
    return w.bytes();
  }
  static OwnValueOf decode(myReader& r) { return OwnValueOf{r.readLong()}; }
  bool operator==(const OwnValueOf&) const = default;
};
using OwnHp = OwnValueOf<SubCommand::HpChanges>;
using OwnKi = OwnValueOf<SubCommand::KiChanges>;

}  // namespace rs::smsg
