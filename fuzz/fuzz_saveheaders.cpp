// The load scene's slot list on arbitrary save files: a slot window reads only the header, draws the
// leader and the faces it names, never raises, and leaves the running game exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "engine/HelperUtils.h"
#include "fuzz/ScratchFolder.h"
#include "platform/NullGlyphs.h"
#include "scenes/OS_SaveFile.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Party.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

struct TState {
    TOrvDataBase db;
    NullGlyphs glyphs;
    TOrvgSaveData save;
    TOrvSaveFileWindow window;
    std::vector<uint8_t> before;
    TState() {
        ProgramFolder = ScratchFolder();
        ReadOnlyGame = false;
        SetProgramGlyphs(&glyphs);
        DbHeroes->GetOrCreate(1)->name = "Ayla";
        DbHeroes->GetOrCreate(1)->faceName = "faceA";
        DbVocabulary->slotWord = "File";
        DbVocabulary->levelShort = "L";
        DbVocabulary->hpShort = "H";
        std::filesystem::create_directories(ProgramFolder + "FaceSet");
        writer::WriteBytes(ProgramFolder + "FaceSet/faceA.png",
                           writer::PngBytes(writer::PatternImage(192, 96, 16, 1)));
        GameSaveData = &save;
        TOrvgSaveHeader::Clock = [] { return 45000.0; };
        save.NewGameState();
        before = Written();
        slot = save.SlotFileName(1);
    }
    // Named once: naming a slot makes sure its folder exists.
    std::string slot;
    std::vector<uint8_t> Written() {
        TMemoryStream s;
        save.WriteToStream(s);
        return s.TakeBytes();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TState* st = new TState;
    writer::WriteBytes(st->slot, std::vector<uint8_t>(data, data + size));
    try {
        st->window.ShowSlot(1, false);
    } catch (const std::exception&) {
        std::abort();
    }
    if (st->Written() != st->before) std::abort();
    return 0;
}
