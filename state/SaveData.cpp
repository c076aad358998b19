/*
 * Creates and destroys the game-state singletons, resets them for a new game, and moves them to
 * and from save slots as a header string followed by numbered, length-prefixed chunks. Chunks() is
 * the one table that both directions walk, so writer and reader agree on which object owns which
 * id. A full load expects freshly reset objects, while a header-only load fills just the slot
 * summary. Loading a slot first snapshots the running game through the same writer, and a failed
 * load is undone by reading that snapshot back.
 */
#include "state/SaveData.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "database/OD_MapTree.h"
#include "database/StringTable.h"
#include "engine/HelperUtils.h"
#include "platform/Files.h"
#include "platform/Termination.h"
#include "state/GameDataUnit.h"
#include "state/OGD_CmnEvent.h"
#include "state/OGD_Map.h"
#include "state/OGD_Monster.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Picture.h"
#include "state/OGD_Player.h"
#include "state/OGD_Screen.h"
#include "state/OGD_ScriptData.h"
#include "state/OGD_Ship.h"
#include "state/OGD_System.h"
#include "state/OGD_Teleport.h"

TOrvgSaveData* GameSaveData = nullptr;
// Points to an object only while a TOrvgSaveData exists: its constructor sets this and its
// destructor nulls it.
TOrvgSaveHeader* GameSaveHeader = nullptr;
TOrvgSaveLinks SaveLinks;

std::function<double()> TOrvgSaveHeader::Clock = TOrvgSaveHeader::LocalDayCount;

void TOrvgSaveHeader::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetDouble(&timeSaved, 0);
        return;
    case 11:
        d.SetString(&leaderName, true);
        return;
    case 12:
        d.SetInt(&leaderLevel, 0);
        return;
    case 13:
        d.SetInt(&leaderHitPoints, 0);
        return;
    }
    // Face chunks come in pairs, file name then index, one pair per member. Chunk 24 gives k = (24
    // - 21) / 2 = 1 with remainder 1, so it is faceIndex[1]; chunk 23 is faceFile[1].
    if (chunk >= 21 && chunk <= 28) {
        int k = (chunk - 21) / 2;
        if ((chunk - 21) % 2 == 0)
            d.SetString(&faceFile[k], true);
        else
            d.SetInt(&faceIndex[k], 0);
    }
}

void TOrvgSaveHeader::Clear() {
    timeSaved = 0;
    leaderName.clear();
    leaderLevel = leaderHitPoints = 0;
    for (int k = 0; k < kFaces; ++k) {
        faceFile[k].clear();
        faceIndex[k] = 0;
    }
}

// Clearing first matters with fewer than four members, since the loop stops at the first missing
// one and the remaining faces must not keep an earlier save's values.
void TOrvgSaveHeader::SaveToStream(TStream& s) {
    Clear();
    // Clock can be replaced or emptied; calling an empty std::function would throw, hence the
    // fallback.
    timeSaved = Clock ? Clock() : LocalDayCount();
    if (GamePartyInfo) {
        for (int32_t i = 0; i < kFaces; ++i) {
            TOrvgPlayerItem* hero = GamePartyInfo->GetMember(i);
            if (!hero) break;
            if (i == 0) {
                leaderName = hero->GetName();
                leaderLevel = hero->GetLevel();
                leaderHitPoints = hero->Hp;
            }
            faceFile[i] = hero->GetFaceName();
            faceIndex[i] = hero->GetFaceIndex();
        }
    }
    TCatalogBaseItem::SaveToStream(s);
}

std::string TOrvgSaveHeader::GetFaceName(int i) const {
    return i >= 0 && i < kFaces ? faceFile[i] : std::string();
}

int32_t TOrvgSaveHeader::GetFaceIndex(int i) const {
    return i >= 0 && i < kFaces ? faceIndex[i] : 0;
}

// The UTC seconds are shifted by the local offset before the division. Noon UTC on 2 January 1970
// at offset +3600 gives (129600 + 3600) / 86400 = 1.54, so the result is about 25570.54.
double TOrvgSaveHeader::LocalDayCount() {
    constexpr double kUnixEpochDay = 25569; // 1 January 1970
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return kUnixEpochDay + static_cast<double>(now + local.tm_gmtoff) / 86400.0;
}

