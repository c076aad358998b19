// Placing characters and vehicles, map queries, screen effects, pictures, battle animations on the map,
// move routes, halting, and changes to the current map.
#include <algorithm>
#include <climits>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/OD_Animation.h"
#include "database/OD_ChipSet.h"
#include "engine/SorvikDraw.h"
#include "engine/SorvikSheet.h"
#include "interpreter/OGD_MessageBox.h"
#include "interpreter/OGD_Scripter.h"
#include "interpreter/OGD_ScripterHooks.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Character.h"
#include "state/OGD_Map.h"
#include "state/OGD_Party.h"
#include "state/OGD_Picture.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"

namespace {

// Tenths of a second in frames.
int32_t Frames(int32_t tenths) {
    // One tenth is 6 frames, so 10 tenths give 60. The product is formed in 64 bits and clamped:
    // 400000000 tenths would be 2400000000 frames and become INT32_MAX instead of wrapping to a
    // negative count.
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(tenths) * 6, INT32_MIN, INT32_MAX));
}

// Only the low byte decides, so 1 means wait while 256 does not.
bool WaitFlag(int32_t p) {
    return (p & 0xFF) != 0;
}

// With constants the argument is the value itself, otherwise it is the number of the variable that
// holds it. One flag covers all coordinates of a command.
int32_t Coordinate(bool constants, int32_t p) {
    return constants ? p : GameSystem->GetVariable(p);
}

// Directions 1 up, 2 right, 3 down, 4 left as 0 to 3; -1 for any other value.
int32_t DirectionOf(int32_t p) {
    return p >= 1 && p <= 4 ? p - 1 : -1;
}

// The route block that a command keeps in its arguments from the first on, one byte in each.
std::vector<uint8_t> RouteBlock(const TOrvEventScriptLine& line, int first) {
    // Starts empty and stays so when the line has no arguments from first on.
    std::vector<uint8_t> block;
    for (int i = first; i < line.ArgCount(); ++i)
        block.push_back(static_cast<uint8_t>(line.GetArg(i) & 0xFF));
    return block;
}

// Null without a picture store, so the picture commands test the result and then count as handled
// without doing anything.
TOrvgPictureItem* PictureOf(const TOrvEventScriptLine& line) {
    return GamePictures ? GamePictures->GetPicture(line.GetArg(0)) : nullptr;
}

} // namespace

