/*
 * Keeps the system part of a running game: switches, variables, message and face settings, sounds,
 * music and the window look. Values that the database also supplies are read through Db() and
 * stored here only where the game differs; a setter given the database's own value removes the
 * override, so the getters fall back again. Clear resets the fields and then rebuilds the graphics
 * and sound reservations made from them, while a load resets through ClearFields alone. PlayMusic
 * uses currentMusic and musicStopped to decide whether a file has to start anew.
 */
#include "state/OGD_System.h"

#include "platform/Glyphs.h"

#include <algorithm>
#include <cstdint>

#include "database/DataBaseObj.h"
#include "engine/Cantrel.h"
#include "engine/RuntimeData.h"
#include "engine/SorvikDraw.h"

TOrvgSystem* GameSystem = nullptr;

namespace {

// As a file name this stands for silence: PlayMusic stops the music and PlaySound does nothing. It
// differs from an empty name, which in an override means that the database decides.
const char* const kOff = "(OFF)";
constexpr int32_t kFaceSize = 48;

void CopyMusic(TOrvMusic& dst, const TOrvMusic& src) {
    // PlayMusic copies its argument into currentMusic, which may be that argument itself when the
    // current music is played again.
    if (&dst == &src) return;
    dst.fileName = src.fileName;
    dst.fadeIn = src.fadeIn;
    dst.volume = src.volume;
    dst.tempo = src.tempo;
    dst.balance = src.balance;
}

void CopySound(TOrvSound& dst, const TOrvSound& src) {
    if (&dst == &src) return;
    dst.fileName = src.fileName;
    dst.volume = src.volume;
    dst.tempo = src.tempo;
    dst.balance = src.balance;
}

void EmptyOverride(TOrvMusic& m) {
    m.Clear();
    // Overrides are recognized by their file name, so it has to be empty whatever name Clear
    // leaves.
    m.fileName.clear();
}

void EmptyOverride(TOrvSound& s) {
    s.Clear();
    s.fileName.clear();
}

} // namespace

TOrvgSystem::TOrvgSystem() : systemGraphic_(std::make_unique<TOrvSystemGraphic>(ProgramGlyphs())) {
    faceSheet_.SetSize(kFaceSize, kFaceSize);
    faceSheet_.Transparent = true;
    TOrvgSystem::Clear();
}

// The getters hand out references into this record, so the fallback has to be static to outlive
// the call.
TOrvSystem& TOrvgSystem::Db() {
    // Only reached without a database in tools and tests that need no game data.
    static TOrvSystem empty;
    return DbSystem ? *DbSystem : empty;
}

