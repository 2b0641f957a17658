// The NPCs' menus and the simple task line. Talking to an NPC (openMenu) opens its menu
// from the content: the first entry of each row; a row with more entries opens them as a
// second menu. The server keeps which menu each player has open, so a choice (confirmMenu)
// is read against the menu it was shown, and only for an NPC standing on the player's map
// within reach of where the server has the player.
//
// The task line (TaskLine.h): talking to an NPC, arriving on a map and killing a monster are
// its events; a step done may hand the player a little gold at its feet. Each player's
// progress is given at entry and read back when it is stored.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GroundItems.h"
#include "TaskLine.h"
#include "content/Content.h"
#include "wire/NpcMessages.h"
#include "wire/PlayMessages.h"

namespace rs::world {

class Npcs {
 public:
  // How far from the NPC the player may stand (the client talks from 59 pixels).
  static constexpr int kReachX = 100, kReachY = 60;

  Npcs(const content::Content& content, GroundItems& items);

  struct Where {
    int connection = 0;
    int map = 0, zone = 0, x = 0, y = 0;
    int32_t charId = 0;
  };
  // The answer to openMenu: the NPC's menu, or nothing for an NPC not in reach.
  std::optional<smsg::NpcDialogue> openMenu(const Where& w, int16_t npcTemplateId);
  // The answer to a choice: what the NPC says next (another menu or a text), or nothing for
  // a choice that was not offered or that closes the menu.
  struct Answer {
    std::optional<smsg::NpcDialogue> menu;
    std::optional<smsg::NpcChat> chat;
    bool nextStep = false;   // the task went on a step (41)
    bool counted = false;    // the step's count rose (43)
    bool wholeTask = false;  // a new task, sent in full (40)
  };
  Answer confirm(const Where& w, int16_t npcTemplateId, int8_t select, int64_t nowMs);
  // The player on a connection starts at `progress` (its stored one).
  void enter(int connection, task::Progress progress);
  void leave(int connection);
  // Something the task line may wait for happened to the player at `w`: the answer says
  // what the client is told (nextStep, counted, wholeTask).
  Answer event(const Where& w, task::Event e, int64_t nowMs);

  task::Progress progressOf(int connection) const;
  // The task step of the player on a connection.
  int taskStep(int connection) const { return progressOf(connection).step; }
  // The task line as the client shows it (40), at the player's progress.
  smsg::TaskInfo taskOf(int connection) const { return task::infoOf(progressOf(connection)); }
  bool isHome(int map) const;

 private:
  struct Open {
    int16_t npc = -1;
    int row = -1;  // -1: the first menu; else the row whose choices are shown
  };
  struct Session {
    std::optional<Open> open;
    task::Progress progress;
  };
  const content::NpcPlacement* inReach(const Where& w, int16_t npc) const;
  // What choosing `caption` of `npc` does.
  Answer act(const Where& w, const content::NpcKind& npc, const std::string& caption, int64_t nowMs);

  const content::Content& content_;
  GroundItems& items_;
  std::map<int, Session> sessions_;
};

}  // namespace rs::world
