// Whole save files on arbitrary bytes, in a game folder with map 1: a header read leaves the rest of the
// game state exactly as it was, and a full read either loads or raises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "engine/GR_MapGraphics.h"
#include "engine/HelperUtils.h"
#include "fuzz/ScratchFolder.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Player.h"
#include "state/SaveData.h"

namespace {

std::vector<uint8_t> Written(TOrvgSaveData& save) {
    TMemoryStream s;
    save.WriteToStream(s);
    return s.TakeBytes();
}

struct TState {
    TOrvDataBase db;
    TOrvMapTree tree;
    TOrvMap map{0};
    TOrvgSaveData save;
    TState() {
        ProgramFolder = ScratchFolder();
        TOrvMap first(1);
        first.Clear();
        first.lowerLayer.Resize(first.width, first.height);
        first.upperLayer.Resize(first.width, first.height);
        TMemoryStream unit;
        first.SaveUnit(unit);
        WriteFileBytes(ProgramFolder + TOrvMap::FileName(1), unit.Data(), unit.Size());
        DbTileSets->SetCount(1);
        tree.GetOrCreate(1);
        MapTree = &tree;
        map.SetGraphics(std::make_unique<TOrvMapSheets>());
        CurrentMap = &map;
        TOrvgSaveHeader::Clock = [] { return 45000.0; };
        // A new game's state looks the database's window sounds up on disk: nameless, they are found
        // at once. A save names its own sounds apart from these.
        for (TOrvSound* sound : {&DbSystem->cursorSound, &DbSystem->decisionSound, &DbSystem->cancelSound,
                                 &DbSystem->buzzerSound})
            sound->fileName.clear();
        save.NewGameState();
        newGame = Written(save);
    }
    // The written state of a new game made after no save.
    std::vector<uint8_t> newGame;
};

bool Read(TOrvgSaveData& save, const uint8_t* data, size_t size) {
    TMemoryStream s(std::vector<uint8_t>(data, data + size));
    try {
        save.ReadFromStream(s);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TState* st = new TState;
    // Each input starts from the new game's state made at set-up, made again at the end of the one
    // before, so that an input frees what it made: libFuzzer runs again any input that leaves more
    // allocated than it found, looking for a leak.
    st->save.headerOnly = true;
    Read(st->save, data, size);
    if (Written(st->save) != st->newGame) std::abort();
    st->save.headerOnly = false;
    if (Read(st->save, data, size)) Written(st->save);
    st->save.NewGameState();
    return 0;
}
