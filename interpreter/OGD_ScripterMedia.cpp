// Music, sound effects, movies and key input.
#include "database/OD_System.h"
#include "engine/Cantrel.h"
#include "engine/MultiInput.h"
#include "engine/RuntimeData.h"
#include "engine/SorvikDraw.h"
#include "interpreter/OGD_Scripter.h"
#include "state/OGD_Character.h"
#include "state/OGD_System.h"

// Turns command lines into music, sound and movie playback and into key queries. MusicOfLine and
// SoundOfLine collect the file name and the numbers from a given argument on, so other commands
// can place a selector before them. DispatchMediaCommand handles the line or returns false for a
// foreign code. The current and the remembered music live in GameSystem: 11530 copies the one to
// the other, and 11540 plays the copy. A key query either leaves its settings in the interpreter
// and waits, or stores a key code at once.
TOrvMusic MusicOfLine(const TOrvEventScriptLine& line, int32_t first) {
    TOrvMusic m;
    m.fileName = line.text;
    m.fadeIn = line.GetArg(first);
    m.volume = line.GetArg(first + 1);
    m.tempo = line.GetArg(first + 2);
    m.balance = line.GetArg(first + 3);
    return m;
}

// The layout lacks the fade-in that music has, so volume is already at first, followed by tempo
// and balance.
TOrvSound SoundOfLine(const TOrvEventScriptLine& line, int32_t first) {
    TOrvSound s;
    s.fileName = line.text;
    s.volume = line.GetArg(first);
    s.tempo = line.GetArg(first + 1);
    s.balance = line.GetArg(first + 2);
    return s;
}

namespace {

// A sound command with this text in place of a file name stops the sounds.
const char* const kOff = "(OFF)";

void PlayMusic(const TOrvEventScriptLine& line) {
    TOrvMusic m = MusicOfLine(line, 0);
    GameSystem->PlayMusic(m, false);
}

void PlayMemorizedMusic() {
    // The fade-in is cleared in the remembered music itself, so it starts at full volume now and
    // on later recalls.
    GameSystem->rememberedMusic.fadeIn = 0;
    TOrvMusic m;
    m.Assign(GameSystem->rememberedMusic);
    GameSystem->PlayMusic(m, false);
}

void PlaySound(const TOrvEventScriptLine& line) {
    if (line.text == kOff) {
        CantrelStopSound();
        return;
    }
    TOrvgSystem::PlaySound(SoundOfLine(line, 0));
}

// The music's wave output is let go while the movie plays and taken again afterwards, even when the
// movie fails.
void PlayMovie(const TOrvEventScriptLine& line) {
    // Only music from a RIFF file is stopped here, ahead of the release of the wave output it
    // plays through.
    if (IsRiffFile(TOrvgSystem::MusicFilePath(GameSystem->currentMusic.fileName)))
        GameSystem->FadeOutMusic(0);
    const bool constants = line.GetArg(0) == 0;
    const int32_t x = constants ? line.GetArg(1) : GameSystem->GetVariable(line.GetArg(1));
    const int32_t y = constants ? line.GetArg(2) : GameSystem->GetVariable(line.GetArg(2));
    CantrelTermWave();
    try {
        const std::string path = FindAssetFile(line.text, "Movie", MovieExtensions);
        if (GameDisplay) GameDisplay->PlayMovie(path, x, y, line.GetArg(3), line.GetArg(4));
        // Reads the input once more, so that keys pressed during the movie are not taken as new
        // presses afterwards.
        if (GameInput) GameInput->Update();
    } catch (...) {
        CantrelInitWave();
        // The system sounds are loaded again after the wave output is back, on this path as on the
        // normal one; the error then goes on to the caller.
        GameSystem->PreloadSystemSounds();
        throw;
    }
    CantrelInitWave();
    GameSystem->PreloadSystemSounds();
    // The music that was current before the movie starts again without a fade-in. Playing from a
    // local copy keeps the argument apart from currentMusic.
    GameSystem->currentMusic.fadeIn = 0;
    TOrvMusic m;
    m.Assign(GameSystem->currentMusic);
    GameSystem->PlayMusic(m, false);
}

} // namespace

bool TOrvgBaseScripter::DispatchMediaCommand(TOrvgScriptData&, TOrvEventScriptLine& line) {
    switch (line.code) {
    case 11510:
        PlayMusic(line);
        return true;
    case 11520:
        GameSystem->FadeOutMusic(line.GetArg(0));
        return true;
    case 11530:
        // A copy, so music started later leaves the remembered one as it was.
        GameSystem->rememberedMusic.Assign(GameSystem->currentMusic);
        return true;
    case 11540:
        PlayMemorizedMusic();
        return true;
    case 11550:
        PlaySound(line);
        return true;
    case 11560:
        PlayMovie(line);
        return true;
    case 11610: {
        keyVariable = line.GetArg(0);
        acceptDirections = line.GetArg(2) != 0;
        acceptDecision = line.GetArg(3) != 0;
        acceptCancel = line.GetArg(4) != 0;
        // Lines of up to five arguments know only directions, decision and cancel; the rest is
        // switched off and the time variable is 0, so nothing stays from an earlier query.
        const bool more = line.ArgCount() > 5;
        acceptNumbers = more && line.GetArg(5) != 0;
        acceptArithmetic = more && line.GetArg(6) != 0;
        timeVariable = more ? line.GetArg(7) : 0;
        timingFlag = more && line.GetArg(8) != 0;
        // Timing begins with this command, so the counter must not carry over time from before.
        if (timingFlag) timeCounter = 0;
        if ((line.GetArg(1) & 0xFF) != 0) {
            keyInputWait = true;
            // The press that led here must not count as the answer.
            if (GameInput) GameInput->Update();
        } else {
            // Without waiting, the key code is stored at once. The event pages are refreshed
            // because their conditions may depend on the variable just written.
            GameSystem->SetVariable(keyVariable, ReadKeyCode(false));
            if (CharacterLinks.refreshEventPages) CharacterLinks.refreshEventPages();
        }
        return true;
    }
    default:
        return false;
    }
}
