#include "state/OGD_System.h"

TOrvgSystem* GameSystem = nullptr;

void TOrvgSystem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1: d.SetByte(&sceneNumber); break;
    case 11: d.SetInt(&frameCounter, 0); break;
    }
}

void TOrvgSystem::Clear() {
    sceneNumber = 0;
    frameCounter = 0;
}
