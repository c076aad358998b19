// Hand-overs to other scenes, transfers, the inn, and the permission flags and teleport lists.
#include <string>

#include "database/DataBaseObj.h"
#include "database/OD_Ground.h"
#include "database/OD_MapTree.h"
#include "database/OD_Vocabulary.h"
#include "engine/Cantrel.h"
#include "engine/SorvikDraw.h"
#include "interpreter/OGD_MessageBox.h"
#include "interpreter/OGD_Scripter.h"
#include "interpreter/OGD_ScripterHooks.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Character.h"
#include "state/OGD_Map.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "state/OGD_Teleport.h"

namespace {

// Grows the frame's branch results until one exists for the line's indent, then returns it: a line
// at indent 2 needs a count of 3. Results are kept per nesting depth, so a command inside a branch
// does not overwrite the result of the one around it. Callers pass the byte's address on to the
// battle, shop or inn, so it must stay valid after the command returns.
uint8_t& ResultAt(TOrvgScriptData& frame, const TOrvEventScriptLine& line) {
    frame.EnsureBranchCount(line.indent + 1);
    return frame.ResultByte(line.indent);
}

// Returns a reference, so a terrain without a record needs an empty string that outlives the call.
const std::string& TerrainBackdrop(int32_t terrainId) {
    static const std::string none;
    const TOrvGroundItem* terrain = DbTerrains->Find(terrainId);
    return terrain ? terrain->backdropFile : none;
}

// Turns a battle command line into a request. Argument 2 picks where the backdrop comes from; any
// value but 0, 1 and 2 leaves backdrop, terrain and formation at the request's defaults.
TOrvgBattleRequest BattleRequestOf(TOrvgScriptData& frame, const TOrvEventScriptLine& line) {
    TOrvgBattleRequest b;
    b.battleCondition = line.ArgCount() > 6 ? line.GetArg(6) : 0;
    const int32_t p0 = line.GetArg(0);
    // Argument 0 tells how to read argument 1: 0 takes it as the troop id, 1 as the variable that
    // holds the id. Anything else gives troop 0.
    b.troopId = p0 == 0 ? line.GetArg(1) : p0 == 1 ? GameSystem->GetVariable(line.GetArg(1)) : 0;
    const bool extended = line.ArgCount() > 7;
    const int32_t formation = extended ? line.GetArg(7) : 1;
    const int32_t terrain = extended ? line.GetArg(8) : 1;
    switch (line.GetArg(2)) {
    case 0:
        // A backdrop override wins over the ground the party stands on, and its terrain is taken
        // with it so that the two stay a pair.
        if (!GameSystem->battleBackdropOverride.empty()) {
            b.backdropName = GameSystem->battleBackdropOverride;
            b.terrainId = GameSystem->battleBackdropTerrain;
        } else {
            b.terrainId = GameMap && GameMap->Party ? GameMap->Party->GetTerrainId() : 0;
            b.backdropName = TerrainBackdrop(b.terrainId);
        }
        break;
    case 1:
        b.backdropName = line.text;
        // Only this case passes the formation on.
        b.formation = formation;
        b.terrainId = 0;
        break;
    case 2:
        b.backdropName = TerrainBackdrop(terrain);
        b.terrainId = terrain;
        break;
    default:
        break;
    }
    b.escapeAllowed = line.GetArg(3) > 0;
    b.defeatHandled = line.GetArg(4) > 0;
    b.firstStrike = line.GetArg(5) != 0;
    b.eventBattle = true;
    b.result = &ResultAt(frame, line);
    return b;
}

void OpenShop(TOrvgScriptData& frame, const TOrvEventScriptLine& line) {
    GameSystem->faceShown = true;
    // Fetched outside the hook test, so the branch result exists even when no shop hook is set.
    uint8_t& result = ResultAt(frame, line);
    if (SceneHandover.prepareShop) {
        TOrvgShopRequest shop;
        shop.shopType = line.GetArg(0);
        shop.messageSet = line.GetArg(1);
        shop.result = &result;
        // Goods without an item record would end the game as soon as the list is drawn.
        for (int i = 4; i < line.ArgCount(); ++i)
            if (DbItems->Find(line.GetArg(i))) shop.goods.push_back(line.GetArg(i));
        SceneHandover.prepareShop(shop);
    }
    ScripterMessageBox->Close();
    GameSystem->sceneNumber = 3;
}

// A price of 0 sets the box to inn mode and returns with no text, no choices and no wait. Any
// other price shows the greeting and two choices and makes the script wait.
void ShowInn(TOrvgBaseScripter& s, TOrvgScriptData& frame, const TOrvEventScriptLine& line) {
    TOrvgMessageBox& w = *ScripterMessageBox;
    uint8_t& result = ResultAt(frame, line);
    const int32_t price = line.GetArg(1);
    if (price == 0) {
        w.innMode = true;
        w.innPrice = 0;
        w.result = &result;
        // A free stay asks nothing, so its result is settled here.
        result = 0;
        return;
    }
    GameSystem->faceShown = true;
    w.Open();
    const TOrvVocabularyInn& terms = DbVocabulary->InnTerms(line.GetArg(0));
    w.AddLine("\\$" + terms.beforePrice + '\x01' + std::to_string(price) + DbVocabulary->currency +
              terms.afterPrice);
    if (!terms.secondLine.empty()) w.AddLine(terms.secondLine);
    // The brackets make the prefix be chosen first and then joined to the text. With a price of
    // 50, 49 in money gives the prefix with 3 and 50 gives the one with 0; the choice is added
    // either way.
    w.AddChoice((GamePartyInfo->Money < price ? "\\C[3]" : "\\C[0]") + terms.stayChoice);
    w.AddChoice("\\C[0]" + terms.cancelChoice);
    w.cancelChoice = 2;
    w.innMode = true;
    w.innPrice = price;
    s.messageWait = true;
    w.result = &result;
}

void EnterHeroName(const TOrvEventScriptLine& line) {
    HeroRoster->GetById(line.GetArg(0));
    // The entry data is handed over before the scene number changes, so that it is in place when
    // the scene starts.
    if (SceneHandover.prepareNameEntry)
        SceneHandover.prepareNameEntry(line.GetArg(0), line.GetArg(1), line.GetArg(2) != 0);
    ScripterMessageBox->Close();
    GameSystem->sceneNumber = 4;
}

void GameOver() {
    GameSystem->PlayMusic(GameSystem->GetGameOverMusic(), false);
    // Has to run before the scene number is overwritten below, because the first argument depends
    // on the scene being left: 2 for scene 2, otherwise 0.
    if (SceneHandover.fadeOut) SceneHandover.fadeOut(GameSystem->sceneNumber == 2 ? 2 : 0, 3);
    GameSystem->sceneNumber = 7;
}

// Leaves by exception and so unwinds the running script. Everything to be stopped or reset must be
// done before the throw.
[[noreturn]] void ReturnToTitle() {
    GameSystem->StopMusic();
    CantrelStopSound();
    if (GameDisplay) GameDisplay->Reset();
    throw ESorvikDrawReset();
}

} // namespace

