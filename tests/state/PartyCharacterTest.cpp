/*
 * Walks the party over a small map with held keys, or calls its methods directly, and checks what
 * they leave in the map, the system state, the events' start flags, the members and the sound log.
 * A step changes the tile at once and then runs down StepLeft; touch events, terrain and sounds
 * follow when it ends. MakeEvent takes a tile, a trigger and a level, where level 1 is the party's
 * own. The last fixture adds a second map and a tree of settings for moves between maps and for
 * saving.
 */
#include "tests/state/MapCharsFixture.h"

#include <set>

#include "database/OD_MonGroup.h"
#include "database/StringTable.h"
#include "state/OGD_Panorama.h"
#include "tests/support/DatabaseTestUtil.h"

class PartyCharacter_ : public MapCharsTest {
  protected:
    void SetUp() override {
        MapCharsTest::SetUp();
        P().X = 5;
        P().Y = 5;
    }
    // Heroes 1 and 2 with 11 maximum hit points in the party.
    static void AddMembers() {
        for (int32_t id = 1; id <= 2; ++id) {
            TOrvPlayerItem& h = *DbHeroes->GetOrCreate(id);
            for (int p = 0; p < 6; ++p)
                for (int level = 1; level <= 99; ++level)
                    h.SetParameter(p, level, (p + 1) * 10 + level);
        }
        // The roster is reset after the tables are filled, so that the members start from them:
        // parameter 0 at level 1 is 1 * 10 + 1 = 11 hit points.
        HeroRoster->Reset();
        GamePartyInfo->AddMember(1);
        GamePartyInfo->AddMember(2);
    }
    static TOrvgPlayerItem& Member(int i) { return *GamePartyInfo->GetMember(i); }
    // Walks one tile by the held key and finishes the step.
    void Walk(int vk) {
        // The key is held for one frame only; still held at the end of the step, it would start
        // another. A blocked step leaves StepLeft at 0 and the loop does not run, so tests check
        // the tile where that matters.
        FrameHolding({vk});
        Hold({});
        while (P().StepLeft > 0)
            Frame();
    }
};

TEST_F(PartyCharacter_, WalksByTheInputAndCountsItsSteps) {
    Walk(vk::Right);
    EXPECT_EQ(P().X, 6);
    EXPECT_EQ(P().Facing, 1);
    Walk(vk::Up);
    EXPECT_EQ(P().Y, 4);
    EXPECT_EQ(GamePartyInfo->Steps, 2);
}

TEST_F(PartyCharacter_, TakesNoInputWhileTheInterpreterRunsOrAMessageIsPending) {
    RunInterpreter();
    FrameHolding({vk::Right});
    EXPECT_EQ(P().StepLeft, 0);
    Hold({vk::Escape});
    P().Update();
    EXPECT_FALSE(P().MenuRequested) << "the cancel key asks for no menu while events run";
    // With the script gone, the refusal below rests on the automatic event (trigger 3) alone,
    // whose start the next frame marks as pending.
    mapScript.Clear();
    MakeEvent(1, 1, 3, 0);
    Frame();
    FrameHolding({vk::Right});
    EXPECT_EQ(P().X, 5) << "an automatic start waits for the interpreter";
}

TEST_F(PartyCharacter_, CancelRequestsTheMenuOnTheNextStandingFrame) {
    FrameHolding({vk::Escape});
    EXPECT_TRUE(P().MenuRequested);
    // The key is let go first, so what opens the menu (scene 1) in the next frame is the stored
    // request and not the key.
    Hold({});
    Frame();
    EXPECT_FALSE(P().MenuRequested);
    EXPECT_EQ(GameSystem->sceneNumber, 1);
    // The scene is put back so that the second try starts like the first, with only the permission
    // changed.
    GameSystem->sceneNumber = 0;
    GameSystem->menuAllowed = false;
    FrameHolding({vk::Escape});
    EXPECT_FALSE(P().MenuRequested);
}

