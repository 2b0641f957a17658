// Fighting on a running client: the fire key's decision applied on each kind of focus, the
// player's attack reported once through the real update and paint, and the server's attack,
// death and revival messages applied to monsters, characters and the player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/mSystem.h"
#include "host/Main.h"
#include "net/Sessions.h"
#include "protocol/Controller.h"
#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "wire/FightMessages.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/ItemMap.h"
#include "world/Mob.h"
#include "world/Npc.h"
#include "world/PlayInfo.h"
#include "world/Templates.h"
#include "world/TileMap.h"
#include "../support/Bytes.h"
#include "../support/FlatMap.h"
#include "../support/HeadlessClient.h"
#include "../support/RecordingSession.h"

namespace rs {
namespace {

constexpr int kGround = 240;  // the top of row 10
constexpr int8_t kAttackMobs = 54, kOpenMenu = 33, kPickItem = -20, kPlayerMenu = -79;

class FightDispatchTest : public test::RunningClientTest {
 protected:
  FightDispatchTest() : RunningClientTest("rs_fight_dispatch") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RunningClientTest::SetUp());
    Sessions::S().install(main_, second_);
    main_.connected = true;
    test::layFlatMap();
    TileMap::S().mapID = 42;
    // One attack animation of three standing frames, the last one the hit.
    SkillPaint p;
    p.id = 0;
    p.skillStand = {SkillInfoPaint{}, SkillInfoPaint{}, SkillInfoPaint{}};
    p.skillStand[1].status = 9;
    Templates::S().sks = {p};
    Char& me = Char::myCharz();
    me.charID = 1;
    me.cx = 300;
    me.cy = kGround;
    me.statusMe = Char::A_STAND;
    me.cHP = me.cHPFull = 100;
    me.cMP = me.cMPFull = 50;
    me.cStamina = 10;
    Skill s;
    s.templateId = 0;
    s.skillId = 0;
    s.point = 1;
    s.manaUse = 5;
    s.coolDown = 500;
    s.dx = s.dy = 40;
    me.myskill = s;
    me.vSkill = {s};
  }

  Mob& addMob(int x) {
    auto m = std::make_unique<Mob>();
    m->mobId = static_cast<int>(GameScr::S().vMob.size());
    m->x = x;
    m->y = kGround;
    m->hp = m->maxHp = 200;
    m->status = Mob::MA_STANDWAIT;
    GameScr::S().vMob.push_back(std::move(m));
    return *GameScr::S().vMob.back();
  }
  Char& addChar(int32_t id, int x, int8_t pk = 0) {
    auto c = std::make_unique<Char>();
    c->charID = id;
    c->cx = x;
    c->cy = kGround;
    c->statusMe = Char::A_STAND;
    c->cHP = c->cHPFull = 100;
    c->cTypePk = pk;
    GameScr::S().vCharInMap.push_back(std::move(c));
    return *GameScr::S().vCharInMap.back();
  }

  static void deliver(int8_t command, std::vector<int8_t> payload) {
    Message m(command, std::move(payload));
    Controller::gI().onMessage(m);
  }
  template <class M>
  static void deliver(const M& m) {
    Controller::gI().onMessage(*test::messageOf(m));
  }
  // Frames of the play screen's world: every character's update, then its paint.
  static void frames(int n) {
    mGraphics& g = *Main::S().g;
    for (int i = 0; i < n; ++i) {
      Char::myCharz().update();
      for (const auto& c : GameScr::S().vCharInMap) c->update();
      Char::myCharz().paint(g);
      for (const auto& c : GameScr::S().vCharInMap) c->paint(g);
    }
  }
  size_t sent(int8_t command) const { return main_.sentWith(command).size(); }

  test::RecordingSession main_, second_;
};

