#include "state/SaveData.h"

#include "state/OGD_Map.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Picture.h"
#include "state/OGD_Player.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"
#include "state/OGD_Teleport.h"

TOrvgSaveData* GameSaveData = nullptr;
TOrvgSaveHeader* GameSaveHeader = nullptr;

void TOrvgSaveHeader::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1: d.SetDouble(&timeSaved, 0); return;
    case 11: d.SetString(&leaderName, true); return;
    case 12: d.SetInt(&leaderLevel, 0); return;
    case 13: d.SetInt(&leaderHitPoints, 0); return;
    }
    if (chunk >= 21 && chunk <= 28) {
        int k = (chunk - 21) / 2;
        if ((chunk - 21) % 2 == 0) d.SetString(&faceFile[k], true);
        else d.SetInt(&faceIndex[k], 0);
    }
}

void TOrvgSaveHeader::Clear() {
    timeSaved = 0;
    leaderName.clear();
    leaderLevel = leaderHitPoints = 0;
    for (int k = 0; k < 4; ++k) {
        faceFile[k].clear();
        faceIndex[k] = 0;
    }
}

TOrvgSaveData::TOrvgSaveData() {
    GameSaveHeader = new TOrvgSaveHeader;
    GameSystem = new TOrvgSystem;
    GameScreen = new TOrvgScreen;
    GamePictures = new TOrvgPicture;
    HeroRoster = new TOrvgPlayer;
    GamePartyInfo = new TOrvgPartyInfo;
    GameTeleports = new TOrvgTeleport;
    GameMap = new TOrvgMap;
    GamePanorama = new TOrvgPanorama;
}

TOrvgSaveData::~TOrvgSaveData() {
    delete GamePanorama;
    GamePanorama = nullptr;
    delete GameMap;
    GameMap = nullptr;
    delete GameTeleports;
    GameTeleports = nullptr;
    delete GamePartyInfo;
    GamePartyInfo = nullptr;
    delete HeroRoster;
    HeroRoster = nullptr;
    delete GamePictures;
    GamePictures = nullptr;
    delete GameScreen;
    GameScreen = nullptr;
    delete GameSystem;
    GameSystem = nullptr;
    delete GameSaveHeader;
    GameSaveHeader = nullptr;
}

void TOrvgSaveData::NewGameState() {
    GameSaveHeader->Clear();
    GameSystem->Clear();
    GameScreen->Clear();
    GamePictures->Reset();
    HeroRoster->Reset();
    GamePartyInfo->Clear();
    GameTeleports->Reset();
    GameMap->Clear();
    GamePanorama->Clear();
}
