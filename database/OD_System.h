// The system record and the music and sound settings that many records embed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "database/Catalog.h"
#include "database/StringTable.h"

// What music and sound-effect settings share: file, volume, tempo and balance.
class TOrvAudioSetting : public TCatalogBaseItem {
  public:
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // "(OFF)" is silence.
    std::string fileName;
    int32_t volume = 100;
    int32_t tempo = 100;
    int32_t balance = 50;

  protected:
    TOrvAudioSetting() { TOrvAudioSetting::Clear(); }
    void AssignSetting(const TOrvAudioSetting& source);
    bool SameSetting(const TOrvAudioSetting& other) const;
};

// A music setting: file in "Music", fade-in in milliseconds, volume, tempo and balance.
class TOrvMusic : public TOrvAudioSetting {
  public:
    TOrvMusic() { TOrvMusic::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // Copies another music setting; any other record is ignored.
    void Assign(TCatalogBaseItem& source) override;
    bool Equals(const TOrvMusic& other) const;

    int32_t fadeIn = 0;
};

// A sound-effect setting: file in "Sound", volume, tempo and balance.
class TOrvSound : public TOrvAudioSetting {
  public:
    TOrvSound() = default;
    // Copies another sound setting; any other record is ignored.
    void Assign(TCatalogBaseItem& source) override;
    bool Equals(const TOrvSound& other) const { return SameSetting(other); }
};

// One member of the battle-test party; its name is not stored.
class TOrvTestPlayerItem : public TCatalogItem {
  public:
    static constexpr int kSlots = 5;

    explicit TOrvTestPlayerItem(int32_t id) : TCatalogItem(id) { TOrvTestPlayerItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // Item id in equipment slot 0 to 4; 0 for any other slot.
    int32_t GetEquipment(int slot) const;

    int32_t heroId = 1;
    int32_t level = 1;
    uint16_t equipment[kSlots] = {};

  protected:
    void AfterLoad() override;
    void BeforeSave() override;

  private:
    // The equipment chunks are integers, of which only the low 16 bits are kept.
    int32_t equipmentChunk_[kSlots] = {};
};

class TOrvTestPlayer : public TCatalogOf<TOrvTestPlayerItem> {};

// The game-wide settings. Music, sounds and transitions are the database's defaults; the game state
// keeps overrides of them.
class TOrvSystem : public TCatalogBaseItem {
  public:
    TOrvSystem() { TOrvSystem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // Raises the save counter, as the editor does on every save of the database.
    void SaveToStream(TStream& s) override;

    // Entry n (0-based) of the start party, 0 outside the stored list.
    int32_t GetStartPartyMember(int n) const;
    // Entry n (0-based) of the main menu's command list, 0 outside the stored list.
    int32_t GetMenuCommand(int n) const;
    // Replace a list, keeping its count chunk and block in step.
    void SetStartParty(std::initializer_list<uint16_t> heroes);
    void SetMenuCommands(std::initializer_list<uint16_t> commands);

    // Menu command codes of the command list.
    enum MenuCommand : int32_t {
        mcItem = 1,
        mcSkill = 2,
        mcEquipment = 3,
        mcSave = 4,
        mcStatus = 5,
        mcRow = 6,
        mcOrder = 7,
        mcWaitMode = 8,
    };

    int32_t unread10 = 2000;
    // Character sheets and indexes of vehicle 1, vehicle 2 and the flying vehicle.
    std::string vehicleSheet[3];
    int32_t vehicleIndex[3] = {};
    std::string titlePicture;
    std::string gameOverPicture;
    std::string windowSkin;
    std::string system2Graphic;

    int32_t startPartyCount = 1;
    TCatalogBlock startParty; // 16-bit hero ids
    int32_t menuCommandCount = 1;
    TCatalogBlock menuCommands; // 16-bit command codes

    TOrvMusic titleMusic;
    TOrvMusic battleMusic;
    TOrvMusic victoryMusic;
    TOrvMusic innMusic;
    TOrvMusic vehicleMusic[3];
    TOrvMusic gameOverMusic;

    TOrvSound cursorSound;
    TOrvSound decisionSound;
    TOrvSound cancelSound;
    TOrvSound buzzerSound;
    TOrvSound battleStartSound;
    TOrvSound escapeSound;
    TOrvSound enemyAttackSound;
    TOrvSound enemyDamagedSound;
    TOrvSound heroDamagedSound;
    TOrvSound missSound;
    TOrvSound enemyDefeatedSound;
    TOrvSound itemUsedSound;

    // Transition kinds: erase and show for a transfer, for a battle start and for a battle end.
    uint8_t transitions[6] = {};

    // 0 stretches the skin's background over a window, nonzero tiles it.
    int32_t windowBackground = 0;
    // Nonzero selects the Mincho face for messages.
    int32_t messageFont = 0;
    int32_t unread81 = 1;
    uint8_t unread82 = 1;
    std::string battleTestBackdrop;
    TOrvTestPlayer testParty;
    int32_t saveCounter = 0;
    int32_t unread94 = 1;
    int32_t unread95 = 0;
    int32_t unread96 = 0;
    // Nonzero: an item's job list decides who may equip or use it, else its hero list.
    int32_t equipByJob = 0;
    int32_t unread98 = 0;
    // 1 draws the frame overlay over the field.
    int32_t showFrame = 0;
    std::string framePicture;
    bool mirrorBattleGraphics = false;
};
