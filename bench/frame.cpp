// One fixed step plus one rendered frame of each front screen, headless on the software
// renderer, against a bare clear-and-present of the same size in the same run, at the three
// device sizes the client meets most (720x320, 1024x600, 1920x1080). The budget is the real
// step of the default game speed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/App.h"
#include "host/GameCanvas.h"
#include "platform/Clock.h"
#include "platform/FrameClock.h"
#include "screens/ChooseCharScr.h"
#include "screens/CreateCharScr.h"
#include "screens/LoginScr.h"
#include "screens/RegisterScr.h"
#include "screens/ServerListScreen.h"
#include "screens/ServerScr.h"
#include "screens/SplashScr.h"
#include "store/Rms.h"
#include "Report.h"
#include "ui/CanvasState.h"
#include "content/Content.h"
#include "wire/MapMessages.h"
#include "content/Races.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/MapLoader.h"
#include "world/Mob.h"
#include "world/Templates.h"
#include "content/WorldAssets.h"
#include "platform/Paths.h"
#include "ui/mGraphics.h"
#include "world/TileMap.h"

namespace {

namespace fs = std::filesystem;

struct Size {
  int w, h;
  std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};
constexpr Size kSizes[] = {{720, 320}, {1024, 600}, {1920, 1080}};
constexpr Size kGoalSize{1024, 600};
constexpr double kGoalShareOfStep = 0.10;

// The player arrives on map `id` of the content, as the world server would send it, with
// the map's decorations; `crowded` adds 30 monsters and 40 ground items about the player, the
// map's NPCs, weather and map effects to the arrival, then 50 other characters spread over
// the map's ground.
void enterMap(int id, bool crowded = false) {
  using namespace rs;
  static const content::LoadResult loaded = content::load(RS_CONTENT_DIR);
  if (!loaded.ok()) {
    std::fprintf(stderr, "bench_frame: content: %s\n", loaded.error.c_str());
    return;
  }
  const content::World& w = loaded.content->world;
  smsg::TileData tiles;
  for (const content::TileSet& set : w.tileSets) {
    std::vector<smsg::TileData::Rule> rules;
    for (const auto& r : set.rules()) rules.push_back({r.flags, r.tiles});
    tiles.sets.push_back(std::move(rules));
  }
  TileMap::setTileData(tiles);
  const content::MapDef& m = *w.find(id);
  Char& me = Char::myCharz();
  me.cgender = 0;
  me.head = 64;
  smsg::MapInfo info;
  info.mapID = static_cast<uint8_t>(m.id);
  info.tileID = m.tileSet;
  info.bgID = m.bg;
  info.mapName = m.name;
  info.body.x = static_cast<int16_t>(m.pxw() / 2);
  info.body.y = 240;
  smsg::DecorationTemplates templates;
  for (const content::DecorationKind& k : w.decorations) {
    smsg::DecorationTemplates::Template t{k.image, k.layer, k.dx, k.dy, {}};
    templates.templates.push_back(t);
  }
  TileMap::setDecorationTemplates(templates);
  for (const content::DecorationPlacement& d : m.decorations) info.body.decorations.push_back({d.decoration, d.tx, d.ty});
  if (crowded) {
    // 30 monsters of every kind and 40 ground items about the player, the map's NPCs.
    const content::Content& c = *loaded.content;
    // Their templates as the data check brings them, and their pictures as command 11 does.
    auto& templates = Templates::S().maps.mobTemplates;
    templates.clear();
    for (const content::MobKind& k : c.mobs)
      templates.push_back({k.id, k.type, k.name, static_cast<double>(k.hp), k.rangeMove, k.speed, k.dartType});
    for (const content::ItemKind& k : c.items) {
      ItemTemplate t;
      t.id = k.id;
      t.type = k.type;
      t.iconID = k.icon;
      Templates::S().itemTemplates.add(t);
    }
    for (size_t k = 0; k < c.mobs.size(); ++k) {
      const auto frames = plat::readAsset(assets::worldMobFrames(static_cast<int>(k)), 0);
      const auto png = plat::readAsset(assets::worldMobPicture(mGraphics::S().zoomLevel, static_cast<int>(k)), 0);
      if (!frames || !png) continue;
      smsg::MonsterGraphics g;
      g.templateId = static_cast<int8_t>(k);
      g.frames.assign(frames->begin(), frames->end());
      g.png.assign(png->begin(), png->end());
      MobEvents::graphics(g);
    }
    for (int i = 0; i < 30; ++i) {
      const int kind = i % static_cast<int>(c.mobs.size());
      smsg::MapMob mob;
      mob.templateId = static_cast<int8_t>(kind);
      mob.hp = mob.maxHp = c.mobs[static_cast<size_t>(kind)].hp;
      mob.x = static_cast<int16_t>(info.body.x - 450 + 30 * i);
      mob.y = static_cast<int16_t>(c.mobs[static_cast<size_t>(kind)].type >= 4 ? 150 : 240);
      mob.status = 5;
      info.body.mobs.push_back(mob);
    }
    for (int i = 0; i < 40; ++i)
      info.body.items.push_back({static_cast<int16_t>(i + 1), 23, static_cast<int16_t>(info.body.x - 400 + 20 * i), 240, -1, 0});
    for (const content::NpcPlacement& n : m.npcs)
      info.body.npcs.push_back({n.status, n.x, n.y, static_cast<int8_t>(n.npc), 0});
  }
  // A crowded map has weather too: rain and stars, and three map effects in sight.
  if (crowded)
    info.body.settings = {{"beff", "0"}, {"beff", "3"}, {"eff", "1.1." + std::to_string(info.body.x - 60) + ".200"},
                          {"eff", "2.2." + std::to_string(info.body.x) + ".220"},
                          {"eff", "3.3." + std::to_string(info.body.x + 60) + ".200"}};
  MapLoader::arrive(info);
  if (!crowded) return;
  GameScr::Statics& world = GameScr::S();
  const int width = m.pxw();
  for (int i = 0; i < 50; ++i) {
    auto c = std::make_unique<Char>();
    c->charID = 1000 + i;
    c->cgender = static_cast<int8_t>(i % 3);
    c->head = static_cast<int16_t>(content::hairID[static_cast<size_t>(i % 3)][static_cast<size_t>(i % 2)]);
    c->placeAt(48 + (i * 37) % (width - 96), 240);
    c->cdir = i % 2 ? 1 : -1;
    c->statusMe = Char::A_STAND;
    world.vCharInMap.push_back(std::move(c));
  }
}

// The crowded map with 20 of its characters attacking at once: the skill, effect, arrow
// and dart tables of the content, and every attack started again as soon as it ends.
constexpr int kFighters = 20;

void enterFight() {
  using namespace rs;
  enterMap(0, true);
  static const content::LoadResult loaded = content::load(RS_CONTENT_DIR);
  if (!loaded.ok()) return;
  const content::Content& c = *loaded.content;
  Templates::Statics& t = Templates::S();
  size_t table = 0;
  for (const content::SkillPaintKind& k : c.skillPaints) table = std::max(table, static_cast<size_t>(k.id) + 1);
  t.sks = decodeSkillPaints(content::encodeSkillPaints(c), table).sks;
  if (auto d = decodeEffects(content::encodeEffects(c)); d.ok()) t.effects = std::move(*d.value);
  if (auto d = decodeArrows(content::encodeArrows(c)); d.ok()) t.arrows = std::move(*d.value);
  if (auto d = decodeDarts(content::encodeDarts(c)); d.ok()) t.darts = std::move(*d.value);
}

void keepFighting() {
  using namespace rs;
  static const content::LoadResult loaded = content::load(RS_CONTENT_DIR);
  if (!loaded.ok() || loaded.content->skillPaints.empty()) return;
  const auto& paints = loaded.content->skillPaints;
  GameScr::Statics& world = GameScr::S();
  for (size_t i = 0; i < world.vCharInMap.size() && i < static_cast<size_t>(kFighters); ++i) {
    Char& ch = *world.vCharInMap[i];
    if (!world.vMob.empty()) {
      ch.mobFocus = world.vMob[i % world.vMob.size()].get();
      ch.attMobs = {static_cast<int>(i % world.vMob.size())};  // the victim, as -4 names it: its hit effect plays
    }
    if (!ch.isSkillInFlight) ch.setSkillPaint(paints[i % paints.size()].id, 0);
  }
}

// A front screen: how to make it current, and what keeps it current for every step.
struct Screen {
  const char* name;  // class name, as the state log gives it
  std::function<void()> show;
  std::function<void()> hold;
  bool front = true;  // the goal is the front screens'; the play screen's budget is its own
  const char* variant = "";  // a second benchmark of the same screen
};

std::vector<Screen> screens() {
  using namespace rs;
  const auto none = [] {};
  return {
      {"SplashScr", [] { SplashScr::instance().switchToMe(); },
       // The splash hands over after a few seconds; keep it mid-way.
       [] { SplashScr::S().splashScrStat = SplashScr::kReadSettingsStep + 1; }},
      {"ServerListScreen",
       [] {
         // A client that has its resources shows the scenery and the server commands; no
         // server runs here, so it does not try to connect.
         Rms::saveRMSString("ResVersion", "1");
         ServerListScreen::gI().switchToMe();
         ServerListScreen::S().isAutoConect = false;
       },
       none},
      {"ServerScr", [] { ServerScr::gI().switchToMe(); }, none},
      {"LoginScr",
       [] {
         LoginScr::S().serverName = "Máy chủ 1";
         LoginScr& login = LoginScr::getOrCreate();
         login.switchToMe();
         login.tfUser.setText("nguoichoi");
         login.tfPass.setText("matkhau");
       },
       none},
      {"AccountRegisterScreen", [] { AccountRegisterScreen::getOrCreate().switchToMe(); }, none},
      {"RegisterScreen", [] { RegisterScreen::getOrCreate().switchToMe(); }, none},
      {"ChooseCharScr",
       [] {
         ChooseCharScr::S().playerData = {{11, "Kakaro", 106, 157, 158, 1234567},
                                          {22, "Trứng Vàng", 111, 149, 150, 2000}};
         ChooseCharScr& scr = ChooseCharScr::gI();
         scr.switchToMe();
         scr.updateChooseCharacter(2);
       },
       none},
      {"CreateCharScr",
       [] {
         CreateCharScr::S().isCreateChar = true;
         CreateCharScr::gI().switchToMe();
       },
       none},
      // The play screen on the first outside map with nothing on it but the player: the
      // baseline of a crowded map.
      {"GameScr", [] { enterMap(0); }, none, false},
      // The same map crowded: its cost against the empty one, and its share of the real step.
      {"GameScr", [] { enterMap(0, true); }, none, false, "crowded"},
      // The crowded map with 20 attacks at once: its cost against the calm crowded map.
      {"GameScr", [] { enterFight(); }, [] { keepFighting(); }, false, "fighting"},
  };
}

struct Client {
  fs::path dataDir;
  std::unique_ptr<rs::App> app;