TEST_F(PartyCharacter_, DecisionKeyReachesAcrossCounterTiles) {
    struct Case {
        int counters;
        int32_t eventX;
        bool starts;
    };
    // The party at X 5 looks at tile 6 and goes on over a counter, past at most three: with
    // counters on 6 to 8 an event at 9 starts, while a fourth counter puts 10 out of reach.
    const Case cases[] = {{0, 6, true}, {0, 7, false}, {1, 7, true}, {3, 9, true}, {4, 10, false}};
    for (const Case& c : cases) {
        CurrentMap->events.Clear();
        GameMap->Events.Clear();
        // A fresh map removes the counters of the case before.
        writer::InitMap(*CurrentMap, 20, 15);
        for (int k = 0; k < c.counters; ++k)
            SetUpper(6 + k, 5, 1, kPassCounter | kPassStar | 0x0F);
        TOrvgEventItem& e = MakeEvent(c.eventX, 5, 0, 1);
        P().Direction = P().Facing = 1;
        P().UpdatedThisFrame = false;
        EXPECT_EQ(P().TriggerAhead(0, true), c.starts) << c.counters << " " << c.eventX;
        EXPECT_EQ(e.StartPending, c.starts);
        EXPECT_EQ(e.StartedByKey, c.starts);
    }
}

TEST_F(PartyCharacter_, TouchStartsWhenTheStepEnds) {
    // Level 0 lies under the party and does not block, so the step goes onto the event.
    TOrvgEventItem& under = MakeEvent(6, 5, 1, 0);
    FrameHolding({vk::Right});
    // The party's tile is already 6 at this point; the touch still waits until the step has run
    // out.
    EXPECT_FALSE(under.StartPending);
    Hold({});
    while (P().StepLeft > 0)
        Frame();
    EXPECT_TRUE(under.StartPending);
}

TEST_F(PartyCharacter_, TouchAtTheStepsEndWaitsForAnInterpreterStartedDuringTheStep) {
    for (uint8_t trigger : {uint8_t{1}, uint8_t{2}}) {
        CurrentMap->events.Clear();
        GameMap->Events.Clear();
        mapScript.Clear();
        P().X = 5;
        TOrvgEventItem& door = MakeEvent(6, 5, trigger, 0);
        FrameHolding({vk::Right});
        // The step must be under way before the interpreter starts; otherwise the input would be
        // refused and no step would end on the event.
        ASSERT_GT(P().StepLeft, 0);
        RunInterpreter();
        Hold({});
        while (P().StepLeft > 0)
            Frame();
        EXPECT_TRUE(door.StartPending) << "trigger " << int{trigger};
    }
}

TEST_F(PartyCharacter_, EncounterChanceGrowsWithTheCounter) {
    // The base chance is 1 / 25 = 0.04, and the counter is measured against 25 * 100 = 2500. After
    // the step's 100 is added, 100 halves the chance, 500 divides it by 1.5 and 1300 by 1.2, while
    // 2500 multiplies it by 1.2 and 5100 by 1.5.
    MapTree->Items(0).encounterSteps = 25;
    struct Case {
        int32_t counterBefore;
        double chance;
    };
    // A step adds the terrain's rate of 100.
    const Case cases[] = {
        {0, 0.02}, {400, 1.0 / 25 / 1.5}, {1200, 1.0 / 25 / 1.2}, {2400, 0.048}, {5000, 0.06}};
    for (const Case& c : cases) {
        int hits = 0;
        constexpr int kTrials = 40000;
        for (int i = 0; i < kTrials; ++i) {
            // A miss adds 100 to the counter and a hit clears it, so both fields are set again for
            // each trial.
            P().EncounterCounter = c.counterBefore;
            P().EncounterPending = false;
            P().CheckEncounter();
            if (P().EncounterPending) {
                ++hits;
                EXPECT_EQ(P().EncounterCounter, 0);
            }
        }
        // At 0.06 and 40000 trials the standard deviation is about 0.0012, so 0.004 leaves room
        // for chance yet is less than the smallest gap between two expected values, about 0.0067.
        EXPECT_NEAR(static_cast<double>(hits) / kTrials, c.chance, 0.004) << c.counterBefore;
    }
}

