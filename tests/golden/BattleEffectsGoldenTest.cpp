// Golden frames of what a battle action shows: the numbers over enemies and heroes, an enemy blinking
// when hit and fading when it dies, a hero's condition pose, part-filled time gauges, the skill and item
// lists with entries that cannot be used, battle animations on the party and on the whole screen, and
// the small windows, also over a terrain's two frame layers.
#include <gtest/gtest.h>

#include <string>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Animation.h"
#include "database/OD_Battle.h"
#include "database/OD_Ground.h"
#include "database/OD_Monster.h"
#include "database/OD_Player.h"
#include "database/OD_Skill.h"
#include "platform/KeyMirror.h"
#include "scenes/OS_Battle.h"
#include "state/OGD_Monster.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_Screen.h"
#include "tests/golden/BattleGoldenGame.h"
#include "tests/golden/GoldenMoments.h"
#include "tests/support/GoldenFrame.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/ImageWriter.h"

using namespace goldenmoment;
using namespace battlegolden;

namespace {

TOrvgMonsterItem& Enemy(int32_t index) {
    return *EnemyTroop->EnemyAt(index);
}

TOrvgPlayerItem& Hero(int32_t index) {
    return *Battle().Member(index);
}

bool TargetReady() {
    return Battle().targetCursorShown && Battle().monsterWindow.IsReady();
}

// A ring burst on the whole screen: a white screen flash at its second frame, a screen shake from its
// third, and a last timing at its eighth that keeps it on screen for 16 frames.
void AddScreenAnimation(int32_t id) {
    TOrvAnimationItem& a = *DbAnimations->GetOrCreate(id);
    a.fileName = "Burst";
    a.scope = 1;
    a.frames.SetCount(10);
    for (int32_t f = 0; f < 10; ++f)
        a.frames.Items(f)->cells.Add()->cellIndex = f % 5;
    TOrvAnimationTimingItem& flash = *a.timings.Add();
    flash.frame = 2;
    flash.flash = TOrvAnimationTimingItem::ftScreen;
    flash.flashStrength = 24;
    TOrvAnimationTimingItem& shake = *a.timings.Add();
    shake.frame = 3;
    shake.shake = TOrvAnimationTimingItem::ftScreen;
    a.timings.Add()->frame = 8;
}

// Fire burns every enemy and Heal restores HP; Ayla also knows Storm, which costs more SP than she has.
void SkillChanges() {
    DbSkills->ById(1).description = "Burns every enemy.";
    DbSkills->ById(2).description = "Restores HP.";
    TOrvSkillItem& storm = *DbSkills->GetOrCreate(3);
    storm.name = "Storm";
    storm.description = "Blows every enemy away.";
    storm.scope = TOrvSkillItem::scAllEnemies;
    storm.cost = 50;
    storm.affectsHp = true;
    DbHeroes->ById(1).skills.Add()->skillId = 3;
}

// Ayla always strikes critically; Boris never does. The Bat takes many hits. Heal's rings flash their
// target red and shake it from their second frame; Fire plays on the whole screen.
void EffectsChanges() {
    SkillChanges();
    TOrvPlayerItem& ayla = DbHeroes->ById(1);
    ayla.criticalHits = true;
    ayla.criticalRate = 1;
    DbHeroes->ById(2).criticalHits = false;
    DbMonsters->ById(2).maxHp = 999;
    TOrvAnimationTimingItem& red = *DbAnimations->ById(2).timings.Add();
    red.frame = 2;
    red.flash = TOrvAnimationTimingItem::ftTargets;
    red.flashRed = 31;
    red.flashGreen = 0;
    red.flashBlue = 0;
    red.flashStrength = 30;
    red.shake = TOrvAnimationTimingItem::ftTargets;
    AddScreenAnimation(3);
    DbSkills->ById(1).animationId = 3;
}

// Beside the battle test's medicine, a sword that cannot be used in battle.
void PrepareEffects() {
    Prepare();
    GamePartyInfo->AddItem(3, 1);
}

} // namespace

