// The display over the null platform, set up as a game sets it: a window, 60 frames a second, a lag
// limit of 20 frames; not yet initialized.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/SorvikDraw.h"
#include "platform/NullPlatform.h"

struct TNullDisplay {
    NullPlatform p;
    TDisplayPlatform platform{&p.clock, &p.window, &p.events, &p.keys};
    TSorvikDraw draw{platform};

    explicit TNullDisplay(TScreenMode mode = smWindow, int rate = 60) {
        draw.SetFrameRate(rate);
        draw.SetMaxLag(20);
        draw.SetScreenMode(mode);
    }
    // How often the window was called so.
    int64_t Count(const std::string& call) const {
        return std::count(p.window.Calls.begin(), p.window.Calls.end(), call);
    }
    // The last window call that starts with the prefix; SIZE_MAX when there is none.
    size_t IndexOf(const std::string& prefix) const {
        for (size_t i = p.window.Calls.size(); i-- > 0;)
            if (p.window.Calls[i].rfind(prefix, 0) == 0) return i;
        return SIZE_MAX;
    }
};
