// Whole hand-overs between scenes, frame by frame: the brightness and the scene number at every frame
// wait, from the first darkened frame until the next scene stands at full brightness.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/StreamUtils.h"
#include "state/OGD_Player.h"
#include "state/SaveData.h"
#include "tests/scenes/SceneScript.h"
#include "tests/support/GameMoments.h"
#include "tests/support/GoldenGame.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

using namespace moment;
using writer::Command;

struct Frame {
    int scene;
    int light;
    bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Frame& f) {
    return os << f.scene << ":" << f.light;
}

// One entry per frame wait.
struct Trace {
    std::vector<Frame> frames;
    uint64_t waits = 0;

    void Probe() {
        if (!GameDisplay || !GameSystem) return;
        const uint64_t w = GameDisplay->FrameWaits();
        if (w == waits) return;
        waits = w;
        frames.push_back({GameSystem->sceneNumber, GameDisplay->Board()->Brightness()});
    }
    // The frames from the first one below full brightness at or after index from.
    std::vector<Frame> DarkFrom(size_t from, size_t count) const {
        size_t i = from;
        while (i < frames.size() && frames[i].light == 100)
            ++i;
        const size_t end = std::min(frames.size(), i + count);
        return std::vector<Frame>(frames.begin() + static_cast<std::ptrdiff_t>(std::min(i, end)),
                                  frames.begin() + static_cast<std::ptrdiff_t>(end));
    }
};

// Brightness from..to in steps (either direction; the last step clamps at to), in scene.
std::vector<Frame> Ramp(int scene, int from, int to, int step) {
    std::vector<Frame> out;
    for (int v = from;; v += (to > from ? step : -step)) {
        const bool past = to > from ? v >= to : v <= to;
        out.push_back({scene, past ? to : v});
        if (past) break;
    }
    return out;
}

std::vector<Frame> Hold(int scene, int light, int count) {
    return std::vector<Frame>(static_cast<size_t>(count), Frame{scene, light});
}

std::vector<Frame> Join(std::initializer_list<std::vector<Frame>> parts) {
    std::vector<Frame> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

void WriteJourneyGame(TGameRunner& run, std::vector<Command> autoStart = {}) {
    golden::WriteGame(
        run, [] { DbMonsterGroups->GetOrCreate(1); },
        [&](TOrvMap& map) {
            if (!autoStart.empty()) AddAutoStart(map, autoStart, 30);
        });
    std::filesystem::create_directories(run.folder + "Backdrop");
    writer::WriteBytes(run.folder + "Backdrop/Plains.bmp",
                       writer::BmpBytes(writer::PatternImage(320, 160, 16, 1)));
}

// The save count and last save slot chunks (131, 132) of a save file's system state, when written.
std::map<int32_t, int32_t> SystemChunks(const std::vector<uint8_t>& bytes) {
    TMemoryStream s(bytes);
    ReadPackedString(s);
    std::map<int32_t, int32_t> out;
    while (s.Remaining() > 0) {
        const int32_t id = ReadPackedInt(s);
        const uint32_t length = static_cast<uint32_t>(ReadPackedInt(s));
        const uint64_t end = s.Position() + length;
        if (id == 101)
            for (int32_t chunk = ReadPackedInt(s); chunk != 0; chunk = ReadPackedInt(s)) {
                const uint32_t size = static_cast<uint32_t>(ReadPackedInt(s));
                const uint64_t next = s.Position() + size;
                if (chunk == 131 || chunk == 132) out[chunk] = ReadPackedInt(s);
                s.SetPosition(next);
            }
        s.SetPosition(end);
    }
    return out;
}

// Plays from the title (test play: no logo) with the keys, new game first unless told otherwise.
struct Journey {
    TGameRunner run;
    KeyScript keys{run};
    Trace trace;
    size_t mark = SIZE_MAX;

    explicit Journey(bool newGame = true) {
        if (newGame) keys.Then(TitleReady, vk::Return);
    }

    void Play(uint64_t ms, const std::function<void()>& extra = {},
              const std::vector<std::string>& args = {"TestPlay", "", "Window"}) {
        run.events.probe = [this, extra] {
            trace.Probe();
            if (mark == SIZE_MAX && TitleReady()) mark = trace.frames.size();
            if (extra) extra();
            keys.Probe();
        };
        run.Run(args, ms);
        EXPECT_TRUE(run.platform.window.Messages.empty());
        ASSERT_NE(mark, SIZE_MAX);
    }
    // Whether the frames after the title first stood ready hold the run of frames.
    bool Shows(const std::vector<Frame>& run) const {
        auto from = trace.frames.begin() + static_cast<std::ptrdiff_t>(std::min(mark, trace.frames.size()));
        return std::search(from, trace.frames.end(), run.begin(), run.end()) != trace.frames.end();
    }
    std::string Dump() const {
        std::ostringstream os;
        for (size_t i = mark; i < trace.frames.size(); ++i)
            os << trace.frames[i] << ' ';
        return os.str();
    }
};

// The title fades out by 20 a frame, waits 48 and 16 frames in black, and the field fades in by 3.
std::vector<Frame> NewGame() {
    return Join({Ramp(6, 80, 0, 20), Hold(6, 0, 64), Ramp(0, 3, 100, 3)});
}

} // namespace