TEST_F(FightDispatchTest, TheFireKeyActsOnEachKindOfFocus) {
  Char& me = Char::myCharz();

  // A monster in reach: the attack starts, paying its ki, facing it from the standing distance.
  me.mobFocus = &addMob(290);
  GameScr::doFire(false, false);
  EXPECT_TRUE(me.skillAnim.running());
  EXPECT_EQ(me.cMP, 45);
  EXPECT_EQ(me.cdir, -1);
  EXPECT_EQ(me.cx, 310) << "put 20 pixels from it, on its own side";
  EXPECT_EQ(sent(kAttackMobs), 0u) << "the report waits for the hit frame";
  // Fired again at once: the animation is still running, nothing starts.
  GameScr::doFire(false, false);
  EXPECT_EQ(me.cMP, 45);
  me.cancelAttack();

  // A monster out of reach: a walk up to it that fires again on arrival.
  me.mobFocus = &addMob(400);
  me.cx = 300;
  GameScr::doFire(false, false);
  ASSERT_TRUE(me.currentMovePoint);
  EXPECT_EQ(me.currentMovePoint->xEnd, 380);
  EXPECT_TRUE(me.endMovePointCommand);
  EXPECT_FALSE(me.skillAnim.running());
  me.clearAllFocus();
  me.currentMovePoint.reset();

  // An NPC near: its menu once; not again while the menu delay runs.
  auto npc = std::make_unique<Npc>(0, 1, 330, kGround, 5, 0);
  me.npcFocus = npc.get();
  GameScr::doFire(false, false);
  GameScr::doFire(false, false);
  EXPECT_EQ(sent(kOpenMenu), 1u);
  // Far: a walk to 20-39 pixels of it.
  npc->cx = 400;
  GameScr::doFire(false, false);
  ASSERT_TRUE(me.currentMovePoint);
  EXPECT_GE(me.currentMovePoint->xEnd, 361);
  EXPECT_LE(me.currentMovePoint->xEnd, 380);
  me.clearAllFocus();
  me.currentMovePoint.reset();

  // An item: picked up.
  ASSERT_TRUE(ItemMap::add(ItemMap::resting(ItemMap::kAnyone, 17, 0, 305, kGround, 0)));
  me.itemFocus = ItemMap::find(17);
  GameScr::doFire(false, false);
  EXPECT_EQ(sent(kPickItem), 1u);
  me.clearAllFocus();

  // A character the player may not attack: its player menu (with keys); one it may: the attack.
  CanvasState::S().isTouchControl = false;
  Char& calm = addChar(1042, 320);
  me.charFocus = &calm;
  GameScr::doFire(false, false);
  EXPECT_EQ(sent(kPlayerMenu), 1u);
  EXPECT_FALSE(me.skillAnim.running());
  calm.cTypePk = Char::PK_TUDO;
  me.myskill->lastTimeUseThisSkill = 0;
  GameScr::doFire(false, false);
  EXPECT_TRUE(me.skillAnim.running());
  EXPECT_EQ(sent(kPlayerMenu), 1u);
}

TEST_F(FightDispatchTest, ASkillKeySelectsFirstAndFiresOnTheNextPress) {
  constexpr int8_t kSelectSkill = 34;
  Char& me = Char::myCharz();
  Skill second = *me.myskill;
  second.templateId = 1;
  second.skillId = 0;
  me.vSkill.push_back(second);
  me.mobFocus = &addMob(310);
  PlayInfo::S().taskMaint.reset();
  GameScr::doSelectSkill(second, true);
  EXPECT_EQ(sent(kSelectSkill), 0u) << "during the first tasks the skill keys do nothing";

  PlayInfo::S().taskMaint = Task{};
  PlayInfo::S().taskMaint->taskId = 2;
  GameScr::S().lastSkillTemplate = 0;
  GameScr::doSelectSkill(second, true);
  EXPECT_EQ(sent(kSelectSkill), 1u);
  EXPECT_EQ(me.myskill->templateId, 1);
  EXPECT_FALSE(me.skillAnim.running()) << "the first press of another skill only selects it";
  GameScr::doSelectSkill(second, true);
  EXPECT_EQ(sent(kSelectSkill), 1u);
  EXPECT_TRUE(me.skillAnim.running()) << "the next press fires it at the focus";
}

