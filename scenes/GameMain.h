// The program's entry, the main form and the per-frame main loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/SorvikDraw.h"
#include "engine/SorvikMovie.h"

// The platform services the program runs on; not owned.
struct TGamePlatform {
    TDisplayPlatform display;
    // Null: no movies.
    Movie* movie = nullptr;
};

class TFormOrvGameMain {
  public:
    // args[0] is the program file as started; args[1..7] the command-line arguments.
    TFormOrvGameMain(const TGamePlatform& platform, std::vector<std::string> args);
    ~TFormOrvGameMain();
    TFormOrvGameMain(const TFormOrvGameMain&) = delete;
    TFormOrvGameMain& operator=(const TFormOrvGameMain&) = delete;

    void FormCreate();
    void FormShow();
    // Blacks the screen and releases the music library; closing is allowed.
    bool FormCloseQuery();
    void FormDestroy();

    void SorvikDrawMain();
    void ResetGame();

    // Argument n (1-based), empty when missing.
    const std::string& Arg(size_t n) const;
    const std::string& Caption() const { return caption_; }
    TSorvikDraw& Display() { return *display_; }

  private:
    TGamePlatform platform_;
    std::vector<std::string> args_;
    std::unique_ptr<TSorvikDraw> display_;
    std::unique_ptr<TSorvikMoviePlayer> moviePlayer_;
    std::string caption_;
    bool destroyed_ = false;
};

extern TFormOrvGameMain* MainForm;

// Sets up the battle of battle test from command-line arguments 4 to 7.
void SetupBattleTest();

// The game folder: the program file's folder when it holds the database, else the current folder;
// with a trailing "/".
std::string FindProgramFolder(const std::string& programFile);
// The game folder cannot be written to, or the program file in it is read-only.
bool IsReadOnlyGame(const std::string& programFolder, const std::string& programFile);

// The whole program: start-up checks, the form, the message loop. Returns the exit code.
int ProgramMain(const TGamePlatform& platform, const std::vector<std::string>& args);
