/*
 * Maintains the shared clan message list and draws one row of it. addMessage() replaces or inserts
 * by id and prunes finished bean requests as it walks the list. update() turns the sent time into
 * timeAgo, which paint() only reads, so a row's age stands still unless update() runs.
 */
#include "ui/ClanMessage.h"

#include <algorithm>

#include "base/ClientInstance.h"
#include "platform/Clock.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"

namespace rs {

namespace {

// Elapsed time in the largest whole unit.
std::string timeAgoText(int seconds) {
  // A sent time ahead of the local clock gives a negative age, which is shown as 0. Divisions
  // round down, so 119 seconds read as 1 minute.
  if (seconds < 0) seconds = 0;
  if (seconds < 60) return std::to_string(seconds) + " giây";
  if (seconds < 3600) return std::to_string(seconds / 60) + " phút";
  if (seconds < 86400) return std::to_string(seconds / 3600) + " giờ";
  return std::to_string(seconds / 86400) + " ngày";
}

// The maxCap test keeps a request still at 0/0 from counting as complete.
bool isCompletedBeanRequest(const ClanMessage& m) {
  return m.type == 1 && m.maxCap != 0 && m.recieve == m.maxCap;
}

// A font that is not set skips the text instead of being dereferenced.
void drawIf(const mFont* f, mGraphics& g, const std::string& s, int x, int y, int align) {
  if (f) f->drawString(g, s, x, y, align);
}

}  // namespace

ClanMessage::Statics& ClanMessage::S() { return per<ClanMessage::Statics>(); }

void ClanMessage::addMessage(std::shared_ptr<ClanMessage> cm, int index, bool upToTop) {
  if (!cm) return;
  auto& v = S().vMessage;
  for (std::size_t i = 0; i < v.size();) {
    ClanMessage& m = *v[i];
    // The id is compared before completion, so a finished request that is sent again is replaced
    // rather than dropped. Entries after the match are not visited, and finished ones there stay
    // for a later call.
    if (m.id == cm->id) {
      // Erasing shifts the later entries down, so inserting at i puts the new message in the very
      // slot the old one had. The reference m is invalid from here on.
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      if (upToTop)
        v.insert(v.begin(), std::move(cm));
      else
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), std::move(cm));
      return;
    }
    // Only bean requests ever complete; the index stays on the next entry.
    if (isCompletedBeanRequest(m)) {
      // i is not advanced, because the next entry has just moved into this slot.
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  if (index == -1)
    v.push_back(std::move(cm));
  else
    v.insert(v.begin(), std::move(cm));
  // A call adds at most one entry, so removing one is enough to hold the bound while the list is
  // filled through here.
  if (v.size() > static_cast<std::size_t>(kMaxMessages)) v.pop_back();
}

void ClanMessage::update() {
  // A time of 0 counts as unset and leaves timeAgo alone. The clock is in milliseconds, time in
  // seconds.
  if (time != 0) timeAgo = static_cast<int>(plat::nowMillis() / 1000 - time);
}

void ClanMessage::paint(mGraphics& g, int x, int y) {
  auto& F = mFont::S();
  auto& R = mResources::S();
  const mFont* nameFont = role == 0   ? F.tahoma_7b_red
                          : role == 1 ? F.tahoma_7b_green
                          : role == 2 ? F.tahoma_7b_green2
                                      : F.tahoma_7b_dark;
  const std::string ago = timeAgoText(timeAgo);
  switch (type) {
    case 0: {
      drawIf(nameFont, g, playerName, x + 3, y + 1, mFont::LEFT);
      if (!chat.empty()) {
        // The row has room for the first chat line only; "..." marks that more follow.
        std::string line = chat[0];
        if (chat.size() > 1) line += "...";
        drawIf(color != 0 ? F.tahoma_7_red : F.tahoma_7_grey, g, line, x + 3, y + 11, mFont::LEFT);
      }
      drawIf(F.tahoma_7_grey, g, ago + " " + R.ago, x + S().panelWScroll - 3, y + 1, mFont::RIGHT);
      break;
    }
    case 1:
      drawIf(nameFont, g,
             playerName + " (" + std::to_string(recieve) + "/" + std::to_string(maxCap) + ")", x + 3,
             y + 1, mFont::LEFT);
      drawIf(F.tahoma_7_blue, g, R.request_pea + " " + ago + " " + R.ago, x + 3, y + 11,
             mFont::LEFT);
      break;
    case 2:
      drawIf(nameFont, g, playerName, x + 3, y + 1, mFont::LEFT);
      drawIf(F.tahoma_7_blue, g, R.request_join_clan, x + 3, y + 11, mFont::LEFT);
      break;
    default:
      break;
  }
}

}  // namespace rs