TEST_F(FightDispatchTest, TheServerHandsBackTheSelectionBeforeASkillUsedAlone) {
  constexpr int8_t kSelectSkill = 34;
  Char& me = Char::myCharz();
  // Template 0 attacks, template 2 is used alone (its own animation, 1).
  NClass cls;
  SkillTemplate attack, alone;
  attack.id = 0;
  attack.type = 1;
  alone.id = 2;
  alone.type = 3;
  cls.skillTemplates = {attack, alone};
  Templates::S().skills.nClasss = {cls};
  Templates::S().sks.push_back(Templates::S().sks[0]);
  Skill self = *me.myskill;
  self.templateId = 2;
  self.skillId = 1;
  me.vSkill.push_back(self);
  PlayInfo::S().taskMaint = Task{};
  PlayInfo::S().taskMaint->taskId = 2;
  GameScr::S().lastSkillTemplate = 0;

  GameScr::doSelectSkill(self, true);  // selects it
  GameScr::doSelectSkill(self, true);  // uses it
  EXPECT_TRUE(me.skillAnim.running());
  EXPECT_EQ(me.myskill->templateId, 2);
  main_.sent.clear();
  me.vSkill[0].lastTimeUseThisSkill = 1234;  // the attack's clock moved on meanwhile

  // The server's -45 status 0 for the player: the attack is the selection again.
  smsg::UntargetedSkill done;
  done.status = smsg::UntargetedSkill::kFreeze;
  done.charId = me.charID;
  done.animationId = 1;
  deliver(done);
  ASSERT_TRUE(me.myskill);
  EXPECT_EQ(me.myskill->templateId, 0);
  EXPECT_EQ(me.myskill->lastTimeUseThisSkill, 1234) << "as the player knows it now";
  ASSERT_EQ(main_.sentWith(kSelectSkill).size(), 1u) << "the server follows the selection";
  EXPECT_EQ(main_.sentWith(kSelectSkill)[0].signedData(), (std::vector<int8_t>{0, 0})) << "int16 template 0";
  EXPECT_EQ(GameScr::S().lastSkillTemplate, 0) << "its key fires at once again";
  // Once: a second reply, or a charge's end (3), changes nothing more.
  deliver(done);
  done.status = smsg::UntargetedSkill::kChargeEnd;
  deliver(done);
  EXPECT_EQ(sent(kSelectSkill), 1u);

  // The charge's end (3) hands it back too.
  GameScr::doSelectSkill(self, true);
  main_.sent.clear();
  deliver(done);
  EXPECT_EQ(me.myskill->templateId, 0);
  EXPECT_EQ(sent(kSelectSkill), 1u);
}

TEST_F(FightDispatchTest, FreezesAndTimedChargesRunOnTheirClocksAndEndByThemselves) {
  using S = smsg::UntargetedSkill;
  Char& me = Char::myCharz();
  Char& other = addChar(7, 200);
  Char& charging = addChar(8, 260);
  Mob& mob = addMob(150);
  const int64_t before = mSystem::currentTimeMillis();

  // Another character's timed charge (7): the clock starts now and the bar shows it.
  S charge;
  charge.status = S::kChargeTimedSound;
  charge.charId = 8;
  charge.value = 2000;
  deliver(charge);
  EXPECT_TRUE(charging.charge.on);
  EXPECT_EQ(charging.charge.ms, 2000);
  EXPECT_GE(charging.charge.last, before);

  // A freeze (animation 42) on the monster, the player and two characters, one of them in
  // the middle of its charge.
  S freeze;
  freeze.status = S::kFreeze;
  freeze.charId = 7;
  freeze.animationId = 42;
  freeze.frozenMobs = {{0, 2}};
  freeze.frozenChars = {{1, 2}, {7, 3}, {8, 3}};
  deliver(freeze);
  EXPECT_TRUE(mob.isFreez && mob.freeze.on);
  EXPECT_EQ(mob.freeze.seconds, 2);
  EXPECT_TRUE(me.isFreez && me.isLockMove);
  EXPECT_TRUE(other.isFreez);
  EXPECT_EQ(other.freezSeconds, 3);
  EXPECT_GE(other.freeze.last, before);
  EXPECT_FALSE(charging.isFreez) << "a charging character is not frozen";

  // Updates within the second change nothing; once the seconds have passed (the clocks put
  // back by as much) each thaws by itself.
  frames(1);
  mob.update();
  EXPECT_TRUE(mob.isFreez && me.isFreez && other.isFreez);
  mob.freeze.last -= 2000;
  me.freeze.last -= 2000;
  other.freeze.last -= 2000;
  charging.charge.last -= 2000;
  frames(1);
  mob.update();
  EXPECT_FALSE(mob.isFreez);
  EXPECT_FALSE(me.isFreez);
  EXPECT_FALSE(me.isLockMove) << "the player moves again";
  EXPECT_TRUE(other.isFreez) << "three seconds: one is left";
  EXPECT_FALSE(charging.charge.on) << "the charge is full";
  other.freeze.last -= 1000;
  frames(1);
  EXPECT_FALSE(other.isFreez);

  // The player's own timed charge (4): its value less a second; the stop (5) ends it.
  charge.status = S::kChargeTimed;
  charge.charId = me.charID;
  charge.value = 3000;
  deliver(charge);
  EXPECT_TRUE(me.charge.on);
  EXPECT_EQ(me.charge.ms, 2000);
  charge.status = S::kChargeStop;
  deliver(charge);
  EXPECT_FALSE(me.charge.on);
  // Another's charge of status 4 also marks the skill to fire once charged.
  charge.status = S::kChargeTimed;
  charge.charId = 7;
  charge.animationId = 11;
  deliver(charge);
  EXPECT_TRUE(other.charge.on && other.isUseSkillAfterCharge);
  EXPECT_EQ(other.skillTemplateId, 11);
  // A player thawed by death keeps its movement locked.
  deliver(freeze);
  deliver(smsg::Died{0, 400, kGround, 0});
  me.freeze.last -= 5000;
  frames(1);
  EXPECT_FALSE(me.isFreez);
  EXPECT_TRUE(me.isLockMove);
}