// Optional hooks: each use here tests its hook first, and the scene number is set whether or not
// the hook exists.
TOrvgSceneHandover SceneHandover;

// Runs the command when its code is one of those below and returns true; false tells the caller
// that the code is not handled here.
bool TOrvgBaseScripter::DispatchSceneCommand(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    // Transfers of a parallel process are carried out by the field at the end of the frame.
    auto transfer = [this](int32_t mapId, int32_t x, int32_t y, int32_t direction) {
        if (MapTree) MapTree->ById(mapId);
        // The target is filed first; performTransfer takes no arguments and works on what was
        // filed.
        if (ScripterHooks.requestTransfer) ScripterHooks.requestTransfer(mapId, x, y, direction);
        if (dynamic_cast<TOrvgRegularScripter*>(this)) return;
        // Read before the transfer, which can change the party's map.
        const int32_t oldMap = GameMap && GameMap->Party ? GameMap->Party->MapId : 0;
        if (ScripterHooks.performTransfer) ScripterHooks.performTransfer();
        // After a change of map the stacked frames drop their event ids, so that none goes on
        // naming an event of the map just left. A move within one map keeps them.
        if (mapId != oldMap)
            for (int i = 0; i < stack.Count(); ++i)
                stack.Items(i)->eventId = 0;
    };
    switch (line.code) {
    case 10710: {
        LastBattleRequest = BattleRequestOf(frame, line);
        if (ScripterHooks.startBattle)
            ScripterHooks.startBattle(LastBattleRequest);
        else
            GameSystem->sceneNumber = 2;
        // Stricter than the request's escapeAllowed, which takes any value above 0: a 2 allows the
        // escape there but leaves this flag false.
        escapeFlag = line.GetArg(3) == 1;
        return true;
    }
    case 10720:
        OpenShop(frame, line);
        return true;
    case 10730:
        ShowInn(*this, frame, line);
        return true;
    case 10740:
        EnterHeroName(line);
        return true;
    case 10810:
        // The direction is optional; a line with three arguments passes 0.
        transfer(line.GetArg(0), line.GetArg(1), line.GetArg(2), line.ArgCount() >= 4 ? line.GetArg(3) : 0);
        return true;
    case 10820:
        // Without a map or party the three variables keep their old values.
        if (GameMap && GameMap->Party) {
            GameSystem->SetVariable(line.GetArg(0), GameMap->Party->MapId);
            GameSystem->SetVariable(line.GetArg(1), GameMap->Party->X);
            GameSystem->SetVariable(line.GetArg(2), GameMap->Party->Y);
        }
        return true;
    case 10830:
        // Map and position come from variables here, while the direction is still taken from the
        // line itself.
        transfer(GameSystem->GetVariable(line.GetArg(0)), GameSystem->GetVariable(line.GetArg(1)),
                 GameSystem->GetVariable(line.GetArg(2)), line.GetArg(3));
        return true;
    case 10840:
        if (PartyCharacter) PartyCharacter->TryBoardOrLeave();
        return true;
    case 11810:
        if (!GameTeleports) return true;
        // 0 stores a destination; any other value removes the one named by argument 1.
        if (line.GetArg(0) == 0)
            GameTeleports->SetDestination(line.GetArg(1), line.GetArg(2), line.GetArg(3), line.GetArg(4) != 0,
                                          line.GetArg(5));
        else
            GameTeleports->Remove(line.GetArg(1));
        return true;
    case 11820:
        GameSystem->teleportAllowed = line.GetArg(0) != 0;
        return true;
    case 11830:
        // The escape point is changed in place through the pointer; without one the command does
        // nothing and still counts as handled.
        if (TOrvgTeleportItem* e = GameTeleports ? GameTeleports->GetEscapePoint() : nullptr) {
            e->mapId = line.GetArg(0);
            e->x = line.GetArg(1);
            e->y = line.GetArg(2);
            e->setSwitch = line.GetArg(3) != 0;
            e->switchId = line.GetArg(4);
        }
        return true;
    case 11840:
        GameSystem->escapeAllowed = line.GetArg(0) != 0;
        return true;
    case 11910:
        if (SceneHandover.prepareEventSave) SceneHandover.prepareEventSave();
        GameSystem->sceneNumber = 5;
        return true;
    case 11930:
        GameSystem->saveAllowed = line.GetArg(0) != 0;
        return true;
    case 11950:
        GameSystem->sceneNumber = 1;
        return true;
    case 11960:
        GameSystem->menuAllowed = line.GetArg(0) != 0;
        return true;
    case 12420:
        GameOver();
        return true;
    case 12510:
        // Needs no return: the call never comes back, so control cannot fall into the default
        // case.
        ReturnToTitle();
    default:
        return false;
    }
}
