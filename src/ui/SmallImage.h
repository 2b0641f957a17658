// Numbered icons (items, skills, effects): drawn from five shared sheets when the icon table
// covers them, else from single pictures loaded on demand or received from the server.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/Image.h"
#include "ui/mGraphics.h"

namespace rs {

class Small {
 public:
  Small(ImagePtr img, int id) : img(std::move(img)), id(id) {}
  void paint(mGraphics& g, int transform, int x, int y, int anchor);

  ImagePtr img;
  int id = 0;
  int timePaint = 0;
  int timeUpdate = 0;
};

class SmallImage {
 public:
  // {sheet index, x, y, w, h} in device pixels.
  using IconRecord = std::array<int, 5>;
  struct IconTable {
    std::vector<IconRecord> records;
    std::string error;  // empty when read completely
  };
  // Record "TV_image": int16 count, then per icon uint8 sheet, int16 x, y, w, h (big-endian).
  static IconTable decodeIconTable(std::span<const uint8_t> bytes);

  struct Statics {
    std::optional<std::vector<IconRecord>> smallImg;
    std::optional<std::array<ImagePtr, 5>> imgbig;
    // Loaded single icons; null when not yet built. Entries are null until loaded.
    std::optional<std::vector<std::unique_ptr<Small>>> imgNew;
    int16_t maxSmall = 0;
    std::vector<int8_t> newSmallVersion;
    std::map<int, ImagePtr> imageRaw;
    ImagePtr imgEmpty;
    int smallCount = 0;
    // Set by the canvas (the icon request of Service); tests set their own.
    std::function<void(int)> requestIcon;  // ask the server for icon id
    int requests = 0;                       // icon requests made (sent or not)
    // Icon pictures arrive sealed with a key (-67 carries it): the feature hub's switch,
    // shared with the server's deployment.
    bool isEncryptIcon = false;
  };
  static Statics& S();

  static void init();         // reads the icon table from record "TV_image"
  static void loadBigRMS();   // loads the five sheets (no-op while loaded)
  static void loadBigImage(); // creates imgEmpty and loads the sheets
  static void drawSmallImage(mGraphics& g, int id, int x, int y, int transform, int anchor);
  // Whether drawing `id` now shows its picture (from a sheet or a loaded single picture), not
  // the placeholder of an icon still on its way.
  static bool canDraw(int id);
  static void createImage(int id);
  static void update();       // per-frame housekeeping

  // Server messages, already decoded (a sealed picture already opened).
  static void onIconVersions(const std::vector<int8_t>& versions);
  // The picture is shown and kept in the store ("x<zoom>icon<id>": its version byte, then
  // the picture), so a later start draws it without asking while its version holds.
  static void onIconPicture(int id, std::span<const uint8_t> pictureBytes);
  static std::string storedIconRecord(int id);
  // Stored sheets invalidated: drawing falls back to single icons.
  static void clearBig();
};

}  // namespace rs
