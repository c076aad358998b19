// The recording music library, loaded with its call log in a test's folder.
#pragma once

#include <string>

// Loads the recording library, logging to "cantrel.log" in the folder (which ends with "/"); answers the
// log's path.
std::string StartRecordingCantrel(const std::string& folder);
// Unloads the library and stops the logging.
void StopRecordingCantrel();
