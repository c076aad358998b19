// The map interpreter's saved state on arbitrary bytes: whatever loads must write back to the same bytes
// and then run its commands for a few frames of a small game without a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/DataBaseObj.h"
#include "interpreter/OGD_Scripter.h"
#include "scenes/GameWindows.h"
#include "state/GameDataUnit.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"

namespace {

std::vector<uint8_t> Save(TCatalogBaseItem& record) {
    TMemoryStream s;
    record.SaveToStream(s);
    return s.TakeBytes();
}

struct TState {
    TOrvDataBase db;
    TState() {
        DbHeroes->GetOrCreate(1)->name = "A";
        DbItems->GetOrCreate(1)->name = "I";
        GameSystem = new TOrvgSystem;
        HeroRoster = new TOrvgPlayer;
        HeroRoster->Reset();
        GamePartyInfo = new TOrvgPartyInfo;
        GameMessageWindow = new TOrvMessageWindow;
        InstallMessageLinks();
        InstallInterpreterLinks();
        GameMessagePool = new TOrvMessagePool;
        InterpreterLinks.mapSaveCounterMatches = [] { return true; };
    }
};

// Switch and variable commands over wide ranges are correct but slow (every id of the range, up to
// 10000 commands a frame), and so are ranges inside a loop or a jump back: keep them out of the run so
// that the fuzzer looks for faults, not slowness.
bool RunsQuickly(const TOrvgScripter& interp) {
    for (int f = 0; f < interp.stack.Count(); ++f) {
        const TOrvEventScriptList& list = interp.stack.GetByIndex(f).commands;
        bool repeats = false;
        int64_t ids = 0;
        for (int i = 0; i < list.Count(); ++i) {
            const TOrvEventScriptLine& line = list.Items(i);
            if (line.code == 12210 || line.code == 12120) repeats = true;
            if ((line.code == 10210 || line.code == 10220) && line.GetArg(0) == 1) {
                const int64_t width = int64_t{line.GetArg(2)} - line.GetArg(1);
                if (width > 100) return false;
                if (width > 0) ids += width;
            }
        }
        if (repeats && ids > 0) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TState* st = new TState;
    (void)st;
    TOrvgScripter interp;
    try {
        TMemoryStream s(std::vector<uint8_t>(data, data + size));
        interp.LoadFromStream(s);
    } catch (const Exception&) {
        return 0;
    }
    std::vector<uint8_t> bytes = Save(interp);
    TOrvgScripter copy;
    TMemoryStream in(bytes);
    copy.LoadFromStream(in);
    if (Save(copy) != bytes) std::abort();

    if (!RunsQuickly(interp)) return 0;
    GameMessageWindow->Close();
    GameMessagePool->Clear();
    GameSystem->sceneNumber = 0;
    try {
        for (int frame = 0; frame < 4 && interp.IsRunning(); ++frame) {
            GameMessageWindow->Close();
            interp.UpdateMap();
        }
    } catch (const Exception&) {
    }
    return 0;
}