// Seeds the generator so that the next Random(1000) gives r.
static void SeedFirstDraw(int32_t r) {
    for (uint32_t seed = 1; seed < 1000000; ++seed) {
        SeedRandom(seed);
        if (Random(1000) != r) continue;
        // The draw just tested used up the generator's first number, so the same seed is set again
        // for the caller to get it.
        SeedRandom(seed);
        return;
    }
    ADD_FAILURE() << "no seed draws " << r;
}

// With 25 steps and a rate of 100 the chance in thousandths is 20, 26.67, 33.33, 48 and 60: a draw
// below it starts a battle.
TEST_F(PartyCharacter_, EncounterDrawBelowTheChanceInThousandths) {
    MapTree->Items(0).encounterSteps = 25;
    struct Case {
        int32_t counterBefore;
        int32_t lastHit;
    };
    // Each case takes the largest whole draw below its chance and the one after it: 26 is below
    // 26.67 and hits, 27 does not. Where the chance is whole, as with 20, the draw equal to it
    // already misses.
    const Case cases[] = {{0, 19}, {400, 26}, {1200, 33}, {2400, 47}, {5000, 59}};
    for (const Case& c : cases) {
        for (const int32_t r : {c.lastHit, c.lastHit + 1}) {
            const bool hit = r == c.lastHit;
            SeedFirstDraw(r);
            P().EncounterCounter = c.counterBefore;
            P().EncounterPending = false;
            P().CheckEncounter();
            EXPECT_EQ(P().EncounterPending, hit) << c.counterBefore << " draw " << r;
            // A hit clears the counter; a miss keeps the 100 added by this step.
            EXPECT_EQ(P().EncounterCounter, hit ? 0 : c.counterBefore + 100)
                << c.counterBefore << " draw " << r;
        }
    }
    // Negative steps give a negative chance: the counter still grows, no battle starts.
    GameMap->SetEncounterSteps(-5);
    P().EncounterCounter = 0;
    for (int i = 0; i < 50; ++i)
        P().CheckEncounter();
    EXPECT_EQ(P().EncounterCounter, 5000);
    EXPECT_FALSE(P().EncounterPending);
}

TEST_F(PartyCharacter_, NoEncounterOnRateZeroInTheAirOrWithCtrlInTestPlay) {
    MapTree->Items(0).encounterSteps = 1;
    DbTerrains->ById(1).encounterRate = 0;
    for (int i = 0; i < 200; ++i)
        P().CheckEncounter();
    EXPECT_EQ(P().EncounterCounter, 0);
    EXPECT_FALSE(P().EncounterPending);

    // With one step expected and this rate the counter is far past its last mark after one call,
    // and the chance is 1.5. An encounter is then certain, so a single call without one proves
    // that the condition under test stopped it.
    DbTerrains->ById(1).encounterRate = 100000;
    P().Airborne = true;
    P().CheckEncounter();
    EXPECT_FALSE(P().EncounterPending);
    P().Airborne = false;
    TestPlayMode = true;
    Hold({vk::Control});
    P().CheckEncounter();
    EXPECT_FALSE(P().EncounterPending);
    Hold({});
    // The same call with the key released does start an encounter, which shows that the quiet
    // calls before it were not luck.
    P().CheckEncounter();
    EXPECT_TRUE(P().EncounterPending);
    TestPlayMode = false;
}

TEST_F(PartyCharacter_, CtrlInTestPlayWalksThroughWalls) {
    SetLower(6, 5, 1, 0);
    FrameHolding({vk::Right});
    EXPECT_EQ(P().StepLeft, 0);
    TestPlayMode = true;
    P().UpdatedThisFrame = false;
    FrameHolding({vk::Right, vk::Control});
    EXPECT_EQ(P().X, 6);
    // The key opens the way for the step without leaving the Through flag set.
    EXPECT_FALSE(P().Through);
    TestPlayMode = false;
}

