// The system record and the music and sound settings that many records embed.
#pragma once

#include <string>

#include "database/Catalog.h"
#include "database/StringTable.h"

// A music setting: file in "Music", fade-in in milliseconds, volume, tempo and balance.
class TOrvMusic : public TCatalogBaseItem {
public:
    TOrvMusic() { TOrvMusic::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    void Assign(TCatalogBaseItem& source) override;

    std::string fileName;
    int32_t fadeIn = 0;
    int32_t volume = 100;
    int32_t tempo = 100;
    int32_t balance = 50;
};

// A sound-effect setting: file in "Sound", volume, tempo and balance.
class TOrvSound : public TCatalogBaseItem {
public:
    TOrvSound() { TOrvSound::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    void Assign(TCatalogBaseItem& source) override;

    std::string fileName;
    int32_t volume = 100;
    int32_t tempo = 100;
    int32_t balance = 50;
};

// Keeps no field until its full chunk table is built.
class TOrvSystem : public TCatalogBaseItem {
public:
    TOrvSystem() { TOrvSystem::Clear(); }
    void GetVarData(int32_t, TCatalogVarData&, bool) override {}
};
