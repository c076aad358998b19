/*
 * Opens the gold, help, item and skill windows on prepared game data and checks their drawn text,
 * colours and geometry. ItemWindows fills the database with items and words, SkillWindows adds
 * three skills and a hero line, and both feed the windows through the fixture's data object.
 * RunningGame takes that source away, so the same windows draw from the real party and roster.
 * Scene number 1 is the menu and 2 is battle; it is set before Open, whose layout depends on it.
 */
#include "tests/scenes/WindowFixture.h"

#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"

using namespace windowtest;

namespace {

class ItemWindows : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        AddItem(1, "Potion", "Heals 50 HP");
        AddItem(2, "Key", "Opens a door");
        AddItem(3, "Ether", "Restores SP");
        DbVocabulary->currency = "G";
        DbVocabulary->levelShort = "L";
        DbVocabulary->hpShort = "H";
        DbVocabulary->spShort = "S";
    }
    static void AddItem(int32_t id, const char* name, const char* description) {
        TOrvItemItem* item = DbItems->GetOrCreate(id);
        item->name = name;
        item->description = description;
    }
    // costKind 0: a fixed cost, else a percentage.
    static void AddSkill(int32_t id, const char* name, uint8_t kind, int32_t costKind, int32_t cost) {
        TOrvSkillItem* skill = DbSkills->GetOrCreate(id);
        skill->name = name;
        skill->description = std::string(name) + " help";
        skill->kind = kind;
        skill->costKind = costKind;
        if (costKind == 0)
            skill->cost = cost;
        else
            skill->costPercent = cost;
    }
};

TEST_F(ItemWindows, GoldShowsItsAmountOnlyOnceOpen) {
    data.money = 1234;
    TOrvGoldWindow gold;
    gold.SetupAndRefresh(232, 0, 88, 32, true);
    // 88 - 6 x 1 - 44 and 88 - 6 x 1 - 8 for the one-byte currency word.
    EXPECT_FALSE(ShowsText(gold.contentsSheet, 38, 8, "  1234", 0));
    // The last argument of true makes the window open gradually: after six frames the contents are
    // still empty, and the seventh makes it ready. With false the contents are there at once.
    for (int i = 0; i < 6; ++i)
        Frame(gold);
    EXPECT_FALSE(ShowsText(gold.contentsSheet, 38, 8, "  1234", 0));
    Frame(gold);
    EXPECT_TRUE(gold.IsReady());
    EXPECT_TRUE(ShowsText(gold.contentsSheet, 38, 8, "  1234", 0));
    EXPECT_TRUE(ShowsText(gold.contentsSheet, 74, 8, "G", 1));
    // Two padding blanks of 6 pixels come before the digit 1, hence the 12. The check shows that
    // the text reached the window's sheet as well as the contents.
    EXPECT_EQ(gold.windowSheet.GetScanLine(10)[38 + 12], kText);
}

TEST_F(ItemWindows, GoldWithoutACurrencyWordStillShowsTheAmount) {
    DbVocabulary->currency.clear();
    data.money = 56;
    TOrvGoldWindow gold;
    gold.SetupAndRefresh(232, 0, 88, 32, false);
    // 88 - 6 x 0 - 44.
    EXPECT_TRUE(ShowsText(gold.contentsSheet, 44, 8, "    56", 0));
    // Without a word the amount moves right by one character, from 38 to 44, and nothing is drawn
    // before it.
    EXPECT_TRUE(gold.contentsSheet.IsAreaClear(Bounds(0, 8, 44, 16)));
}

TEST_F(ItemWindows, HelpShowsSpacesHalfWide) {
    TOrvHelpWindow help;
    help.Setup(0, 0, 320, 32, false);
    help.SetText("ab cd");
    // The literal is split because a hex escape takes in every hex digit that follows it, and c
    // and d are hex digits. The splits before 5, a and d further down have the same reason.
    EXPECT_EQ(help.Text(), "ab\x01"
                           "cd");
    EXPECT_TRUE(ShowsText(help.contentsSheet, 8, 8,
                          "ab\x01"
                          "cd",
                          0));
    // The letter c starts after two 6-pixel letters and a 3-pixel space, at 8 + 12 + 3 = 23. A
    // full-width space would put it at 26.
    EXPECT_EQ(help.windowSheet.GetScanLine(10)[8 + 12 + 3], kText);
    // A double-byte character keeps its trail byte.
    help.SetText("\x82\x20x y");
    // The byte 0x20 after the lead byte 0x82 belongs to the character and stays, while the real
    // space after x becomes 0x01.
    EXPECT_EQ(help.Text(), "\x82\x20x\x01y");
    help.SetText("");
    EXPECT_EQ(help.contentsSheet.GetScanLine(10)[8], 0);
    help.SetText("a");
    help.Close();
    EXPECT_EQ(help.Text(), "");
    EXPECT_FALSE(help.IsVisible());
}