TEST_F(PartyCharacter_, EncounterTroopFromTheMapAndItsAreasOnly) {
    // Static because the callback captures nothing; it therefore outlives the test body and is
    // emptied first.
    static std::vector<TOrvgEncounterBattle> battles;
    battles.clear();
    PartyLinks.startBattle = [](const TOrvgEncounterBattle& b) { battles.push_back(b); };
    DbMonsterGroups->GetOrCreate(3);
    DbMonsterGroups->GetOrCreate(4);
    DbMonsterGroups->GetOrCreate(6);
    DbTerrains->ById(1).backdropFile = "Field";
    MapTree->Items(0).encounters.GetOrCreate(1)->monsterGroupId = 3;
    // No monster group 99 is created, so this entry must never be drawn.
    MapTree->Items(0).encounters.GetOrCreate(2)->monsterGroupId = 99;
    TOrvMapTreeItem& inside = *MapTree->GetOrCreate(7);
    inside.kind = 2;
    inside.parentId = 1;
    // The party at (5, 5) is inside this area. The second one starts at X 6, one column too far
    // right, so its troop 6 must not appear.
    inside.area = {4, 4, 6, 6};
    inside.encounters.GetOrCreate(1)->monsterGroupId = 4;
    TOrvMapTreeItem& outside = *MapTree->GetOrCreate(8);
    outside.kind = 2;
    outside.parentId = 1;
    outside.area = {6, 5, 9, 9};
    outside.encounters.GetOrCreate(1)->monsterGroupId = 6;

    std::set<int32_t> troops;
    // Two troops are left to draw from, so 200 draws that miss one of them are practically
    // impossible.
    for (int i = 0; i < 200; ++i) {
        P().EncounterPending = true;
        P().FindEncounterTroop();
        EXPECT_FALSE(P().EncounterPending);
    }
    for (const TOrvgEncounterBattle& b : battles) {
        troops.insert(b.troopId);
        EXPECT_EQ(b.backdropName, "Field");
        EXPECT_EQ(b.terrainId, 1);
        EXPECT_TRUE(b.escapeAllowed);
        EXPECT_EQ(b.battleCondition, 0);
    }
    EXPECT_EQ(battles.size(), 200u);
    EXPECT_EQ(troops, (std::set<int32_t>{3, 4})) << "the missing group 99 and the other area stay out";

    GameSystem->battleBackdropOverride = "Cave";
    P().FindEncounterTroop();
    EXPECT_EQ(battles.back().backdropName, "Cave");
    // A backdrop override replaces the terrain as the source, so the terrain number is passed as
    // 0.
    EXPECT_EQ(battles.back().terrainId, 0);

    battles.clear();
    // The area the party is not in keeps its encounter, and still no battle may start.
    for (TOrvMapTreeItem* node : {&MapTree->Items(0), &inside})
        node->encounters.Clear();
    P().FindEncounterTroop();
    EXPECT_TRUE(battles.empty()) << "no candidate, no battle";
}

TEST_F(PartyCharacter_, DamagingTerrainHurtsWithoutKillingAndFlashesPerMember) {
    AddMembers();
    TOrvItemItem& mail = *DbItems->GetOrCreate(1);
    mail.type = TOrvItemItem::itArmor;
    mail.preventsTerrainDamage = true;
    DbTerrains->ById(2).damage = 30;
    SetLower(6, 5, 1, 0x0F);
    // Lower tile 1 was placed at (6, 5) with every direction open, and its terrain entry is 19, so
    // the step right ends on terrain 2. Its damage of 30 is more than the members' 11 hit points.
    Tiles().terrain[19] = 2;
    Walk(vk::Right);
    EXPECT_EQ(Member(0).Hp, 1) << "left at 1 HP";
    EXPECT_EQ(Member(1).Hp, 1);
    EXPECT_GT(GameScreen->GetFlashStrength(), 0);

    // Both are healed first, because at 1 hit point a protected member would look the same as a
    // hurt one.
    Member(0).Hp = Member(1).Hp = 11;
    // Puts item 1, the armour made above, into slot 2 of the second member.
    Member(1).SetEquipmentDirect(2, 1);
    P().X = 5;
    Walk(vk::Right);
    EXPECT_EQ(Member(0).Hp, 1);
    EXPECT_EQ(Member(1).Hp, 11) << "protected by the armour";

    DbTerrains->ById(2).damage = -4;
    Member(0).Hp = 3;
    P().X = 5;
    Walk(vk::Right);
    EXPECT_EQ(Member(0).Hp, 7) << "negative damage heals";
}

