// The frames a character is drawn with: per frame, which picture of its head, leg and body
// parts is drawn where. The client's character model paints with this table, the asset tool
// draws every pose it names, and the tests compose the frames from both.
//
// A piece {index, dx, dy} draws picture `index` of the part with its top-left at
// (cx + d·dx, cy − dy), d = 1 facing right; facing left the picture is mirrored and that
// point is its top-right. (cx, cy) is the point between the feet. The parts' pictures carry
// no offsets of their own (content/parts.tsv), so the table alone places them.
#pragma once

#include <array>
#include <cstdint>

namespace rs::content::charinfo {

struct Piece {
  int8_t index, dx, dy;
};
// [frame] = {head, leg, body}: the order the pieces are listed and drawn in.
using Frame = std::array<Piece, 3>;
inline constexpr int kHead = 0, kLeg = 1, kBody = 2;

// Logical sizes of the pictures of each part type (heads are the icon table's 16×16).
inline constexpr int kHeadW = 16, kHeadH = 16;
inline constexpr int kBodyW = 20, kBodyH = 12;
inline constexpr int kLegW = 16, kLegH = 10;

// Head pictures.
enum HeadPose : int8_t { kHeadRest = 0, kHeadBlink = 1, kHeadShout = 2 };
// Body pictures (17 per body part).
enum BodyPose : int8_t {
  kBodyStand, kBodyBreathe, kBodyRunA, kBodyRunB, kBodyRunC, kBodyJump, kBodyFly, kBodyFall,
  kBodyPunchReady, kBodyPunch, kBodyCastReady, kBodyCast, kBodyHurt, kBodyThrown, kBodyCurl, kBodyKick,
  kBodyCheer, kBodyPoses
};
// Leg pictures (14 per leg part).
enum LegPose : int8_t {
  kLegStand, kLegEasy, kLegRunA, kLegRunB, kLegRunC, kLegRunD, kLegRunE, kLegJump, kLegFly, kLegFall,
  kLegStance, kLegKick, kLegHurt, kLegCurl, kLegPoses
};
static_assert(kBodyPoses == 17 && kLegPoses == 14, "the part record's picture counts");

// Where the pieces of an upright figure go: the head's top 33 pixels above the feet, the
// body's 20, the legs' 10, each centred on the feet.
inline constexpr int8_t kHeadX = -8, kHeadY = 33, kBodyX = -10, kBodyY = 20, kLegX = -8, kLegY = 10;

constexpr Frame frame(int8_t head, int8_t hdx, int8_t hdy, int8_t leg, int8_t ldx, int8_t ldy, int8_t body,
                      int8_t bdx, int8_t bdy) {
  return {{{head, static_cast<int8_t>(kHeadX + hdx), static_cast<int8_t>(kHeadY + hdy)},
           {leg, static_cast<int8_t>(kLegX + ldx), static_cast<int8_t>(kLegY + ldy)},
           {body, static_cast<int8_t>(kBodyX + bdx), static_cast<int8_t>(kBodyY + bdy)}}};
}

// Frame numbers the character states use.
inline constexpr int kStand0 = 0, kStand1 = 1, kRunFirst = 2, kRunLast = 6, kJump = 7, kFly = 8, kRollFirst = 9,
                     kRollLast = 11, kFall = 12, kThrown = 23, kHurt = 24, kPlaced = 25;
// The attack frames skill animations name: on the ground 13..18, in the air 19..22.
inline constexpr int kAttackFirst = 13, kAttackLast = 22;
inline constexpr int kFrames = 26;

// Offsets relative to the upright figure: {head dx, dy}, {leg dx, dy}, {body dx, dy}.
inline constexpr std::array<Frame, kFrames> kCharInfo = {{
    frame(kHeadRest, 0, 0, kLegStand, 0, 0, kBodyStand, 0, 0),            // 0 stand
    frame(kHeadRest, 0, -1, kLegEasy, 0, 0, kBodyBreathe, 0, -1),         // 1 stand, breathing out
    frame(kHeadRest, 1, 0, kLegRunA, 0, 0, kBodyRunA, 1, 0),              // 2 run
    frame(kHeadRest, 1, 1, kLegRunB, 0, 1, kBodyRunB, 1, 1),              // 3
    frame(kHeadRest, 1, 0, kLegRunC, 0, 0, kBodyRunC, 1, 0),              // 4
    frame(kHeadRest, 1, 1, kLegRunD, 0, 1, kBodyRunB, 1, 1),              // 5
    frame(kHeadRest, 1, 0, kLegRunE, 0, 0, kBodyRunA, 1, 0),              // 6
    frame(kHeadRest, 0, 1, kLegJump, 0, 2, kBodyJump, 0, 1),              // 7 jump, rising
    frame(kHeadRest, 3, -3, kLegFly, -3, 2, kBodyFly, 1, -1),             // 8 fly
    frame(kHeadRest, 3, -6, kLegCurl, 0, 4, kBodyCurl, 1, -2),            // 9 roll at the top of a jump
    frame(kHeadShout, 0, -9, kLegCurl, 0, 4, kBodyCurl, 0, -2),           // 10
    frame(kHeadRest, -3, -6, kLegCurl, 0, 4, kBodyCurl, -1, -2),          // 11
    frame(kHeadRest, 0, 0, kLegFall, 0, 0, kBodyFall, 0, 0),              // 12 fall
    frame(kHeadRest, -1, 0, kLegStance, 0, 0, kBodyPunchReady, -1, 0),    // 13 punch, drawing back
    frame(kHeadShout, 2, -1, kLegStance, 0, 0, kBodyPunch, 2, -1),        // 14 punch
    frame(kHeadRest, -1, 0, kLegStance, 0, 0, kBodyCastReady, -1, 0),     // 15 ki, gathering
    frame(kHeadShout, 1, 0, kLegStance, 0, 0, kBodyCast, 1, 0),           // 16 ki, released
    frame(kHeadRest, -2, 0, kLegStance, 0, 0, kBodyKick, -2, 0),          // 17 kick, winding up
    frame(kHeadShout, -2, 0, kLegKick, 0, 0, kBodyKick, -2, 0),           // 18 kick
    frame(kHeadRest, 2, -3, kLegFly, -3, 2, kBodyPunchReady, 1, -1),      // 19 punch in the air
    frame(kHeadShout, 4, -3, kLegFly, -3, 2, kBodyPunch, 3, -1),          // 20
    frame(kHeadRest, 2, -3, kLegFly, -3, 2, kBodyCastReady, 1, -1),       // 21 ki in the air
    frame(kHeadShout, 3, -3, kLegFly, -3, 2, kBodyCast, 2, -1),           // 22
    frame(kHeadShout, -4, -3, kLegHurt, 1, 0, kBodyThrown, -2, -1),       // 23 thrown back
    frame(kHeadShout, -2, 0, kLegHurt, 0, 0, kBodyHurt, -1, 0),           // 24 hurt
    frame(kHeadBlink, 0, 0, kLegStand, 0, 0, kBodyCheer, 0, 0),           // 25 put down somewhere new
}};

// The shadow under a figure: "/mainImage/myTexture2dbong.png", drawn centred on the feet.
inline constexpr int kShadowW = 20, kShadowH = 6;

}  // namespace rs::content::charinfo