TEST_F(ItemWindows, InventoryListsItemsGreyedWhenUnusable) {
    GameSystem->sceneNumber = 1;
    // Pairs of item id and count. Two entries share a row: the names stand at 8 and 168, and each
    // count 120 pixels to the right of its name.
    data.inventory = {{1, 3}, {2, 12}};
    data.unusableItems = {2};
    TOrvItemWindow w;
    w.Open(0);
    EXPECT_EQ(w.y, 32);
    EXPECT_EQ(w.height, 208);
    EXPECT_EQ(w.itemCount, 2);
    EXPECT_TRUE(w.active);
    EXPECT_TRUE(w.helpWindow.IsVisible());
    EXPECT_EQ(w.helpWindow.Text(), "Heals\x01"
                                   "50\x01HP");
    EXPECT_TRUE(ShowsText(w.contentsSheet, 8, 8, "Potion", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 128, 8, ":  3", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 168, 8, "Key", 3));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 288, 8, ": 12", 3));
    EXPECT_TRUE(w.IsValidChoice(w.CurrentItemId()));

    // Opened again on the same entry, the help line is drawn anew.
    w.Open(0);
    EXPECT_TRUE(ShowsText(w.helpWindow.contentsSheet, 8, 8,
                          "Heals\x01"
                          "50\x01HP",
                          0));

    Tap(w, vk::Right);
    EXPECT_EQ(w.CurrentItemId(), 2);
    EXPECT_EQ(w.helpWindow.Text(), "Opens\x01"
                                   "a\x01"
                                   "door");
    w.Close();
    EXPECT_FALSE(w.IsVisible());
    EXPECT_FALSE(w.helpWindow.IsVisible());
}

TEST_F(ItemWindows, EmptyInventoryOpensWithNoEntries) {
    GameSystem->sceneNumber = 1;
    TOrvItemWindow w;
    w.Open(0);
    EXPECT_EQ(w.itemCount, 0);
    EXPECT_EQ(w.helpWindow.Text(), "");
    Tap(w, vk::Right);
    Frame(w);
    Tap(w, vk::Down);
    EXPECT_EQ(w.cursor, 0);
    // The cursor still stands on a cell, so the id under it has to pass IsValidChoice before it is
    // used.
    EXPECT_FALSE(w.IsValidChoice(w.CurrentItemId()));
    // The cursor stays on the empty first cell.
    EXPECT_EQ(w.windowSheet.GetScanLine(20)[40], kCursor0);
}

TEST_F(ItemWindows, BattleItemsFollowTheLayout) {
    GameSystem->sceneNumber = 2;
    // Opened for hero 1, the window lists that hero's own items, while Open(0) above lists the
    // shared inventory.
    data.heroes[1].items = {{3, 4}};
    // Small windows keep the bottom edge and move the top down by 12. Layout 0 ends at 160 + 80 =
    // 172 + 68 = 240, and layout 2 at 64 + 80 = 76 + 68 = 144. A smallWindows value of 2 counts
    // like 1.
    const struct {
        int32_t layout, small, y, height;
    } cases[] = {{0, 0, 160, 80}, {2, 0, 64, 80}, {2, 1, 76, 68}, {1, 1, 172, 68}, {0, 2, 172, 68}};
    for (const auto& c : cases) {
        DbBattleSettings->layout = c.layout;
        DbBattleSettings->smallWindows = c.small;
        TOrvItemWindow w;
        w.Open(1);
        EXPECT_EQ(w.y, c.y) << c.layout << c.small;
        EXPECT_EQ(w.height, c.height);
        EXPECT_EQ(w.itemCount, 1);
        EXPECT_EQ(w.CurrentItemId(), 3);
        EXPECT_EQ(w.helpWindow.Text(), "Restores\x01SP");
        EXPECT_TRUE(ShowsText(w.contentsSheet, 8, w.topMargin, "Ether", 0));
    }
}

class SkillWindows : public ItemWindows {
  protected:
    void SetUp() override {
        ItemWindows::SetUp();
        AddSkill(10, "Fire", 0, 0, 5);
        AddSkill(11, "Heal", 0, 1, 25);
        AddSkill(12, "Bolt", 0, 0, 12);
        FakeHero& h = data.heroes[1];
        h.skills = {10, 11, 12};
        h.unusableSkills = {12};
        // In order: name, level, condition and its colour, HP and its maximum, SP and its maximum.
        // HP 0 and SP 7 of 30 each bring out a special colour.
        h.line = {"Alex", 7, "Poison", 2, 0, 100, 7, 30};
    }
};