TEST_F(PartyCharacter_, FootstepSoundOnEveryStepOrOnlyWhenAMemberWasHurt) {
    AddMembers();
    SetLower(6, 5, 1, 0x0F);
    Tiles().terrain[19] = 2;
    TOrvGroundItem& ground = DbTerrains->ById(2);
    ground.stepSound.fileName = "Crunch";
    ground.stepSound.volume = 70;
    ground.stepSound.tempo = 110;
    ground.stepSound.balance = 30;
    // Picks the footstep out of the whole log by its file name. The log keeps growing across the
    // cases, so each compares the count before and after its own step.
    auto crunches = [&] {
        std::vector<cantrel::TCantrelCall> found;
        for (const cantrel::TCantrelCall& c : Calls())
            if (c.name == "CantrelPlaySoundEx" && c.args.front().ends_with("Crunch")) found.push_back(c);
        return found;
    };
    struct Case {
        const char* sound;
        bool onlyOnDamage;
        int32_t damage;
        bool plays;
    };
    // Healing by -3 does not count as being hurt, and the name (OFF) stays silent even when damage
    // is done.
    for (const Case c :
         {Case{"Crunch", false, 0, true}, Case{"Crunch", true, 0, false}, Case{"Crunch", true, 3, true},
          Case{"Crunch", true, -3, false}, Case{"(OFF)", false, 3, false}}) {
        ground.stepSound.fileName = c.sound;
        ground.soundOnlyOnDamage = c.onlyOnDamage;
        ground.damage = c.damage;
        // Hit points are renewed because a member already at 1 cannot be hurt any further.
        Member(0).Hp = Member(1).Hp = 5;
        const size_t before = crunches().size();
        P().X = 5;
        Walk(vk::Right);
        ASSERT_EQ(P().X, 6);
        EXPECT_EQ(crunches().size(), before + (c.plays ? 1 : 0)) << c.sound << " " << c.damage;
    }
    const std::vector<cantrel::TCantrelCall> played = crunches();
    ASSERT_FALSE(played.empty());
    // The first argument is the file; volume, tempo and balance follow in that order.
    EXPECT_EQ(std::vector<std::string>(played.front().args.begin() + 1, played.front().args.end()),
              (std::vector<std::string>{"70", "110", "30"}));
}

TEST_F(PartyCharacter_, FlyingOverDamagingTerrainDoesNothing) {
    AddMembers();
    DbTerrains->ById(1).damage = 5;
    // Kind 3 is the flying vehicle, so the same ground that would take 5 hit points on foot takes
    // none.
    P().VehicleKind = 3;
    P().StepInDirection(1);
    EXPECT_EQ(P().X, 6);
    EXPECT_EQ(Member(0).Hp, 11);
}

