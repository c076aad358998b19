// Item and skill records read from hand-laid bytes, and the numbers the menu then shows and pays.
#include "scenes/OS_Menu.h"

#include "tests/scenes/MenuFixture.h"
#include "tests/support/DatabaseTestUtil.h"

using namespace menutest;

namespace {

class RecordNumbers : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        DbSystem->SetMenuCommands({1, 2, 3, 4, 5, 6, 7, 8});
        DefineHero(2, "Bren", 80, 61);
        StartGame({2});
        Step();
    }
    void Press(int key) {
        Hold(key);
        Step();
        Hold(key, false);
        if (GameSystem->sceneNumber == 1) Step();
    }
    // The skill command, the first member, then the skill at list position n.
    void ChooseSkill(int32_t n) {
        menu.commandWindow.SetCursor(1);
        Press(vk::Return);
        menu.partyWindow.SetCursor(0);
        Press(vk::Return);
        ASSERT_EQ(menu.state, TOrvMenuScene::msSkills);
        menu.skillWindow.SetCursor(n);
        Press(vk::Return);
        ASSERT_EQ(menu.state, TOrvMenuScene::msSkillTarget);
    }
    bool HeaderCostShows(const std::string& cost) {
        return ShowsText(menu.targetWindow.headerBoxes[1].contentsSheet, 110, 8, cost, 0);
    }
};

// A ring (type 5) that halves spell-point costs, chunk 27. Heal: 15 percent of the maximum, chunks 9
// and 10; Mend: 5 points, chunk 11. Both restore hit points (chunk 31) of one ally (chunk 12) by a base
// of 10 (chunk 24) without influences or variance (chunks 21 to 23).
const dbtest::Bytes kRing = dbtest::Raw({1, 4, 'R', 'i', 'n', 'g', 3, 1, 5, 27, 1, 1, 0});
dbtest::Bytes HealingSkill(const std::string& name, int32_t costChunk, int32_t cost) {
    dbtest::Bytes b = dbtest::Chunk(1, dbtest::Bytes(name.begin(), name.end()));
    const dbtest::Bytes costPart =
        costChunk == 10 ? dbtest::Raw({9, 1, 1, 10, 1, cost}) : dbtest::Raw({11, 1, cost});
    dbtest::Append(b, costPart);
    dbtest::Append(b, dbtest::Raw({12, 1, 3, 22, 1, 0, 23, 1, 0, 24, 1, 10, 31, 1, 1, 0}));
    return b;
}

// 61 x 15 / 100 = 9, halved 4; 5 points halved (5 + 1) / 2 = 3. The target header shows the cost
// before halving; the member pays the halved one.
TEST_F(RecordNumbers, HalvingRingCutsTheCostShownAndPaid) {
    dbtest::LoadRecord(*DbItems->GetOrCreate(4), kRing);
    dbtest::LoadRecord(*DbSkills->GetOrCreate(3), HealingSkill("Heal", 10, 15));
    dbtest::LoadRecord(*DbSkills->GetOrCreate(5), HealingSkill("Mend", 11, 5));
    TOrvgPlayerItem& bren = Hero(2);
    bren.LearnSkill(3);
    bren.LearnSkill(5);
    bren.Hp = 20;
    ASSERT_EQ(bren.Sp, 61);

    const struct {
        int32_t position;
        bool ring;
        const char* shown;
        int32_t spAfter, hpAfter;
    } cases[] = {
        {0, false, " 9", 52, 30},
        {1, false, "  5", 47, 40},
        {0, true, " 9", 43, 50},
        {1, true, "  5", 40, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "skill " << c.position << " ring " << c.ring);
        bren.SetEquipmentDirect(4, c.ring ? 4 : 0);
        ChooseSkill(c.position);
        EXPECT_TRUE(HeaderCostShows(c.shown));
        Press(vk::Return);
        EXPECT_EQ(bren.Sp, c.spAfter);
        EXPECT_EQ(bren.Hp, c.hpAfter);
        for (int i = 0; i < 3 && menu.state != TOrvMenuScene::msCommands; ++i)
            Press(vk::Escape);
        ASSERT_EQ(menu.state, TOrvMenuScene::msCommands);
    }
}

// A tonic of three uses: 25 percent of the maximum plus 5 hit points, 10 percent plus 4 spell points.
// On 80 and 61: +25 HP and +10 SP a use, capped at the maxima; the third use consumes one of the two.
TEST_F(RecordNumbers, MedicineOfSeveralUsesRestoresPercentPlusAmount) {
    dbtest::LoadRecord(*DbItems->GetOrCreate(7),
                       dbtest::Raw({1,  5, 'T', 'o', 'n', 'i', 'c', 3, 1,  6,  6, 1, 3,
                                    32, 1, 25,  33,  1,   5,   34,  1, 10, 35, 1, 4, 0}));
    GamePartyInfo->AddItem(7, 2);
    TOrvgPlayerItem& bren = Hero(2);
    bren.Hp = 10;
    bren.Sp = 30;
    menu.commandWindow.SetCursor(0);
    Press(vk::Return);
    ASSERT_EQ(menu.state, TOrvMenuScene::msItems);
    menu.itemWindow.SetCursor(0);
    Press(vk::Return);
    ASSERT_EQ(menu.state, TOrvMenuScene::msItemTarget);
    menu.targetWindow.SetCursor(0);
    const struct {
        int32_t hp, sp, count;
        const char* shown;
    } uses[] = {{35, 40, 2, " 2"}, {60, 50, 2, " 2"}, {80, 60, 1, " 1"}, {80, 61, 1, " 1"}};
    for (const auto& u : uses) {
        Press(vk::Return);
        EXPECT_EQ(bren.Hp, u.hp);
        EXPECT_EQ(bren.Sp, u.sp);
        EXPECT_EQ(GamePartyInfo->GetItemCount(7), u.count);
        EXPECT_TRUE(ShowsText(menu.targetWindow.headerBoxes[1].contentsSheet, 116, 8, u.shown, 0)) << u.hp;
    }
    // Both full: nothing to do.
    Press(vk::Return);
    EXPECT_EQ(CountSounds("buzzer"), 1);
    EXPECT_EQ(GamePartyInfo->GetItemCount(7), 1);
}

} // namespace