TEST_F(SkillWindows, MenuShowsTheHeroLineAndCosts) {
    GameSystem->sceneNumber = 1;
    TOrvSkillWindow w;
    w.Open(1, -1);
    EXPECT_EQ(w.y, 64);
    EXPECT_EQ(w.itemCount, 3);
    const TSorvikSheet& line = w.heroLineWindow.contentsSheet;
    EXPECT_TRUE(ShowsText(line, 8, 8, "Alex", 0));
    EXPECT_TRUE(ShowsText(line, 88, 8, "L", 1));
    EXPECT_TRUE(ShowsText(line, 100, 8, " 7", 0));
    EXPECT_TRUE(ShowsText(line, 132, 8, "Poison", 2));
    EXPECT_TRUE(ShowsText(line, 186, 8, "H", 1));
    EXPECT_TRUE(ShowsText(line, 198, 8, "   0", 5));
    EXPECT_TRUE(ShowsText(line, 222, 8, "/ 100", 0));
    EXPECT_TRUE(ShowsText(line, 258, 8, "S", 1));
    EXPECT_TRUE(ShowsText(line, 270, 8, "  7", 4));
    EXPECT_TRUE(ShowsText(line, 288, 8, "/ 30", 0));

    EXPECT_TRUE(ShowsText(w.contentsSheet, 8, 8, "Fire", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 128, 8, "-  5", 0));
    // 25 percent of the maximum of 30 SP is 7.5, cut to 7.
    EXPECT_TRUE(ShowsText(w.contentsSheet, 288, 8, "-  7", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 8, 24, "Bolt", 3));
    EXPECT_EQ(w.helpWindow.Text(), "Fire\x01help");

    w.Close();
    EXPECT_FALSE(w.heroLineWindow.IsVisible());
    EXPECT_FALSE(w.helpWindow.IsVisible());
}

TEST_F(SkillWindows, HeroLineWarningColours) {
    GameSystem->sceneNumber = 1;
    // A value at or below a quarter of its maximum is drawn in colour 4: 25 of 100 is and 26 is
    // not, 7 of 28 is and 8 of 30 is not. 0 of 0 and 1 of 1 keep the normal colour.
    const struct {
        int32_t hp, maxHp, sp, maxSp, hpColor, spColor;
    } cases[] = {{25, 100, 8, 30, 4, 0}, {26, 100, 0, 0, 0, 0}, {1, 1, 7, 28, 0, 4}};
    for (const auto& c : cases) {
        data.heroes[1].line = {"Alex", 1, "", 0, c.hp, c.maxHp, c.sp, c.maxSp};
        TOrvSkillWindow w;
        w.Open(1, -1);
        char hp[8], sp[8];
        std::snprintf(hp, sizeof hp, "%4d", c.hp);
        std::snprintf(sp, sizeof sp, "%3d", c.sp);
        EXPECT_TRUE(ShowsText(w.heroLineWindow.contentsSheet, 198, 8, hp, c.hpColor)) << c.hp;
        EXPECT_TRUE(ShowsText(w.heroLineWindow.contentsSheet, 270, 8, sp, c.spColor)) << c.sp;
    }
}

TEST_F(SkillWindows, HalvedCostsRoundFixedCostsUpAndPercentagesDown) {
    GameSystem->sceneNumber = 1;
    data.heroes[1].halves = true;
    TOrvSkillWindow w;
    w.Open(1, -1);
    // The fixed 5 halves to 2.5 and goes up to 3. The percentage gives 7, which halves down to 3.
    // The fixed 12 gives 6 and stays grey.
    EXPECT_TRUE(ShowsText(w.contentsSheet, 128, 8, "-  3", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 288, 8, "-  3", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 128, 24, "-  6", 3));
}

