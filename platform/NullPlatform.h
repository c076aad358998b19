// The four null services wired together: events and scripted keys follow the virtual clock.
#pragma once

#include "platform/NullClock.h"
#include "platform/NullEvents.h"
#include "platform/NullKeyMirror.h"
#include "platform/NullWindow.h"

struct NullPlatform {
    NullClock clock;
    NullKeyMirror keys{&clock};
    NullEvents events{&clock, &keys};
    NullWindow window;
};