  bool start(Size size) {
    char pattern[] = "/tmp/rs-bench-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    dataDir = pattern;
    rs::AppOptions o;
    o.headless = true;
    o.width = size.w;
    o.height = size.h;
    o.dataDir = dataDir;
    app = std::make_unique<rs::App>(o);
    if (!app->startUp()) return false;
    for (int i = 0; i < 10; ++i) app->runStep();  // the splash is current from step 10
    return app->state().screen == "SplashScr";
  }
  ~Client() {
    app.reset();
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }
};

std::string frameName(const Screen& s, Size size) {
  return std::string("Frame/") + s.name + (*s.variant ? std::string("-") + s.variant : "") + "/" + size.name();
}
std::string bareName(Size size) { return "Bare/" + size.name(); }

void registerFor(Client& client, Size size) {
  benchmark::RegisterBenchmark(bareName(size).c_str(), [&client](benchmark::State& state) {
    rs::plat::Display* d = client.app->display();
    for (auto _ : state) {
      d->renderer().clear(0xFF000000u);
      d->present();
    }
  })->Unit(benchmark::kMicrosecond)->MinTime(0.5);
  for (const Screen& screen : screens()) {
    benchmark::RegisterBenchmark(frameName(screen, size).c_str(), [&client, screen](benchmark::State& state) {
      rs::App& app = *client.app;
      {
        rs::InstanceScope scope(app.instance(0));
        screen.show();
      }
      auto hold = [&] {
        rs::InstanceScope scope(app.instance(0));
        screen.hold();
        // A player at the keys: the idle notice (20 s without a key on the login screen) stays away.
        rs::CanvasState::S().lastTimePress = rs::plat::nowMillis();
      };
      for (int i = 0; i < 20; ++i) {  // pictures loaded, layout settled
        hold();
        app.fixedStep();
        app.renderFrame();
      }
      for (auto _ : state) {
        hold();
        app.fixedStep();
        app.renderFrame();
      }
      const rs::StateSnapshot s = app.state();
      if (s.screen != screen.name || !s.dialog.empty())
        state.SkipWithError(("left the screen for " + s.screen + " '" + s.dialog + "'").c_str());
    })->Unit(benchmark::kMicrosecond)->MinTime(0.5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  rs::bench::Collect reporter;
  double stepNanos = 0;
  for (Size size : kSizes) {
    Client client;
    if (!client.start(size)) {
      std::fprintf(stderr, "bench_frame: the client did not reach its splash at %s\n", size.name().c_str());
      return 1;
    }
    // The real step: the engine's fixed step at the time scale the client's game speed set.
    stepNanos = static_cast<double>(rs::plat::kStepNanos) / rs::plat::timeScale();
    registerFor(client, size);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
  }
  benchmark::Shutdown();

  std::printf("\nreal step %.2f ms (game speed %.2f); goal at %s: step+paint <= %.0f%% of it\n", stepNanos / 1e6,
              static_cast<double>(rs::plat::kStepNanos) / stepNanos, kGoalSize.name().c_str(),
              kGoalShareOfStep * 100);
  std::printf("%-24s", "screen");
  for (Size size : kSizes) std::printf(" %26s", size.name().c_str());
  std::printf("\n%-24s", "");
  for (size_t i = 0; i < std::size(kSizes); ++i) std::printf(" %9s %7s %8s", "ms", "x bare", "of step");
  std::printf("\n");
  int status = 0;
  auto row = [&](const std::string& label, const std::function<std::string(Size)>& name, bool front = true) {
    std::printf("%-24s", label.c_str());
    for (Size size : kSizes) {
      const auto t = reporter.nanos(name(size));
      const auto bare = reporter.nanos(bareName(size));
      if (!t || !bare || *bare <= 0) {
        std::printf(" %26s", "(did not run)");
        continue;
      }
      std::printf(" %9.3f %7.1f %7.1f%%", *t / 1e6, *t / *bare, 100.0 * *t / stepNanos);
      if (front && size.w == kGoalSize.w && size.h == kGoalSize.h && *t > kGoalShareOfStep * stepNanos) status = 2;
    }
    std::printf("\n");
  };
  row("bare clear+present", [](Size size) { return bareName(size); });
  for (const Screen& screen : screens())
    row(std::string(screen.name) + (*screen.variant ? std::string(" ") + screen.variant : ""),
        [&](Size size) { return frameName(screen, size); }, screen.front);
  // Two ratios of the play screen: the crowded map against the same map empty (goal: at most
  // 3 times, under a quarter of the step), and 20 attacks against the calm crowded map.
  static const std::vector<Screen> all = screens();
  auto variant = [&](const char* v) -> const Screen* {
    for (const Screen& sc : all)
      if (std::string(sc.name) == "GameScr" && std::string(sc.variant) == v) return &sc;
    return nullptr;
  };
  auto ratio = [&](const char* label, const Screen* base, const Screen* busy) {
    std::printf("%-24s", label);
    for (Size size : kSizes) {
      const auto b = base ? reporter.nanos(frameName(*base, size)) : std::nullopt;
      const auto c = busy ? reporter.nanos(frameName(*busy, size)) : std::nullopt;
      if (!b || !c || *b <= 0) {
        std::printf(" %26s", "(did not run)");
        continue;
      }
      std::printf(" %16.2fx %7.1f%%", *c / *b, 100.0 * *c / stepNanos);
    }
    std::printf("\n");
  };
  ratio("GameScr crowded/empty", variant(""), variant("crowded"));
  ratio("GameScr fighting/crowded", variant("crowded"), variant("fighting"));
  if (status != 0) std::printf("a front screen is over the goal at %s\n", kGoalSize.name().c_str());
  return 0;
}