// The defaults given here are those ClearFields sets, and the two must be changed together. The
// count chunks 31 and 33 have to come before their blocks, whose lengths are taken from them.
void TOrvgSystem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetByte(&sceneNumber);
        return;
    case 11:
        d.SetInt(&frameCounter, 0);
        return;
    case 21:
        d.SetString(&windowSkinOverride, true);
        return;
    case 22:
        d.SetInt(&windowOption1Override, 0);
        return;
    case 23:
        d.SetInt(&windowOption2Override, 0);
        return;
    case 31:
        d.SetInt(&switchCount, 0);
        return;
    case 32:
        d.SetBlock(&switches, std::clamp(switchCount, 0, kMaxSwitchId));
        return;
    case 33:
        d.SetInt(&variableCount, 0);
        return;
    case 34:
        d.SetBlock(&variables, std::clamp(variableCount, 0, kMaxVariableId) * 4);
        return;
    case 41:
        d.SetInt(&messageTransparent, 0);
        return;
    case 42:
        d.SetInt(&messagePosition, 2);
        return;
    case 43:
        d.SetBool(&messageAutoPlace, true);
        return;
    case 44:
        d.SetBool(&charactersMoveWhileEvents, false);
        return;
    case 51:
        d.SetString(&faceFile, true);
        return;
    case 52:
        d.SetInt(&faceIndex, 0);
        return;
    case 53:
        d.SetInt(&faceRight, 0);
        return;
    case 54:
        d.SetBool(&faceMirrored, false);
        return;
    case 55:
        d.SetBool(&faceShown, false);
        return;
    case 61:
        d.SetBool(&musicStopped, false);
        return;
    case 71:
        d.SetRecord(&titleMusicOverride);
        return;
    case 72:
        d.SetRecord(&battleMusicOverride);
        return;
    case 73:
        d.SetRecord(&victoryMusicOverride);
        return;
    case 74:
        d.SetRecord(&innMusicOverride);
        return;
    case 75:
        d.SetRecord(&currentMusic);
        return;
    case 76:
        d.SetRecord(&aboardMusic);
        return;
    case 77:
        d.SetRecord(&beforeBattleMusic);
        return;
    case 78:
        d.SetRecord(&rememberedMusic);
        return;
    case 79:
    case 80:
    case 81:
        d.SetRecord(&vehicleMusicOverride[chunk - 79]);
        return;
    case 82:
        d.SetRecord(&gameOverMusicOverride);
        return;
    case 121:
        d.SetBool(&teleportAllowed, true);
        return;
    case 122:
        d.SetBool(&escapeAllowed, true);
        return;
    case 123:
        d.SetBool(&saveAllowed, true);
        return;
    case 124:
        d.SetBool(&menuAllowed, true);
        return;
    case 125:
        d.SetString(&battleBackdropOverride, true);
        return;
    case 131:
        d.SetInt(&saveCount, 0);
        return;
    case 132:
        d.SetInt(&lastSaveSlot, 1);
        return;
    case 140:
        d.SetBool(&battleWaitMode, false);
        return;
    }
    // Chunk 91 holds system sound 1 and chunk 111 transition 1, each at array index 0.
    if (chunk >= 91 && chunk < 91 + kSystemSounds)
        d.SetRecord(&systemSoundOverride[chunk - 91]);
    else if (chunk >= 111 && chunk < 111 + kTransitions)
        d.SetByte(&transitionOverride[chunk - 111]);
}

// Touches data only; no file is loaded and no sound is reserved here, so that LoadFromStream can
// use it as its reset.
void TOrvgSystem::ClearFields() {
    sceneNumber = 0;
    frameCounter = 0;
    windowSkinOverride.clear();
    windowOption1Override = windowOption2Override = 0;
    switchCount = 0;
    switches.Resize(0);
    variableCount = 0;
    variables.Resize(0);
    messageTransparent = 0;
    messagePosition = 2;
    messageAutoPlace = true;
    charactersMoveWhileEvents = false;
    faceFile.clear();
    faceIndex = 0;
    faceRight = 0;
    faceMirrored = false;
    faceShown = false;
    musicStopped = false;
    currentMusic.Clear();
    aboardMusic.Clear();
    beforeBattleMusic.Clear();
    rememberedMusic.Clear();
    EmptyOverride(titleMusicOverride);
    EmptyOverride(battleMusicOverride);
    EmptyOverride(victoryMusicOverride);
    EmptyOverride(innMusicOverride);
    for (TOrvMusic& m : vehicleMusicOverride)
        EmptyOverride(m);
    EmptyOverride(gameOverMusicOverride);
    for (TOrvSound& s : systemSoundOverride)
        EmptyOverride(s);
    // Transitions have no name that could be empty, so a marker value stands for no override.
    std::fill(std::begin(transitionOverride), std::end(transitionOverride), kNoTransitionOverride);
    teleportAllowed = escapeAllowed = saveAllowed = menuAllowed = true;
    battleBackdropOverride.clear();
    battleBackdropTerrain = 0;
    saveCount = 0;
    lastSaveSlot = 1;
    battleWaitMode = false;
}

void TOrvgSystem::Clear() {
    // The fields come first because the three calls after this one resolve names through them.
    ClearFields();
    RebuildSystemGraphic();
    PreloadSystemSounds();
    LoadFaceGraphic();
}

void TOrvgSystem::LoadFromStream(TStream& s) {
    // The generic read clears through the virtual Clear, whose side effects a load must not have.
    struct FieldsOnly : TCatalogBaseItem {
        TOrvgSystem& owner;
        explicit FieldsOnly(TOrvgSystem& o) : owner(o) {}
        void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override {
            owner.GetVarData(chunk, d, reading);
        }
        void Clear() override { owner.ClearFields(); }
    } fields(*this);
    fields.LoadFromStream(s);
    // The counts must fit their blocks before a getter uses them, and the two graphics are made
    // again from the names just read.
    ReconcileLists();
    RebuildSystemGraphic();
    LoadFaceGraphic();
}

