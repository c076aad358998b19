/*
 * Builds a small battle project on disk and supplies the helpers that bring its battle to a known
 * state. WriteBattleGame fills the database inside the callback it hands to golden::WriteGame,
 * then writes pictures drawn here under the names that the database entries refer to. Ids and list
 * positions tie the parts together: commands, skills, conditions and poses are set by number, and
 * Prepare and the tests' key presses count on those numbers and their order. Prepare has to run
 * once the battle is open, because it reaches into the live party and enemy troop.
 */
#include "tests/golden/BattleGoldenGame.h"

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Animation.h"
#include "database/OD_Animation2.h"
#include "database/OD_Battle.h"
#include "database/OD_Ground.h"
#include "database/OD_MonGroup.h"
#include "database/OD_Monster.h"
#include "database/OD_Player.h"
#include "database/OD_Skill.h"
#include "database/OD_System.h"
#include "database/OD_Vocabulary.h"
#include "scenes/GameScenes.h"
#include "scenes/OS_Battle.h"
#include "state/OGD_Monster.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "tests/support/GoldenGame.h"
#include "tests/support/writer/DemoArt.h"
#include "tests/support/writer/DemoPictures.h"

namespace battlegolden {

namespace {

using writer::TIndexedImage;
using writer::TRgb;

// Sky above, grass below a horizon at y 110, in bands.
TIndexedImage Backdrop() {
    // Entries 1 to 8 are the sky, lighter downwards, and 9 to 16 the grass, darker downwards; the
    // bands leave index 0 out.
    std::vector<TRgb> palette(17);
    for (int i = 0; i < 8; ++i) {
        palette[static_cast<size_t>(1 + i)] = {static_cast<uint8_t>(90 + i * 12),
                                               static_cast<uint8_t>(140 + i * 10), 230};
        palette[static_cast<size_t>(9 + i)] = {40, static_cast<uint8_t>(150 - i * 10), 40};
    }
    TIndexedImage image = writer::Blank(320, 240, palette);
    // Integer division cuts each part into eight bands: y 109 gives 1 + 872 / 110 = 8, y 110
    // starts at 9, and y 239 ends at 9 + 1032 / 130 = 16, the last palette entry.
    for (int32_t y = 0; y < 240; ++y)
        Fill(image, 0, y, 320, 1, static_cast<uint8_t>(y < 110 ? 1 + y * 8 / 110 : 9 + (y - 110) * 8 / 130));
    return image;
}

// A blob with two eyes: a slime in green, a bat in purple with wings.
TIndexedImage Monster(TRgb body, bool wings) {
    TIndexedImage image = writer::Blank(48, 32, {{0, 0, 0}, body, {255, 255, 255}, {20, 20, 20}});
    Fill(image, 12, 8, 24, 22, 1);
    Fill(image, 8, 14, 32, 14, 1);
    if (wings) {
        // The wings reach two columns into the body, so no gap shows between them.
        Fill(image, 0, 6, 10, 10, 1);
        Fill(image, 38, 6, 10, 10, 1);
    }
    // The eyes come after the body, and the pupils after the whites, since a later fill paints
    // over an earlier one.
    Fill(image, 16, 14, 6, 6, 2);
    Fill(image, 26, 14, 6, 6, 2);
    Fill(image, 18, 16, 2, 2, 3);
    Fill(image, 28, 16, 2, 2, 3);
    return image;
}

// Three 48x48 frames a row: 0 standing, 1 striking (arm out to the left), 2 lying, 3 hit (bent).
TIndexedImage Fighter(TRgb clothes) {
    TIndexedImage image = writer::Blank(144, 192, {{0, 0, 0}, {250, 210, 170}, clothes, {60, 40, 20}});
    for (int32_t f = 0; f < 3; ++f) {
        const int32_t x = 48 * f;
        // Standing, striking and hit: head, body, legs; the frames step one pixel.
        for (int32_t row : {0, 1, 3}) {
            // The hit row starts 4 pixels lower with legs 4 pixels shorter, so the feet end at the
            // same height in the cell: 34 + 12 = 4 + 34 + 8 = 46.
            const int32_t y = 48 * row + (row == 3 ? 4 : 0);
            Fill(image, x + 18 + f, y + 6, 12, 10, 1);
            Fill(image, x + 16 + f, y + 16, 16, 18, 2);
            Fill(image, x + 18 + f, y + 34, 5, 12 - (row == 3 ? 4 : 0), 3);
            Fill(image, x + 26 + f, y + 34, 5, 12 - (row == 3 ? 4 : 0), 3);
        }
        Fill(image, x + 4, 48 + 20, 12, 4, 1);
        Fill(image, x + 6, 96 + 34, 10, 10, 1);
        Fill(image, x + 16, 96 + 36, 28, 8, 2);
    }
    return image;
}

// Five 96x96 cells: rings growing outwards in orange and yellow.
TIndexedImage Burst() {
    TIndexedImage image = writer::Blank(480, 96, {{0, 0, 0}, {255, 140, 30}, {255, 240, 90}});
    for (int32_t c = 0; c < 5; ++c)
        for (int32_t y = 0; y < 96; ++y)
            for (int32_t x = 0; x < 96; ++x) {
                const int32_t dx = x - 48, dy = y - 48, d = dx * dx + dy * dy;
                // The outer radius runs 10, 18, 26, 34, 42, which stays inside the 48 pixels from
                // a cell's centre to its edge. Comparing squared distances avoids a root; each
                // ring is about 6 pixels thick.
                const int32_t r = 10 + 8 * c;
                if (d <= r * r && d >= (r - 6) * (r - 6))
                    image.pixels[static_cast<size_t>(y) * 480 + 96 * c + x] = static_cast<uint8_t>(1 + c % 2);
            }
    return image;
}

void AddAnimation(int32_t id) {
    TOrvAnimationItem& a = *DbAnimations->GetOrCreate(id);
    a.fileName = "Burst";
    a.anchor = TOrvAnimationItem::anMiddle;
    a.frames.SetCount(10);
    for (int32_t f = 0; f < 10; ++f) {
        TOrvAnimationCellItem& cell = *a.frames.Items(f)->cells.Add();
        // Ten frames over five cells: the burst plays through twice.
        cell.cellIndex = f % 5;
    }
}

} // namespace

void WriteBattleGame(TGameRunner& run, int32_t layout, bool fierceEnemies,
                     const std::function<void()>& dbChange) {
    golden::WriteGame(run, [&] {
        DbBattleSettings->layout = layout;
        TOrvBattle& b = *DbBattleSettings;
        const char* commands[] = {"Attack", "Skill", "Item"};
        const uint8_t kinds[] = {TOrvBattleCMDItem::ckAttack, TOrvBattleCMDItem::ckSkill,
                                 TOrvBattleCMDItem::ckItem};
        for (int32_t i = 0; i < 3; ++i) {
            // Ids start at 1; the heroes' battleCommands below refer to them, and the tests press
            // Down once to get from Attack to Skill.
            TOrvBattleCMDItem& c = *b.commands.GetOrCreate(i + 1);
            c.name = commands[i];
            c.kind = kinds[i];
        }
        TOrvSkillItem& fire = *DbSkills->GetOrCreate(1);
        fire.name = "Fire";
        fire.scope = TOrvSkillItem::scAllEnemies;
        fire.cost = 5;
        // Far above the enemies' 40 HP: the layout 0 test casts Fire once and then waits for
        // victory without another key.
        fire.baseEffect = 500;
        fire.variance = 0;
        fire.affectsHp = true;
        fire.animationId = 2;
        TOrvSkillItem& heal = *DbSkills->GetOrCreate(2);
        heal.name = "Heal";
        heal.scope = TOrvSkillItem::scOneAlly;
        heal.cost = 3;
        heal.baseEffect = 50;
        heal.affectsHp = true;
        heal.animationId = 2;
        AddAnimation(1);
        AddAnimation(2);
        const char* names[] = {"Poison", "Weak"};
        for (int32_t i = 0; i < 2; ++i) {
            // These get ids 2 and 3, the numbers that Prepare passes to AddCondition.
            TOrvStatusItem& c = *DbConditions->GetOrCreate(i + 2);
            c.name = names[i];
            c.color = 2 + 2 * i;
        }
        for (int32_t id = 1; id <= 2; ++id) {
            TOrvPlayerItem& h = DbHeroes->ById(id);
            // The same values at all 99 levels, so the battle does not depend on a hero's level.
            // Parameter 0 is 150 for hero 1 and 180 for hero 2.
            for (int level = 1; level <= 99; ++level) {
                h.SetParameter(0, level, 120 + 30 * id);
                h.SetParameter(1, level, 40);
                h.SetParameter(2, level, 60);
                h.SetParameter(3, level, fierceEnemies ? 1 : 60);
                h.SetParameter(4, level, 60);
                h.SetParameter(5, level, 80);
            }
            h.battleCharacterSet = id;
            h.battleX = 250 + 10 * id;
            h.battleY = 60 + 40 * id;
            h.battleCommands[0] = 1;
            h.battleCommands[1] = 2;
            h.battleCommands[2] = 3;
            // The slots after the three commands are set to -1 rather than to a command id.
            for (int i = 3; i < 6; ++i)
                h.battleCommands[i] = -1;
            // Fire goes before Heal: the layout 1 test presses Right once in the skill window to
            // reach Heal.
            h.skills.Add()->skillId = 1;
            h.skills.Add()->skillId = 2;
            TOrvAnimation2Item& set = *DbBattleCharacters->GetOrCreate(id);
            // Maps each named pose to a row of the Fighter sheet: 0 standing, 1 striking, 2 lying,
            // 3 hit. Pose 4, for example, shows the lying row.
            const int32_t rows[TOrvAnimation2Item::kNamedPoses] = {0, 1, 1, 1, 2, 3, 3, 3, 0, 0, 1, 1};
            for (int32_t pose = 0; pose < TOrvAnimation2Item::kNamedPoses; ++pose) {
                TOrvBattleMyCharacterItem& p = set.poses.Items(pose);
                p.fileName = "Fighter" + std::to_string(id);
                p.row = rows[pose];
            }
            DbSystem->testParty.Add()->heroId = id;
        }
        const char* monsters[] = {"Slime", "Bat"};
        for (int32_t id = 1; id <= 2; ++id) {
            TOrvMonsterItem& m = *DbMonsters->GetOrCreate(id);
            m.name = monsters[id - 1];
            // The graphic has to match the name the Monster picture is written under below.
            m.graphic = monsters[id - 1];
            m.maxHp = 40;
            m.attack = fierceEnemies ? 999 : 10;
            m.agility = fierceEnemies ? 999 : 1;
            m.actions.Add()->rating = 5;
        }
        TOrvMonGroupItem& group = *DbMonsterGroups->GetOrCreate(1);
        for (int32_t id = 1; id <= 2; ++id) {
            // The Slime is added first and so is enemy 0, the one Prepare weakens.
            TOrvMonGroupMonsterItem& member = *group.members.Add();
            member.monsterId = id;
            member.x = 50 + 60 * id;
            member.y = 70 + 20 * id;
        }
        DbSystem->battleTestBackdrop = "Meadow";
        DbSystem->system2Graphic = "Gauges";
        TOrvVocabulary& v = *DbVocabulary;
        v.battleFight = "Fight";
        v.battleAuto = "Auto";
        v.battleEscape = "Escape";
        v.menuRow = "Row";
        // The layout 1 test waits for this very text, so change both together.
        v.firstStrike = "First strike!";
        v.victory = "Won";
        v.defeat = "Lost";
        v.escapeFailed = "No escape";
        // Runs last, so a caller can override anything set above. Calling an empty std::function
        // would throw, hence the check.
        if (dbChange) dbChange();
    });
    writer::WritePicture(run.folder, "Backdrop", "Meadow", Backdrop());
    writer::WritePicture(run.folder, "Monster", "Slime", Monster({60, 200, 80}, false));
    writer::WritePicture(run.folder, "Monster", "Bat", Monster({150, 70, 200}, true));
    writer::WritePicture(run.folder, "BattleCharSet", "Fighter1", Fighter({200, 50, 50}));
    writer::WritePicture(run.folder, "BattleCharSet", "Fighter2", Fighter({50, 90, 210}));
    writer::WritePicture(run.folder, "Battle", "Burst", Burst());
    writer::WritePicture(run.folder, "System2", "Gauges", writer::DemoBattleSystem2());
}

// Dereferences the scene pointer without a check, so a battle scene must exist; the tests wait for
// BattleOpen first.
TOrvBattleScene& Battle() {
    return *BattleScene;
}

// Seeds before anything else, so whatever is rolled afterwards starts from the same state. Members
// and enemies count from 0: Member(1) is the second hero.
void Prepare() {
    SeedRandom(1);
    Battle().Member(1)->AddCondition(2);
    EnemyTroop->EnemyAt(0)->AddCondition(3);
}

// The layout 1 test copies this list and sets element 5 to "1" for its first strike, so the
// positions matter. The extern declaration in the header gives this const external linkage;
// without it the tests could not link to it.
const std::vector<std::string> kArgs = {"BattleTest", "", "Window", "1", "0", "0", "0"};

} // namespace battlegolden
