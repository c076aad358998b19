/*
 * Switches to the recording music library, setting the log variable before the library loads and
 * removing it only after the library is unloaded.
 */
#include "tests/support/RecordingCantrel.h"

#include <cstdlib>

#include "cantrel/CantrelLog.h"
#include "engine/Cantrel.h"

std::string StartRecordingCantrel(const std::string& folder) {
    std::string logPath = folder + "cantrel.log";
    FreeCantrel();
    setenv(cantrel::RecordLogVariable, logPath.c_str(), 1);
    LoadCantrel(CANTREL_RECORDING_FOLDER);
    return logPath;
}

void StopRecordingCantrel() {
    FreeCantrel();
    unsetenv(cantrel::RecordLogVariable);
}
