// The demo game that tools/make_demo_game writes: its words, and two tours through the whole program on
// the null platform with the real fonts: title, face message with a choice, menu, save screen, shop
// and an event battle; then chest, name entry, inn, picture with rain, airship, portal, a random
// encounter on the meadow and game over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Map.h"
#include "interpreter/OGD_Scripter.h"
#include "platform/Glyphs.h"
#include "platform/sdl/FreeTypeGlyphs.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWindows.h"
#include "scenes/OS_Battle.h"
#include "scenes/OS_GameOver.h"
#include "scenes/OS_Name.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_Ship.h"
#include "tests/support/GameMoments.h"
#include "tests/support/GoldenFrame.h"
#include "tests/support/writer/DemoArt.h"
#include "tests/support/writer/DemoGame.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"
#include "tests/support/writer/MapWriter.h"

using namespace moment;

namespace {

bool MessageSays(const std::string& first) {
    return MessageReady() && !GameMessageWindow->lines.empty() && GameMessageWindow->lines[0] == first;
}

bool BattleTarget() {
    return BattleOpen() && BattleScene->targetCursorShown && BattleScene->monsterWindow.IsReady();
}

// A message of the battle's end, all typed.
bool BattleEnded() {
    return BattleEndMessage() && BattleScene->endPhase != 0;
}

// Pixels of the frame in the shades of the skin's text colour 0 below its top rows, which nothing but
// drawn text uses.
int TextPixels(const NullWindow::Frame& f) {
    const writer::TIndexedImage skin = writer::DemoFullSkin();
    std::set<uint16_t> shades;
    for (int32_t y = 54; y < 64; ++y) {
        const writer::TRgb c = skin.palette[skin.pixels[static_cast<size_t>(y) * skin.width + 4]];
        shades.insert(static_cast<uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3));
    }
    int n = 0;
    for (uint16_t p : f.Pixels)
        n += shades.count(p) > 0;
    return n;
}

// The frame as a PNG into the folder that ZANDOR_DEMO_SHOTS names, for looking at.
void Keep(const NullWindow::Frame& f, const std::string& name) {
    const char* folder = std::getenv("ZANDOR_DEMO_SHOTS");
    if (!folder || f.Pixels.empty()) return;
    std::vector<uint8_t> rgb;
    for (uint16_t p : f.Pixels) {
        rgb.push_back(static_cast<uint8_t>((p >> 11) * 255 / 31));
        rgb.push_back(static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63));
        rgb.push_back(static_cast<uint8_t>((p & 31) * 255 / 31));
    }
    writer::WriteBytes(std::string(folder) + "/" + name + ".png",
                       writer::PngRgbBytes(f.Width, f.Height, rgb));
}

// A walk through the demo with the real fonts: each step waits until its moment has held for a while,
// keeps the frame when it is named, and presses its key.
class TTour {
  public:
    // The same random rolls in every run from the title on.
    explicit TTour(TGameRunner& run) : script(run, &glyphs_), run_(run) {
        script.Do(TitleReady, [] { SeedRandom(1); });
    }

    TTour& Press(std::function<bool()> when, int key, const std::string& shot = "") {
        if (!shot.empty()) {
            script.Shot(shot, when, 24);
            names_.push_back(shot);
        }
        script.Key(when, key);
        return *this;
    }
    // Steps on the field, one key each.
    TTour& Walk(std::initializer_list<std::pair<int, int>> moves) {
        for (auto [key, count] : moves)
            for (int i = 0; i < count; ++i)
                Press(FieldReady, key);
        return *this;
    }
    TTour& Shot(std::function<bool()> when, const std::string& name, int settle = 24) {
        script.Shot(name, when, settle);
        names_.push_back(name);
        return *this;
    }
    // A frame without text, checked for a colour of its pictures instead.
    TTour& Shot(std::function<bool()> when, const std::string& name, writer::TRgb shows) {
        script.Shot(name, when, 24);
        names_.push_back(name);
        colours_[name] = static_cast<uint16_t>((shows.r >> 3) << 11 | (shows.g >> 2) << 5 | shows.b >> 3);
        return *this;
    }

    // A frame kept whenever it comes while the steps go on: the first one after when has held for
    // settle frames.
    TTour& Watch(std::function<bool()> when, const std::string& name, int settle = 2) {
        watches_.push_back({std::move(when), name, settle, 0});
        names_.push_back(name);
        return *this;
    }