// A saved count may be out of range or disagree with its block. After this the block is exactly as
// long as the count says, which lets the getters check an id against the count alone.
void TOrvgSystem::ReconcileLists() {
    switchCount = std::clamp(switchCount, 0, kMaxSwitchId);
    switches.Resize(static_cast<size_t>(switchCount));
    variableCount = std::clamp(variableCount, 0, kMaxVariableId);
    variables.Resize(static_cast<size_t>(variableCount) * 4);
}

bool TOrvgSystem::GetSwitch(int32_t id) const {
    if (id < 1 || id > switchCount) return false;
    return switches.Get<uint8_t>(static_cast<size_t>(id - 1)) != 0;
}

void TOrvgSystem::SetSwitch(int32_t id, bool value) {
    if (id < 1 || id > kMaxSwitchId) return;
    // Setting switch 10 while there are 3 grows the list to 10, with 4 to 9 off. This happens even
    // when the value is off.
    if (id > switchCount) ResizeSwitches(id);
    switches.Set<uint8_t>(static_cast<size_t>(id - 1), value ? 1 : 0);
}

int32_t TOrvgSystem::GetVariable(int32_t id) const {
    if (id < 1 || id > variableCount) return 0;
    return variables.Get<int32_t>(static_cast<size_t>(id - 1));
}

void TOrvgSystem::SetVariable(int32_t id, int32_t value) {
    if (id < 1 || id > kMaxVariableId) return;
    if (id > variableCount) ResizeVariables(id);
    variables.Set<int32_t>(static_cast<size_t>(id - 1), value);
}

void TOrvgSystem::ResizeSwitches(int32_t count) {
    count = std::clamp(count, 0, kMaxSwitchId);
    switches.Resize(static_cast<size_t>(count));
    // The old count marks where the new entries begin, so switchCount may change only after the
    // loop.
    for (int32_t i = switchCount; i < count; ++i)
        switches.Set<uint8_t>(static_cast<size_t>(i), 0);
    switchCount = count;
}

void TOrvgSystem::ResizeVariables(int32_t count) {
    count = std::clamp(count, 0, kMaxVariableId);
    variables.Resize(static_cast<size_t>(count) * 4);
    // Going from 2 to 5 resizes the block to 20 bytes and zeroes entries 2 to 4; a smaller count
    // just cuts the list off.
    for (int32_t i = variableCount; i < count; ++i)
        variables.Set<int32_t>(static_cast<size_t>(i), 0);
    variableCount = count;
}

// Only the file name decides, and the result refers to one of the two arguments without copying.
const TOrvMusic& TOrvgSystem::MusicInForce(const TOrvMusic& override, const TOrvMusic& db) const {
    return override.fileName.empty() ? db : override;
}

void TOrvgSystem::SetMusicOverride(TOrvMusic& override, const TOrvMusic& db, const TOrvMusic& m) {
    if (m.Equals(db))
        override.fileName.clear();
    else
        CopyMusic(override, m);
}

const TOrvMusic& TOrvgSystem::GetTitleMusic() const {
    return MusicInForce(titleMusicOverride, Db().titleMusic);
}
const TOrvMusic& TOrvgSystem::GetBattleMusic() const {
    return MusicInForce(battleMusicOverride, Db().battleMusic);
}
void TOrvgSystem::SetBattleMusic(const TOrvMusic& m) {
    SetMusicOverride(battleMusicOverride, Db().battleMusic, m);
}
const TOrvMusic& TOrvgSystem::GetVictoryMusic() const {
    return MusicInForce(victoryMusicOverride, Db().victoryMusic);
}
void TOrvgSystem::SetVictoryMusic(const TOrvMusic& m) {
    SetMusicOverride(victoryMusicOverride, Db().victoryMusic, m);
}
const TOrvMusic& TOrvgSystem::GetInnMusic() const {
    return MusicInForce(innMusicOverride, Db().innMusic);
}
void TOrvgSystem::SetInnMusic(const TOrvMusic& m) {
    SetMusicOverride(innMusicOverride, Db().innMusic, m);
}
const TOrvMusic& TOrvgSystem::GetVehicle1Music() const {
    return MusicInForce(vehicleMusicOverride[0], Db().vehicleMusic[0]);
}
void TOrvgSystem::SetVehicle1Music(const TOrvMusic& m) {
    SetMusicOverride(vehicleMusicOverride[0], Db().vehicleMusic[0], m);
}
const TOrvMusic& TOrvgSystem::GetVehicle2Music() const {
    return MusicInForce(vehicleMusicOverride[1], Db().vehicleMusic[1]);
}
void TOrvgSystem::SetVehicle2Music(const TOrvMusic& m) {
    SetMusicOverride(vehicleMusicOverride[1], Db().vehicleMusic[1], m);
}
const TOrvMusic& TOrvgSystem::GetVehicle3Music() const {
    return MusicInForce(vehicleMusicOverride[2], Db().vehicleMusic[2]);
}
void TOrvgSystem::SetVehicle3Music(const TOrvMusic& m) {
    SetMusicOverride(vehicleMusicOverride[2], Db().vehicleMusic[2], m);
}
const TOrvMusic& TOrvgSystem::GetGameOverMusic() const {
    return MusicInForce(gameOverMusicOverride, Db().gameOverMusic);
}
void TOrvgSystem::SetGameOverMusic(const TOrvMusic& m) {
    SetMusicOverride(gameOverMusicOverride, Db().gameOverMusic, m);
}

