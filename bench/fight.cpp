// The fighting units on the frame thread: 20 characters attacking at once, each frame one
// update and one draw of every attack (frames, effect layers, projectiles started), the
// animations from the world's content as the client decodes them. Printed as a share of the
// real step; the frame with the play screen painting them is the world's bench.
#include <cstdio>
#include <random>

#include "Report.h"
#include "content/Content.h"
#include "world/SkillAnimation.h"
#include "world/Templates.h"

namespace {

constexpr int kAttackers = 20;

struct Tables {
  std::vector<std::optional<rs::SkillPaint>> sks;
  std::vector<rs::EffectCharPaint> efs;
  Tables() {
    const auto loaded = rs::content::load(RS_CONTENT_DIR);
    if (!loaded.ok()) {
      std::fprintf(stderr, "content: %s\n", loaded.error.c_str());
      std::abort();
    }
    const rs::content::Content& c = *loaded.content;
    std::size_t levels = 0;
    for (const auto& k : c.classes)
      for (const auto& s : k.skills) levels += s.levels.size();
    const auto paints = rs::content::encodeSkillPaints(c);
    sks = rs::decodeSkillPaints(paints, levels).sks;
    const auto effects = rs::content::encodeEffects(c);
    efs = *rs::decodeEffects(effects).value;
  }
};

void BM_TwentyAttacks(benchmark::State& state) {
  static const Tables t;
  std::minstd_rand rng(7);
  std::vector<const rs::SkillPaint*> paints;
  for (const auto& p : t.sks)
    if (p) paints.push_back(&*p);
  const rs::fight::Random random = [&rng](int a, int b) { return b <= a ? a : a + int(rng() % unsigned(b - a)); };
  std::vector<rs::fight::SkillAnimation> attacks(kAttackers);
  const auto startOne = [&](int i) {
    const rs::SkillPaint& p = *paints[rng() % paints.size()];
    const int v = rs::fight::drawnVariant(p.id, false, random, [&](int id) {
      return id >= 0 && static_cast<std::size_t>(id) < t.sks.size() && t.sks[size_t(id)].has_value();
    });
    attacks[size_t(i)].start(p, *t.sks[size_t(v)], int(rng() % 2));
  };
  for (int i = 0; i < kAttackers; ++i) startOne(i);
  rs::fight::SkillAnimation::Situation s;
  s.hasMobFocus = true;
  int64_t sprites = 0;
  for (auto _ : state) {
    for (int i = 0; i < kAttackers; ++i) {
      auto& a = attacks[size_t(i)];
      const auto step = a.update(s, t.efs);
      if (step.end == rs::fight::SkillAnimation::Step::Ended) {
        startOne(i);
        continue;
      }
      if (const auto d = a.draw(100 + 30 * i, 240, i % 2 ? 1 : -1)) sprites += int64_t(d->sprites.size());
    }
  }
  benchmark::DoNotOptimize(sprites);
}
BENCHMARK(BM_TwentyAttacks)->Name("twenty_attacks")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  rs::bench::Collect reporter;
  if (!rs::bench::runBenchmarks(argc, argv, reporter)) return 1;
  if (const auto ns = reporter.nanos("twenty_attacks")) {
    const double step = rs::bench::realStepNanos();
    std::printf("%d attacks, one update and one draw each: %.2f us a frame (%.3f%% of a %.1f ms step)\n", kAttackers,
                *ns / 1e3, 100.0 * *ns / step, step / 1e6);
  }
  return 0;
}