    int Run(uint64_t closeAtMs) {
        return script.Run({"", "", "Window"}, closeAtMs, [this] {
            const uint64_t now = run_.platform.clock.Milliseconds();
            for (TWatch& w : watches_) {
                if (script.shots.count(w.name)) continue;
                if (!w.when()) {
                    w.since = 0;
                    continue;
                }
                if (w.since == 0) w.since = now;
                if (now >= w.since + FramesToMs(w.settle)) script.shots[w.name] = run_.platform.window.Last;
            }
        });
    }

    // Every step was reached and every kept frame shows text, or the colour its step names.
    void Check() {
        EXPECT_EQ(script.Done(), script.Steps()) << "the tour stopped before step " << script.Done();
        for (const std::string& name : names_) {
            auto it = script.shots.find(name);
            if (it == script.shots.end()) {
                ADD_FAILURE() << name << " never reached";
                continue;
            }
            const NullWindow::Frame& f = it->second;
            Keep(f, name);
            if (auto c = colours_.find(name); c != colours_.end())
                EXPECT_GT(std::count(f.Pixels.begin(), f.Pixels.end(), c->second), 40) << name;
            else
                EXPECT_GT(TextPixels(f), 40) << name;
        }
    }

    golden::TScript script;

  private:
    struct TWatch {
        std::function<bool()> when;
        std::string name;
        int settle;
        uint64_t since;
    };
    TGameRunner& run_;
    FreeTypeGlyphs glyphs_;
    std::vector<std::string> names_;
    std::vector<TWatch> watches_;
    std::map<std::string, uint16_t> colours_;
};

// Every music and sound file the run played or reserved is in the game folder.
void ExpectPlayedFilesExist(const TGameRunner& run) {
    for (const cantrel::TCantrelCall& c : run.MusicCalls()) {
        const bool plays =
            c.name == "CantrelPlayMusic" || c.name == "CantrelPlaySoundEx" || c.name == "CantrelReserveSound";
        if (plays && !c.args.empty()) {
            EXPECT_TRUE(std::filesystem::exists(c.args[0])) << c.name << " " << c.args[0];
        }
    }
}

} // namespace

TEST(DemoGame, EveryWordThePlayerShowsIsSet) {
    const std::string folder = writer::MakeTempFolder("demo-words");
    writer::WriteDemoGame(folder);
    TOrvDataBase db;
    db.LoadFromFile(folder + TOrvDataBase::kFileName);
    const TOrvVocabulary& w = *DbVocabulary;
    std::vector<const std::string*> read = {&w.firstStrike,      &w.escapeFailed,     &w.victory,
                                            &w.defeat,           &w.experienceGained, &w.moneyGainedBefore,
                                            &w.moneyGainedAfter, &w.itemGained,       &w.levelUp,
                                            &w.skillLearned,     &w.possessed,        &w.equipped,
                                            &w.currency,         &w.battleFight,      &w.battleAuto,
                                            &w.battleEscape,     &w.menuItem,         &w.menuSkill,
                                            &w.menuEquipment,    &w.menuSave,         &w.menuQuit,
                                            &w.titleNewGame,     &w.titleContinue,    &w.titleQuit,
                                            &w.menuStatus,       &w.menuRow,          &w.menuOrder,
                                            &w.menuWaitOn,       &w.menuWaitOff,      &w.levelLong,
                                            &w.hpLong,           &w.spLong,           &w.normalCondition,
                                            &w.experience,       &w.levelShort,       &w.hpShort,
                                            &w.spShort,          &w.spCost,           &w.attack,
                                            &w.defence,          &w.spirit,           &w.agility,
                                            &w.savePrompt,       &w.loadPrompt,       &w.slotWord,
                                            &w.endQuestion,      &w.endYes,           &w.endNo};
    for (const std::string& slot : w.equipmentSlot)
        read.push_back(&slot);
    for (int k = 0; k < TOrvVocabulary::kShopKinds; ++k)
        for (int i = 0; i < TOrvVocabularyShop::kEntries; ++i)
            read.push_back(&w.shops[k].Entry(i));
    for (int k = 0; k < TOrvVocabulary::kInnKinds; ++k)
        for (int i = 0; i < TOrvVocabularyInn::kEntries; ++i)
            if (i != 2) read.push_back(&w.inns[k].Entry(i)); // the second line may stay empty
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_FALSE(read[i]->empty()) << "entry " << i;
    writer::RemoveFolder(folder);
}

