/*
 * Shares one atomic pointer program-wide; storing a new one frees nothing.
 */
#include "platform/Glyphs.h"

#include <atomic>

namespace {
std::atomic<Glyphs*> programGlyphs{nullptr};
}

Glyphs* ProgramGlyphs() {
    return programGlyphs.load();
}

void SetProgramGlyphs(Glyphs* glyphs) {
    programGlyphs.store(glyphs);
}
