// Game folders whose database and map tree are byte streams laid out by hand as the editor writes
// them, played through the whole program.
#include <gtest/gtest.h>

#include <filesystem>

#include "database/DataBaseObj.h"
#include "database/OD_MapTree.h"
#include "scenes/GameScenes.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Monster.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "tests/scenes/SceneScript.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/GameMoments.h"
#include "tests/support/GameRunner.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

using dbtest::Bytes;
using dbtest::Chunk;
using dbtest::Concat;
using dbtest::IntChunk;
using dbtest::ListOf;
using dbtest::PackedText;
using dbtest::Raw;

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

const Bytes kEnd = {0};

// Tables in the file's own order: an unknown chunk first, the system record, then the heroes.
Bytes EditorDatabase() {
    const Bytes system = Concat({Chunk(17, Text("Top")), IntChunk(21, 2), Chunk(22, {2, 0, 3, 0}),
                                 Chunk(31, Concat({Chunk(1, Text("Opening")), kEnd})), kEnd});
    auto hero = [](const char* name) { return Concat({Chunk(1, Text(name)), kEnd}); };
    const Bytes heroes = ListOf({{1, hero("Ann")}, {2, hero("Bo")}, {3, hero("Cy")}});
    return Concat({PackedText("OrvDataBase"), Chunk(26, {5, 5, 5}), Chunk(22, system), Chunk(11, heroes)});
}

// Root node 0 and map 1 with music of its own at 80 percent; the party starts on map 1 at (3, 4).
// Bytes after the start positions are left unread.
Bytes EditorMapTree() {
    const Bytes music = Concat({Chunk(1, Text("Field")), IntChunk(3, 80), kEnd});
    const Bytes town =
        Concat({Chunk(1, Text("Town")), IntChunk(2, 0), Chunk(11, {2}), Chunk(12, music), kEnd});
    const Bytes nodes = ListOf({{0, Concat({Chunk(1, Text("Game")), kEnd})}, {1, town}});
    const Bytes start = Concat({IntChunk(1, 1), IntChunk(2, 3), IntChunk(3, 4), kEnd});
    return Concat({PackedText("OrvMapTree"), nodes, Raw({2, 0, 1}), Raw({1}), start, Raw({0xFF, 0xFE})});
}

// A title picture of 16 colours whose right half uses index 200, beyond its palette; row 0 index 9.
writer::TIndexedImage TitlePicture() {
    writer::TIndexedImage image;
    image.width = 320;
    image.height = 240;
    for (int i = 0; i < 16; ++i)
        image.palette.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), 100});
    image.pixels.assign(320 * 240, 5);
    writer::Fill(image, 160, 0, 160, 240, 200);
    writer::Fill(image, 0, 0, 320, 1, 9);
    return image;
}

uint16_t Rgb565(const writer::TRgb& c) {
    return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

// The music calls, each as its short name and first argument.
std::vector<std::string> MusicSequence(const std::vector<cantrel::TCantrelCall>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls)
        for (const char* name : {"PlayMusic", "FadeInMusic", "SetMusicVolume", "SetMusicSpeed",
                                 "SetMusicPanpot", "FadeOutMusic", "StopMusic"})
            if (c.name == std::string("Cantrel") + name)
                out.push_back(std::string(name) + (c.args.empty() ? "" : " " + c.args[0]));
    return out;
}