const TOrvSound* TOrvgSystem::DbSound(int n) {
    TOrvSystem& db = Db();
    // The order of this table gives the sounds their numbers, and it must match
    // systemSoundOverride and the chunks from 91 on. The first four are the window sounds that are
    // kept reserved.
    TOrvSound* const sounds[kSystemSounds] = {
        &db.cursorSound,      &db.decisionSound, &db.cancelSound,        &db.buzzerSound,
        &db.battleStartSound, &db.escapeSound,   &db.enemyAttackSound,   &db.enemyDamagedSound,
        &db.heroDamagedSound, &db.missSound,     &db.enemyDefeatedSound, &db.itemUsedSound,
    };
    return n >= 1 && n <= kSystemSounds ? sounds[n - 1] : nullptr;
}

TOrvSound* TOrvgSystem::SoundOverride(int n) {
    return n >= 1 && n <= kSystemSounds ? &systemSoundOverride[n - 1] : nullptr;
}

const TOrvSound& TOrvgSystem::GetSystemSound(int n) const {
    static const TOrvSound off;
    const TOrvSound* db = DbSound(n);
    if (!db) return off;
    const TOrvSound& override = systemSoundOverride[n - 1];
    return override.fileName.empty() ? *db : override;
}

void TOrvgSystem::SetSystemSound(int n, const TOrvSound& s) {
    const TOrvSound* db = DbSound(n);
    TOrvSound* override = SoundOverride(n);
    if (!db || !override) return;
    // The four window sounds stay preloaded; the old one is let go before the new one is taken.
    const bool reserved = n <= 4;
    // The override is still unchanged here, so this names the old sound; the same call at the end
    // names the new one.
    if (reserved) CantrelCancelSound(SoundFilePath(GetSystemSound(n).fileName).c_str());
    if (s.Equals(*db))
        override->fileName.clear();
    else
        CopySound(*override, s);
    if (reserved) CantrelReserveSound(SoundFilePath(GetSystemSound(n).fileName).c_str());
}

uint8_t TOrvgSystem::GetTransition(int n) const {
    if (n < 1 || n > kTransitions) return 0;
    uint8_t o = transitionOverride[n - 1];
    return o != kNoTransitionOverride ? o : Db().transitions[n - 1];
}

void TOrvgSystem::SetTransition(int n, uint8_t kind) {
    if (n < 1 || n > kTransitions) return;
    transitionOverride[n - 1] = kind == Db().transitions[n - 1] ? kNoTransitionOverride : kind;
}

const std::string& TOrvgSystem::GetWindowSkinName() const {
    return windowSkinOverride.empty() ? Db().windowSkin : windowSkinOverride;
}

// The options count only together with an overridden name; without one all three values come from
// the database.
int32_t TOrvgSystem::GetWindowSkinOption1() const {
    return windowSkinOverride.empty() ? Db().windowBackground : windowOption1Override;
}

int32_t TOrvgSystem::GetWindowSkinOption2() const {
    return windowSkinOverride.empty() ? Db().messageFont : windowOption2Override;
}