// The field's own fade-in then finds the screen lit: nothing more.
TEST(SceneJourney, TitleNewGameToTheField) {
    Journey j;
    WriteJourneyGame(j.run);
    j.Play(4000);
    const auto expected = Join({NewGame(), Hold(0, 100, 3)});
    EXPECT_EQ(j.trace.DarkFrom(j.mark, expected.size()), expected) << j.Dump();
}

// F12 on the field blacks the screen at once; 20 black frames later the title fades in by 3. Continue:
// the title fades out, the load list fades in by 20, and the chosen slot fades out, waits 64 black frames
// and fades the loaded field in by 3.
TEST(SceneJourney, ContinueThroughTheLoadListToTheField) {
    Journey j;
    WriteJourneyGame(j.run);
    bool saved = false, reset = false;
    j.keys.Then([&] { return reset && TitleReady(); }, vk::Down)
        .Then(vk::Return)
        .Then(SaveListReady, vk::Return);
    j.Play(12000, [&] {
        if (!saved && FieldReady()) {
            saved = GameSaveData->SaveSlot(2);
            j.run.platform.events.PushKeyPress(vk::F12, j.run.platform.clock.Milliseconds());
        }
        if (saved && Scene() != 0) reset = true;
    });
    ASSERT_EQ(j.keys.Done(), 4u);
    EXPECT_TRUE(j.Shows(Join({Hold(0, 100, 1), Hold(0, 0, 20), Ramp(6, 3, 100, 3)}))) << j.Dump();
    EXPECT_TRUE(j.Shows(Join({Hold(6, 100, 1), Ramp(6, 80, 0, 20), Ramp(5, 20, 100, 20)}))) << j.Dump();
    EXPECT_TRUE(j.Shows(
        Join({Hold(5, 100, 1), Ramp(5, 80, 0, 20), Hold(5, 0, 64), Ramp(0, 3, 100, 3), Hold(0, 100, 3)})))
        << j.Dump();
    // From the slot's decision: the fade, the stop after the black wait, the reset's reserved sounds
    // (the game's are "(OFF)"), and the loaded "(OFF)" music played forced, which stops the music.
    std::vector<std::string> calls;
    for (const auto& c : j.run.MusicCalls()) {
        std::string line = c.name;
        for (const std::string& a : c.args)
            line += " " + (a.rfind(j.run.folder, 0) == 0 ? a.substr(j.run.folder.size()) : a);
        calls.push_back(line);
    }
    const auto fade = std::find(calls.rbegin(), calls.rend(), "CantrelFadeOutMusic 800");
    ASSERT_NE(fade, calls.rend());
    EXPECT_EQ(std::vector<std::string>(fade.base(), calls.end()),
              (std::vector<std::string>{"CantrelStopMusic", "CantrelReserveSound (OFF)",
                                        "CantrelReserveSound (OFF)", "CantrelReserveSound (OFF)",
                                        "CantrelReserveSound (OFF)", "CantrelStopMusic",
                                        "CantrelSetMusicVolume 100", "CantrelSetMusicSpeed 100",
                                        "CantrelSetMusicPanpot 50", "CantrelRelease", "CantrelRelease"}));
}

// A transfer with the default kinds, run by the first field frame: out by 3 and in by 3.
TEST(SceneJourney, TransferFadesOutAndInByThree) {
    Journey j;
    WriteJourneyGame(j.run, {Command{10810, 0, "", {1, 2, 2, 0}}});
    int32_t x = -1;
    j.Play(4000, [&] {
        if (FieldReady()) x = PartyCharacter->X;
    });
    const auto expected = Join({NewGame(), Ramp(0, 97, 0, 3), Ramp(0, 3, 100, 3), Hold(0, 100, 3)});
    EXPECT_EQ(j.trace.DarkFrom(j.mark, expected.size()), expected) << j.Dump();
    EXPECT_EQ(x, 2);
}

