// Seeds for the record tables: a database with monster groups, animations, common events and battle
// character sets filled in.
#include <string>

#include "tests/support/writer/GameWriter.h"

// Saves the same database twice into the directory given as the first argument: as constructed,
// and again after four of its tables are resized and filled. The tables are reached through
// globals such as DbAnimations, so db has to exist before they are used and stay alive until the
// last write.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string dir = std::string(argv[1]) + "/";
    TOrvDataBase db;
    writer::WriteDatabase(dir + "default.odb", db);

    DbMonsterGroups->SetCount(2);
    TOrvMonGroupItem& g = DbMonsterGroups->ById(1);
    g.name = "Pair";
    // Gives monsters 1 and 2 at x 100 and 160, the second one hidden.
    for (int i = 0; i < 2; ++i) {
        TOrvMonGroupMonsterItem& m = *g.members.Add();
        m.monsterId = i + 1;
        m.x = 100 + 60 * i;
        m.y = 120;
        m.hidden = i == 1;
    }
    g.terrainCount = 3;
    for (uint8_t v : {uint8_t{1}, uint8_t{0}, uint8_t{1}})
        g.terrains.Set<uint8_t>(g.terrains.Size(), v);
    g.randomPresence = true;
    // Counts on a new group already having page 1, because the result of Find is dereferenced at
    // once.
    TOrvBattleEventPageItem& page = *g.pages.Find(1);
    page.trigger.flags = TOrvBattleEventTrigger::tfSwitch1 | TOrvBattleEventTrigger::tfTurn;
    page.trigger.switch1Id = 3;
    page.trigger.turnInterval = 3;
    page.trigger.turn = 2;
    page.commands.Clear();
    page.commands.Add(10110, 0, "Boo", {5, -1});
    page.commands.Add(0, 0, "");
    g.pages.Add()->trigger.flags = TOrvBattleEventTrigger::tfEnemyHp;

    DbAnimations->SetCount(2);
    TOrvAnimationItem& a = DbAnimations->ById(1);
    a.fileName = "Fire";
    a.anchor = TOrvAnimationItem::anMiddle;
    a.frames.SetCount(3);
    TOrvAnimationCellItem& c = *a.frames.Items(0)->cells.Add();
    c.cellIndex = 6;
    c.x = -20;
    c.zoom = 150;
    c.transparency = 30;
    // Items counts from 0, unlike ById, so this is the last of the three frames; the middle one
    // gets no cell here.
    a.frames.Items(2)->cells.Add()->visible = false;
    TOrvAnimationTimingItem& t = *a.timings.Add();
    t.frame = 2;
    t.sound.fileName = "Boom";
    t.flash = TOrvAnimationTimingItem::ftScreen;
    t.shake = TOrvAnimationTimingItem::ftTargets;

    DbCommonEvents->SetCount(2);
    TOrvCommonEventItem& ev = DbCommonEvents->ById(2);
    ev.start = TOrvCommonEventItem::stParallel;
    ev.switchCondition = true;
    ev.switchId = 4;
    ev.commands.Clear();
    ev.commands.Add(10110, 0, "Tick", {1});
    ev.commands.Add(0, 0, "");

    DbBattleCharacters->SetCount(2);
    TOrvAnimation2Item& set = DbBattleCharacters->ById(2);
    set.poses.Items(3).kind = 1;
    // Animation 2 is the last of the two made above. Pose item 3 refers to an animation, item 5 to
    // a file and row.
    set.poses.Items(3).animationId = 2;
    set.poses.Items(5).fileName = "Hero1";
    set.poses.Items(5).row = 2;
    set.weapons.Items(0).fileName = "Blades";
    writer::WriteDatabase(dir + "records.odb", db);
    return 0;
}