TEST_F(FightDispatchTest, TheServersNewerAnimationsPlayWithoutReportsAndMarkTheirArea) {
  using S = smsg::UntargetedSkill;
  Templates::S().effects = {EffectCharPaint{1, {{3010, 0, 0}, {3011, 0, 0}}}};
  Templates::S().sks[0]->effectHappenOnMob = 1;
  Templates::S().sks[0]->skillfly = Templates::S().sks[0]->skillStand;
  Camera::S().setView(800, 480, 0);
  Char& me = Char::myCharz();
  Char& other = addChar(7, 200);
  addChar(8, 260);
  Mob& mob = addMob(310);
  me.mobFocus = &mob;
  other.attMobs = {0};  // what an earlier -4 named

  // 20 for another: it plays flying, faces the given way, holds its last frame, and the
  // monster an earlier blow named is not struck again.
  S n;
  n.status = S::kNewPaint;
  n.charId = 7;
  n.animationId = 0;
  n.fly = 1;
  n.dir = -1;
  n.timeGong = 30'000;
  deliver(n);
  ASSERT_TRUE(other.skillAnim.running());
  EXPECT_EQ(other.skillAnim.sType(), 1);
  EXPECT_EQ(other.cdir, -1);
  frames(8);
  EXPECT_TRUE(other.skillAnim.running()) << "its last frame is held";
  EXPECT_TRUE(other.hitEffects.empty());

  // 20 for the player: no ki paid, and its focus is not reported as hit.
  n.charId = me.charID;
  n.timeGong = 0;
  deliver(n);
  ASSERT_TRUE(me.skillAnim.running());
  frames(6);
  EXPECT_FALSE(me.skillAnim.running());
  EXPECT_EQ(me.cMP, 50);
  EXPECT_EQ(sent(kAttackMobs), 0u);
  EXPECT_TRUE(me.hitEffects.empty());
  // 6 for the player plays without the checks too: nothing paid during the cool-down.
  S six;
  six.status = S::kPlay;
  six.charId = me.charID;
  me.myskill->lastTimeUseThisSkill = mSystem::currentTimeMillis();
  deliver(six);
  EXPECT_TRUE(me.skillAnim.running());
  EXPECT_EQ(me.cMP, 50);

  // 21: the striker faces the area, marks it, and the listed monster and character show the
  // hit at once; an index and an id the map does not hold show nothing.
  S area;
  area.status = S::kAreaPaint;
  area.charId = 8;
  area.animationId = 0;
  area.x = 150;
  area.y = kGround;
  area.timeDame = 2000;
  area.rangeDame = 40;
  area.points = {{0, 0}, {1, 7}, {0, 9}, {1, 4242}};
  deliver(area);
  Char& striker = *GameScr::S().vCharInMap[1];
  EXPECT_TRUE(striker.skillAnim.running());
  EXPECT_EQ(striker.cdir, -1);
  ASSERT_TRUE(striker.areaMark);
  EXPECT_EQ(striker.areaMark->range, 40);
  EXPECT_EQ(striker.hitEffects.size(), 2u);
  mGraphics& g = *Main::S().g;
  striker.paintHitEffects(g);
  striker.paintHitEffects(g);
  EXPECT_TRUE(striker.hitEffects.empty());
  frames(1);
  EXPECT_TRUE(striker.areaMark) << "marked for its time";
  striker.areaMark->until -= 2000;
  frames(1);
  EXPECT_FALSE(striker.areaMark);
  // A striker the map does not hold changes nothing.
  area.charId = 99;
  deliver(area);
  EXPECT_FALSE(striker.areaMark);
}