// Name entry from an event: the field fades out by 10, the scene in by 20; OK fades it out by 20 and
// the field back in by 10.
TEST(SceneJourney, NameEntryFromTheFieldAndBack) {
    Journey j;
    WriteJourneyGame(j.run, {Command{10740, 0, "", {1, 0, 1}}});
    auto nameReady = [] { return Scene() == 4 && Lit() && NameScene && NameScene->opened; };
    // Up to the last row, left over the missing column onto OK.
    j.keys.Then(nameReady, vk::Up).Then(vk::Left).Then(vk::Return);
    std::string name;
    j.Play(6000, [&] {
        if (FieldReady()) name = HeroRoster->GetById(1).Name;
    });
    ASSERT_EQ(j.keys.Done(), 4u);
    const auto expected = Join({NewGame(), Ramp(4, 90, 0, 10), Ramp(4, 20, 100, 20)});
    EXPECT_EQ(j.trace.DarkFrom(j.mark, expected.size()), expected) << j.Dump();
    EXPECT_TRUE(j.Shows(Join({Hold(4, 100, 1), Ramp(4, 80, 0, 20), Ramp(0, 10, 100, 10), Hold(0, 100, 3)})))
        << j.Dump();
    EXPECT_EQ(name, "\x01") << "the database's name, stored as its marker";
}

// Game over from an event. The game-over command fades the field out by 3 before it sets scene 7; a
// deadly HP command's game-over check sets scene 7 first and then fades; either way the field's own
// fade-out finds it black. The picture fades in by 1 (100 frames); a key fades it out by 1, the reset
// waits 20 black frames and the title fades in by 3.
TEST(SceneJourney, GameOverBackToTheTitle) {
    const struct {
        Command command;
        int fadingScene;
    } cases[] = {{Command{12420, 0, "", {}}, 0}, {Command{10460, 0, "", {0, 0, 1, 0, 9999, 1}}, 7}};
    for (const auto& c : cases) {
        Journey j;
        WriteJourneyGame(j.run, {c.command});
        j.keys.Then([] { return Scene() == 7 && Lit(); }, vk::Return);
        j.Play(9000);
        ASSERT_EQ(j.keys.Done(), 2u);
        const auto expected = Join({NewGame(), Ramp(c.fadingScene, 97, 0, 3), Ramp(7, 1, 100, 1)});
        EXPECT_EQ(j.trace.DarkFrom(j.mark, expected.size()), expected) << c.command.code << j.Dump();
        EXPECT_TRUE(j.Shows(Join({Hold(7, 100, 1), Ramp(7, 99, 0, 1), Hold(0, 0, 20), Ramp(6, 3, 100, 3)})))
            << j.Dump();
    }
}

// F9 in test play: the debug scene is drawn on the next frame without any fade, and cancel returns to
// the field without one either.
TEST(SceneJourney, DebugSceneComesAndGoesWithoutFades) {
    Journey j;
    WriteJourneyGame(j.run);
    int debugFrames = 0;
    j.keys.Then(FieldReady, vk::F9).Then([] { return Scene() == 8 && DebugScene->opened; }, vk::Escape);
    j.Play(6000, [&] {
        if (Scene() == 8) ++debugFrames;
    });
    ASSERT_EQ(j.keys.Done(), 3u);
    EXPECT_GT(debugFrames, 0);
    const auto newGame = NewGame();
    const auto lit =
        std::search(j.trace.frames.begin(), j.trace.frames.end(), newGame.begin(), newGame.end());
    ASSERT_NE(lit, j.trace.frames.end());
    EXPECT_TRUE(std::all_of(lit + static_cast<std::ptrdiff_t>(newGame.size()), j.trace.frames.end(),
                            [](const Frame& f) { return f.light == 100; }))
        << j.Dump();
    EXPECT_TRUE(j.Shows(Join({Hold(0, 100, 1), Hold(8, 100, 5)})));
    EXPECT_TRUE(j.Shows(Join({Hold(8, 100, 1), Hold(0, 100, 5)})));
}