void TOrvgSystem::SetWindowSkin(const std::string& name, int32_t option1, int32_t option2) {
    const TOrvSystem& db = Db();
    // The three values are stored as a set: with skin A and options 0 and 0 in the database,
    // asking for A, 1 and 0 stores all three. Storing the option alone would have no effect, since
    // the getters look at the name.
    if (name != db.windowSkin || option1 != db.windowBackground || option2 != db.messageFont) {
        windowSkinOverride = name;
        windowOption1Override = option1;
        windowOption2Override = option2;
    } else {
        windowSkinOverride.clear();
        windowOption1Override = windowOption2Override = 0;
    }
    RebuildSystemGraphic();
}

void TOrvgSystem::RebuildSystemGraphic() {
    const TOrvSystem& db = Db();
    systemGraphic_->Load(GetWindowSkinName(), db.system2Graphic, db.framePicture);
    systemGraphic_->TiledBackground = GetWindowSkinOption1() != 0;
    systemGraphic_->SetFontStyle(GetWindowSkinOption2() != 0);
}

std::string TOrvgSystem::MusicFilePath(const std::string& name) {
    return FindAssetFile(name, "Music", MusicExtensions);
}

std::string TOrvgSystem::SoundFilePath(const std::string& name) {
    return FindAssetFile(name, "Sound", SoundExtensions);
}

// The same file goes on playing unless force is set or the music was stopped; only volume, tempo
// and balance are then applied. Going from volume 100 to 70 on the current file needs no restart.
void TOrvgSystem::PlayMusic(const TOrvMusic& music, bool force) {
    if (force || musicStopped || music.fileName != currentMusic.fileName) {
        if (music.fileName != kOff) {
            CantrelPlayMusic(MusicFilePath(music.fileName).c_str());
            CantrelFadeInMusic(music.fadeIn);
        } else {
            CantrelStopMusic();
        }
    }
    CantrelSetMusicVolume(music.volume);
    CantrelSetMusicSpeed(music.tempo);
    CantrelSetMusicPanpot(music.balance);
    // Silence is recorded like a file, so a second request for it without force does not stop the
    // music again.
    CopyMusic(currentMusic, music);
    musicStopped = false;
    // Starting a music file can take long; the main loop must not try to catch that time up.
    if (GameDisplay) GameDisplay->ResetTiming();
}

void TOrvgSystem::FadeOutMusic(int32_t milliseconds) {
    // A second call must not restart a fade already under way. currentMusic is kept, and
    // musicStopped makes PlayMusic start even the same file again.
    if (musicStopped) return;
    CantrelFadeOutMusic(milliseconds);
    musicStopped = true;
}

void TOrvgSystem::StopMusic() {
    CantrelStopMusic();
    musicStopped = true;
}

void TOrvgSystem::PlaySound(const TOrvSound& sound) {
    if (sound.fileName == kOff) return;
    CantrelPlaySoundEx(SoundFilePath(sound.fileName).c_str(), sound.volume, sound.tempo, sound.balance);
}

void TOrvgSystem::PreloadSystemSounds() const {
    // The same four numbers are treated as reserved in SetSystemSound, and both places must agree
    // so that each reservation it cancels was made before.
    for (int n = 1; n <= 4; ++n)
        CantrelReserveSound(SoundFilePath(GetSystemSound(n).fileName).c_str());
}

void TOrvgSystem::LoadFaceGraphic() {
    if (faceFile.empty()) {
        faceSheet_.Clear();
        return;
    }
    // An index from data outside the image just finds nothing to copy.
    const int64_t index = faceIndex;
    // A face file has four faces to a row: index 6 gives x 96 and y 48.
    const auto x = static_cast<int32_t>(index % 4 * kFaceSize);
    // Large indexes leave the 32-bit range, for instance 2000000000 / 4 * 48 is 24000000000, so
    // the product is formed in 64 bits and then limited.
    const auto y = static_cast<int32_t>(std::clamp<int64_t>(index / 4 * kFaceSize, -kFaceSize, INT32_MAX));
    faceSheet_.LoadFromFileAt(FindAssetFile(faceFile, "FaceSet", ImageExtensions), x, y, true);
    // The sheet has just been read from the file, so mirroring starts from the stored picture and
    // is not undone by a second load.
    if (faceMirrored) faceSheet_.Mirror();
}
