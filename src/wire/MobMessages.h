// A monster template's pictures (11): the frame sheet that says how its picture is cut into
// pieces and the pieces into frames, and the picture itself. Layouts and the encode/decode
// convention: wire/ServerMessage.h.
#pragma once

#include <cstdint>
#include <vector>

#include "wire/ServerMessage.h"

namespace rs::smsg {

// The frame sheet, in logical pixels of the picture:
//   int8 n pieces: int8 ID, x0 and y0 (uint8 in forms 0 and 1, int16 in the others), uint8 w, h
//   int16 n frames: int8 k parts, each int16 dx, int16 dy, int8 piece ID
//   int16 m, m × int16: the frame sequence
struct FrameSheet {
  struct Piece {
    int8_t id = 0;
    int16_t x0 = 0, y0 = 0;
    uint8_t w = 0, h = 0;
    bool operator==(const Piece&) const = default;
  };
  struct Part {
    int16_t dx = 0, dy = 0;
    int8_t piece = 0;
    bool operator==(const Part&) const = default;
  };
  std::vector<Piece> pieces;
  std::vector<std::vector<Part>> frames;
  std::vector<int16_t> sequence;
  // `form` 0 is the classic layout; its pieces' corners must fit a byte (so do form 1's).
  std::vector<int8_t> encode(int8_t form) const;
  static FrameSheet decode(myReader& r, int8_t form);
  bool operator==(const FrameSheet&) const = default;
};

// 11: int8 template id; int8 form; int32 length and the frame sheet's bytes; int32 length
// and the picture's bytes (PNG); int8 kind; kinds 1 and 2 go on with int8 n boss
// animations, each int8 k and k int8 frame indexes.
struct MonsterGraphics {
  static constexpr Cmd kCommand = Cmd::MonsterTemplateGraphics;
  int8_t templateId = 0;
  int8_t form = 0;
  std::vector<int8_t> frames;  // a FrameSheet in `form`
  std::vector<int8_t> png;
  int8_t kind = 0;
  std::vector<std::vector<int8_t>> bossAnimations;  // kinds 1 and 2 only
  std::vector<int8_t> encode() const;
  static MonsterGraphics decode(myReader& r);
  bool operator==(const MonsterGraphics&) const = default;
};

}  // namespace rs::smsg