TEST_F(PartyCharacter_, PanTimingAndTargets) {
    P().ScrollBy(1, 3, 1);
    // The pan counts 256 units to a tile and moves against the view: three tiles right lower the
    // target by 768. Speed 1 covers 4 units a frame, hence 768 / 4 = 192 frames.
    EXPECT_EQ(P().PanTargetX, 2304 - 768);
    EXPECT_EQ(P().PanSpeed, 4);
    EXPECT_EQ(P().GetScrollFramesLeft(), 192);
    P().ScrollBy(0, 2, 6);
    EXPECT_EQ(P().PanTargetY, 1792 + 512);
    // The new speed of 128 applies to both directions. The pan right still has 768 units to go and
    // the pan up 512, so the longer one decides: 768 / 128 = 6, not 4.
    EXPECT_EQ(P().GetScrollFramesLeft(), 6);
    P().ResetScroll(3);
    EXPECT_EQ(P().GetScrollFramesLeft(), 0);
    // Speed numbers outside 1 to 6 are held to the nearest end of that range.
    EXPECT_EQ(PanSpeeds(0), 4);
    EXPECT_EQ(PanSpeeds(9), 128);

    // The larger map gives the view room to move; near an edge its scroll would be held back.
    Resize(60, 60);
    GameMap->SetScrollX(10 * 256);
    P().ScrollBy(1, 1, 6);
    Frames(2);
    EXPECT_EQ(P().PanX, 2304 - 256);
    EXPECT_EQ(GameMap->ScrollX, 11 * 256) << "the view moved right by the pan";
}

TEST_F(PartyCharacter_, ViewFollowsTheStep) {
    Resize(60, 60);
    P().X = 20;
    P().Y = 20;
    // Puts the view where it belongs for a party on tile (20, 20): nine tiles (2304) from its left
    // edge and seven (1792) from its top.
    GameMap->SetScrollX(20 * 256 - 2304);
    GameMap->SetScrollY(20 * 256 - 1792);
    Walk(vk::Right);
    EXPECT_EQ(GameMap->ScrollX, 21 * 256 - 2304);
    Walk(vk::Up);
    EXPECT_EQ(GameMap->ScrollY, 19 * 256 - 1792);
    P().ViewFollows = false;
    Walk(vk::Left);
    // The party went back to X 20, but the view stays where the step right had left it.
    EXPECT_EQ(GameMap->ScrollX, 21 * 256 - 2304);
}

class PartyMoveTo : public PartyCharacter_ {
  protected:
    void SetUp() override {
        PartyCharacter_::SetUp();
        TOrvMap map(2);
        writer::InitMap(map, 30, 20);
        writer::AddEvent(map, "A", 1, 1);
        map.saveCounter = 12;
        writer::WriteMap(folder, map);
        // The tree runs from root 0 over node 5 to map 2. A setting of 0 asks the parent and 2
        // decides on the spot: for music and backdrop it takes the node's own file, for saving and
        // teleporting it forbids.
        TOrvMapTreeItem& root = *MapTree->GetOrCreate(0);
        root.musicSetting = 2;
        root.music.fileName = "Root";
        TOrvMapTreeItem& parent = *MapTree->GetOrCreate(5);
        parent.musicSetting = 2;
        parent.music.fileName = "Town";
        parent.saveSetting = 2;
        parent.backdropSetting = 2;
        parent.backdropFile = "Castle";
        TOrvMapTreeItem& node = *MapTree->GetOrCreate(2);
        node.parentId = 5;
        node.teleportSetting = 2;
    }
};

TEST_F(PartyMoveTo, AnotherMapTakesItsSettingsFromTheTree) {
    GameSystem->battleBackdropTerrain = 4;
    P().EncounterCounter = 50;
    P().MoveTo(2, 3, 4);
    EXPECT_EQ(CurrentMap->id, 2);
    EXPECT_EQ(GameMap->Events.Count(), 1);
    EXPECT_EQ(P().EncounterCounter, 0);
    EXPECT_EQ(GameSystem->currentMusic.fileName, "Town") << "inherited from the parent";
    EXPECT_FALSE(GameSystem->teleportAllowed);
    EXPECT_FALSE(GameSystem->saveAllowed);
    // No node on the way forbids escaping, so this permission stays on.
    EXPECT_TRUE(GameSystem->escapeAllowed);
    EXPECT_EQ(GameSystem->battleBackdropOverride, "Castle");
    EXPECT_EQ(GameSystem->battleBackdropTerrain, 0);
}