// A battle from an event: the field's first frame, two white flashes of ten frames, then the erase by 3.
// After an erase-screen command (out by 3) the one drawn frame is black, the flashes are skipped and the
// battle's erase finds nothing to fade. The battle then shows itself with its kind 0: in by 3 from black.
TEST(SceneJourney, BattleStartFlashesTwiceThenErases) {
    const Command battle{10710, 0, "Plains", {0, 1, 1, 1, 0, 0, 0}};
    const auto flash = Ramp(0, 200, 110, 10);
    const struct {
        std::vector<Command> commands;
        std::vector<Frame> frames;
    } cases[] = {
        {{battle}, Join({Hold(0, 100, 1), flash, flash, Ramp(0, 97, 0, 3), Ramp(2, 3, 100, 3)})},
        {{Command{11010, 0, "", {0}}, battle}, Join({Ramp(0, 97, 0, 3), Hold(0, 0, 1), Ramp(2, 3, 100, 3)})},
    };
    for (const auto& c : cases) {
        Journey j;
        WriteJourneyGame(j.run, c.commands);
        j.Play(5000);
        const auto expected = Join({NewGame(), c.frames});
        EXPECT_EQ(j.trace.DarkFrom(j.mark, expected.size()), expected) << j.Dump();
    }
}

// The music library from the title's music to the new game on a map without music: the title music
// with its fade-in, the decision sound, the 800 ms fade, the stop after the black wait, and the new
// game's four system sounds reserved in their order.
TEST(SceneJourney, NewGameMusicAndSounds) {
    Journey j;
    golden::WriteGame(j.run, [] {
        DbSystem->titleMusic.fileName = "Theme";
        DbSystem->titleMusic.fadeIn = 500;
        DbSystem->cursorSound.fileName = "Cur";
        DbSystem->decisionSound.fileName = "Decide";
        DbSystem->cancelSound.fileName = "Can";
        DbSystem->buzzerSound.fileName = "Buzz";
    });
    j.Play(4000);
    std::vector<std::string> calls;
    bool title = false;
    for (const auto& c : j.run.MusicCalls()) {
        title = title || c.name == "CantrelPlayMusic";
        if (!title) continue;
        std::string line = c.name;
        for (const std::string& a : c.args)
            line += " " + (a.rfind(j.run.folder, 0) == 0 ? a.substr(j.run.folder.size()) : a);
        calls.push_back(line);
    }
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "CantrelPlayMusic Theme", "CantrelFadeInMusic 500", "CantrelSetMusicVolume 100",
                  "CantrelSetMusicSpeed 100", "CantrelSetMusicPanpot 50",
                  "CantrelPlaySoundEx Decide 100 100 50", "CantrelFadeOutMusic 800", "CantrelStopMusic",
                  "CantrelReserveSound Cur", "CantrelReserveSound Decide", "CantrelReserveSound Can",
                  "CantrelReserveSound Buzz", "CantrelRelease", "CantrelRelease"}));
}

// Start-up outside test play: the reset's 20 black frames, 10 more before the logo, the logo faded in by
// 10, held for 20 and 60 frames, faded out by 10, then the title picture faded in by 3.
TEST(SceneJourney, StartUpShowsTheLogoThenTheTitle) {
    Journey j;
    WriteJourneyGame(j.run);
    j.Play(4000, {}, {"", "", "Window"});
    const auto expected = Join({Hold(0, 0, 20), Hold(6, 0, 10), Ramp(6, 10, 100, 10), Hold(6, 100, 80),
                                Ramp(6, 90, 0, 10), Ramp(6, 3, 100, 3)});
    const std::vector<Frame> first(j.trace.frames.begin(),
                                   j.trace.frames.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                expected.size(), j.trace.frames.size())));
    EXPECT_EQ(first, expected) << j.Dump();
}

