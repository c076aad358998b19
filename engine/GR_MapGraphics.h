// The engine's side of a map: its tile set renderer and its character sheet cache.
#pragma once

#include "database/OD_Map.h"
#include "engine/GR_CharSet.h"
#include "engine/GR_ChipSet.h"

class TOrvMapSheets final : public TOrvMapGraphics {
  public:
    void SetChipSet(const TOrvChipSetItem* chipSet) override;
    void PreloadEventGraphics(TOrvEvent& events) override;

    TOrvChipSetGraphic chipSet;
    TOrvCharSetGraphic charSet;
};

// Makes every map created from now on keep its sheets.
void InstallMapGraphics();
// A map made before InstallMapGraphics gets its sheets here, empty.
TOrvChipSetGraphic& ChipSetGraphicOf(TOrvMap& map);
TOrvCharSetGraphic& CharSetGraphicOf(TOrvMap& map);