TEST(EditorFiles, TitleNewGameAndFieldFollowTheHandWrittenDatabaseAndTree) {
    TGameRunner run;
    writer::WriteBytes(run.folder + TOrvDataBase::kFileName, EditorDatabase());
    writer::WriteBytes(run.folder + TOrvMapTree::kFileName, EditorMapTree());
    std::filesystem::create_directories(run.folder + "Music");
    for (const char* file : {"Music/Opening.wav", "Music/Opening.mid", "Music/Field.wav"})
        writer::WriteBytes(run.folder + file, {'R', 'I', 'F', 'F'});

    // Only a PNG, its image data in 7-byte IDAT chunks with wrong checksums; the game folder's "bmp"
    // would come first, the package's never.
    std::filesystem::create_directories(run.folder + "Title");
    writer::WriteBytes(run.folder + "Title/Top.png",
                       writer::PngBytes(TitlePicture(), {.filter = -1, .idatChunkSize = 7, .badCrc = true}));

    NullWindow::Frame title;
    bool pressed = false, seen = false;
    std::vector<int32_t> members;
    int32_t mapId = 0, x = -1, y = -1;
    run.events.probe = [&] {
        if (!GameSystem) return;
        if (!pressed && GameSystem->sceneNumber == 6 && TitleScene && TitleScene->opened &&
            TitleScene->commandWindow.IsReady()) {
            pressed = true;
            title = run.platform.window.Last;
            run.platform.events.PushKeyPress(vk::Return, run.platform.clock.Milliseconds());
        }
        if (pressed && !seen && GameSystem->sceneNumber == 0 && FieldScene && FieldScene->entered &&
            PartyCharacter && GamePartyInfo) {
            seen = true;
            for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i)
                members.push_back(GamePartyInfo->GetMember(i)->id);
            mapId = PartyCharacter->MapId;
            x = PartyCharacter->X;
            y = PartyCharacter->Y;
        }
    };
    EXPECT_EQ(run.Run({"TestPlay", "", "Window"}, 8000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    ASSERT_TRUE(seen);
    EXPECT_EQ(members, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(mapId, 1);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);

    const writer::TIndexedImage picture = TitlePicture();
    ASSERT_EQ(title.Width, 320);
    EXPECT_EQ(title.At(10, 120), Rgb565(picture.palette[5]));
    EXPECT_EQ(title.At(100, 0), Rgb565(picture.palette[9]));
    EXPECT_EQ(title.At(300, 120), 0); // colours past the palette are black

    // The game reset stops the music; the title music names only its file: the MIDI file wins over the wave,
    // no fade, the default volume, tempo and balance; a new game fades it out and stops it; the map's own
    // music keeps its volume.
    const std::vector<std::string> expected = {"StopMusic",
                                               "PlayMusic " + run.folder + "Music/Opening.mid",
                                               "FadeInMusic 0",
                                               "SetMusicVolume 100",
                                               "SetMusicSpeed 100",
                                               "SetMusicPanpot 50",
                                               "FadeOutMusic 800",
                                               "StopMusic",
                                               "PlayMusic " + run.folder + "Music/Field.wav",
                                               "FadeInMusic 0",
                                               "SetMusicVolume 80",
                                               "SetMusicSpeed 100",
                                               "SetMusicPanpot 50"};
    EXPECT_EQ(MusicSequence(run.MusicCalls()), expected);
}

// Cursor sound at 70 percent, balance 20, in a system record that holds nothing else.
Bytes CursorSoundDatabase() {
    const Bytes sound = Concat({Chunk(1, Text("Tick")), IntChunk(3, 70), IntChunk(5, 20), kEnd});
    return Concat({PackedText("OrvDataBase"), Chunk(22, Concat({Chunk(41, sound), kEnd}))});
}

// Down held from the frame the title's window is ready: the cursor moves on the press, then on the
// 24th, 28th and 32nd frames of holding, wrapping over the three commands, with one sound each.
TEST(EditorFiles, HeldDownWalksTheTitleCursorOnItsRepeatFrames) {
    TGameRunner run;
    writer::WriteBytes(run.folder + TOrvDataBase::kFileName, CursorSoundDatabase());
    std::filesystem::create_directories(run.folder + "Sound");
    writer::WriteBytes(run.folder + "Sound/Tick.wav", {'R', 'I', 'F', 'F'});

    bool held = false;
    int64_t heldAt = 0;
    int32_t last = 0;
    std::vector<std::pair<int64_t, int32_t>> moves; // frames since the press, new cursor
    run.events.probe = [&] {
        if (!GameSystem || !TitleScene || GameSystem->sceneNumber != 6 || !TitleScene->opened ||
            !TitleScene->commandWindow.IsReady())
            return;
        if (!held) {
            held = true;
            heldAt = run.platform.window.PresentCount;
            run.platform.keys.SetKey(vk::Down, true);
            return;
        }
        const int32_t cursor = TitleScene->commandWindow.cursor;
        if (cursor != last) moves.emplace_back(run.platform.window.PresentCount - heldAt, cursor);
        last = cursor;
    };
    EXPECT_EQ(run.Run({"TestPlay", "", "Window"}, 5000), 0);
    ASSERT_GE(moves.size(), 4u);
    moves.resize(4);
    EXPECT_EQ(moves, (std::vector<std::pair<int64_t, int32_t>>{{1, 1}, {24, 2}, {28, 0}, {32, 1}}));

    std::vector<std::vector<std::string>> sounds;
    for (const auto& c : run.MusicCalls())
        if (c.name == "CantrelPlaySoundEx") sounds.push_back(c.args);
    ASSERT_GE(sounds.size(), 4u);
    EXPECT_EQ(sounds[0], (std::vector<std::string>{run.folder + "Sound/Tick.wav", "70", "100", "20"}));
}

// Two test heroes, a group of two slimes placed by the layout (their own (250, 60) unused), and
// terrain 2 with layout values 100, 300 and 20000; heroes placed by the layout too.
Bytes LayoutBattleDatabase() {
    auto named = [](const char* name) { return Concat({Chunk(1, Text(name)), kEnd}); };
    const Bytes heroes = ListOf({{1, named("Ann")}, {2, named("Bo")}});
    const Bytes monsters = ListOf({{1, Concat({Chunk(1, Text("Slime")), Chunk(2, Text("Slime")), kEnd})}});
    const Bytes member = Concat({IntChunk(1, 1), IntChunk(2, 250), IntChunk(3, 60), kEnd});
    const Bytes group = Concat({Chunk(2, ListOf({{1, member}, {2, member}})), IntChunk(3, 1), kEnd});
    const Bytes terrains =
        ListOf({{1, kEnd}, {2, Concat({IntChunk(46, 100), IntChunk(47, 300), IntChunk(48, 20000), kEnd})}});
    const Bytes testParty =
        ListOf({{1, Concat({IntChunk(1, 1), kEnd})}, {2, Concat({IntChunk(1, 2), kEnd})}});
    return Concat({PackedText("OrvDataBase"), Chunk(11, heroes), Chunk(14, monsters),
                   Chunk(15, ListOf({{1, group}})), Chunk(16, terrains),
                   Chunk(22, Concat({Chunk(85, testParty), kEnd})),
                   Chunk(29, Concat({IntChunk(2, 1), kEnd}))});
}

// W = 20000, Y0 = 100, sin(0.3) x 120 = 35.46. Enemies of 40x30: x = Trunc((1 - t) x 20) + column
// + 20, y = 100 + Trunc(35.46 t) - 15. Front-row heroes: x = 320 - (Trunc((1 - t) x 20) + 48),
// y = 100 + Trunc(35.46 t) - 24.
TEST(EditorFiles, BattleTestPlacesBothSidesByTheTerrainsLayout) {
    TGameRunner run;
    writer::WriteBytes(run.folder + TOrvDataBase::kFileName, LayoutBattleDatabase());
    std::filesystem::create_directories(run.folder + "Monster");
    writer::WriteBytes(run.folder + "Monster/Slime.bmp",
                       writer::BmpBytes(writer::PatternImage(40, 30, 16, 3)));

    std::vector<std::pair<int32_t, int32_t>> enemies, heroes;
    run.events.probe = [&] {
        if (!enemies.empty() || !GameSystem || GameSystem->sceneNumber != 2 || !BattleScene ||
            !BattleScene->opened || !EnemyTroop || EnemyTroop->Count() != 2)
            return;
        for (int32_t i = 0; i < 2; ++i) {
            enemies.emplace_back(EnemyTroop->Items(i)->X, EnemyTroop->Items(i)->Y);
            heroes.emplace_back(GamePartyInfo->GetMember(i)->HomeX, GamePartyInfo->GetMember(i)->HomeY);
        }
    };
    EXPECT_EQ(run.Run({"BattleTest", "", "Window", "1", "0", "0", "2"}, 3000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    using Points = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(enemies, (Points{{40, 85}, {68, 120}}));
    EXPECT_EQ(heroes, (Points{{252, 76}, {272, 111}}));
}

// The menu lists items, save and the wait toggle. The root node forbids saving, which no walk up the
// tree reaches: it ends at parent id 0. Map 2 inherits the ban of its parent, map 3.
TEST(EditorFiles, SavingForbiddenByAParentMapRefusesTheMenusSaveRow) {
    for (const int32_t startMap : {1, 2}) {
        SCOPED_TRACE(startMap);
        TGameRunner run;
        auto sound = [](const char* name) { return Concat({Chunk(1, Text(name)), kEnd}); };
        const Bytes system = Concat({IntChunk(26, 3), Chunk(27, {1, 0, 4, 0, 8, 0}), Chunk(41, sound("Tick")),
                                     Chunk(42, sound("Ok")), Chunk(44, sound("Buzz")), kEnd});
        writer::WriteBytes(run.folder + TOrvDataBase::kFileName,
                           Concat({PackedText("OrvDataBase"), Chunk(22, system)}));
        const Bytes nodes = ListOf({{0, Concat({Chunk(33, {2}), kEnd})},
                                    {1, Concat({IntChunk(2, 0), kEnd})},
                                    {2, Concat({IntChunk(2, 3), kEnd})},
                                    {3, Concat({IntChunk(2, 0), Chunk(33, {2}), kEnd})}});
        const Bytes start = Concat({IntChunk(1, startMap), IntChunk(2, 1), IntChunk(3, 1), kEnd});
        writer::WriteBytes(run.folder + TOrvMapTree::kFileName,
                           Concat({PackedText("OrvMapTree"), nodes, Raw({4, 0, 1, 3, 2, 1}), start}));
        TOrvMap map(2);
        writer::InitMap(map, 20, 15);
        writer::WriteMap(run.folder, map);

        KeyScript keys(run);
        keys.Then(moment::TitleReady, vk::Return)
            .Then(moment::FieldReady, vk::Escape)
            .Then(moment::MenuReady, vk::Down)
            .Then(moment::MenuReady, vk::Return)
            .Then(moment::MenuReady, vk::Down)
            .Then(moment::MenuReady, vk::Return);
        bool saveScene = false, waitMode = false;
        run.events.probe = [&] {
            keys.Probe();
            saveScene = saveScene || moment::Scene() == 5;
            if (GameSystem) waitMode = GameSystem->battleWaitMode;
        };
        EXPECT_EQ(run.Run({"TestPlay", "HideTitle", "Window"}, 12000), 0);
        std::vector<std::string> sounds;
        for (const auto& c : run.MusicCalls())
            if (c.name == "CantrelPlaySoundEx") sounds.push_back(std::filesystem::path(c.args[0]).stem());
        ASSERT_GE(sounds.size(), 4u);
        if (startMap == 1) {
            EXPECT_TRUE(saveScene);
            EXPECT_EQ(std::vector<std::string>(sounds.end() - 2, sounds.end()),
                      (std::vector<std::string>{"Tick", "Ok"}));
            continue;
        }
        EXPECT_EQ(keys.Done(), 6u);
        EXPECT_FALSE(saveScene);
        EXPECT_TRUE(waitMode);
        EXPECT_EQ(std::vector<std::string>(sounds.end() - 4, sounds.end()),
                  (std::vector<std::string>{"Tick", "Buzz", "Tick", "Ok"}));
    }
}

// A battle event page: its condition word as two little-endian bytes and its tests, and a command
// list that turns one switch on (code 10210 packed as CF 62), ended by the empty line.
Bytes SwitchOnPage(const Bytes& conditionWord, const Bytes& tests, uint8_t switchId) {
    const Bytes block = {0xCF, 0x62, 0, 0, 4, 0, switchId, switchId, 0, 0, 0, 0, 0};
    return Concat(
        {Chunk(2, Concat({Chunk(1, conditionWord), tests, kEnd})), IntChunk(11, 13), Chunk(12, block), kEnd});
}

// Pages in id order at the battle's start: 1 has no test and never starts; 2 needs variable 1 to be
// at least 0 and turns switch 5 on; 3 needs switch 5 too and follows at once; 4 needs variable 1 to
// be at least 1.
TEST(EditorFiles, BattleEventPagesStartByTheirConditionWords) {
    TGameRunner run;
    const Bytes slime = Concat({Chunk(2, Text("Slime")), kEnd});
    const Bytes member = Concat({IntChunk(1, 1), IntChunk(2, 160), IntChunk(3, 100), kEnd});
    const Bytes pages = ListOf({{1, SwitchOnPage({0, 0}, {}, 6)},
                                {2, SwitchOnPage({0x04, 0}, {}, 5)},
                                {3, SwitchOnPage({0x05, 0}, IntChunk(2, 5), 7)},
                                {4, SwitchOnPage({0x04, 0}, IntChunk(5, 1), 8)}});
    const Bytes group = Concat({Chunk(2, ListOf({{1, member}})), Chunk(11, pages), kEnd});
    const Bytes testParty = ListOf({{1, Concat({IntChunk(1, 1), kEnd})}});
    writer::WriteBytes(
        run.folder + TOrvDataBase::kFileName,
        Concat({PackedText("OrvDataBase"), Chunk(14, ListOf({{1, slime}})), Chunk(15, ListOf({{1, group}})),
                Chunk(22, Concat({Chunk(85, testParty), kEnd}))}));
    std::filesystem::create_directories(run.folder + "Monster");
    writer::WriteBytes(run.folder + "Monster/Slime.bmp",
                       writer::BmpBytes(writer::PatternImage(40, 30, 16, 3)));

    std::vector<bool> switches;
    bool neverPages = false;
    run.events.probe = [&] {
        if (GameSystem) neverPages = neverPages || GameSystem->GetSwitch(6) || GameSystem->GetSwitch(8);
        if (!switches.empty() || !GameSystem || GameSystem->sceneNumber != 2 || !BattleScene ||
            !BattleScene->opened || !GameSystem->GetSwitch(7))
            return;
        for (int32_t id : {5, 6, 7, 8})
            switches.push_back(GameSystem->GetSwitch(id));
    };
    EXPECT_EQ(run.Run({"BattleTest", "", "Window", "1", "0", "0", "0"}, 3000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_EQ(switches, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(neverPages);
}

// The title picture lies only in the package folder, as an XYZ file whose header says 240 rows but
// whose stream holds the palette and 100 rows of index 7: the rows below are index 0, black.
TEST(EditorFiles, TitlePictureFromThePackageAsAShortXyzStream) {
    TGameRunner run;
    writer::WriteBytes(
        run.folder + TOrvDataBase::kFileName,
        Concat({PackedText("OrvDataBase"), Chunk(22, Concat({Chunk(17, Text("Top")), kEnd}))}));
    const std::string package = run.folder + "package/";
    std::filesystem::create_directories(run.folder + "config/Kestrova");
    writer::WriteIni(run.folder + "config/Kestrova/Tirnel.ini", "Tirnel", {{"RuntimePackagePath", package}});
    writer::TIndexedImage rows = writer::Blank(320, 100, {{0, 0, 0}, {}, {}, {}, {}, {}, {}, {250, 130, 40}});
    writer::Fill(rows, 0, 0, 320, 100, 7);
    Bytes xyz = writer::XyzBytes(rows);
    xyz[6] = 240;
    xyz[7] = 0;
    std::filesystem::create_directories(package + "Title");
    writer::WriteBytes(package + "Title/Top.xyz", xyz);

    NullWindow::Frame title;
    run.events.probe = [&] {
        if (title.Width == 0 && moment::TitleReady()) title = run.platform.window.Last;
    };
    EXPECT_EQ(run.Run({"TestPlay", "", "Window"}, 3000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    ASSERT_EQ(title.Width, 320);
    EXPECT_EQ(title.At(10, 0), Rgb565({250, 130, 40}));
    EXPECT_EQ(title.At(300, 99), Rgb565({250, 130, 40}));
    EXPECT_EQ(title.At(10, 100), 0);
    EXPECT_EQ(title.At(300, 239), 0);
}

} // namespace
