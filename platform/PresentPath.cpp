/*
 * Picks the present path from the forced value first, ignoring case, and from the kind of renderer
 * only when that value is null or names neither path.
 */
#include "platform/PresentPath.h"

#include <strings.h>

namespace {
bool Names(const char* value, const char* name) {
    return value && strcasecmp(value, name) == 0;
}
} // namespace

bool PresentPathForced(const char* forced) {
    return Names(forced, "texture") || Names(forced, "surface");
}

TPresentPath ChoosePresentPath(const char* forced, bool hardwareRenderer) {
    if (Names(forced, "texture")) return TPresentPath::Texture;
    if (Names(forced, "surface")) return TPresentPath::Surface;
    return hardwareRenderer ? TPresentPath::Texture : TPresentPath::Surface;
}
