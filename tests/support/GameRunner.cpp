#include "tests/support/GameRunner.h"

#include <cstdlib>

#include "engine/Cantrel.h"
#include "engine/MultiInput.h"
#include "scenes/GameMain.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

TGameRunner::TGameRunner() : folder(writer::MakeTempFolder("zandor-game")) {
    {
        TOrvDataBase db;
        writer::WriteDatabase(folder + TOrvDataBase::kFileName, db);
    }
    TOrvMapTree tree;
    writer::BuildSimpleMapTree(tree, 1, 1);
    writer::WriteMapTree(folder + TOrvMapTree::kFileName, tree);
    // The tree's one map, so that a new game can enter the field.
    TOrvMap map(1);
    writer::InitMap(map, 20, 15);
    writer::WriteMap(folder, map);
    writer::WriteIni(folder + "Zandor_RT.ini", "Zandor_RT",
                     {{"GameTitle", "Test Game"}, {"FullPackageFlag", "1"}});
    // A writable program file in the game folder: saves stay in the folder instead of the home folder.
    writer::WriteBytes(folder + "Zandor_RT", {});
    logPath = folder + "cantrel.log";
}

TGameRunner::~TGameRunner() {
    unsetenv(cantrel::RecordLogVariable);
    writer::RemoveFolder(folder);
}

int TGameRunner::Run(const std::vector<std::string>& args, uint64_t closeAtMs) {
    setenv("XDG_CONFIG_HOME", (folder + "config").c_str(), 1);
    setenv(cantrel::RecordLogVariable, logPath.c_str(), 1);
    FreeCantrel();
    LoadCantrel(CANTREL_RECORDING_FOLDER);
    // Input sampled at each frame's update, so that runs on the virtual clock repeat exactly.
    TMultiInput::DefaultSampling = TMultiInput::smEachUpdate;
    if (closeAtMs > 0) platform.events.PushClose(closeAtMs);
    TGamePlatform game;
    game.display = {&platform.clock, &platform.window, &events, &platform.keys};
    std::vector<std::string> argv = {folder + "Zandor_RT"};
    argv.insert(argv.end(), args.begin(), args.end());
    int code = ProgramMain(game, argv);
    FreeCantrel();
    return code;
}

std::vector<cantrel::TCantrelCall> TGameRunner::MusicCalls() const {
    return cantrel::ReadCantrelLog(logPath);
}

std::vector<std::string> TGameRunner::MusicCallNames() const {
    std::vector<std::string> names;
    for (auto& c : MusicCalls())
        names.push_back(c.name);
    return names;
}