TEST_F(SkillWindows, BattleSubsetCommandListsOneSkillType) {
    GameSystem->sceneNumber = 2;
    // Skill kinds from 4 up pair with the ckSkillKind commands in their order. Command 2 is the
    // first of these and lists kind 4, command 4 is the second and lists kind 5; the commands of
    // other kinds do not count.
    TOrvBattleCMD& commands = DbBattleSettings->commands;
    commands.Clear();
    commands.GetOrCreate(1)->kind = TOrvBattleCMDItem::ckAttack;
    commands.GetOrCreate(2)->kind = TOrvBattleCMDItem::ckSkillKind;
    commands.GetOrCreate(3)->kind = TOrvBattleCMDItem::ckSkill;
    commands.GetOrCreate(4)->kind = TOrvBattleCMDItem::ckSkillKind;
    AddSkill(20, "Slash", 4, 0, 1);
    AddSkill(21, "Song", 5, 0, 1);
    AddSkill(22, "Hymn", 5, 0, 1);
    data.heroes[1].skills = {20, 21, 10, 22};

    TOrvSkillWindow w;
    w.Open(1, 4);
    EXPECT_TRUE(w.filtered);
    EXPECT_EQ(w.filteredSkills, (std::vector<int32_t>{21, 22}));
    EXPECT_EQ(w.itemCount, 2);
    EXPECT_EQ(w.SkillIdAt(2), 0);
    EXPECT_TRUE(ShowsText(w.contentsSheet, 168, 8, "Hymn", 0));
    EXPECT_EQ(w.helpWindow.Text(), "Song\x01help");
    w.SelectSkill(22);
    EXPECT_EQ(w.CurrentSkillId(), 22);
    // Skill 20 is not in this subset, so the cursor stays on 22.
    w.SelectSkill(20);
    EXPECT_EQ(w.CurrentSkillId(), 22);
    Frame(w);
    EXPECT_EQ(w.helpWindow.Text(), "Hymn\x01help");

    w.Open(1, 2);
    EXPECT_EQ(w.filteredSkills, (std::vector<int32_t>{20}));
    // Command 3 is a plain skill command, so the filter of the earlier opening is dropped and the
    // hero's whole list is shown, with skill 22 at index 3.
    w.Open(1, 3);
    EXPECT_FALSE(w.filtered);
    EXPECT_EQ(w.itemCount, 4);
    EXPECT_FALSE(w.heroLineWindow.IsVisible());
    w.SelectSkill(22);
    EXPECT_EQ(w.cursor, 3);
}

TEST_F(SkillWindows, EmptySubsetShowsNothing) {
    GameSystem->sceneNumber = 2;
    DbBattleSettings->commands.Clear();
    DbBattleSettings->commands.GetOrCreate(1)->kind = TOrvBattleCMDItem::ckSkillKind;
    TOrvSkillWindow w;
    // The hero's three skills are of kind 0 while this command lists kind 4, so nothing is left to
    // show.
    w.Open(1, 1);
    EXPECT_EQ(w.itemCount, 0);
    EXPECT_EQ(w.CurrentSkillId(), 0);
    EXPECT_EQ(w.helpWindow.Text(), "");
}

} // namespace

namespace {

// Without GameWindowData the windows read the running game's party and heroes.
class RunningGame : public ItemWindows {
  protected:
    void SetUp() override {
        ItemWindows::SetUp();
        // Cleared after the base SetUp, since the windows use the prepared data whenever this
        // pointer is set.
        GameWindowData = nullptr;
        DbHeroes->GetOrCreate(1)->name = "Ayla";
        DbHeroes->GetOrCreate(2)->name = "Brom";
        HeroRoster = new TOrvgPlayer;
        GamePartyInfo = new TOrvgPartyInfo;
        // A new party may already have members. It is emptied so that Brom alone stands in first
        // place.
        while (GamePartyInfo->GetMemberCount() > 0)
            GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(0));
        GamePartyInfo->AddMember(2);
    }
    // The pointers are set to null once freed, so that no later test reads an old party or roster.
    // The base TearDown runs last.
    void TearDown() override {
        delete GamePartyInfo;
        GamePartyInfo = nullptr;
        delete HeroRoster;
        HeroRoster = nullptr;
        ItemWindows::TearDown();
    }
};

TEST_F(RunningGame, WindowsShowThePartyAndItsHeroes) {
    TOrvMessageWindow mw;
    mw.Open();
    // A number above 0 names a hero by id, while 0 means the first party member, here Brom with id
    // 2. This setup defines no hero 3, and that number throws.
    mw.AddLine("\\N[1], \\N[0]");
    EXPECT_EQ(mw.lines[0], "Ayla, Brom");
    EXPECT_THROW(mw.AddLine("\\N[3]"), Exception);

    GamePartyInfo->GainMoney(250);
    TOrvGoldWindow gold;
    gold.SetupAndRefresh(232, 0, 88, 32, false);
    EXPECT_TRUE(ShowsText(gold.contentsSheet, 38, 8, "   250", 0));

    GameSystem->sceneNumber = 1;
    GamePartyInfo->AddItem(3, 4);
    TOrvItemWindow items;
    items.Open(0);
    EXPECT_EQ(items.itemCount, 1);
    EXPECT_EQ(items.CurrentItemId(), 3);
    EXPECT_TRUE(ShowsText(items.contentsSheet, 128, 8, ":  4", 3));
}

} // namespace
