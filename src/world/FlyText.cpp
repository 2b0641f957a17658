#include "world/FlyText.h"

#include <algorithm>

#include "ui/mFont.h"

namespace rs {

void FlyTexts::update() {
  for (FlyText& t : texts) t.update();
  std::erase_if(texts, [](const FlyText& t) { return !t.alive(); });
}

namespace fight {

Injury doInjure(const InjuryInput& in, std::string_view missText) {
  Injury out;
  out.cHP = std::max<int64_t>(0, in.cHP - in.hpShow);
  out.cMP = std::max<int64_t>(0, in.cMP - in.mpShow);
  out.hurt = in.hpShow > 0;
  // A character in fighting mode 4, or marked with damMP -100, shows no text for what another
  // character did to it.
  if (!in.fromMob && (in.cTypePk == 4 || in.damMP == -100)) return out;
  FlyText t;
  t.x = in.cx;
  t.y = in.cy - in.ch;
  t.vy = -2;
  if (in.hpShow > 0) {
    t.text = "-" + std::to_string(in.hpShow);
    t.color = in.isCrit ? mFont::FATAL : mFont::RED;
  } else if (in.hpShow == 0) {
    t.text = std::string(missText);
    t.color = in.isPlayer ? mFont::MISS_ME : mFont::MISS;
  } else {
    return out;  // a negative amount is no hit and no miss
  }
  out.text = std::move(t);
  return out;
}

}  // namespace fight
}  // namespace rs