TEST_F(PartyMoveTo, AboardTheMusicWaitsForLeaving) {
    P().Aboard = true;
    P().VehicleKind = 1;
    P().MoveTo(2, 3, 4);
    // The current music is left alone while riding; the new map's music is stored to be played
    // after leaving. The vehicle moves along with its rider.
    EXPECT_NE(GameSystem->currentMusic.fileName, "Town");
    EXPECT_EQ(GameSystem->aboardMusic.fileName, "Town");
    EXPECT_EQ(Vehicle1->MapId, 2);
    EXPECT_EQ(Vehicle1->X, 3);
}

TEST_F(PartyMoveTo, ACycleInTheTreeEndsTheWalk) {
    // Nodes 2 and 5 now name each other as parent and neither decides the music, so following
    // parents alone would never end. The test passes only if the move returns.
    MapTree->ById(5).parentId = 2;
    MapTree->ById(5).musicSetting = 0;
    P().MoveTo(2, 3, 4);
    EXPECT_EQ(CurrentMap->id, 2);
    EXPECT_FALSE(GameSystem->saveAllowed);
}

// Settings of 0 on the node and every ancestor leave each flag as it was, whichever way it stood.
TEST_F(PartyMoveTo, PermissionsAtZeroUpToTheRootKeepTheirFlags) {
    MapTree->ById(5).saveSetting = 0;
    MapTree->ById(2).teleportSetting = 0;
    for (bool before : {false, true}) {
        GameSystem->saveAllowed = before;
        // Teleporting starts opposite to the other two, so a flag copied from the wrong permission
        // would be noticed.
        GameSystem->teleportAllowed = !before;
        GameSystem->escapeAllowed = before;
        // After the first pass the party is already on map 2; without this the second move would
        // merely scroll and never look at the settings.
        P().MapId = 1;
        P().MoveTo(2, 3, 4);
        EXPECT_EQ(GameSystem->saveAllowed, before);
        EXPECT_EQ(GameSystem->teleportAllowed, !before);
        EXPECT_EQ(GameSystem->escapeAllowed, before);
    }
}

TEST_F(PartyMoveTo, MusicWalkToTheRootNeedsTheRootNode) {
    TOrvMapTree* const full = MapTree;
    TOrvMapTree rootless;
    for (int32_t id : {2, 5})
        rootless.GetOrCreate(id)->Assign(full->ById(id));
    rootless.ById(5).musicSetting = 0;
    MapTree = &rootless;
    // Nothing decides the music at 2 or 5, so the walk asks for root 0, which this tree lacks, and
    // ends in the missing-map error.
    EXPECT_EQ(dbtest::MessageOf([] { P().MoveTo(2, 3, 4); }), LoadResString(msg::MapMissing));
    // A parent that decides the music ends the walk before the root.
    rootless.ById(5).musicSetting = 2;
    P().MapId = 1;
    P().MoveTo(2, 3, 4);
    EXPECT_EQ(GameSystem->currentMusic.fileName, "Town");
    // The local tree is destroyed with this function, so the global pointer must go back first.
    MapTree = full;
}

TEST_F(PartyMoveTo, SameMapOnlyScrolls) {
    P().MoveTo(2, 3, 4);
    // The event was made at X 1. The changed value works as a mark that loading the map again
    // would wipe out.
    GameMap->Events.Items(0)->X = 9;
    P().MoveTo(2, 20, 15);
    EXPECT_EQ(GameMap->Events.Items(0)->X, 9) << "the events stay";
    // Centred on tile 20 the scroll would be 20 * 256 - 2304 = 2816, past the limit of 2560 for a
    // map of 30 tiles and a view of 20. Downwards 2048 is cut to 1280 in the same way.
    EXPECT_EQ(GameMap->ScrollX, 30 * 256 - 5120) << "held at the right edge";
    EXPECT_EQ(GameMap->ScrollY, 20 * 256 - 3840);
}

