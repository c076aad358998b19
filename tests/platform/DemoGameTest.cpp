// The demo game that tools/make_demo_game writes: its words, and a tour of the title, the face message
// with a choice, the menu, the save screen, the shop and a battle on the null platform with the real
// fonts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "platform/Glyphs.h"
#include "platform/sdl/FreeTypeGlyphs.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWindows.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Party.h"
#include "state/OGD_System.h"
#include "tests/scenes/SceneScript.h"
#include "tests/support/writer/DemoArt.h"
#include "tests/support/writer/DemoGame.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

int Scene() {
    return GameSystem ? GameSystem->sceneNumber : -1;
}

bool TitleReady() {
    return Scene() == 6 && TitleScene && TitleScene->opened && TitleScene->commandWindow.IsReady();
}

bool FieldReady() {
    return Scene() == 0 && FieldScene && FieldScene->entered && PartyCharacter &&
           PartyCharacter->StepLeft == 0 && GameMessageWindow && !GameMessageWindow->IsVisible();
}

bool MessageReady() {
    return Scene() == 0 && GameMessageWindow && GameMessageWindow->IsReady() &&
           GameMessageWindow->lineIndex >= GameMessageWindow->LineCount();
}

bool MenuReady() {
    return Scene() == 1 && MenuScene && MenuScene->opened && MenuScene->commandWindow.IsReady();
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
void Shot(const NullWindow::Frame& f, const std::string& name) {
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

TEST(DemoGame, TourOfTitleMessageMenuSaveShopAndBattle) {
    TGameRunner run;
    writer::WriteDemoGame(run.folder);
    // Waits until the condition has held for a while, takes the picture, presses the key.
    struct TStep {
        std::function<bool()> when;
        int key;
        std::string shot;
    };
    const auto field = FieldReady;
    std::vector<TStep> steps = {{TitleReady, vk::Return, "title"}};
    // To the elder: three up, then face right.
    for (int k : {vk::Up, vk::Up, vk::Up, vk::Right, vk::Return})
        steps.push_back({field, k, ""});
    steps.push_back({MessageReady, vk::Return, "elder"}); // the choice: yes
    steps.push_back({MessageReady, vk::Return, "elder-answer"});
    steps.push_back({field, vk::Escape, ""});
    steps.push_back({MenuReady, vk::Up, "menu"}); // to the last row: quit
    steps.push_back({MenuReady, vk::Return, ""});
    steps.push_back({[] { return Scene() == 1; }, vk::Escape, "quit"});
    steps.push_back({MenuReady, vk::Up, ""}); // to save
    steps.push_back({MenuReady, vk::Return, ""});
    steps.push_back({[] { return Scene() == 5 && SaveFileScene->opened; }, vk::Escape, "save"});
    steps.push_back({MenuReady, vk::Escape, ""});
    // To the shopkeeper: up four, right five, facing right.
    for (int k :
         {vk::Up, vk::Up, vk::Up, vk::Up, vk::Right, vk::Right, vk::Right, vk::Right, vk::Right, vk::Return})
        steps.push_back({field, k, ""});
    steps.push_back({MessageReady, vk::Return, ""});
    steps.push_back({[] { return Scene() == 3 && ShopScene->opened; }, vk::Return, "shop"});
    steps.push_back({[] { return Scene() == 3; }, vk::Return, "shop-buy"});
    steps.push_back({[] { return Scene() == 3; }, vk::Return, "shop-quantity"});
    steps.push_back({[] { return Scene() == 3; }, vk::Escape, "shop-bought"});
    steps.push_back({[] { return Scene() == 3; }, vk::Escape, ""});
    steps.push_back({[] { return Scene() == 3; }, vk::Escape, ""});
    steps.push_back({MessageReady, vk::Return, ""});
    // To the knight at (10, 16) from (15, 4): left one, down the path twelve, left three.
    steps.push_back({field, vk::Left, ""});
    for (int i = 0; i < 12; ++i)
        steps.push_back({field, vk::Down, ""});
    for (int i = 0; i < 3; ++i)
        steps.push_back({field, vk::Left, ""});
    steps.push_back({field, vk::Return, ""});
    steps.push_back({MessageReady, vk::Return, ""}); // bring it on
    steps.push_back({[] { return Scene() == 2 && BattleScene->opened; }, vk::Return, ""});
    for (int i = 1; i <= 6; ++i)
        steps.push_back({[] { return Scene() == 2; }, vk::Return, "battle" + std::to_string(i)});

    size_t done = 0;
    uint64_t since = 0, release = 0;
    bool holding = false;
    std::vector<std::string> shots;
    std::vector<NullWindow::Frame> frames;
    run.events.probe = [&] {
        const uint64_t now = run.platform.clock.Milliseconds();
        if (holding) {
            if (now < release) return;
            run.platform.keys.SetKey(steps[done].key, false);
            holding = false;
            ++done;
            release = now + 50;
            return;
        }
        if (now < release || done >= steps.size()) return;
        if (!steps[done].when()) {
            since = 0;
            return;
        }
        if (since == 0) since = now;
        if (now < since + 400) return;
        since = 0;
        if (!steps[done].shot.empty()) {
            shots.push_back(steps[done].shot);
            frames.push_back(run.platform.window.Last);
            Shot(run.platform.window.Last, steps[done].shot);
        }
        run.platform.keys.SetKey(steps[done].key, true);
        holding = true;
        release = now + 34;
    };
    FreeTypeGlyphs glyphs;
    SetProgramGlyphs(&glyphs);
    EXPECT_EQ(run.Run({"", "", "Window"}, 120000), 0);
    SetProgramGlyphs(nullptr);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    ASSERT_EQ(done, steps.size());
    ASSERT_EQ(shots.size(), frames.size());
    // Every screen shows its words.
    for (size_t i = 0; i < shots.size(); ++i)
        EXPECT_GT(TextPixels(frames[i]), 40) << shots[i];
}
