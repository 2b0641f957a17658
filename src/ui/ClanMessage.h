// One row of the clan message list, and the list itself (newest first, at most 20).
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/IActionListener.h"

namespace rs {

class mGraphics;

class ClanMessage : public IActionListener {
 public:
  static constexpr int kMaxMessages = 20;

  struct Statics {
    std::vector<std::shared_ptr<ClanMessage>> vMessage;
    // Width of the panel's scroll area, for the right-aligned time; the panel sets it.
    int panelWScroll = 180;
  };
  static Statics& S();

  // Same id already listed: replaced in place, or moved to the front with upToTop. Otherwise
  // appended (index −1) or put in front. Completed bean requests passed on the way are dropped.
  static void addMessage(std::shared_ptr<ClanMessage> cm, int index, bool upToTop);

  void paint(mGraphics& g, int x, int y);
  void update();
  void perform(int idAction, const std::any& p) override {}

  int id = 0;
  int type = 0;  // 0 chat, 1 bean request, 2 join request
  int playerId = 0;
  std::string playerName;
  int64_t time = 0;  // seconds since the epoch when sent
  int headId = 0;
  std::vector<std::string> chat;
  int8_t color = 0;  // non-zero: red text
  int8_t role = 0;
  int timeAgo = 0;
  int recieve = 0, maxCap = 0;
  std::vector<std::string> option;
};

}  // namespace rs
