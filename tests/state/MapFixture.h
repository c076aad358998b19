// A small current map with a passable default tile set, the map state, a party character and map
// events of a test character class, for the map character and map state tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "engine/GR_MapGraphics.h"
#include "engine/HelperUtils.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Character.h"
#include "state/OGD_Map.h"
#include "tests/support/TestMapState.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"
#include "tests/support/writer/MapWriter.h"

// Runs its forced route while standing, as the party character and the vehicles do.
class TTestCharacter : public TOrvgCharacter {
  public:
    using TOrvgCharacter::TOrvgCharacter;
    void UpdateMovement() override { RunMoveRoute(Route, RouteIndex, true); }
};

class MapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = writer::MakeTempFolder("mapstate");
        ProgramFolder = folder;
        db = std::make_unique<TOrvDataBase>();
        DbTileSets->SetCount(2);
        DbTerrains->SetCount(2);
        MapTree = new TOrvMapTree;
        MapTree->GetOrCreate(1);
        party = StartTestMap<TTestCharacter>();
        GameMap->ChipSet = &DbTileSets->ById(1);
    }
    void TearDown() override {
        EndTestMap(party);
        delete MapTree;
        MapTree = nullptr;
        db.reset();
        ProgramFolder.clear();
        writer::RemoveFolder(folder);
    }

    TOrvChipSetItem& Tiles() const { return DbTileSets->ById(1); }
    static TOrvChipSetGraphic& ChipGraphic() { return ChipSetGraphicOf(*CurrentMap); }
    static TOrvCharSetGraphic& CharGraphic() { return CharSetGraphicOf(*CurrentMap); }
    // A picture of one palette index (1 unless given) in an asset folder.
    void WritePicture(const std::string& assetFolder, const std::string& name, int32_t w, int32_t h,
                      uint8_t index = 1) const {
        writer::TIndexedImage img;
        img.width = w;
        img.height = h;
        for (int i = 0; i < 256; ++i)
            img.palette.push_back(writer::TRgb{static_cast<uint8_t>(i), static_cast<uint8_t>(i), 200});
        img.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), index);
        std::filesystem::create_directories(folder + assetFolder);
        writer::WriteBytes(folder + assetFolder + "/" + name + ".png", writer::PngBytes(img));
    }
    // Lower tile 5000 + k with its passability byte.
    void SetLower(int32_t x, int32_t y, int k, uint8_t pass) const {
        CurrentMap->lowerLayer.SetTile(x, y, static_cast<uint16_t>(5000 + k));
        Tiles().lowerPass[18 + k] = pass;
    }
    // Upper tile 10000 + k with its passability byte.
    void SetUpper(int32_t x, int32_t y, int k, uint8_t pass) const {
        CurrentMap->upperLayer.SetTile(x, y, static_cast<uint16_t>(10000 + k));
        Tiles().upperPass[k] = pass;
    }
    // A looping map of the current size: 1 vertical, 2 horizontal, 3 both.
    static void SetLooping(uint8_t type) {
        CurrentMap->SetScrollType(type);
        CurrentMap->lowerLayer.loopsHorizontally = CurrentMap->upperLayer.loopsHorizontally = type >= 2;
        CurrentMap->lowerLayer.loopsVertically = CurrentMap->upperLayer.loopsVertically = type % 2 == 1;
    }
    static void Resize(int32_t w, int32_t h) { writer::InitMap(*CurrentMap, w, h); }

    static TTestCharacter& AddEvent(int32_t id, int32_t x, int32_t y) {
        auto& e = static_cast<TTestCharacter&>(*GameMap->Events.GetOrCreate(id));
        e.X = x;
        e.Y = y;
        return e;
    }

  public:
    // One field frame of character updates.
    static void Frame() {
        for (int i = 0; i < GameMap->CharacterCount(); ++i)
            GameMap->GetCharacter(i)->UpdatedThisFrame = false;
        for (int i = 0; i < GameMap->CharacterCount(); ++i)
            GameMap->GetCharacter(i)->Update();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }

  protected:
    static std::vector<uint8_t> RouteBytes(std::initializer_list<int32_t> codes) {
        TOrvMoveRoute r;
        for (int32_t c : codes)
            r.Add(c);
        r.Encode();
        return std::vector<uint8_t>(r.block.Data(), r.block.Data() + r.block.Size());
    }
    static void Give(TOrvgCharacter& c, const std::vector<uint8_t>& bytes, int32_t frequency,
                     bool repeat = false, bool skip = false) {
        c.StartMoveRoute(bytes.data(), bytes.size(), frequency, repeat, skip);
    }

    std::string folder;
    std::unique_ptr<TOrvDataBase> db;
    std::unique_ptr<TTestCharacter> party;
};