// Layout 0. Ayla's critical hit kills the Slime: its number bounces over it as it fades, half-way.
// Boris hits the Bat, which blinks, then shows its number; Boris, poisoned, bends in the condition's
// pose. Ayla's skill list greys Storm; her Heal flashes Boris red, then his recovery shows. Boris's item
// list greys the sword; his Fire flashes and shakes the whole screen.
TEST(Golden, BattleEffectsLayoutZero) {
    TGameRunner run;
    WriteBattleGame(run, 0, false, EffectsChanges);
    golden::TScript script(run);
    script.Do(BattleOpen, PrepareEffects)
        .Key([] { return BattleCommands(1); }, vk::Return)
        .Key(TargetReady, vk::Return)
        .Shot(
            "battle0-critical-fade", [] { return Enemy(0).DeathTimer == 18; }, 0)
        .Key([] { return BattleCommands(2); }, vk::Return)
        .Key(TargetReady, vk::Return)
        .Shot(
            "battle0-enemy-blink", [] { return Enemy(1).BlinkTimer == 7; }, 0)
        .Shot(
            "battle0-enemy-damage", [] { return Enemy(1).PopupTimer == 95; }, 0)
        .Key([] { return BattleCommands(1); }, vk::Down)
        .Key(vk::Return)
        .Shot("battle0-skill-list",
              [] { return Battle().skillWindow.IsReady() && Battle().skillWindow.active; })
        .Key(vk::Right)
        .Key(vk::Return)
        .Key([] { return Battle().targetStatusWindow.IsReady() && Battle().targetStatusWindow.active; },
             vk::Down)
        .Key(vk::Return)
        .Shot(
            "battle0-party-animation",
            [] {
                return HeroRoster->Playing && HeroRoster->AnimationId == 2 && HeroRoster->AnimCounter == 5;
            },
            0)
        .Shot(
            "battle0-recovery", [] { return Hero(1).PopupTimer == 63; }, 0)
        .Key([] { return BattleCommands(2); }, vk::Down)
        .Key(vk::Down)
        .Key(vk::Return)
        .Shot("battle0-item-list", [] { return Battle().itemWindow.IsReady() && Battle().itemWindow.active; })
        .Key(vk::Escape)
        .Key([] { return BattleCommands(2); }, vk::Down)
        .Key(vk::Return)
        .Key([] { return Battle().skillWindow.IsReady() && Battle().skillWindow.active; }, vk::Return)
        .Shot(
            "battle0-screen-animation",
            [] {
                return EnemyTroop->Playing && EnemyTroop->AnimationId == 3 && EnemyTroop->AnimCounter == 11;
            },
            0);
    EXPECT_EQ(script.Run(kArgs, 120000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

namespace {

// Small windows; the Bat strikes often and lightly, the Slime hardly ever acts; condition 4 evades
// every attack.
void SmallWindowChanges() {
    SkillChanges();
    DbBattleSettings->smallWindows = 1;
    TOrvStatusItem& dodge = *DbConditions->GetOrCreate(4);
    dodge.name = "Dodge";
    dodge.evadesAttacks = true;
    TOrvMonsterItem& bat = DbMonsters->ById(2);
    bat.agility = 999;
    bat.attack = 70;
}

bool HeroHitAt(int32_t timer) {
    for (int32_t i = 0; i < 2; ++i)
        if (Hero(i).PopupTimer == timer && Hero(i).BattleState == 8) return true;
    return false;
}

// The Slime evades attacks.
void PrepareDodge() {
    Prepare();
    Enemy(0).AddCondition(4);
}

} // namespace

// Layout 1 with small windows: the party command and the status rows 12 pixels lower and shorter with
// rows 15 high; the Bat flashing white as it acts; a hero hit by the Bat bends with its number over it while
// the time gauges fill; the skill list of the hero whose gauge filled first; its attack on the Slime, which
// evades it: no blinking, no number.
TEST(Golden, BattleEffectsSmallWindows) {
    TGameRunner run;
    WriteBattleGame(run, 1, false, SmallWindowChanges);
    golden::TScript script(run);
    script.Do(BattleOpen, PrepareDodge)
        .Shot(
            "battle1-small-party-command",
            [] { return BattleOpen() && Battle().inputState == 0 && Battle().partyCommandWindow.IsReady(); })
        .Key(vk::Return)
        .Shot(
            "battle1-small-enemy-flash", [] { return Enemy(1).FlashFrames == 8; }, 0)
        .Shot(
            "battle1-small-hero-hit", [] { return HeroHitAt(119); }, 0)
        .Key(
            [] {
                return BattleOpen() && Battle().inputState == 1 && Battle().statusWindow.active &&
                       Battle().commandWindow.IsVisible();
            },
            vk::Return)
        .Key([] { return BattleCommands(1) || BattleCommands(2); }, vk::Down)
        .Key(vk::Return)
        .Shot("battle1-small-skill-list",
              [] { return Battle().skillWindow.IsReady() && Battle().skillWindow.active; })
        .Key(vk::Escape)
        .Key([] { return Battle().commandWindow.IsReady() && Battle().commandWindow.active; }, vk::Return)
        .Key(TargetReady, vk::Return)
        .Shot(
            "battle1-small-miss",
            [] {
                return EnemyTroop->Playing && EnemyTroop->AnimationId == 1 && EnemyTroop->AnimCounter == 12;
            },
            0);
    EXPECT_EQ(script.Run(kArgs, 120000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

namespace {

using writer::TIndexedImage;

// The far layer: eight bands of dusk colours with a white 16x16 square at (32, 32).
TIndexedImage FarLayer() {
    std::vector<writer::TRgb> palette = {{0, 0, 0}};
    for (int i = 0; i < 8; ++i)
        palette.push_back({static_cast<uint8_t>(200 - i * 20), static_cast<uint8_t>(80 + i * 10), 120});
    palette.push_back({255, 255, 255});
    TIndexedImage image = writer::Blank(320, 240, palette);
    for (int32_t band = 0; band < 8; ++band)
        Fill(image, 0, band * 30, 320, 30, static_cast<uint8_t>(1 + band));
    Fill(image, 32, 32, 16, 16, 9);
    return image;
}

// The near layer, see-through but for a dark ridge along the bottom and a grey column at x 280.
TIndexedImage NearLayer() {
    TIndexedImage image = writer::Blank(320, 240, {{0, 0, 0}, {30, 40, 30}, {120, 120, 130}});
    Fill(image, 0, 150, 320, 90, 1);
    Fill(image, 280, 40, 12, 110, 2);
    return image;
}

// Small windows over terrain 1, which draws its two frame layers in place of the backdrop.
void TerrainChanges() {
    DbBattleSettings->smallWindows = 1;
    TOrvGroundItem& t = DbTerrains->ById(1);
    t.backgroundKind = 1;
    t.frame1File = "Dusk";
    t.frame2On = true;
    t.frame2File = "Ridge";
}

} // namespace

// Layout 2 with small windows over a terrain's two frame layers: the party command, the faces with
// their gauges and digits in rows 15 high, and then the hero's commands at (0, 92).
TEST(Golden, BattleTerrainLayoutTwoSmall) {
    TGameRunner run;
    WriteBattleGame(run, 2, false, TerrainChanges);
    writer::WritePicture(run.folder, "Frame", "Dusk", FarLayer());
    writer::WritePicture(run.folder, "Frame", "Ridge", NearLayer());
    golden::TScript script(run);
    std::vector<std::string> args = kArgs;
    args[6] = "1";
    script.Do(BattleOpen, Prepare)
        .Shot(
            "battle2-small-terrain",
            [] { return BattleOpen() && Battle().inputState == 0 && Battle().partyCommandWindow.IsReady(); })
        .Key(vk::Return)
        .Key(
            [] {
                return BattleOpen() && Battle().inputState == 1 && Battle().statusWindow.active &&
                       Battle().commandWindow.IsVisible();
            },
            vk::Return)
        .Shot("battle2-small-commands", [] { return BattleCommands(1) || BattleCommands(2); });
    EXPECT_EQ(script.Run(args, 120000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

namespace {

// Condition 1, the fallen state, outranks Poison.
void DownChanges() {
    TOrvStatusItem& down = *DbConditions->GetOrCreate(1);
    down.name = "Down";
    down.color = 5;
    down.priority = 100;
}

// Ayla keeps a fifth of her HP; Boris is struck down.
void PrepareLowAndDown() {
    Prepare();
    Hero(0).Hp = 30;
    Hero(1).DamageHp(999, true);
}

} // namespace

// Layout 0: a hero at a fifth of its HP shows it in the low colour; a fallen hero lies in the dead pose
// under its number, with 0 HP in the colour of none left and the fallen condition's name.
TEST(Golden, BattleHeroesLowAndDown) {
    TGameRunner run;
    WriteBattleGame(run, 0, false, DownChanges);
    golden::TScript script(run);
    script.Do(BattleOpen, PrepareLowAndDown)
        .Shot(
            "battle0-low-and-down", [] { return BattleCommands(1); }, 12);
    EXPECT_EQ(script.Run(kArgs, 60000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}
