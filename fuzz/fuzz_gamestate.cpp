// The save-file records of the system state, the screen effects, the pictures, the teleport list and the
// panorama on arbitrary bytes: the first byte picks the record; whatever loads is run for a few frames,
// drawn, written and must read back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "database/DataBaseObj.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_Picture.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"
#include "state/OGD_Teleport.h"

namespace {

template <class T> std::vector<uint8_t> Save(T& record) {
    TMemoryStream s;
    record.SaveToStream(s);
    return s.TakeBytes();
}

template <class T> void RoundTrip(T& record, T& copy) {
    std::vector<uint8_t> bytes = Save(record);
    TMemoryStream in(bytes);
    copy.LoadFromStream(in);
    if (Save(copy) != bytes) std::abort();
}

struct TState {
    TOrvDataBase db;
    TOrvgSystem system;
    TOrvgSystem systemCopy;
    TOrvgScreen screen;
    TOrvgScreen screenCopy;
    TOrvgPicture pictures;
    TOrvgPicture picturesCopy;
    TOrvgTeleport teleports;
    TOrvgTeleport teleportsCopy;
    TOrvgPanorama panorama;
    TSorvikBoard board;
    TState() { board.SetSize(320, 240); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TState* st = new TState;
    if (size < 1) return 0;
    TMemoryStream s(std::vector<uint8_t>(data + 1, data + size));
    try {
        switch (data[0] % 5) {
        case 0: {
            st->system.LoadFromStream(s);
            // Each list to one past the end it loaded with, bounds taken once: setting one past the end
            // grows the list, and growing it one id at a time copies it each time.
            const int32_t switches = std::min(st->system.switchCount + 1, 4095);
            const int32_t variables = std::min(st->system.variableCount + 1, 4095);
            for (int32_t id = -1; id <= switches; ++id)
                st->system.SetSwitch(id, !st->system.GetSwitch(id));
            for (int32_t id = -1; id <= variables; ++id)
                st->system.SetVariable(id, st->system.GetVariable(id) ^ 1); // any stored value, no overflow
            RoundTrip(st->system, st->systemCopy);
            break;
        }
        case 1:
            st->screen.LoadFromStream(s);
            for (int i = 0; i < 3; ++i)
                st->screen.Update();
            st->screen.DrawWeather(st->board);
            st->screen.DrawAnimation(st->board);
            RoundTrip(st->screen, st->screenCopy);
            break;
        case 2:
            st->pictures.LoadFromStream(s);
            st->pictures.UpdateAll();
            st->pictures.DrawAll(st->board);
            RoundTrip(st->pictures, st->picturesCopy);
            break;
        case 3:
            st->teleports.LoadFromStream(s);
            if (!st->teleports.GetEscapePoint() || st->teleports.GetEscapePoint()->id != 0) std::abort();
            RoundTrip(st->teleports, st->teleportsCopy);
            break;
        default:
            st->panorama.LoadFromStream(s);
            st->panorama.UpdateAutoScroll();
            st->panorama.DrawTile(st->board, 0, 0, 0, 0);
            break;
        }
    } catch (const std::exception&) {
    }
    return 0;
}