TEST_F(PartyMoveTo, SaveRoundTripRecordsTheCountersAndSetsUpTheMap) {
    P().MoveTo(2, 3, 4);
    DbSystem->saveCounter = 34;
    P().PanTargetX = 100;
    P().EncounterCounter = 77;
    P().SavedSpeed = 2;
    P().ViewFollows = false;
    TMemoryStream saved;
    P().SaveToStream(saved);
    const std::vector<uint8_t> bytes = saved.TakeBytes();
    // The counters are taken over at the moment of saving: 12 from the map and 34 from the
    // database.
    EXPECT_EQ(P().MapSaveCounter, 12);
    EXPECT_EQ(P().DbSaveCounter, 34);

    // Everything is cleared first, so the values checked below can come only from the stream.
    P().Clear();
    TMemoryStream s(bytes);
    P().LoadFromStream(s);
    EXPECT_EQ(P().MapId, 2);
    EXPECT_EQ(P().X, 3);
    EXPECT_EQ(P().EncounterCounter, 77);
    EXPECT_EQ(P().SavedSpeed, 2);
    EXPECT_FALSE(P().ViewFollows);
    EXPECT_EQ(P().MapSaveCounter, 12);
    EXPECT_TRUE(InterpreterLinks.mapSaveCounterMatches());
    EXPECT_TRUE(SaveLinks.databaseSaveCounterMatches());
    EXPECT_EQ(P().PanTargetX, 2304) << "setting up the map resets the pan";
    EXPECT_EQ(GameMap->Events.Count(), 1);

    // Only the map id: every other field takes its default.
    TMemoryStream only;
    // Field 11 with a length of one byte and the value 2, then 0 as the end of the record.
    for (int32_t v : {11, 1, 2, 0})
        WritePackedInt(only, v, false);
    only.SetPosition(0);
    P().LoadFromStream(only);
    EXPECT_EQ(P().Speed, 4);
    EXPECT_EQ(P().SavedSpeed, 4);
    EXPECT_TRUE(P().ViewFollows);
    EXPECT_EQ(P().PanSpeed, 16);
    EXPECT_EQ(P().PanY, 1792);
    EXPECT_EQ(P().VehicleKind, 0);
    EXPECT_EQ(P().EncounterCounter, 0);
    EXPECT_EQ(P().MapSaveCounter, 0);
    // The missing counter loads as 0 while the map has 12, so the save counts as made with another
    // state of the map.
    EXPECT_FALSE(InterpreterLinks.mapSaveCounterMatches());
}

TEST_F(PartyCharacter_, DecisionKeyAndBlockedStepsStartEventsFromTheInput) {
    TOrvgEventItem& under = MakeEvent(5, 5, 0, 0);
    TOrvgEventItem& front = MakeEvent(6, 5, 1, 1);
    TOrvgEventItem& above = MakeEvent(5, 5, 0, 2);
    P().Direction = P().Facing = 1;
    FrameHolding({vk::Right});
    EXPECT_EQ(P().X, 5) << "blocked by the event on its level";
    EXPECT_TRUE(front.StartPending) << "touched by walking into it";
    EXPECT_FALSE(front.StartedByKey);
    EXPECT_FALSE(under.StartPending);
    // A start still pending would block the input, and the key press below could not be tested.
    front.StartPending = false;
    P().EncounterPending = true;
    Hold({});
    Frame();
    EXPECT_FALSE(P().EncounterPending) << "no battle was found, the roll is spent";
    // The key reaches the party's own tile as well as the one ahead: the events below and above it
    // (levels 0 and 2) start together with the one in front.
    FrameHolding({vk::Return});
    EXPECT_TRUE(under.StartPending);
    EXPECT_TRUE(under.StartedByKey);
    EXPECT_TRUE(above.StartPending);
    EXPECT_TRUE(front.StartPending) << "a touch event in front also answers the key";
    EXPECT_TRUE(front.StartedByKey);
}