// The end marker ends the event wherever it stands: only the last line of a list may be one, or the
// commands after a choice or a battle's cases would never run.
TEST(DemoGame, EveryCommandListEndsOnlyAtItsLastLine) {
    const std::string folder = writer::MakeTempFolder("demo-lists");
    writer::WriteDemoGame(folder);
    TOrvDataBase db;
    db.LoadFromFile(folder + TOrvDataBase::kFileName);
    for (int32_t id : {1, 2}) {
        TOrvMap map(id);
        map.LoadFromFile(folder + TOrvMap::FileName(id));
        for (int e = 0; e < map.events.Count(); ++e)
            for (int p = 0; p < map.events.Items(e).pages.Count(); ++p) {
                const TOrvEventScriptList& list = map.events.Items(e).pages.Items(p).commands;
                ASSERT_GT(list.Count(), 0);
                EXPECT_EQ(list.Items(list.Count() - 1).code, writer::kCmdEnd);
                for (int i = 0; i + 1 < list.Count(); ++i)
                    EXPECT_NE(list.Items(i).code, writer::kCmdEnd)
                        << "map " << id << ", " << map.events.Items(e).name << " page " << p + 1 << " line "
                        << i;
            }
    }
    writer::RemoveFolder(folder);
}

TEST(DemoGame, TourOfTitleMessageMenuSaveShopAndBattle) {
    TGameRunner run;
    writer::WriteDemoGame(run.folder);
    TTour tour(run);
    tour.Press(TitleReady, vk::Return, "title");
    // To the elder: three up, then face right.
    tour.Walk({{vk::Up, 3}, {vk::Right, 1}}).Press(FieldReady, vk::Return);
    tour.Press(MessageReady, vk::Return, "elder"); // the choice: yes
    tour.Press(MessageReady, vk::Return, "elder-answer");
    tour.Press(FieldReady, vk::Escape);
    tour.Press(MenuReady, vk::Up, "menu"); // to the last row: quit
    tour.Press(MenuReady, vk::Return);
    tour.Press([] { return Scene() == 1; }, vk::Escape, "quit");
    tour.Press(MenuReady, vk::Up); // to save
    tour.Press(MenuReady, vk::Return);
    tour.Press([] { return Scene() == 5 && SaveFileScene->opened; }, vk::Escape, "save");
    tour.Press(MenuReady, vk::Escape);
    // To the shopkeeper: up four, right five, facing right.
    tour.Walk({{vk::Up, 4}, {vk::Right, 5}}).Press(FieldReady, vk::Return);
    tour.Press(MessageReady, vk::Return);
    const auto shop = [] { return Scene() == 3 && ShopScene->opened; };
    tour.Press(shop, vk::Return, "shop");
    tour.Press(shop, vk::Return, "shop-buy");
    tour.Press(shop, vk::Return, "shop-quantity");
    tour.Press(shop, vk::Escape, "shop-bought");
    tour.script.KeyUntil([] { return Scene() != 3; }, shop, [] { return vk::Escape; });
    tour.Press(MessageReady, vk::Return);
    // To the knight at (10, 16) from (15, 4): left one, down the path twelve, left three.
    tour.Walk({{vk::Left, 1}, {vk::Down, 12}, {vk::Left, 3}}).Press(FieldReady, vk::Return);
    tour.Press(MessageReady, vk::Return); // bring it on
    // Both attack the slime; the first victory message.
    const auto returns = [] { return vk::Return; };
    const auto inBattle = [] { return Scene() == 2; };
    tour.Press([] { return BattleCommands(1); }, vk::Return, "battle-commands");
    tour.Press(BattleTarget, vk::Return, "battle-target");
    tour.Press([] { return BattleCommands(2); }, vk::Return).Press(BattleTarget, vk::Return);
    tour.script.KeyUntil(BattleEnded, inBattle, returns);
    tour.Shot(BattleEnded, "battle-victory");
    tour.script.KeyUntil(FieldReady, inBattle, returns);
    // The knight's second page.
    tour.Press(FieldReady, vk::Return);
    tour.Shot([] { return MessageSays("Well fought! The meadow east of the"); }, "knight-beaten");
    EXPECT_EQ(tour.Run(120000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    tour.Check();
    ExpectPlayedFilesExist(run);
}

TEST(DemoGame, TourOfChestNameEntryInnRainAirshipMeadowAndGameOver) {
    TGameRunner run;
    writer::WriteDemoGame(run.folder);
    TTour tour(run);
    tour.Press(TitleReady, vk::Return);
    // The chest at (6, 15): left three, down three.
    tour.Walk({{vk::Left, 3}, {vk::Down, 3}}).Press(FieldReady, vk::Return);
    tour.Press([] { return MessageSays("You found a Silver Ring and 50 G!"); }, vk::Return, "chest");
    // The scribe at (6, 8): up five; the choice: rename.
    tour.Walk({{vk::Up, 5}}).Press(FieldReady, vk::Return);
    tour.Press(MessageReady, vk::Return, "scribe");
    const auto naming = [] {
        return Lit() && Scene() == 4 && NameScene->opened && NameScene->inputWindow.IsReady();
    };
    // "Ayla" loses its last letter and gains "i" (row 3, column 8) and "n" (row 4, column 3); then to OK
    // at row 8, column 8, skipping the missing column 7.
    tour.Press(naming, vk::Escape, "name");
    for (auto [key, count] : std::initializer_list<std::pair<int, int>>{{vk::Down, 3},
                                                                        {vk::Right, 8},
                                                                        {vk::Return, 1},
                                                                        {vk::Down, 1},
                                                                        {vk::Left, 5},
                                                                        {vk::Return, 1},
                                                                        {vk::Down, 4},
                                                                        {vk::Right, 4}})
        for (int i = 0; i < count; ++i)
            tour.Press(naming, key);
    tour.Press(naming, vk::Return, "name-typed");
    std::string renamed;
    tour.script.Do([] { return Scene() == 0; }, [&renamed] { renamed = HeroRoster->GetById(1).GetName(); });
    tour.Press([] { return MessageSays("Pleased to meet you, Aylin."); }, vk::Return, "name-greeting");
    tour.Press(FieldReady, vk::Escape);
    tour.Press(MenuReady, vk::Escape, "name-menu");
    // The innkeeper at (19, 4): right eight, up four, right five, facing up.
    tour.Walk({{vk::Right, 8}, {vk::Up, 4}, {vk::Right, 5}, {vk::Up, 1}}).Press(FieldReady, vk::Return);
    tour.Press(MessageReady, vk::Return, "inn"); // stay
    tour.Press([] { return MessageSays("Good morning! You look rested."); }, vk::Return, "inn-morning");
    // The weather mage at (22, 8): down three, right two, facing right.
    tour.Walk({{vk::Down, 3}, {vk::Right, 2}}).Press(FieldReady, vk::Return);
    tour.Press(MessageReady, vk::Return);
    tour.Press([] { return MessageSays("Talk to me again to clear the sky."); }, vk::Return, "rain-message");
    tour.Shot(FieldReady, "rain", {240, 230, 60}); // the rainbow's yellow
    tour.Press(FieldReady, vk::Return);
    tour.Press([] { return MessageSays("The sky is clear again."); }, vk::Return);
    // The airship at (12, 13): down three, left nine, down two; up, four east, down.
    tour.Walk({{vk::Down, 3}, {vk::Left, 9}, {vk::Down, 2}}).Press(FieldReady, vk::Return);
    const auto flying = [] {
        return FieldReady() && PartyCharacter->Aboard && FlyingVehicle->AscentLeft == 0;
    };
    tour.Shot(flying, "airship", {230, 80, 60}); // the airship's red
    tour.Press(flying, vk::Right);
    for (int i = 0; i < 3; ++i)
        tour.Press(flying, vk::Right);
    tour.Shot(flying, "airship-flying", {230, 80, 60});
    tour.Press(flying, vk::Return);
    // Landed at (16, 13): up two and east along the path into the portal at (27, 11).
    tour.Press([] { return FieldReady() && !PartyCharacter->Aboard; }, vk::Up);
    tour.Walk({{vk::Up, 1}, {vk::Right, 11}});
    const auto meadow = [] { return FieldReady() && PartyCharacter->MapId == 2; };
    tour.Shot(meadow, "meadow", {190, 90, 230}); // the portal's swirl
    tour.Shot(meadow, "meadow-flowers", writer::kDemoFlowerRed);
    // East into the flowers and to and fro there until monsters appear.
    int heading = vk::Right;
    const auto roam = [&heading] {
        if (PartyCharacter->X >= 30) heading = vk::Left;
        if (PartyCharacter->X <= 16) heading = vk::Right;
        return heading;
    };
    const auto returns = [] { return vk::Return; };
    const auto inBattle = [] { return Scene() == 2; };
    tour.script.KeyUntil(BattleOpen, FieldReady, roam);
    tour.Watch([] { return BattleSays("Fire"); }, "encounter-message");
    // Ayla casts Fire from her skills, then attacks go on to victory; the skill's name on the way.
    tour.Press([] { return BattleCommands(1); }, vk::Down, "encounter-commands");
    tour.Press([] { return BattleCommands(1); }, vk::Return);
    const auto skills = [] {
        return BattleOpen() && BattleScene->skillWindow.IsReady() && BattleScene->skillWindow.active;
    };
    tour.Press(skills, vk::Return, "encounter-skills");
    tour.Press(BattleTarget, vk::Return, "encounter-target");
    tour.script.KeyUntil(BattleEnded, inBattle, returns);
    tour.Shot(BattleEnded, "encounter-victory");
    tour.script.KeyUntil(FieldReady, inBattle, returns);
    // A party at 1 HP that only defends falls in the next fight.
    tour.script.Do(FieldReady, [] {
        for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i)
            GamePartyInfo->GetMember(i)->Hp = 1;
    });
    tour.script.KeyUntil(BattleOpen, FieldReady, roam);
    const auto defend = [] {
        const TOrvBattleScene& b = *BattleScene;
        return b.inputState == 2 && b.commandWindow.active && b.commandWindow.cursor < 2 ? vk::Down
                                                                                         : vk::Return;
    };
    tour.script.KeyUntil([] { return BattleEnded() && BattleScene->endPhase == 1; }, inBattle, defend);
    tour.Shot([] { return BattleEnded() && BattleScene->endPhase == 1; }, "defeat");
    const auto over = [] { return Lit() && Scene() == 7 && GameOverScene->opened; };
    tour.script.KeyUntil(over, inBattle, returns);
    tour.Shot(over, "game-over", {240, 230, 230}); // the words' ink
    tour.Press(over, vk::Return);
    tour.Press(TitleReady, vk::Escape);
    EXPECT_EQ(tour.Run(400000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_EQ(renamed, "Aylin");
    tour.Check();
    ExpectPlayedFilesExist(run);
}

namespace {

// What a save has to bring back: where the party stands, who is in it and what it carries.
struct TPlayState {
    int32_t map = 0, x = 0, y = 0, direction = 0, money = 0, potions = 0, ethers = 0;
    std::vector<std::string> names;
    std::vector<int32_t> hp, sp;
    std::vector<bool> switches;
    std::string music;
    bool operator==(const TPlayState&) const = default;
};

TPlayState PlayState() {
    TPlayState s;
    s.map = PartyCharacter->MapId;
    s.x = PartyCharacter->X;
    s.y = PartyCharacter->Y;
    s.direction = PartyCharacter->Direction;
    s.money = GamePartyInfo->Money;
    s.potions = GamePartyInfo->GetItemCount(1);
    s.ethers = GamePartyInfo->GetItemCount(2);
    for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i) {
        TOrvgPlayerItem& hero = *GamePartyInfo->GetMember(i);
        s.names.push_back(hero.GetName());
        s.hp.push_back(hero.Hp);
        s.sp.push_back(hero.Sp);
    }
    for (int32_t id = 1; id <= 5; ++id)
        s.switches.push_back(GameSystem->GetSwitch(id));
    s.music = GameSystem->currentMusic.fileName;
    return s;
}

} // namespace

TEST(DemoGame, ShopInnAndSaveCrystalThenContinueAfterANewStart) {
    TGameRunner run;
    writer::WriteDemoGame(run.folder);
    TTour tour(run);
    tour.Press(TitleReady, vk::Return);
    // To the shopkeeper as in the first tour; buy one potion (20 G).
    tour.Walk({{vk::Up, 3}, {vk::Right, 1}, {vk::Up, 4}, {vk::Right, 5}}).Press(FieldReady, vk::Return);
    tour.Press(MessageReady, vk::Return);
    const auto shop = [] { return Scene() == 3 && ShopScene->opened; };
    int32_t moneyBefore = -1, moneyAfterShop = -1, moneyAfterInn = -1;
    tour.script.Do(shop, [&] { moneyBefore = GamePartyInfo->Money; });
    tour.Press(shop, vk::Return).Press(shop, vk::Return).Press(shop, vk::Return);
    tour.Shot(shop, "shop-gold");
    tour.Press(shop, vk::Escape);
    tour.script.KeyUntil([] { return Scene() != 3; }, shop, [] { return vk::Escape; });
    tour.Press(MessageReady, vk::Return);
    tour.script.Do(FieldReady, [&] {
        moneyAfterShop = GamePartyInfo->Money;
        // Worn out before the inn.
        for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i) {
            GamePartyInfo->GetMember(i)->Hp = 3;
            GamePartyInfo->GetMember(i)->Sp = 0;
        }
    });
    // The innkeeper at (19, 4) from (15, 4): down one, right four, facing up.
    tour.Walk({{vk::Down, 1}, {vk::Right, 4}, {vk::Up, 1}}).Press(FieldReady, vk::Return);
    tour.Press(MessageReady, vk::Return); // stay
    std::vector<std::pair<int32_t, int32_t>> rested;
    tour.Press([] { return MessageSays("Good morning! You look rested."); }, vk::Return, "inn-rested");
    tour.script.Do(FieldReady, [&] {
        moneyAfterInn = GamePartyInfo->Money;
        for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i) {
            TOrvgPlayerItem& hero = *GamePartyInfo->GetMember(i);
            rested.push_back({hero.Hp - hero.GetMaxHp(), hero.Sp - hero.GetMaxSp()});
        }
    });
    // The save crystal at (18, 15) from (19, 5): down nine, left one, facing down.
    tour.Walk({{vk::Down, 9}, {vk::Left, 1}, {vk::Down, 1}}).Press(FieldReady, vk::Return);
    tour.Press([] { return MessageSays("The crystal hums softly."); }, vk::Return);
    tour.Press(SaveListReady, vk::Return, "crystal-save");
    TPlayState saved, fresh, loaded;
    tour.script.Do(FieldReady, [&] { saved = PlayState(); });
    // Back to the title, a new game, and back to the title again.
    tour.script.Do(FieldReady,
                   [&run] { run.platform.events.PushKeyPress(vk::F12, run.platform.clock.Milliseconds()); });
    tour.Press(TitleReady, vk::Return);
    tour.script.Do([] { return FieldReady() && GameSystem->GetSwitch(5); }, [&] { fresh = PlayState(); });
    tour.script.Do(FieldReady,
                   [&run] { run.platform.events.PushKeyPress(vk::F12, run.platform.clock.Milliseconds()); });
    tour.Press(TitleReady, vk::Down);
    tour.Press(TitleReady, vk::Return);
    tour.Press(SaveListReady, vk::Return, "crystal-load");
    tour.script.Do(FieldReady, [&] { loaded = PlayState(); });
    tour.Shot(FieldReady, "crystal-loaded", {230, 80, 60}); // the airship's red
    EXPECT_EQ(tour.Run(200000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    tour.Check();
    EXPECT_EQ(moneyBefore, 300);
    EXPECT_EQ(moneyAfterShop, 280);
    EXPECT_EQ(moneyAfterInn, 260);
    EXPECT_EQ(rested, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 0}}));
    EXPECT_EQ(saved.map, 1);
    EXPECT_EQ(saved.x, 18);
    EXPECT_EQ(saved.y, 14);
    EXPECT_EQ(saved.potions, 3);
    EXPECT_EQ(saved.money, 260);
    EXPECT_EQ(fresh.money, 300);
    EXPECT_EQ(fresh.x, writer::kDemoStartX);
    EXPECT_TRUE(loaded == saved);
    EXPECT_EQ(loaded.names, (std::vector<std::string>{"Ayla", "Brann"}));
    EXPECT_EQ(loaded.music, "Village");
    ExpectPlayedFilesExist(run);
    // The music of each stop: the inn's tune between the village's, the title's after each reset.
    std::vector<std::string> played;
    for (const cantrel::TCantrelCall& c : run.MusicCalls())
        if (c.name == "CantrelPlayMusic" && !c.args.empty())
            played.push_back(std::filesystem::path(c.args[0]).stem().string());
    EXPECT_EQ(played, (std::vector<std::string>{"Title", "Village", "Inn", "Village", "Title", "Village",
                                                "Title", "Village"}));
}
