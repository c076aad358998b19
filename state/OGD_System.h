// The game-wide state of a running game: scene and frame counter, switches and variables, message and
// face options, the window skin, music and sound settings with their playback, and the overrides of
// the database's system settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/Catalog.h"
#include "database/OD_System.h"
#include "engine/GR_System.h"
#include "engine/SorvikSheet.h"

class TOrvgSystem : public TCatalogBaseItem {
  public:
    // Highest switch and variable id kept; writes above it are ignored and reads give 0, so that no id
    // from data can make a huge allocation.
    static constexpr int32_t kMaxSwitchId = 100000;
    static constexpr int32_t kMaxVariableId = 100000;
    static constexpr int kMusicOverrides = 8;
    static constexpr int kSystemSounds = 12;
    static constexpr int kTransitions = 6;
    static constexpr uint8_t kNoTransitionOverride = 255;

    TOrvgSystem();
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    // A new game's state; rebuilds the system graphic, preloads the system sounds and clears the face.
    void Clear() override;
    // Rebuilds the system graphic and reloads the face; the system sounds stay as they are.
    void LoadFromStream(TStream& s) override;

    bool GetSwitch(int32_t id) const;
    void SetSwitch(int32_t id, bool value);
    int32_t GetVariable(int32_t id) const;
    void SetVariable(int32_t id, int32_t value);
    void ResizeSwitches(int32_t count);
    void ResizeVariables(int32_t count);

    const TOrvMusic& GetTitleMusic() const;
    const TOrvMusic& GetBattleMusic() const;
    void SetBattleMusic(const TOrvMusic& m);
    const TOrvMusic& GetVictoryMusic() const;
    void SetVictoryMusic(const TOrvMusic& m);
    const TOrvMusic& GetInnMusic() const;
    void SetInnMusic(const TOrvMusic& m);
    const TOrvMusic& GetVehicle1Music() const;
    void SetVehicle1Music(const TOrvMusic& m);
    const TOrvMusic& GetVehicle2Music() const;
    void SetVehicle2Music(const TOrvMusic& m);
    const TOrvMusic& GetVehicle3Music() const;
    void SetVehicle3Music(const TOrvMusic& m);
    const TOrvMusic& GetGameOverMusic() const;
    void SetGameOverMusic(const TOrvMusic& m);

    // System sound n, 1 to 12, in force; an "(OFF)" sound outside that range.
    const TOrvSound& GetSystemSound(int n) const;
    void SetSystemSound(int n, const TOrvSound& s);
    const TOrvSound& GetCursorSound() const { return GetSystemSound(1); }
    void SetCursorSound(const TOrvSound& s) { SetSystemSound(1, s); }
    const TOrvSound& GetDecisionSound() const { return GetSystemSound(2); }
    void SetDecisionSound(const TOrvSound& s) { SetSystemSound(2, s); }
    const TOrvSound& GetCancelSound() const { return GetSystemSound(3); }
    void SetCancelSound(const TOrvSound& s) { SetSystemSound(3, s); }
    const TOrvSound& GetBuzzerSound() const { return GetSystemSound(4); }
    void SetBuzzerSound(const TOrvSound& s) { SetSystemSound(4, s); }
    const TOrvSound& GetBattleStartSound() const { return GetSystemSound(5); }
    void SetBattleStartSound(const TOrvSound& s) { SetSystemSound(5, s); }
    const TOrvSound& GetSystemSound6() const { return GetSystemSound(6); }
    void SetSystemSound6(const TOrvSound& s) { SetSystemSound(6, s); }
    const TOrvSound& GetSystemSound7() const { return GetSystemSound(7); }
    void SetSystemSound7(const TOrvSound& s) { SetSystemSound(7, s); }
    const TOrvSound& GetSystemSound8() const { return GetSystemSound(8); }
    void SetSystemSound8(const TOrvSound& s) { SetSystemSound(8, s); }
    const TOrvSound& GetSystemSound9() const { return GetSystemSound(9); }
    void SetSystemSound9(const TOrvSound& s) { SetSystemSound(9, s); }
    const TOrvSound& GetSystemSound10() const { return GetSystemSound(10); }
    void SetSystemSound10(const TOrvSound& s) { SetSystemSound(10, s); }
    const TOrvSound& GetSystemSound11() const { return GetSystemSound(11); }
    void SetSystemSound11(const TOrvSound& s) { SetSystemSound(11, s); }
    const TOrvSound& GetSystemSound12() const { return GetSystemSound(12); }
    void SetSystemSound12(const TOrvSound& s) { SetSystemSound(12, s); }

