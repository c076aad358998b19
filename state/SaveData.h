// Owner of every game-state singleton; new games and the save file.
#pragma once

#include <string>

#include "database/Catalog.h"

// What the slot list shows of a save.
class TOrvgSaveHeader : public TCatalogBaseItem {
public:
    TOrvgSaveHeader() { TOrvgSaveHeader::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // Days since 30 December 1899, the fraction the time of day; above 0 marks a used slot.
    double timeSaved = 0;
    std::string leaderName;
    int32_t leaderLevel = 0;
    int32_t leaderHitPoints = 0;
    std::string faceFile[4];
    int32_t faceIndex[4] = {};
};

class TOrvgSaveData {
public:
    TOrvgSaveData();
    ~TOrvgSaveData();
    TOrvgSaveData(const TOrvgSaveData&) = delete;
    TOrvgSaveData& operator=(const TOrvgSaveData&) = delete;

    // Resets every singleton, in creation order.
    void NewGameState();

    bool headerOnly = false;
};

extern TOrvgSaveData* GameSaveData;
extern TOrvgSaveHeader* GameSaveHeader;
