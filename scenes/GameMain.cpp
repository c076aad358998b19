/*
 * Starts the program, owns its global objects and runs the frame loop. ProgramMain finds the game
 * folder, loads the sound library and builds the form; FormCreate then makes the display and reads
 * the arguments, and FormShow makes the input, data, messages and scenes. Display().Run() leads to
 * SorvikDrawMain through the OnMain hook, which resets the game and then updates, draws and waits
 * frame by frame. FormDestroy has to come before FreeCantrel, because it still calls the sound
 * library.
 */
#include "scenes/GameMain.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <unistd.h>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "engine/Cantrel.h"
#include "engine/GR_MapGraphics.h"
#include "engine/HelperUtils.h"
#include "engine/MultiInput.h"
#include "engine/RuntimeData.h"
#include "interpreter/OGD_Scripter.h"
#include "platform/Config.h"
#include "platform/Files.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWindows.h"
#include "state/GameDataUnit.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"

// Set by the constructor and cleared by the destructor. SetupBattleTest reads the arguments
// through it.
TFormOrvGameMain* MainForm = nullptr;

namespace {

// Arg returns a reference, so a missing argument needs an empty string that outlives the call.
const std::string kEmpty;

// Keeps the final slash: "/games/a/player" gives "/games/a/". Callers append file names directly
// and compare the result with the program folder. A path without a slash gives an empty string.
std::string Dirname(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Basename(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CurrentFolder() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return "./";
    return AddTrailingBackslash(buf);
}

// The program file as started: relative paths against the current folder, bare names through PATH.
std::string ProgramFilePath(const std::string& arg0) {
    // A slash anywhere means that the name is a path, and PATH is not searched.
    if (arg0.find('/') != std::string::npos) return arg0[0] == '/' ? arg0 : CurrentFolder() + arg0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    // The test includes the end of the string so that the last entry is handled too. An unset PATH
    // gives one empty entry, which is skipped like any other empty entry.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = AddTrailingBackslash(dir) + arg0;
            // The first executable match wins. A relative PATH entry gives a relative candidate,
            // which is completed from the current folder.
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate[0] == '/' ? candidate : CurrentFolder() + candidate;
        }
        start = end + 1;
    }
    return CurrentFolder() + arg0;
}