    // Transition n, 1 to 6, in force; 0 outside that range.
    uint8_t GetTransition(int n) const;
    void SetTransition(int n, uint8_t kind);
    uint8_t GetTransition1() const { return GetTransition(1); }
    void SetTransition1(uint8_t k) { SetTransition(1, k); }
    uint8_t GetTransition2() const { return GetTransition(2); }
    void SetTransition2(uint8_t k) { SetTransition(2, k); }
    uint8_t GetTransition3() const { return GetTransition(3); }
    void SetTransition3(uint8_t k) { SetTransition(3, k); }
    uint8_t GetTransition4() const { return GetTransition(4); }
    void SetTransition4(uint8_t k) { SetTransition(4, k); }
    uint8_t GetTransition5() const { return GetTransition(5); }
    void SetTransition5(uint8_t k) { SetTransition(5, k); }
    uint8_t GetTransition6() const { return GetTransition(6); }
    void SetTransition6(uint8_t k) { SetTransition(6, k); }

    const std::string& GetWindowSkinName() const;
    int32_t GetWindowSkinOption1() const;
    int32_t GetWindowSkinOption2() const;
    void SetWindowSkin(const std::string& name, int32_t option1, int32_t option2);

    static std::string MusicFilePath(const std::string& name);
    static std::string SoundFilePath(const std::string& name);
    void PlayMusic(const TOrvMusic& music, bool force);
    void FadeOutMusic(int32_t milliseconds);
    void StopMusic();
    static void PlaySound(const TOrvSound& sound);
    void PreloadSystemSounds() const;

    // Raises the image error when the face file cannot be loaded.
    void LoadFaceGraphic();
    bool IsFaceShown() const { return !faceFile.empty() && faceShown; }

    TOrvSystemGraphic& SystemGraphic() { return *systemGraphic_; }
    TSorvikSheet& FaceSheet() { return faceSheet_; }

    // 0 field, 1 menu, 2 battle, 3 shop, 4 name entry, 5 save and load, 6 title, 7 game over, 8 debug.
    uint8_t sceneNumber = 0;
    int32_t frameCounter = 0;

    // In "System"; empty: the database's skin and options.
    std::string windowSkinOverride;
    int32_t windowOption1Override = 0;
    int32_t windowOption2Override = 0;

    // Switch i at byte i - 1, variable i at 32-bit entry i - 1; the counts never exceed the blocks.
    int32_t switchCount = 0;
    TCatalogBlock switches;
    int32_t variableCount = 0;
    TCatalogBlock variables;

    int32_t messageTransparent = 0;
    // 0 top, 1 middle, 2 bottom.
    int32_t messagePosition = 2;
    bool messageAutoPlace = true;
    bool charactersMoveWhileEvents = false;

    // In "FaceSet"; empty: no face.
    std::string faceFile;
    int32_t faceIndex = 0;
    int32_t faceRight = 0;
    bool faceMirrored = false;
    bool faceShown = false;

    // The music was stopped or faded out since it was last played.
    bool musicStopped = false;

    // The override records are in force while their names are not empty.
    TOrvMusic titleMusicOverride;
    TOrvMusic battleMusicOverride;
    TOrvMusic victoryMusicOverride;
    TOrvMusic innMusicOverride;
    TOrvMusic currentMusic;
    // The map's music kept while the party rides a vehicle.
    TOrvMusic aboardMusic;
    TOrvMusic beforeBattleMusic;
    TOrvMusic rememberedMusic;
    TOrvMusic vehicleMusicOverride[3];
    TOrvMusic gameOverMusicOverride;
    TOrvSound systemSoundOverride[kSystemSounds];
    uint8_t transitionOverride[kTransitions] = {255, 255, 255, 255, 255, 255};

    bool teleportAllowed = true;
    bool escapeAllowed = true;
    bool saveAllowed = true;
    bool menuAllowed = true;

    // Empty: the terrain's backdrop.
    std::string battleBackdropOverride;
    // Not saved; set together with the backdrop override.
    int32_t battleBackdropTerrain = 0;
    int32_t saveCount = 0;
    int32_t lastSaveSlot = 1;
    bool battleWaitMode = false;

  private:
    void ClearFields();
    void RebuildSystemGraphic();
    // Keeps the counts within the blocks and the id limits after a load.
    void ReconcileLists();
    static TOrvSystem& Db();
    const TOrvMusic& MusicInForce(const TOrvMusic& override, const TOrvMusic& db) const;
    static void SetMusicOverride(TOrvMusic& override, const TOrvMusic& db, const TOrvMusic& m);
    TOrvSound* SoundOverride(int n);
    static const TOrvSound* DbSound(int n);

    std::unique_ptr<TOrvSystemGraphic> systemGraphic_;
    TSorvikSheet faceSheet_;
};

extern TOrvgSystem* GameSystem;
