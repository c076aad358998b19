// Seeds for the game-state records: each file is the record's selector byte and a record the program wrote.
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_Picture.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"
#include "state/OGD_Teleport.h"
#include "tests/support/writer/GameWriter.h"

namespace {

// Each seed is a selector byte followed by what the record's own SaveToStream writes: 0 for the
// system, 1 the screen, 2 the pictures, 3 the teleports and 4 the panorama. The byte and the type
// passed to WriteSeed have to agree, and nothing checks that they do. The system and the screen
// are saved twice, as constructed and again after changes to the same object.
template <class T> void WriteSeed(const std::string& path, uint8_t selector, T& record) {
    TMemoryStream s;
    s.WriteByte(selector);
    record.SaveToStream(s);
    writer::WriteBytes(path, s.TakeBytes());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = std::string(argv[1]) + "/";
    TOrvDataBase db;

    TOrvgSystem system;
    WriteSeed(dir + "system_new.bin", 0, system);
    system.SetSwitch(12, true);
    system.SetVariable(30, -5);
    system.faceIndex = 3;
    system.battleMusicOverride.fileName = "fight";
    system.SetTransition3(9);
    WriteSeed(dir + "system_used.bin", 0, system);

    TOrvgScreen screen;
    WriteSeed(dir + "screen_new.bin", 1, screen);
    screen.StartTone(20, 40, 60, 0, 30);
    screen.StartFlash(31, 10, 0, 20, 9, TOrvgScreen::fmRepeat);
    screen.StartShake(5, 5, 60, 0);
    screen.SetWeather(TOrvgScreen::wkSandstorm, 2);
    screen.AnimationRunning = true;
    screen.AnimationId = 1;
    // The effects are started first and then updated once, so the seed is taken after a step and
    // not straight after the start calls.
    screen.Update();
    WriteSeed(dir + "screen_busy.bin", 1, screen);

    TOrvgPicture pictures;
    TOrvgPictureItem* p = pictures.GetPicture(3);
    p->ScrollsWithMap = true;
    p->MoveTo(10, 20, 150, 30, 40, 50, 60, 70, 80, TOrvgPictureItem::efWave, 4, 30);
    pictures.UpdateAll();
    WriteSeed(dir + "pictures.bin", 2, pictures);

    TOrvgTeleport teleports;
    teleports.SetDestination(3, 1, 2, true, 4);
    teleports.SetDestination(9, 5, 6, false, 0);
    WriteSeed(dir + "teleports.bin", 3, teleports);

    TOrvgPanorama panorama;
    WriteSeed(dir + "panorama.bin", 4, panorama);
    return 0;
}
