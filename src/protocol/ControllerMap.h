// The map messages: the arrival (-24), the grid of a map the client does not carry (-28/10),
// the tile sets' collision rules (-82), the decoration templates (-31), their pictures'
// versions (-93) and one picture (-32), the map change that begins (-22); and what the play
// screen shows beside the map: information lines (-25, 94), the task (40, 41, 43) and the zone list (29). Each is decoded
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
  static void decorationVersions(Message& msg);   // -93
  static void decorationPicture(Message& msg);    // -32
  static void mapChangeBegins(Message& msg);      // -22
  static void infoLine(Message& msg);             // -25, 94
  static void task(Message& msg);                 // 40
  static void nextTaskStep(Message& msg);         // 41
  static void taskProgress(Message& msg);         // 43
  static void zoneList(Message& msg);             // 29
};

}  // namespace rs