bool TOrvgBaseScripter::DispatchMapCommand(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    // At least one frame is waited, even for a duration of 0 or less. Commands that set
    // waitCounter directly do not get this minimum.
    auto waitFrames = [this](int32_t frames) { waitCounter = std::max(1, frames); };
    switch (line.code) {
    case 10850: {
        const int32_t which = line.GetArg(0);
        if (which < 0 || which > 2 || !GameMap) return true;
        TOrvgCharacter* c = GameMap->Vehicles[which];
        // While the party rides the vehicle in question, the party character is moved in its
        // place. Kinds count from 1 and the argument from 0, so argument 2 matches kind 3.
        if (InterpreterLinks.vehicleKind && InterpreterLinks.vehicleKind() == which + 1) c = GameMap->Party;
        if (!c) return true;
        const bool constants = line.GetArg(1) == 0;
        c->MoveTo(Coordinate(constants, line.GetArg(2)), Coordinate(constants, line.GetArg(3)),
                  Coordinate(constants, line.GetArg(4)));
        // A direction is taken only with constant coordinates and only from a line long enough to
        // carry it. DirectionOf gives -1 for values outside 1 to 4, which keeps the old facing.
        if (const int32_t d = DirectionOf(line.GetArg(5)); constants && line.ArgCount() >= 6 && d >= 0) {
            c->Direction = static_cast<uint8_t>(d);
            c->UpdateFacing();
        }
        return true;
    }
    case 10860: {
        TOrvgCharacter& c = FindCharacter(line.GetArg(0), frame);
        const bool constants = line.GetArg(1) == 0;
        // This command has no map argument and passes 0 in that place; the coordinates therefore
        // start at argument 2.
        c.MoveTo(0, Coordinate(constants, line.GetArg(2)), Coordinate(constants, line.GetArg(3)));
        if (const int32_t d = DirectionOf(line.GetArg(4)); constants && line.ArgCount() >= 5 && d >= 0)
            c.Direction = static_cast<uint8_t>(d);
        return true;
    }
    case 10870: {
        TOrvgCharacter& a = FindCharacter(line.GetArg(0), frame);
        TOrvgCharacter& b = FindCharacter(line.GetArg(1), frame);
        // The first position is saved before the move, as b would otherwise be sent to the place a
        // has just taken from it. If both arguments name the same character, it ends where it
        // began.
        const int32_t ax = a.X, ay = a.Y;
        a.MoveTo(0, b.X, b.Y);
        b.MoveTo(0, ax, ay);
        return true;
    }
    // Both queries share their coordinates and their target variable: 10920 asks for an event id,
    // 10910 for the terrain.
    case 10910:
    case 10920: {
        if (!GameMap) return true;
        const bool constants = line.GetArg(0) == 0;
        const int32_t x = Coordinate(constants, line.GetArg(1));
        const int32_t y = Coordinate(constants, line.GetArg(2));
        int32_t value = 0;
        if (line.code == 10920) {
            value = GameMap->EventIdAt(x, y);
        } else if (GameMap->ChipSet) {
            const int32_t chip = GameMap->GetLowerChip(x, y);
            // A negative chip, like a map without a tile set, gives terrain 0, so the variable is
            // written in either case and keeps no stale value.
            value = chip < 0 ? 0 : GameMap->ChipSet->GetTerrainOfTile(chip);
        }
        GameSystem->SetVariable(line.GetArg(3), value);
        return true;
    }
    case 11010:
    case 11020: {
        // The message box is closed before either transition, even if the erase then turns out to
        // be needless.
        if (ScripterMessageBox) ScripterMessageBox->Close();
        const bool erase = line.code == 11010;
        int32_t kind = line.GetArg(0);
        // A negative kind asks for the system's own transition, which differs for erasing and
        // showing.
        if (kind < 0) kind = erase ? GameSystem->GetTransition1() : GameSystem->GetTransition2();
        if (erase) {
            // Erasing a screen that is already black is skipped. Without a display or board the
            // screen does not count as black and the hook is called.
            const bool black = GameDisplay && GameDisplay->Board() && GameDisplay->Board()->Brightness() <= 0;
            if (black) return true;
            if (ScripterHooks.eraseScreen) ScripterHooks.eraseScreen(kind);
        } else if (ScripterHooks.showScreen) {
            ScripterHooks.showScreen(kind);
        }
        return true;
    }
    case 11030:
        if (GameScreen)
            GameScreen->StartTone(line.GetArg(0), line.GetArg(1), line.GetArg(2), line.GetArg(3),
                                  Frames(line.GetArg(4)));
        // The wait does not depend on GameScreen, so the event keeps its timing even when there is
        // no screen to tint.
        if (WaitFlag(line.GetArg(5))) waitFrames(Frames(line.GetArg(4)));
        return true;
    case 11040: {
        // Shorter lines carry no mode and are treated as mode 0, a single flash.
        const int32_t mode = line.ArgCount() >= 7 ? line.GetArg(6) : 0;
        if (!GameScreen) return true;
        if (mode == 0 || mode == 1)
            GameScreen->StartFlash(line.GetArg(0), line.GetArg(1), line.GetArg(2), line.GetArg(3),
                                   Frames(line.GetArg(4)), mode);
        else if (mode == 2)
            GameScreen->StopFlash();
        // Only mode 0 can wait. Mode 1 and the stop in mode 2 ignore the wait flag.
        if (mode == 0 && WaitFlag(line.GetArg(5))) waitFrames(Frames(line.GetArg(4)));
        return true;
    }
    case 11050: {
        const int32_t mode = line.ArgCount() >= 5 ? line.GetArg(4) : 0;
        if (!GameScreen) return true;
        if (mode == 0) {
            GameScreen->StartShake(line.GetArg(0), line.GetArg(1), Frames(line.GetArg(2)), 0);
            if (WaitFlag(line.GetArg(3))) waitFrames(Frames(line.GetArg(2)));
        } else if (mode == 1) {
            // Mode 1 ignores the duration in argument 2 and never waits; mode 2 ends the shaking.
            GameScreen->StartShake(line.GetArg(0), line.GetArg(1), 65535, 1);
        } else if (mode == 2) {
            GameScreen->StopShake();
        }
        return true;
    }
    case 11060: {
        const int32_t kind = line.GetArg(0);
        if (!PartyCharacter) return true;
        if (kind == 0 || kind == 1)
            PartyCharacter->ViewFollows = kind == 1;
        else if (kind == 2)
            PartyCharacter->ScrollBy(line.GetArg(1), line.GetArg(2), line.GetArg(3));
        else if (kind == 3)
            PartyCharacter->ResetScroll(line.GetArg(3));
        // Read after the scroll has been started above, so the count belongs to the new movement.
        // Kinds 0 and 1 only switch whether the view follows and do not wait.
        if (kind > 1 && WaitFlag(line.GetArg(4))) waitCounter = PartyCharacter->GetScrollFramesLeft();
        return true;
    }
    case 11070:
        if (GameScreen) GameScreen->SetWeather(line.GetArg(0), line.GetArg(1));
        return true;
    case 11110: {
        TOrvgPictureItem* pic = PictureOf(line);
        if (!pic) return true;
        // Applies to the position only; the remaining picture values are read directly from their
        // arguments.
        const bool constants = line.GetArg(1) == 0;
        const int32_t bottom = line.ArgCount() > 15 ? line.GetArg(14) : line.GetArg(6);
        pic->Show(line.text, Coordinate(constants, line.GetArg(2)), Coordinate(constants, line.GetArg(3)),
                  line.GetArg(4) != 0, line.GetArg(5), line.GetArg(6), bottom, line.GetArg(7) != 0,
                  line.GetArg(8), line.GetArg(9), line.GetArg(10), line.GetArg(11), line.GetArg(12),
                  line.GetArg(13));
        return true;
    }
    case 11120: {
        TOrvgPictureItem* pic = PictureOf(line);
        if (!pic) return true;
        const bool constants = line.GetArg(1) == 0;
        // Lines of up to 16 arguments have no separate bottom value, so the value of argument 6
        // serves for both.
        const int32_t bottom = line.ArgCount() > 16 ? line.GetArg(16) : line.GetArg(6);
        pic->MoveTo(Coordinate(constants, line.GetArg(2)), Coordinate(constants, line.GetArg(3)),
                    line.GetArg(5), line.GetArg(6), bottom, line.GetArg(8), line.GetArg(9), line.GetArg(10),
                    line.GetArg(11), line.GetArg(12), line.GetArg(13), Frames(line.GetArg(14)));
        // The wait uses the same converted duration as the movement, so the event goes on when the
        // picture's time is over.
        if (WaitFlag(line.GetArg(15))) waitFrames(Frames(line.GetArg(14)));
        return true;
    }
    case 11130:
        if (TOrvgPictureItem* pic = PictureOf(line)) pic->ErasePicture();
        return true;
    case 11210: {
        const TOrvAnimationItem& animation = DbAnimations->ById(line.GetArg(0));
        int32_t target = line.GetArg(1);
        // 10005 depends on the running frame, so it is turned into the id of the character found
        // there before it is handed to the screen, which is not given the frame.
        if (target == 10005) target = FindCharacter(10005, frame).id;
        if (GameScreen) GameScreen->ShowAnimation(animation.id, false, target, line.GetArg(3) != 0);
        // Each animation frame counts as two frames of waiting, so 30 frames give 60. The product
        // is formed in 64 bits and capped at INT32_MAX.
        if (WaitFlag(line.GetArg(2)))
            waitCounter = static_cast<int32_t>(std::min<int64_t>(2LL * animation.FrameCount(), INT32_MAX));
        return true;
    }
    case 11310:
        // The argument says whether the party is visible, so 0 hides it.
        if (GameMap && GameMap->Party) GameMap->Party->Hidden = line.GetArg(0) == 0;
        return true;
    case 11320:
        FindCharacter(line.GetArg(0), frame)
            .StartFlash(line.GetArg(1), line.GetArg(2), line.GetArg(3), line.GetArg(4),
                        Frames(line.GetArg(5)));
        if (WaitFlag(line.GetArg(6))) waitFrames(Frames(line.GetArg(5)));
        return true;
    case 11330: {
        const int32_t target = line.GetArg(0);
        TOrvgCharacter* c = &FindCharacter(target, frame);
        // Targets 10002 to 10004 are the vehicles, matching kinds 1 to 3: 10003 - 10001 = 2. The
        // route for a vehicle being ridden goes to the party character, as in 10850.
        if (target >= 10002 && target <= 10004 && InterpreterLinks.vehicleKind &&
            InterpreterLinks.vehicleKind() == target - 10001 && GameMap && GameMap->Party)
            c = GameMap->Party;
        // Arguments 1 to 3 are the route's settings and the route itself begins at 4. The vector
        // lives only until the end of this case, so the pointer passed on is valid just for the
        // call.
        const std::vector<uint8_t> route = RouteBlock(line, 4);
        c->StartMoveRoute(route.data(), route.size(), line.GetArg(1), line.GetArg(2) != 0,
                          line.GetArg(3) != 0);
        return true;
    }
    case 11350:
        // Ends the routes of all characters the map lists, passing over empty entries.
        if (GameMap)
            for (int i = 0; i < GameMap->CharacterCount(); ++i)
                if (TOrvgCharacter* c = GameMap->GetCharacter(i)) c->EndMoveRoute();
        return true;
    case 11710:
        if (!GameMap) return true;
        // Checked first, so that a missing tile set leaves the map as it was.
        DbTileSets->ById(line.GetArg(0));
        GameMap->SetChipSet(line.GetArg(0));
        return true;
    case 11720:
        if (!GameMap) return true;
        // The scroll settings come first and the picture name last. Each axis has a scroll flag,
        // an automatic flag and a speed.
        GameMap->SetPanoramaHScroll(line.GetArg(0) != 0);
        GameMap->SetPanoramaVScroll(line.GetArg(1) != 0);
        GameMap->SetPanoramaHAuto(line.GetArg(2) != 0);
        GameMap->SetPanoramaHSpeed(line.GetArg(3));
        GameMap->SetPanoramaVAuto(line.GetArg(4) != 0);
        GameMap->SetPanoramaVSpeed(line.GetArg(5));
        GameMap->SetPanorama(line.text);
        return true;
    case 11740:
        if (GameMap) GameMap->SetEncounterSteps(line.GetArg(0));
        return true;
    case 11750:
        if (GameMap) GameMap->ReplaceChip(line.GetArg(0), line.GetArg(1), line.GetArg(2));
        return true;
    default:
        return false;
    }
}