TEST_F(FightDispatchTest, AChargeSkillChargesAtTheFocusAndFiresWhenFull) {
  constexpr int8_t kNotFocus = -45;
  using S = smsg::UntargetedSkill;
  Char& me = Char::myCharz();
  // A fixture skill of template 10 (no skill of the world charges).
  NClass cls;
  SkillTemplate beam;
  beam.id = 10;
  beam.type = 1;
  cls.skillTemplates = {beam};
  Templates::S().skills.nClasss = {cls};
  me.myskill->templateId = 10;
  me.vSkill = {*me.myskill};
  Mob& mob = addMob(310);
  me.mobFocus = &mob;

  GameScr::doFire(false, false);
  EXPECT_FALSE(me.skillAnim.running()) << "it charges first";
  EXPECT_TRUE(me.charge.on);
  EXPECT_FALSE(me.chargeFlying);
  EXPECT_EQ(me.charge.ms, fight::kChargeMs);
  ASSERT_EQ(main_.sentWith(kNotFocus).size(), 1u);
  EXPECT_EQ(main_.sentWith(kNotFocus)[0].signedData(), (std::vector<int8_t>{4}));
  EXPECT_EQ(me.cMP, 50) << "the ki is paid when it fires";
  // The keys do not switch skills while it charges, and firing again does not start anew.
  Skill other = *me.myskill;
  other.templateId = 0;
  GameScr::doSelectSkill(other, true);
  EXPECT_EQ(me.myskill->templateId, 10);
  GameScr::doFire(false, false);
  EXPECT_EQ(sent(kNotFocus), 1u);

  // The server times it (its value less a second); once full, the skill fires at the focus.
  S timed;
  timed.status = S::kChargeTimed;
  timed.charId = me.charID;
  timed.value = 1500;
  deliver(timed);
  EXPECT_EQ(me.charge.ms, 500);
  frames(1);
  EXPECT_TRUE(me.charge.on);
  me.charge.last -= 500;
  frames(1);
  EXPECT_FALSE(me.charge.on);
  EXPECT_TRUE(me.skillAnim.running()) << "fired";
  EXPECT_EQ(me.cMP, 45);
  EXPECT_FALSE(me.isUseSkillAfterCharge);
  main_.sent.clear();
  frames(4);
  EXPECT_EQ(sent(kAttackMobs), 1u) << "and its hit reported";
  EXPECT_EQ(sent(kNotFocus), 0u) << "a charge that fired is not stopped";

  // Within the cool-down nothing happens; frozen, only the automatic attack stops.
  GameScr::doFire(false, false);
  EXPECT_FALSE(me.charge.on);
  EXPECT_EQ(sent(kNotFocus), 0u);
  me.myskill->lastTimeUseThisSkill = 0;
  me.isFreez = true;
  GameScr::S().autoAttack = 3;
  GameScr::doFire(false, false);
  EXPECT_FALSE(me.charge.on);
  EXPECT_EQ(GameScr::S().autoAttack, 0);
  me.isFreez = false;

  // A charge at a monster that dies stops, and the server is told.
  GameScr::doFire(false, false);
  ASSERT_TRUE(me.charge.on);
  main_.sent.clear();
  mob.status = Mob::MA_INHELL;
  frames(1);
  EXPECT_FALSE(me.charge.on);
  ASSERT_EQ(main_.sentWith(kNotFocus).size(), 1u);
  EXPECT_EQ(main_.sentWith(kNotFocus)[0].signedData(), (std::vector<int8_t>{5}));
  EXPECT_FALSE(me.skillAnim.running());
  // The server's stop (5) sends nothing back.
  mob.status = Mob::MA_STANDWAIT;
  GameScr::doFire(false, false);
  ASSERT_TRUE(me.charge.on);
  main_.sent.clear();
  S stop;
  stop.status = S::kChargeStop;
  stop.charId = me.charID;
  deliver(stop);
  EXPECT_FALSE(me.charge.on);
  EXPECT_EQ(sent(kNotFocus), 0u);

  // The flying kind (11).
  me.myskill->templateId = 11;
  Templates::S().skills.nClasss[0].skillTemplates[0].id = 11;
  GameScr::doFire(false, false);
  EXPECT_TRUE(me.charge.on && me.chargeFlying);

  // Template 14 attacks at once, charging flying on the server's word (7); it fires nothing.
  me.stopUseChargeSkill();
  me.myskill->templateId = 14;
  me.myskill->lastTimeUseThisSkill = 0;
  Templates::S().skills.nClasss[0].skillTemplates[0].id = 14;
  main_.sent.clear();
  GameScr::doFire(false, false);
  EXPECT_TRUE(me.skillAnim.running());
  EXPECT_TRUE(me.charge.on && me.chargeFlying);
  ASSERT_EQ(main_.sentWith(kNotFocus).size(), 1u);
  EXPECT_EQ(main_.sentWith(kNotFocus)[0].signedData(), (std::vector<int8_t>{7}));
  EXPECT_FALSE(me.chargeFires);
}