// The frame of a transfer by erase and show kinds: frame waits before the party moves (the erase) and
// after it (the show and the frame's own wait), and the brightness the field then stands at.
TEST(SceneJourney, TransferWaitsByItsTransitionKinds) {
    struct Case {
        uint8_t erase, show;
        int eraseWaits, showWaits;
    } cases[] = {
        {19, 19, 0, 1},   // both at once
        {0, 19, 34, 1},   // the show sets full brightness itself
        {19, 0, 0, 35},   // erased at once to black, so the show fades in
        {20, 0, 0, 42},   // no erase: the lit screen cross-fades
        {8, 8, 41, 42},   // box
        {25, 25, 41, 42}, // beyond 19: 41 frames without drawing
    };
    for (const Case& c : cases) {
        Journey j;
        golden::WriteGame(
            j.run,
            [&] {
                DbSystem->transitions[0] = c.erase;
                DbSystem->transitions[1] = c.show;
            },
            [](TOrvMap& map) {
                AddAutoStart(map, {Command{10810, 0, "", {1, 2, 2, 0}}}, 30);
            });
        int64_t frame = -1;
        uint64_t waits = 0;
        int erase = 0, show = 0, light = -1;
        j.Play(6000, [&] {
            if (!GameDisplay || GameDisplay->FrameWaits() == waits) return;
            waits = GameDisplay->FrameWaits();
            if (!FieldScene || !FieldScene->entered) return;
            if (frame < 0) frame = GameSystem->frameCounter;
            if (GameSystem->frameCounter == frame) ++(PartyCharacter->X == 2 ? show : erase);
            if (GameSystem->frameCounter == frame + 1) light = GameDisplay->Board()->Brightness();
        });
        EXPECT_EQ(erase, c.eraseWaits) << int(c.erase) << " " << int(c.show);
        EXPECT_EQ(show, c.showWaits) << int(c.erase) << " " << int(c.show);
        EXPECT_EQ(light, 100) << int(c.erase) << " " << int(c.show);
    }
}

// The save command: the field fades out by 10, the save list in by 20; the decision saves into the last
// save slot (1 in a new game) with the save count raised first, fades out by 20, and the field fades in
// by 10.
TEST(SceneJourney, SaveCommandSavesAndReturnsToTheField) {
    Journey j;
    WriteJourneyGame(j.run, {Command{11910, 0, "", {}}});
    j.keys.Then(SaveListReady, vk::Return);
    j.Play(6000);
    ASSERT_EQ(j.keys.Done(), 2u);
    const auto expected = Join({NewGame(), Ramp(5, 90, 0, 10), Ramp(5, 20, 100, 20)});
    EXPECT_EQ(j.trace.DarkFrom(j.mark, expected.size()), expected) << j.Dump();
    EXPECT_TRUE(j.Shows(Join({Hold(5, 100, 1), Ramp(5, 80, 0, 20), Ramp(0, 10, 100, 10), Hold(0, 100, 3)})))
        << j.Dump();
    // The system state's save count (chunk 131) and last slot (132, its default 1 left out).
    const auto system = SystemChunks(ReadFileBytes(j.run.folder + "Save01.osd"));
    EXPECT_EQ(system.at(131), 1);
    EXPECT_EQ(system.count(132), 0u);
}

// Cancel in the load list: it fades out by 20 and the title, no longer fresh, fades in by 20 at once with
// its window open on continue; the title music, still current, is not started again.
TEST(SceneJourney, CancelFromTheLoadListBackToTheTitle) {
    Journey j(false);
    golden::WriteGame(j.run, [] { DbSystem->titleMusic.fileName = "Theme"; });
    // A save so that continue is offered, written during the reset.
    bool saved = false;
    int32_t cursor = -1, openingStep = -1;
    j.keys.Then([&] { return saved && TitleReady(); }, vk::Down)
        .Then(vk::Return)
        .Then(SaveListReady, vk::Escape);
    j.Play(6000, [&] {
        if (!saved && GameSaveData && GameSystem) saved = GameSaveData->SaveSlot(4);
        if (j.keys.Done() == 3 && TitleReady() && cursor < 0) {
            cursor = TitleScene->commandWindow.cursor;
            openingStep = TitleScene->commandWindow.openingStep;
        }
    });
    ASSERT_EQ(j.keys.Done(), 3u);
    EXPECT_TRUE(j.Shows(Join({Hold(5, 100, 1), Ramp(5, 80, 0, 20), Ramp(6, 20, 100, 20)}))) << j.Dump();
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(openingStep, 8);
    EXPECT_EQ(CountCalls(j.run.MusicCalls(), "CantrelPlayMusic", "Theme"), 1);
}

// Quit: the title fades out by 4 (25 frames) and the program ends without another frame.
TEST(SceneJourney, QuitFadesOutByFourAndEnds) {
    Journey j(false);
    WriteJourneyGame(j.run);
    j.keys.Then(TitleReady, vk::Down).Then(vk::Down).Then(vk::Return);
    j.Play(20000);
    ASSERT_EQ(j.keys.Done(), 3u);
    const auto expected = Ramp(6, 96, 0, 4);
    EXPECT_EQ(j.trace.DarkFrom(j.mark, 100), expected) << j.Dump();
}