// A whole decimal integer, as the class library's conversion reads it.
bool ParseInt(const std::string& s, int32_t& out) {
    // strtol would take an empty string as 0 with nothing left over, so it is refused first.
    if (s.empty()) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // Trailing characters, as in "12x", and values beyond 32 bits are refused, and out keeps its
    // old value.
    if (*end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

} // namespace

// The program's own folder counts only if it holds a readable database. Otherwise the current
// folder is taken, so a player installed elsewhere can be started from within a game's folder.
std::string FindProgramFolder(const std::string& programFile) {
    std::string folder = Dirname(programFile);
    if (!folder.empty()) {
        const std::string database = Files::FindGameFile(folder, TOrvDataBase::kFileName);
        if (!database.empty() && access(database.c_str(), R_OK) == 0) return folder;
    }
    return CurrentFolder();
}

// An unwritable folder settles it. Otherwise a write-protected program file counts only when it
// lies in the game folder itself.
bool IsReadOnlyGame(const std::string& programFolder, const std::string& programFile) {
    if (access(programFolder.c_str(), W_OK) != 0) return true;
    // An installed player outside the game folder says nothing about the game.
    return Dirname(programFile) == programFolder && access(programFile.c_str(), W_OK) != 0;
}

// Only stores its inputs. The real set-up is in FormCreate and FormShow, which ProgramMain calls
// inside its try block.
TFormOrvGameMain::TFormOrvGameMain(const TGamePlatform& platform, std::vector<std::string> args)
    : platform_(platform), args_(std::move(args)) {
    MainForm = this;
}

TFormOrvGameMain::~TFormOrvGameMain() {
    FormDestroy();
    if (MainForm == this) MainForm = nullptr;
}

// An argument that was not given reads as empty, so the comparisons in FormCreate need no count
// check.
const std::string& TFormOrvGameMain::Arg(size_t n) const {
    return n < args_.size() ? args_[n] : kEmpty;
}

void TFormOrvGameMain::FormCreate() {
    display_ = std::make_unique<TSorvikDraw>(platform_.display);
    // Published at once, so that ProgramMain can report a later failure through the display.
    GameDisplay = display_.get();
    display_->OnMain = [this] { SorvikDrawMain(); };
    display_->OnCloseQuery = [this] { return FormCloseQuery(); };
    display_->SetFrameRate(60);
    display_->SetMaxLag(20);
    display_->SetScreenZoom(true);
    display_->SetUseMovie(true);
    moviePlayer_ = std::make_unique<TSorvikMoviePlayer>(*display_, platform_.display, platform_.movie);
    display_->MoviePlayer = moviePlayer_.get();

    // Argument 1 picks the test mode, argument 2 can hide the title and argument 3 can ask for a
    // window. A battle test also counts as a test play, and either one skips the logo.
    BattleTestMode = Arg(1) == "BattleTest";
    TestPlayMode = BattleTestMode || Arg(1) == "TestPlay";
    ShowLogo = !TestPlayMode;
    ShowTitle = Arg(2) != "HideTitle";
    display_->SetScreenMode(Arg(3) == "Window" ? smWindow : smFullScreen);

    std::string programFile = ProgramFilePath(Arg(0));
    ReadOnlyGame = IsReadOnlyGame(ProgramFolder, programFile);
    display_->Initialize();

    std::string folder = ProgramFolder;
    // Without this, Basename would find nothing after the last slash: "/games/a/" has to become
    // "/games/a" to give "a".
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    GameFolderName = Basename(folder);

    std::string ini = Basename(programFile);
    size_t dot = ini.rfind('.');
    // Only the last extension is cut, so "my.game.exe" leads to "my.game.ini". A name that merely
    // starts with a dot is kept whole.
    if (dot != std::string::npos && dot > 0) ini.resize(dot);
    TIniFile gameIni(Files::GameFilePath(ProgramFolder, ini + ".ini"));
    caption_ = gameIni.ReadString("Zandor_RT", "GameTitle", "Untitled");
    display_->SetTitle(caption_);
}

// Creates the global objects that FormDestroy deletes. Must follow FormCreate, whose display it
// uses from the first line.
void TFormOrvGameMain::FormShow() {
    display_->Present();
    CantrelCreate();
    CantrelInitMidi();
    CantrelInitWave();
    // Mixing the wall clock with the display's time lets two starts within the same second differ.
    SeedRandom(platform_.display.clock->WallSeconds() ^ display_->GetTime());
    TOrvScene::RandomHook = Random;
    GameInput = new TMultiInput(platform_.display.keys, platform_.display.clock);
    MapTree = new TOrvMapTree;
    InstallMapGraphics();
    CurrentMap = new TOrvMap(0);
    MapTree->Load();
    DataBase = new TOrvDataBase;
    DataBase->Load();
    InstallInterpreterLinks();
    GameSaveData = new TOrvgSaveData;
    GameSaveData->NewGameState();
    GameMessagePool = new TOrvMessagePool;
    GameMessageWindow = new TOrvMessageWindow;
    InstallMessageLinks();
    InstallSceneHandover();
    CreateScenes();
    display_->ResetTiming();
}

// Never refuses to close. The sound library is released here and again in FormDestroy, so its
// release has to stand a second call.
bool TFormOrvGameMain::FormCloseQuery() {
    for (int i = 0; i < 2; ++i) {
        if (TSorvikBoard* board = display_->Board()) board->Clear();
        display_->Present();
    }
    CantrelRelease();
    return true;
}

void TFormOrvGameMain::FormDestroy() {
    // ProgramMain calls this directly and the destructor calls it again, so the second call must
    // do nothing.
    if (destroyed_) return;
    destroyed_ = true;
    CantrelRelease();
    // After a failed start some of these pointers may still be null, which delete accepts. Each is
    // set to null so that no stale pointer remains.
    delete GameInput;
    GameInput = nullptr;
    delete CurrentMap;
    CurrentMap = nullptr;
    delete MapTree;
    MapTree = nullptr;
    delete DataBase;
    DataBase = nullptr;
    delete GameSaveData;
    GameSaveData = nullptr;
    delete GameMessagePool;
    GameMessagePool = nullptr;
    delete GameMessageWindow;
    GameMessageWindow = nullptr;
    FreeScenes();
    if (GameDisplay == display_.get()) GameDisplay = nullptr;
    // The movie player was built on the display, so it is detached and freed first and the display
    // goes last.
    if (display_) display_->MoviePlayer = nullptr;
    moviePlayer_.reset();
    display_.reset();
}

// A battle test lasts only as long as the scene number stays 2. Leaving the loop that way closes
// the display.
void TFormOrvGameMain::SorvikDrawMain() {
    ResetGame();
    while (!display_->Terminated() && (!BattleTestMode || GameSystem->sceneNumber == 2)) {
        // Remembered before the update, so that a change of scene can be noticed afterwards.
        uint8_t s = GameSystem->sceneNumber;
        // 32 bits that wrap: a loaded save may hold any count.
        GameSystem->frameCounter = static_cast<int32_t>(static_cast<uint32_t>(GameSystem->frameCounter) + 1u);
        GameInput->Update();
        UpdateScene(s);
        // The form was asked to close (the title's quit): nothing more is drawn.
        if (display_->Terminated() || !display_->Board()) return;
        // After a change of scene the new one is updated at once. Nothing is drawn or waited for
        // in between, so the old scene's picture is not shown again.
        if (GameSystem->sceneNumber != s) continue;
        // Drawing is skipped once the lag reaches half the limit, 10 with the limit of 20 set in
        // FormCreate. Updates go on, so the game keeps its pace. The field scene can force a draw
        // all the same.
        bool lagging = display_->GetLag() >= display_->MaxLag() / 2;
        if (!lagging || (GameSystem->sceneNumber == 0 && FieldScene->forcedDraw)) {
            if (TOrvScene* scene = SceneByNumber(GameSystem->sceneNumber)) scene->Draw();
            display_->Present();
        }
        display_->WaitFrame();
    }
    if (BattleTestMode && !display_->Terminated()) display_->Close();
}

// Puts everything back to the state of a new game, so it works both for the first start and for
// starting over. The display is blanked before the state is rebuilt.
void TFormOrvGameMain::ResetGame() {
    CantrelStopMusic();
    CantrelStopSound();
    if (TSorvikBoard* board = display_->Board()) {
        board->Clear();
        board->SetBrightness(0);
    }
    display_->Present();
    GameSaveData->NewGameState();
    GameMessagePool->Clear();
    GameMessageWindow->Close();
    // Scenes 0 to 7 must all exist by now, as the result is used without a null test.
    for (int i = 0; i <= 7; ++i)
        SceneByNumber(i)->Reset();
    // Waits for F12 to be let go, so that a key still held down does not carry over into the new
    // game.
    while (display_->IsKeyDown(vk::F12))
        display_->WaitFrame();
    for (int i = 0; i < 20; ++i)
        display_->WaitFrame();
    // The scene number is chosen last, after the new game state and the scene resets.
    if (BattleTestMode)
        SetupBattleTest();
    else
        GameSystem->sceneNumber = 6;
}

void SetupBattleTest() {
    GameSystem->sceneNumber = 2;
    BattleScene->escapeAllowed = true;
    try {
        // Arguments 4 to 7 are all read before the first is stored, so one bad number leaves the
        // battle's fields untouched.
        int32_t v[4];
        for (int i = 0; i < 4; ++i)
            if (!ParseInt(MainForm->Arg(4 + static_cast<size_t>(i)), v[i])) throw Exception("bad argument");
        BattleScene->troopId = v[0];
        BattleScene->formation = v[1];
        BattleScene->battleCondition = v[2];
        BattleScene->terrainId = v[3];
        // The terrain's picture is used only for formation 0 with placement 1 and a terrain id of
        // at least 1. Any other mix takes the backdrop set for battle tests.
        if (v[1] == 0 && DbBattleSettings->placement == 1 && v[3] >= 1)
            BattleScene->backdropName = DbTerrains->ById(v[3]).backdropFile;
        else
            BattleScene->backdropName = DbSystem->battleTestBackdrop;
    } catch (const std::exception&) {
        RaiseMessage(msg::MonsterGroupMissing);
    }

    // Members are taken from the front until none are left, since the list shortens with each
    // removal.
    while (GamePartyInfo->GetMemberCount() > 0)
        GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(0));
    for (int i = 0; i < DbSystem->testParty.Count(); ++i) {
        const TOrvTestPlayerItem& member = *DbSystem->testParty.Items(i);
        GamePartyInfo->AddMember(member.heroId);
        TOrvgPlayerItem& hero = HeroRoster->GetById(member.heroId);
        // Lowers the level as far as it goes, then climbs from 1: a test level of 10 raises it by
        // 9. A level of 0 or less counts as 1. Recovery follows, so that it works with the new
        // level's values.
        hero.LowerLevel(100);
        hero.RaiseLevel(std::max(member.level, 1) - 1, false);
        hero.FullRecovery();
        // All slots are emptied before anything is put on, so CanEquip meets only test equipment
        // and not what the hero started with.
        for (int slot = 0; slot < TOrvgPlayerItem::kSlots; ++slot)
            hero.SetEquipmentDirect(slot, 0);
        for (int slot = 0; slot < TOrvgPlayerItem::kSlots; ++slot) {
            int32_t item = member.GetEquipment(slot);
            if (hero.CanEquip(slot, item)) hero.SetEquipmentDirect(slot, item);
        }
    }
    // Every record, so that gaps in the ids do not hide items.
    for (int i = 0; i < DbItems->Count(); ++i) {
        int32_t item = DbItems->Items(i)->id;
        if (GamePartyInfo->IsItemUsable(item)) GamePartyInfo->AddItem(item, 99);
    }
    // The test goes straight to the battle scene, so the battle's music and opening sound are
    // started here.
    GameSystem->PlayMusic(GameSystem->GetBattleMusic(), false);
    TOrvgSystem::PlaySound(GameSystem->GetBattleStartSound());
}