TEST_F(FightDispatchTest, TheHitIsReportedOnceAtTheLastFrame) {
  Char& me = Char::myCharz();
  Mob& mob = addMob(310);
  me.mobFocus = &mob;
  GameScr::doFire(false, false);
  ASSERT_TRUE(me.skillAnim.running());
  frames(2);
  EXPECT_EQ(sent(kAttackMobs), 0u) << "not before the last frame";
  frames(1);
  ASSERT_EQ(sent(kAttackMobs), 1u);
  // The monster's index and the player's direction.
  EXPECT_EQ(main_.sentWith(kAttackMobs)[0].signedData(), (std::vector<int8_t>{0, 1}));
  frames(10);
  EXPECT_EQ(sent(kAttackMobs), 1u) << "one report per attack";
  EXPECT_FALSE(me.skillAnim.running()) << "the animation ended";
  EXPECT_EQ(me.mobFocus, &mob) << "a normal end keeps the focus";

  // A second attack, cancelled when the monster is gone: no report, the focus dropped.
  me.myskill->lastTimeUseThisSkill = 0;
  GameScr::doFire(false, false);
  ASSERT_TRUE(me.skillAnim.running());
  mob.status = Mob::MA_INHELL;
  frames(5);
  EXPECT_EQ(sent(kAttackMobs), 1u);
  EXPECT_EQ(me.mobFocus, nullptr);
}

TEST_F(FightDispatchTest, AnArrowAtAnotherPlayerReportsTheHitWhenItArrives) {
  constexpr int8_t kAttackChars = -60;
  Char& me = Char::myCharz();
  Templates::S().sks[0]->skillStand[2].arrowId = 1;  // the last frame shoots
  Char& foe = addChar(1042, 330, Char::PK_TUDO);
  me.charFocus = &foe;
  GameScr::doFire(false, false);
  ASSERT_TRUE(me.skillAnim.running());
  frames(3);
  EXPECT_TRUE(me.flight);
  EXPECT_EQ(sent(kAttackChars), 0u) << "the hit waits for the arrow";
  frames(12);
  EXPECT_FALSE(me.flight);
  ASSERT_EQ(sent(kAttackChars), 1u);
  EXPECT_FALSE(me.skillAnim.running()) << "the animation ends once the arrow has landed";

  // At a monster the last frame reports at once; the arrow landing adds no second report.
  me.clearAllFocus();
  me.mobFocus = &addMob(330);
  me.myskill->lastTimeUseThisSkill = 0;
  GameScr::doFire(false, false);
  frames(3);
  EXPECT_TRUE(me.flight);
  EXPECT_EQ(sent(kAttackMobs), 1u);
  frames(12);
  EXPECT_EQ(sent(kAttackMobs), 1u);
}

