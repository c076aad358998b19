// Calls of the command families into the field scene and the battle scene; each is installed by the
// scene that provides it and passed over while unset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TOrvgPlayerItem;
class TOrvgUnitItem;

// What a battle command asks of the battle scene.
struct TOrvgBattleRequest {
    int32_t troopId = 0;
    int32_t battleCondition = 0;
    std::string backdropName;
    int32_t formation = 0;
    int32_t terrainId = 0;
    bool escapeAllowed = false;
    bool defeatHandled = false;
    bool firstStrike = false;
    bool eventBattle = false;
    // The frame's result byte at the command's indent.
    uint8_t* result = nullptr;
};

struct TOrvgScripterHooks {
    // The field scene: its battle start (sets scene 2), its transfer request and the transfer carried out
    // at once; the erase and show transitions.
    std::function<void(const TOrvgBattleRequest& battle)> startBattle;
    std::function<void(int32_t kind)> eraseScreen;
    std::function<void(int32_t kind)> showScreen;
    std::function<void(int32_t mapId, int32_t x, int32_t y, int32_t direction)> requestTransfer;
    std::function<void()> performTransfer;

    // The battle scene: a hero's battle graphics loaded again, the backdrop loaded again, the end of the
    // battle with result 3 (it does not return), the escape chance, a battler's flight.
    std::function<void(TOrvgPlayerItem& hero)> reloadBattleGraphics;
    std::function<void(const std::string& name, int32_t terrainId)> changeBackdrop;
    // The heroes placed again for the battle after one joined.
    std::function<void()> relayoutHeroes;
    std::function<void()> abortBattle;
    std::function<void(int32_t percent)> setEscapeChance;
    std::function<void(TOrvgUnitItem& battler)> flee;
    // The last hero command of the battle: its target side and index, and the hero who chose it.
    std::function<int32_t()> lastTargetSide;
    std::function<int32_t()> lastTargetIndex;
    std::function<int32_t()> lastCommandHero;
};

extern TOrvgScripterHooks ScripterHooks;
// What the last battle command asked for.
extern TOrvgBattleRequest LastBattleRequest;

// What a shop command asks of the shop scene.
struct TOrvgShopRequest {
    int32_t shopType = 0;
    int32_t messageSet = 0;
    std::vector<int32_t> goods;
    // The frame's result byte at the command's indent.
    uint8_t* result = nullptr;
};

// The scenes that commands hand over to, before the scene number changes; installed with the scenes and
// passed over while unset.
struct TOrvgSceneHandover {
    std::function<void(const TOrvgShopRequest& shop)> prepareShop;
    // The hero whose name is entered, the letter page and whether the old name is kept.
    std::function<void(int32_t heroId, int32_t page, bool keepName)> prepareNameEntry;
    // The save scene as an event opens it.
    std::function<void()> prepareEventSave;
    // The scene of a scene number fades out by step percent a frame.
    std::function<void(int32_t sceneNumber, double step)> fadeOut;
};

extern TOrvgSceneHandover SceneHandover;