// Each object is published through its global as soon as it is made, so a later constructor can
// reach the earlier ones. Keep the destructor the exact reverse when adding one.
TOrvgSaveData::TOrvgSaveData() {
    GameSaveHeader = new TOrvgSaveHeader;
    GameSystem = new TOrvgSystem;
    GameScreen = new TOrvgScreen;
    GamePictures = new TOrvgPicture;
    HeroRoster = new TOrvgPlayer;
    GamePartyInfo = new TOrvgPartyInfo;
    GameTeleports = new TOrvgTeleport;
    GameMap = new TOrvgMap;
    // The party character and the vehicles link themselves to the map state as they are made.
    CreateMapCharacters();
    GamePanorama = new TOrvgPanorama;
    mapInterpreter_ = MakeInterpreter(TOrvgInterpreterLinks::ikMap);
    GameCommonEvents = new TOrvgCommonEvent;
    EnemyTroop = new TOrvgMonster;
    battleInterpreter_ = MakeInterpreter(TOrvgInterpreterLinks::ikBattle);
}

// The interpreters are reset by hand because as members they would otherwise be destroyed after
// this body, when the singletons are already gone. Each global is nulled after its delete so that
// null tests on it stay meaningful.
TOrvgSaveData::~TOrvgSaveData() {
    battleInterpreter_.reset();
    delete EnemyTroop;
    EnemyTroop = nullptr;
    delete GameCommonEvents;
    GameCommonEvents = nullptr;
    mapInterpreter_.reset();
    delete GamePanorama;
    GamePanorama = nullptr;
    FreeMapCharacters();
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

// Also resets the enemy troop and the battle interpreter, which have no save chunk; a loaded game
// therefore starts with both cleared.
void TOrvgSaveData::NewGameState() {
    GameSaveHeader->Clear();
    GameSystem->Clear();
    GameScreen->Clear();
    GamePictures->Reset();
    ResetMapCharacters();
    HeroRoster->Reset();
    GamePartyInfo->Clear();
    GameTeleports->Reset();
    GameMap->Clear();
    GamePanorama->Clear();
    mapInterpreter_->Clear();
    GameCommonEvents->Reset();
    EnemyTroop->Reset();
    battleInterpreter_->Clear();
}

// Each entry sets either record or list, never both, and the reader and writer test record to
// choose. The pointers are taken from the globals at the time of the call. The header comes first
// so that a header-only read can stop early.
std::vector<TOrvgSaveData::TChunk> TOrvgSaveData::Chunks() const {
    std::vector<TChunk> chunks;
    chunks.push_back({100, GameSaveHeader, nullptr});
    chunks.push_back({101, GameSystem, nullptr});
    chunks.push_back({102, GameScreen, nullptr});
    chunks.push_back({103, nullptr, GamePictures});
    chunks.push_back({104, PartyCharacter, nullptr});
    chunks.push_back({105, Vehicle1, nullptr});
    chunks.push_back({106, Vehicle2, nullptr});
    chunks.push_back({107, FlyingVehicle, nullptr});
    chunks.push_back({108, nullptr, HeroRoster});
    chunks.push_back({109, GamePartyInfo, nullptr});
    chunks.push_back({110, nullptr, GameTeleports});
    chunks.push_back({111, GameMap, nullptr});
    chunks.push_back({112, GamePanorama, nullptr});
    chunks.push_back({113, mapInterpreter_.get(), nullptr});
    chunks.push_back({114, nullptr, GameCommonEvents});
    return chunks;
}

// The state is reset before the start position is checked, so when this raises, the previous game
// is already gone. Map id 0 means no start position.
void TOrvgSaveData::StartNewGame() {
    NewGameState();
    const TOrvMapStartPosition& start = MapTree->startPositions;
    if (start.GetMap(0) == 0) RaiseMessage(msg::NoStartPosition);
    if (SaveLinks.transferParty) SaveLinks.transferParty(start.GetMap(0), start.GetX(0), start.GetY(0));
}

namespace {

// The precision pads to two digits: slot 3 gives Save03.osd.
std::string SlotName(int32_t slot) {
    char name[16];
    std::snprintf(name, sizeof name, "Save%.2d.osd", slot);
    return name;
}

} // namespace

// The result is never empty: without a documents folder the desktop entry is still added, as
// nothing is there to duplicate it. SaveFolder relies on this when it takes front().
std::vector<std::string> TOrvgSaveData::ReadOnlySaveFolders() {
    std::vector<std::string> bases;
    if (std::string documents = Files::DocumentsFolder(); !documents.empty()) bases.push_back(documents);
    for (const std::string& base : {Files::DesktopFolder(), Files::HomeFolder()})
        if (std::find(bases.begin(), bases.end(), base) == bases.end()) bases.push_back(base);
    std::vector<std::string> folders;
    for (const std::string& base : bases)
        folders.push_back(AddTrailingBackslash(base) + GameFolderName + "/");
    return folders;
}

const std::string& TOrvgSaveData::SaveFolder() {
    if (!saveFolder_.empty()) return saveFolder_;
    if (!ReadOnlyGame) return saveFolder_ = ProgramFolder;
    // The folder that already holds this game's saves stays theirs when a folder earlier in the
    // order (the documents folder) appears later.
    const std::vector<std::string> folders = ReadOnlySaveFolders();
    // The fallback when none of the folders exists yet; SlotFileName creates it at the first save.
    saveFolder_ = folders.front();
    for (const std::string& folder : folders)
        if (Files::DirectoryExists(folder)) {
            saveFolder_ = folder;
            break;
        }
    return saveFolder_;
}

// Creates the folder as a side effect, so it is meant for writing. Lookups go through
// FindSlotFile, which creates nothing.
std::string TOrvgSaveData::SlotFileName(int32_t slot) {
    if (slot < 1 || slot > kSlots) return std::string();
    const std::string& folder = SaveFolder();
    Files::ForceDirectories(folder);
    return folder + SlotName(slot);
}

std::string TOrvgSaveData::FindSlotFile(int32_t slot) {
    if (slot < 1 || slot > kSlots) return std::string();
    std::vector<std::string> folders = {SaveFolder()};
    if (ReadOnlyGame)
        for (const std::string& folder : ReadOnlySaveFolders())
            if (folder != folders.front()) folders.push_back(folder);
    for (const std::string& folder : folders)
        if (std::string found = Files::FindGameFile(folder, SlotName(slot)); !found.empty()) return found;
    return std::string();
}

bool TOrvgSaveData::SaveSlot(int32_t slot) {
    std::string path = SlotFileName(slot);
    if (path.empty()) return false;
    try {
        SaveToFile(path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TOrvgSaveData::LoadSlot(int32_t slot) {
    // LoadHeader leaves this flag set; if it stayed so, ReadFromStream would skip every chunk
    // except the header.
    headerOnly = false;
    std::string path = FindSlotFile(slot);
    if (path.empty()) return false;
    std::vector<uint8_t> bytes;
    try {
        // Read before anything is reset, so a missing or unreadable file leaves the running game
        // untouched.
        bytes = ReadFileBytes(path);
    } catch (const std::exception&) {
        return false;
    }
    // A bad file is found only part-way through the load; the game then goes back to this.
    TMemoryStream before;
    WriteToStream(before);
    // Kept apart from the snapshot for the last fallback below, where NewGameState has cleared
    // GameSystem and no snapshot fills it again.
    const uint8_t scene = GameSystem->sceneNumber;
    try {
        NewGameState();
        TMemoryStream s(std::move(bytes));
        ReadFromStream(s);
        return true;
    } catch (const std::exception&) {
    }
    try {
        // The failed load may have filled some objects already, so they are reset again before the
        // snapshot is read.
        NewGameState();
        // Writing left the position at the end, where the read would find no header.
        before.SetPosition(0);
        ReadFromStream(before);
    } catch (const std::exception&) {
        // Only a game that has not yet entered a map cannot be read back: a new game's state.
        NewGameState();
        GameSystem->sceneNumber = scene;
    }
    return false;
}

bool TOrvgSaveData::LoadHeader(int32_t slot) {
    GameSaveHeader->Clear();
    headerOnly = true;
    if (slot >= 1 && slot <= kSlots) {
        // The slot list is read at every start: a good time to drop what a killed save left.
        RemoveWriteLeftover(SaveFolder() + SlotName(slot));
    }
    std::string path = FindSlotFile(slot);
    if (path.empty()) return false;
    try {
        LoadFromFile(path);
        return true;
    } catch (const std::exception&) {
        // The header chunk may have been read before the failure, for example when the party
        // chunks turn out to be missing.
        GameSaveHeader->Clear();
        return false;
    }
}

void TOrvgSaveData::SaveToFile(const std::string& path) {
    // A signal to end the program waits until the slot is whole.
    const Termination::TSaveGuard guard;
    // The whole save is built in memory first, so an exception while an object writes itself
    // leaves the file on disk untouched.
    TMemoryStream s;
    WriteToStream(s);
    WriteFileBytes(path, s.Data(), s.Size());
}

void TOrvgSaveData::LoadFromFile(const std::string& path) {
    // The reset comes before the file is read, so a failure here leaves a new game's state.
    // LoadSlot reads its bytes itself to avoid that.
    if (!headerOnly) NewGameState();
    TMemoryStream s(ReadFileBytes(path));
    ReadFromStream(s);
}

// No end marker follows the last chunk; the reader stops at the end of the stream.
void TOrvgSaveData::WriteToStream(TStream& s) {
    WritePackedString(s, kHeader);
    for (const TChunk& c : Chunks()) {
        WritePackedInt(s, c.id);
        WriteWithLength(s, [&] {
            if (c.record)
                c.record->SaveToStream(s);
            else
                c.list->SaveToStream(s);
        });
    }
}

// Chunks absent from the stream leave their objects as they were, which is why full loads call
// NewGameState first.
void TOrvgSaveData::ReadFromStream(TStream& s) {
    if (ReadPackedString(s) != kHeader) RaiseMessage(msg::BadHeader);
    const std::vector<TChunk> chunks = Chunks();
    // A file without the party's chunks would start a game nowhere; such a slot holds no save.
    bool party = false, members = false, header = false;
    while (s.Position() < s.Size()) {
        int32_t id = ReadPackedInt(s);
        // As unsigned, a negative length becomes huge (-1 turns into 4294967295) and fails the
        // check against the remaining bytes before any buffer is allocated.
        uint32_t length = static_cast<uint32_t>(ReadPackedInt(s));
        if (length > s.Remaining()) throw EReadError();
        party = party || id == kPartyChunk;
        members = members || id == kMembersChunk;
        // A header read touches nothing but the header, even in a file whose first chunk is another.
        if (headerOnly && id != kFirstChunk) {
            s.SetPosition(s.Position() + length);
            // With chunks in written order, the header is read at 100 and this returns after
            // skipping 109, leaving 110 to 114 unvisited.
            if (header && party && members) return;
            continue;
        }
        // Each object reads its own chunk only, whatever its bytes claim.
        std::vector<uint8_t> bytes(length);
        s.ReadBuffer(bytes.data(), length);
        // An id that matches no entry is ignored: its bytes are already consumed, so reading goes
        // on at the next chunk.
        for (const TChunk& c : chunks) {
            if (c.id != id) continue;
            TMemoryStream part(std::move(bytes));
            if (c.record)
                c.record->LoadFromStream(part);
            else
                c.list->LoadFromStream(part);
            break;
        }
        header = header || id == kFirstChunk;
        // Covers a header chunk that comes after both party chunks; the return above handles the
        // usual order.
        if (headerOnly && party && members) return;
    }
    if (!party || !members) throw EReadError();
    // Runs after the loop, once every chunk in the stream has been loaded, whatever their order.
    if (!headerOnly) GameScreen->RestoreAnimationTarget();
}