TEST_F(FightDispatchTest, EachVictimShowsTheHitEffectOverItUntilItsLastSubFrame) {
  // Effect 1 (three sub-frames) is the animation's hit effect.
  Templates::S().effects = {EffectCharPaint{1, {{3010, 0, 0}, {3011, 0, 0}, {3012, 0, 0}}}};
  Templates::S().sks[0]->effectHappenOnMob = 1;
  Camera::S().setView(800, 480, 0);  // everyone here stands in view
  Char& me = Char::myCharz();
  Mob& mob = addMob(310);
  me.mobFocus = &mob;
  GameScr::doFire(false, false);
  frames(2);
  EXPECT_TRUE(me.hitEffects.empty()) << "not before the hit";
  frames(1);
  EXPECT_EQ(me.hitEffects.size(), 1u) << "the hit frame places it on the monster";
  mob.x = 330;  // drawn where the monster is now, over it
  mGraphics& g = *Main::S().g;
  me.paintHitEffects(g);
  me.paintHitEffects(g);
  EXPECT_FALSE(me.hitEffects.empty());
  me.paintHitEffects(g);
  EXPECT_TRUE(me.hitEffects.empty()) << "ended after its last sub-frame";

  // Another character's blow on the monsters the server names, and on the characters.
  Char& striker = addChar(7, 250);
  Char& victim = addChar(8, 270);
  addMob(280);
  deliver(smsg::SkillOnMonsters{7, 0, {0, 1}, {}});
  frames(3);
  EXPECT_EQ(striker.hitEffects.size(), 2u) << "one on each monster";
  striker.cancelAttack();
  EXPECT_TRUE(striker.hitEffects.empty()) << "a cancel clears them";
  deliver(code(Cmd::SkillOnCharacters), smsg::SkillOnCharacters{7, 0, {8, 1}, std::nullopt}.encode(me.charID));
  frames(3);
  EXPECT_EQ(striker.hitEffects.size(), 2u) << "on the other character and on the player";
  victim.cancelAttack();

  // An arrow's victim shows it when the arrow lands, not at the frame that shot it.
  Templates::S().sks[0]->skillStand[2].arrowId = 1;
  striker.cancelAttack();
  deliver(smsg::SkillOnMonsters{7, 0, {1}, {}});
  frames(3);
  EXPECT_TRUE(striker.flight);
  EXPECT_TRUE(striker.hitEffects.empty());
  frames(12);
  EXPECT_FALSE(striker.flight);
  EXPECT_EQ(striker.hitEffects.size(), 1u);

  // A striker out of sight drops its attack and its effects.
  deliver(smsg::SkillOnMonsters{7, 0, {0}, {}});
  striker.cx = 5000;
  frames(1);
  EXPECT_FALSE(striker.skillAnim.running());
  EXPECT_TRUE(striker.hitEffects.empty());
}

