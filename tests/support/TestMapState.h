// A 20 x 15 current map, the map state and its party character on map 1, with map events made of a
// test character class; for the fixtures of the map, character and interpreter tests.
#pragma once

#include <cstdint>
#include <memory>

#include "database/OD_Map.h"
#include "engine/GR_MapGraphics.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Character.h"
#include "state/OGD_Map.h"
#include "tests/support/writer/MapWriter.h"

// Answers the party character, which the map state points at; the character links start empty.
template <class TCharacter> std::unique_ptr<TCharacter> StartTestMap() {
    InstallMapGraphics();
    CurrentMap = new TOrvMap(1);
    writer::InitMap(*CurrentMap, 20, 15);
    TOrvgMapEvents::EventFactory = [](int32_t id) { return std::make_unique<TCharacter>(id); };
    GameMap = new TOrvgMap;
    auto party = std::make_unique<TCharacter>(0);
    party->MapId = 1;
    GameMap->Party = party.get();
    CharacterLinks = TOrvgCharacterLinks();
    return party;
}

template <class TCharacter> void EndTestMap(std::unique_ptr<TCharacter>& party) {
    CharacterLinks = TOrvgCharacterLinks();
    delete GameMap;
    GameMap = nullptr;
    TOrvgMapEvents::EventFactory = nullptr;
    party.reset();
    delete CurrentMap;
    CurrentMap = nullptr;
}
