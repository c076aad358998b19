#include "engine/HelperUtils.h"

std::string ProgramFolder;