TEST_F(FightDispatchTest, AttacksOnCharactersAndMonstersChangeWhatTheyName) {
  Char& me = Char::myCharz();
  Char& striker = addChar(7, 200);
  Char& victim = addChar(8, 260);
  addMob(150);

  // -60: the striker plays the attack, faces its target, the last target takes the damage.
  smsg::SkillOnCharacters hit{7, 0, {8}, smsg::CharacterDamage{0, 30, false, true}};
  deliver(code(Cmd::SkillOnCharacters), hit.encode(me.charID));
  EXPECT_TRUE(striker.skillAnim.running());
  EXPECT_EQ(striker.cdir, 1);
  EXPECT_EQ(striker.attChars, (std::vector<int32_t>{8}));
  EXPECT_EQ(victim.cHP, 70);
  ASSERT_FALSE(GameScr::S().flyTexts.texts.empty());
  EXPECT_EQ(GameScr::S().flyTexts.texts.back().text, "-30");

  // A flag other than 1: the attack animates, no HP changes.
  smsg::SkillOnCharacters plain{7, 0, {8}, std::nullopt};
  deliver(code(Cmd::SkillOnCharacters), plain.encode(me.charID));
  EXPECT_EQ(victim.cHP, 70);
  // An attacker the map does not have changes nothing.
  smsg::SkillOnCharacters stranger{99, 0, {8}, smsg::CharacterDamage{0, 30, false, false}};
  deliver(code(Cmd::SkillOnCharacters), stranger.encode(me.charID));
  EXPECT_EQ(victim.cHP, 70);

  // The player's own attack echoed: the damage lands on its target.
  smsg::SkillOnCharacters mine{1, 0, {8}, smsg::CharacterDamage{0, 0, false, false}};
  deliver(code(Cmd::SkillOnCharacters), mine.encode(me.charID));
  EXPECT_EQ(victim.cHP, 70);
  EXPECT_EQ(GameScr::S().flyTexts.texts.back().text, mResources::S().miss);

  // -4: the striker turns to the monster it names; an index the map does not have changes
  // nothing.
  striker.cancelAttack();
  deliver(smsg::SkillOnMonsters{7, 0, {0}, {}});
  EXPECT_TRUE(striker.skillAnim.running());
  EXPECT_EQ(striker.attMobs, (std::vector<int>{0}));
  EXPECT_EQ(striker.cdir, -1);
  victim.cancelAttack();
  deliver(smsg::SkillOnMonsters{8, 0, {5}, {}});
  EXPECT_FALSE(victim.skillAnim.running());
  EXPECT_TRUE(victim.attMobs.empty());

  // -45, a freezing skill (animation 42): the listed monster and character freeze; an id the
  // map does not have is passed over.
  smsg::UntargetedSkill freeze;
  freeze.status = smsg::UntargetedSkill::kFreeze;
  freeze.charId = 7;
  freeze.animationId = 42;
  freeze.frozenMobs = {{0, 3}};
  freeze.frozenChars = {{8, 3}, {99, 3}};
  deliver(freeze);
  EXPECT_TRUE(GameScr::S().vMob[0]->isFreez);
  EXPECT_TRUE(victim.isFreez);
  EXPECT_EQ(victim.freezSeconds, 3);
  EXPECT_FALSE(me.isFreez);

  // 56: another player's blow on the player; the HP is the server's, the critical shown so.
  deliver(smsg::PlayerHit{7, 60, 40, true});
  EXPECT_EQ(me.cHP, 60);
  EXPECT_EQ(GameScr::S().flyTexts.texts.back().text, "-40");
  EXPECT_EQ(GameScr::S().flyTexts.texts.back().color, mFont::FATAL);

  // A killing blow on the player: the keys lock, it is thrown back and lies dead.
  smsg::SkillOnCharacters kill{7, 0, {1}, smsg::CharacterDamage{0, 100, true, false}};
  deliver(code(Cmd::SkillOnCharacters), kill.encode(me.charID));
  EXPECT_EQ(me.cHP, 0);
  EXPECT_EQ(me.statusMe, Char::A_DEADFLY);
  EXPECT_FALSE(Char::S().isLockKey) << "the blow was shown: the death has begun";
}

TEST_F(FightDispatchTest, ThePlayerDiesAndComesBackToLife) {
  Char& me = Char::myCharz();
  me.mobFocus = &addMob(310);
  GameScr::doFire(false, false);
  ASSERT_TRUE(me.skillAnim.running());

  deliver(smsg::Died{0, 400, kGround, 1234});
  EXPECT_TRUE(me.meDead);
  EXPECT_EQ(me.statusMe, Char::A_DEADFLY);
  EXPECT_EQ(me.cHP, 0);
  EXPECT_EQ(me.cPower, 1234);
  EXPECT_TRUE(me.isLockMove);
  EXPECT_FALSE(me.skillAnim.running()) << "death ends the attack";
  frames(40);
  EXPECT_EQ(me.statusMe, Char::A_DEAD);
  EXPECT_EQ(me.cx, 400);
  EXPECT_EQ(sent(kAttackMobs), 0u);
  // Dead, the fire key attacks nothing.
  me.myskill->lastTimeUseThisSkill = 0;
  GameScr::doFire(false, false);
  EXPECT_FALSE(me.skillAnim.running());

  deliver(smsg::RevivedInPlace{});
  EXPECT_FALSE(me.meDead);
  EXPECT_FALSE(me.isLockMove);
  EXPECT_EQ(me.statusMe, Char::A_STAND);
  EXPECT_EQ(me.cHP, 100);
  EXPECT_EQ(me.cMP, 50);

  // Another character revived (84) keeps the HP the server gives it.
  Char& other = addChar(9, 500);
  other.statusMe = Char::A_DEAD;
  deliver(smsg::OtherRevives{9, 40, 520, kGround});
  EXPECT_EQ(other.statusMe, Char::A_STAND);
  EXPECT_EQ(other.cHP, 40);
  EXPECT_EQ(other.cx, 520);
}

}  // namespace
}  // namespace rs
