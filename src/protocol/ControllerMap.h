// The map messages: the arrival (-24), the grid of a map the client does not carry (-28/10),
// the tile sets' collision rules (-82) and the decoration templates (-31). Each is decoded
// whole with its wire layout (wire/MapMessages.h), then applied by the world layer.
#pragma once

namespace rs {

class Message;

class MapMessages {
 public:
  static void mapInfo(Message& msg);              // -24
  static void mapGrid(Message& msg);              // -28/10
  static void tileData(Message& msg);             // -82
  static void decorationTemplates(Message& msg);  // -31
};

}  // namespace rs
