// Moments of a running game at which golden frames are taken or keys pressed.
#pragma once

#include "tests/support/GameMoments.h"

namespace goldenmoment {
using namespace moment;
} // namespace goldenmoment