// Returns 0 after a normal run and 1 when the start or the run failed. ProgramFolder must be set
// before the form is created, since FormCreate reads it.
int ProgramMain(const TGamePlatform& platform, const std::vector<std::string>& args) {
    LoadCantrel();
    std::string programFile = ProgramFilePath(args.empty() ? std::string("Zandor_RT") : args[0]);
    ProgramFolder = FindProgramFolder(programFile);
    OpenRegistryKey();
    if (!IsFullPackage() && GetPackageFolder().empty()) {
        platform.display.window->MessageBox("Velmora", "Velmora Error: Install English Kelvopack");
        return 1;
    }
    // Loaded a second time, now with the package folder, which is known only after the registry
    // step above.
    LoadCantrel(GetPackageFolder());
    if (!CantrelLoaded()) {
        platform.display.window->MessageBox("Velmora", "Cantrel.dll not found.");
        return 1;
    }
    TFormOrvGameMain form(platform, args);
    try {
        form.FormCreate();
        form.FormShow();
    } catch (const std::exception& e) {
        // Before FormCreate has made the display, only the platform's message box can show the
        // error. A reset asked for while the error is shown is ignored, because the program is
        // ending.
        if (GameDisplay) {
            try {
                GameDisplay->ApplicationException(e);
            } catch (const ESorvikDrawReset&) {
            }
        } else {
            platform.display.window->MessageBox("Untitled", e.what());
        }
        return 1;
    }
    form.Display().Run();
    // Read before FormDestroy, which frees the display that holds the answer.
    const bool failed = form.Display().Failed();
    form.FormDestroy();
    FreeCantrel();
    return failed ? 1 : 0;
}
