/*
 * Draws the battle's windows and turns growing gauges and key presses into queued actions. The
 * status window's Update grows the gauges, puts full heroes into the scene's readyQueue by party
 * index and, while inputState is 1, hands one of them to BeginHeroInput. The command window takes
 * over in inputState 2: it fills that hero's Action and calls QueueHeroAction, or goes back to
 * state 1. Enemies bypass the queue and reach QueueEnemyAction once their gauge has overflowed.
 * Both windows rely on readyQueue having four slots, filled ones first and -1 for an empty one.
 */
#include "scenes/BattleWindows.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "database/DataBaseObj.h"
#include "database/OD_Battle.h"
#include "database/OD_Ground.h"
#include "database/OD_Vocabulary.h"
#include "engine/GR_System.h"
#include "engine/MultiInput.h"
#include "engine/SorvikDraw.h"
#include "interpreter/OGD_Scripter.h"
#include "scenes/GameScenes.h"
#include "scenes/OS_Battle.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Monster.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"

namespace {

bool Small() {
    return DbBattleSettings && DbBattleSettings->SmallWindows();
}

bool Pressed(int button) {
    return GameInput && GameInput->IsPressed(button);
}

// The windows below use sound 2 for an accepted choice, 3 for going back and 4 for a refusal.
void PlaySystemSound(int n) {
    if (GameSystem) TOrvgSystem::PlaySound(GameSystem->GetSystemSound(n));
}

// Sixteen bytes hold the longest result the callers can ask for: a slash, a sign, ten digits and
// the terminator.
std::string Format(const char* pattern, int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

bool HeroesAnimating() {
    return HeroRoster && HeroRoster->Playing;
}

// In wait mode the gauges run only in inputState 1, so they stand still while a command is being
// chosen.
bool WaitsForCommand(const TOrvBattleScene& scene) {
    return GameSystem && GameSystem->battleWaitMode && scene.inputState != 1;
}

} // namespace

int32_t GaugeIncrement(int64_t agilitySum, int32_t agility) {
    // The sum is 64 bits wide, so multiplying by 100 does not overflow. The 1 added to agility
    // keeps an agility of 0 from dividing by zero. With a sum of 200, agility 50 gives 20000 / 51
    // = 392 and agility 101 gives 20000 / 102 = 196, so twice the agility fills the gauge about
    // twice as fast.
    int64_t divisor = agilitySum * 100 / (static_cast<int64_t>(agility) + 1);
    // A sum of 0 gives a divisor of 0, which must not reach the division below.
    if (divisor <= 0) return 0;
    return static_cast<int32_t>(AtbGaugeMax / divisor);
}

void TOrvBattleStatusWindow::Setup() {
    const int32_t layout = TOrvBattleScene::Layout();
    const bool small = Small();
    // Both sizes end at y 240: 172 + 68 and 160 + 80. Changing one number of a pair moves the
    // bottom edge. The widths below likewise end at x 320 in both layouts.
    const int32_t y = small ? 172 : 160, h = small ? 68 : 80;
    if (layout == 0)
        TOrvWindow::Setup(104, y, 216, h, false);
    else
        TOrvWindow::Setup(76, y, 244, h, false);
    // Draw and DrawRows both place rows from these two values, which keeps gauges level with their
    // names. Four small rows end at 2 + 4 * 15 = 62, within the height of 68.
    topMargin = small ? 2 : 8;
    rowHeight = small ? 15 : 16;
    int32_t n = TOrvBattleScene::PartySize();
    visibleRows = n;
    itemCount = n;
    Refresh();
    DrawRows();
}

// Writes the text columns only. Gauges are left to Draw, which paints them straight on the board,
// so their columns (176 in layout 0, 212 in layout 1) must match the gaps left here.
void TOrvBattleStatusWindow::DrawRows() {
    const int32_t layout = TOrvBattleScene::Layout();
    for (int32_t i = 0; i < TOrvBattleScene::PartySize(); ++i) {
        TOrvgPlayerItem* h = TOrvBattleScene::Member(i);
        if (!h) continue;
        const int32_t y = topMargin + i * rowHeight;
        DrawText(8, y, h->GetName(), 0, false);
        DrawText(84, y, h->GetTopConditionName(), h->GetTopConditionColor(), false);
        if (layout == 0) {
            DrawText(140, y, Format("%4d", h->Hp), h->GetHpTextColor(), false);
        } else {
            DrawText(140, y, DbVocabulary->hpShort, 1, false);
            DrawText(206, y, DbVocabulary->spShort, 1, false);
            DrawText(152, y, Format("%4d", h->Hp), h->GetHpTextColor(), false);
            DrawText(176, y, Format("/%4d", h->GetMaxHp()), 0, false);
            DrawText(218, y, Format("%3d", h->Sp), h->GetSpTextColor(), false);
        }
    }
}

void TOrvBattleStatusWindow::Draw() {
    if (!IsVisible() || !GameDisplay || !GameDisplay->Board() || !GameSystem) return;
    const int32_t layout = TOrvBattleScene::Layout();
    // The text is rebuilt on every eighth frame, so a changed HP value can show a few frames late,
    // while the gauges are painted afresh on each Draw. The row count only grows here, when the
    // party has gained members since Setup.
    if (layout != 2 && frameCounter % 8 == 0) {
        int32_t n = TOrvBattleScene::PartySize();
        if (n > itemCount) itemCount = visibleRows = n;
        Refresh();
        DrawRows();
    }
    TSorvikBoard& board = *GameDisplay->Board();
    TOrvSystemGraphic& g = GameSystem->SystemGraphic();
    ShowPendingText();
    if (scrollOffset != 0) ComposeScroll();
    const bool translucent = DbBattleSettings && DbBattleSettings->translucentWindows;
    // Layout 2 shows the party without a window: faces, gauges and digits only.
    if (layout != 2) {
        const TRect dest = DrawnRect();
        if (GameSystem->messageTransparent == 0)
            board.StretchDraw(dest, translucentSheet, translucentSheet.GetBounds());
        // Translucent gauges go on the board before the window sheet, so the sheet's text lies
        // over them. Without translucency the loop further down draws them after the sheet.
        if (layout == 1 && translucent)
            for (int32_t i = 0; i < TOrvBattleScene::PartySize(); ++i)
                if (TOrvgPlayerItem* h = TOrvBattleScene::Member(i))
                    g.DrawGauge(board, x + 212, y + topMargin + i * rowHeight, 2, h->Gauge / 12000);
        board.StretchDraw(dest, windowSheet, windowSheet.GetBounds());
    }
    for (int32_t i = 0; i < TOrvBattleScene::PartySize(); ++i) {
        TOrvgPlayerItem* h = TOrvBattleScene::Member(i);
        if (!h) continue;
        const int32_t rowY = y + topMargin + i * rowHeight;
        if (layout == 0) {
            g.DrawGauge(board, x + 176, rowY, 2, h->Gauge / 12000);
        } else if (layout == 1) {
            if (!translucent) g.DrawTranslucentGauge(board, x + 212, rowY, h->Gauge / 12000);
        } else {
            // Each member gets a column 80 wide, so four fill 320 when x is 0, which the command
            // window sets after calling Setup.
            const int32_t x0 = x + 80 * i, top = y + topMargin;
            if (GamePartyInfo) GamePartyInfo->DrawFace(i, x0, top + rowHeight);
            // A negative value would give a negative gauge length, and its minus sign would count
            // as a digit when the number is placed.
            const int32_t hp = std::max(h->Hp, 0), sp = std::max(h->Sp, 0);
            // The gauge length runs from 0 to 25: 150 HP of 400 gives 150 * 25 / 400 = 9. The test
            // on the maximum avoids dividing by zero.
            g.DrawGauge(board, x0 + 48, top + rowHeight, 0, h->GetMaxHp() > 0 ? hp * 25 / h->GetMaxHp() : 0);
            // Right-aligned on the gauge's end.
            g.DrawBattleNumber(board, x0 + 72 - 8 * static_cast<int32_t>(std::to_string(hp).size()),
                               top + rowHeight, hp);
            g.DrawGauge(board, x0 + 48, top + 2 * rowHeight, 1,
                        h->GetMaxSp() > 0 ? sp * 25 / h->GetMaxSp() : 0);
            g.DrawBattleNumber(board, x0 + 72 - 8 * static_cast<int32_t>(std::to_string(sp).size()),
                               top + 2 * rowHeight, sp);
            g.DrawGauge(board, x0 + 48, top + 3 * rowHeight, 2, h->Gauge / 12000);
        }
    }
    DrawScrollArrows(board);
    // This cursor stands over the battler's own position on the field, not over a row of the
    // window.
    if (cursorVisible && active && cursor >= 0 && cursor < TOrvBattleScene::PartySize())
        if (TOrvgPlayerItem* h = TOrvBattleScene::Member(cursor))
            g.DrawBattleCursorAlt(board, h->X, h->Y - 40, frameCounter);
}

// Looks through the queue in order for a living hero who acts without the player's choice, and
// returns the party index, not the queue slot. The result is -1 when every queued hero has to be
// asked.
int32_t TOrvBattleStatusWindow::FindWaitingHero() {
    TOrvBattleScene& scene = *BattleScene;
    const int32_t n = std::min(TOrvBattleScene::PartySize(), 4);
    for (int32_t i = 0; i < n; ++i) {
        TOrvgPlayerItem* h = TOrvBattleScene::Member(scene.readyQueue[i]);
        if (h && h->IsAlive() &&
            (h->IsRandomAttackerOfEnemies() || h->IsRandomAttackerOfAllies() || scene.IsAutoThisBattle(*h)))
            return scene.readyQueue[i];
    }
    return -1;
}

// Takes the agility sum worked out in Update, so heroes and enemies grow by the same measure.
// While a hero animation plays, enemies neither grow nor act.
void TOrvBattleStatusWindow::AdvanceEnemyGauges(int64_t agilitySum) {
    TOrvBattleScene& scene = *BattleScene;
    for (int32_t i = 0; i < EnemyTroop->Count(); ++i) {
        TOrvgMonsterItem* e = EnemyTroop->EnemyAt(i);
        if (!e || !e->IsAlive() || HeroesAnimating()) continue;
        // The gauge is tested before it grows, so an enemy whose gauge overflows in this call acts
        // in a later one. Resetting the gauge and setting ActionProgress to 1 stops it from
        // growing or being queued again at once.
        if (e->Gauge > AtbGaugeMax) {
            e->Gauge = 0;
            e->ActionProgress = 1;
            scene.lastActingHeroId = -1;
            scene.QueueEnemyAction(i);
            // At most one enemy is queued in a call. Those after it in the troop miss this frame's
            // growth.
            return;
        }
        if (e->ActionProgress == 0 && scene.inputState != 0 && !WaitsForCommand(scene))
            e->Gauge += GaugeIncrement(agilitySum, e->GetAgility());
    }
}

void TOrvBattleStatusWindow::Update() {
    TOrvBattleScene& scene = *BattleScene;
    // Only the scene's own status window runs the battle's clock. Another window of this class
    // would otherwise advance every gauge a second time in each frame.
    if (this != &scene.statusWindow) {
        TOrvWindow::Update();
        return;
    }
    // Stays true for an empty party as well. The return then comes before the base Update, so the
    // window stops altogether.
    bool everyoneDown = true;
    for (int32_t i = 0; i < TOrvBattleScene::PartySize(); ++i)
        if (TOrvgPlayerItem* h = TOrvBattleScene::Member(i); h && !h->IsIncapacitated()) everyoneDown = false;
    if (everyoneDown) return;
    TOrvWindow::Update();
    const int32_t layout = TOrvBattleScene::Layout();
    TOrvgPlayerItem* under = TOrvBattleScene::Member(cursor);
    if (layout != 0 && cursorVisible && active && under) {
        // Flashes the hero under the cursor at once when the cursor moves, and again whenever
        // frameCounter reaches a multiple of 30. Setting lastFlashed to -1 when selection ends
        // makes the next selection flash at once, even on the same hero.
        if (cursor != lastFlashed || frameCounter % 30 == 0) {
            under->StartFlash(31, 31, 31, 24, 16);
            lastFlashed = cursor;
        }
    } else {
        lastFlashed = -1;
    }
    if ((GameBattleInterpreter && GameBattleInterpreter->IsRunning()) || !IsReady()) return;
    if (layout != 0 && scene.inputState == 1 && Pressed(mbCancel)) {
        backRequest = true;
        SetCursorVisible(false);
    }
    // Outside inputState 0, a pending request ends the frame here, so no gauge grows and nobody is
    // queued.
    if (scene.inputState != 0 && backRequest) return;

    // Battlers are summed by Present, not by whether they live or can act, so one who is down but
    // present still slows the others.
    int64_t sum = 0;
    for (int32_t i = 0; i < TOrvBattleScene::PartySize(); ++i)
        if (TOrvgPlayerItem* h = TOrvBattleScene::Member(i); h && h->Present) sum += h->GetAgility();
    for (int32_t i = 0; i < EnemyTroop->Count(); ++i)
        if (TOrvgMonsterItem* e = EnemyTroop->EnemyAt(i); e && e->Present) sum += e->GetAgility();

    for (int32_t j = 0; j < TOrvBattleScene::PartySize(); ++j) {
        TOrvgPlayerItem* h = TOrvBattleScene::Member(j);
        if (!h || !h->CanAct() || !h->IsAlive()) continue;
        if (h->ActionProgress == 0 && scene.inputState != 0 && !WaitsForCommand(scene))
            h->Gauge += GaugeIncrement(sum, h->GetAgility());
        // A full gauge is held at exactly the maximum, and the next growth pushes it over again. A
        // hero passed over during an animation therefore gets another try at the queue on a later
        // frame.
        if (h->Gauge <= AtbGaugeMax) continue;
        h->Gauge = AtbGaugeMax;
        if (HeroesAnimating()) continue;
        // Because full heroes come back here repeatedly, the search stops if the hero is already
        // queued. Otherwise the first empty slot is taken: with {2, 0, -1, -1}, hero 1 goes into
        // slot 2. A gap before the hero's own slot would queue that hero twice.
        for (int32_t s = 0; s < 4; ++s) {
            if (scene.readyQueue[s] == j) break;
            if (scene.readyQueue[s] == -1) {
                scene.readyQueue[s] = j;
                break;
            }
        }
    }
    // Enemies advance in every input state that gets this far. Only the choice of a hero below is
    // limited to state 1.
    AdvanceEnemyGauges(sum);
    if (scene.inputState != 1) return;

    const int32_t n = std::min(TOrvBattleScene::PartySize(), 4);
    // A queued hero may have fallen or lost the ability to act since. One such slot is dropped in
    // a frame, and the loop stops because the slots have changed.
    if (scene.readyQueue[0] >= 0)
        for (int32_t s = 0; s < n; ++s) {
            TOrvgPlayerItem* h = TOrvBattleScene::Member(scene.readyQueue[s]);
            if (h && (!h->CanAct() || !h->IsAlive())) {
                scene.RemoveReadySlot(s);
                break;
            }
        }
    if (layout != 0) {
        // Heroes who act on their own go before the player's pick. A picked hero needs a full
        // gauge but need not be first in the queue.
        int32_t taken = -1;
        if (active) {
            taken = FindWaitingHero();
            if (taken < 0 && Pressed(mbDecision) && under && under->Gauge >= AtbGaugeMax) taken = cursor;
        }
        if (taken >= 0) {
            // The acting hero is stored in the scene before BeginHeroInput, since the command
            // window reads scene.actingHero.
            SetCursor(taken);
            SetCursorVisible(false);
            scene.actingPartyIndex = taken;
            scene.actingHero = TOrvBattleScene::Member(taken);
            scene.BeginHeroInput(taken);
            return;
        }
        if (scene.readyQueue[0] < 0) {
            SetCursorVisible(false);
            return;
        }
        // The first ready hero wakes the window and gets the cursor. FindWaitingHero needs the
        // window active, so an automatic hero is taken on a later frame at the earliest.
        if (!active) {
            SetCursor(scene.readyQueue[0]);
            SetCursorVisible(true);
            SetActive(true);
            scene.ShowHeroCommands();
        }
        // Moving between heroes changes whose commands are shown.
        if (cursor < TOrvBattleScene::PartySize() && GameInput &&
            (GameInput->IsRepeated(mbUp) || GameInput->IsRepeated(mbDown)))
            scene.ShowHeroCommands();
    } else {
        // Layout 0 has no choice of hero: the queue is served strictly from slot 0, and an active
        // command window means that input has already begun.
        if (scene.commandWindow.active) {
            scene.SetInputState(2);
            return;
        }
        if (scene.readyQueue[0] >= 0) {
            scene.actingPartyIndex = scene.readyQueue[0];
            scene.actingHero = TOrvBattleScene::Member(scene.readyQueue[0]);
            scene.BeginHeroInput(scene.readyQueue[0]);
        }
    }
}

// Lists living enemies by their place in the troop, so a row number and a troop index differ once
// somebody has fallen: with enemy 1 of four down, listed is {0, 2, 3} and row 1 means enemy 2. The
// list is rebuilt only here, so Setup must run again after a death.
void TOrvBattleMonsterWindow::Setup() {
    const bool small = Small();
    conditionLine.Setup(0, 0, 320, 32, false);
    conditionLine.Close();
    if (TOrvBattleScene::Layout() == 0)
        TOrvWindow::Setup(0, small ? 176 : 160, 104, small ? 64 : 80, false);
    else
        TOrvWindow::Setup(0, 256, 32, 80, false);
    listed.clear();
    for (int32_t i = 0; i < EnemyTroop->Count() && static_cast<int>(listed.size()) < kMaxListed; ++i) {
        TOrvgMonsterItem* e = EnemyTroop->EnemyAt(i);
        if (e && e->IsAlive()) {
            e->SortConditionsForDisplay();
            listed.push_back(i);
        }
    }
    itemCount = static_cast<int32_t>(listed.size());
    SetActive(true);
    Refresh();
}

// Turns the cursor row into a troop index. An empty list or a cursor outside it gives 0, which is
// also a valid index and does not mean that nothing is selected.
int32_t TOrvBattleMonsterWindow::SelectedEnemy() const {
    return cursor >= 0 && cursor < static_cast<int32_t>(listed.size()) ? listed[static_cast<size_t>(cursor)]
                                                                       : 0;
}

void TOrvBattleMonsterWindow::DrawItem(int32_t x, int32_t y, int32_t n) {
    if (n < 0 || n >= static_cast<int32_t>(listed.size())) return;
    if (TOrvgMonsterItem* e = EnemyTroop->EnemyAt(listed[static_cast<size_t>(n)]))
        DrawText(x, y, e->GetName(), 0, false);
}

// Sets the line up anew on each call, since Setup and Close leave it closed.
void TOrvBattleMonsterWindow::DrawConditions() {
    TOrvgMonsterItem* e = EnemyTroop->EnemyAt(SelectedEnemy());
    if (!e) return;
    conditionLine.Setup(0, 0, 320, 32, false);
    conditionLine.Refresh();
    bool any = false;
    for (int32_t i = 0; i < 5; ++i) {
        int32_t id = e->DisplayConditions[i];
        // An empty or unknown condition leaves its column blank and does not move the others: the
        // columns stay at 8, 62, 116, 170 and 224.
        const TOrvStatusItem* c = id > 0 ? DbConditions->Find(id) : nullptr;
        if (!c) continue;
        conditionLine.DrawText(54 * i + 8, 8, c->name, c->color, false);
        any = true;
    }
    if (any) conditionLine.Draw();
}

// The condition line is a window of its own, so it has to be closed along with the list.
void TOrvBattleMonsterWindow::Close() {
    conditionLine.Close();
    TOrvWindow::Close();
}

// Old text is cleared before Refresh, or the last message would be drawn again.
void TOrvBattleMessageWindow::Open() {
    Setup(0, 0, 320, 32, false);
    for (std::string& line : lines)
        line.clear();
    Refresh();
}

// A line number outside 0 to 3 is ignored. Text set while the window is hidden is kept but not
// drawn.
void TOrvBattleMessageWindow::SetLine(int32_t n, const std::string& text) {
    if (n < 0 || n > 3) return;
    lines[n] = text;
    Refresh();
}

void TOrvBattleMessageWindow::Refresh() {
    TOrvWindow::Refresh();
    if (!IsVisible()) return;
    for (int32_t i = 0; i < 4; ++i)
        if (!lines[i].empty()) DrawText(8, 8 + 16 * i, lines[i], 0, false);
}

void TOrvCommandWindow2::DrawItem(int32_t x, int32_t y, int32_t n) {
    if (!HeroRoster || !HeroRoster->Find(heroId)) return;
    // The last row is the change of row, which is not one of the hero's battle commands. Update
    // tells it apart by the same itemCount - 1 test.
    if (n == itemCount - 1) {
        DrawText(x, y, DbVocabulary->menuRow, 0, false);
        return;
    }
    int32_t c = HeroRoster->GetById(heroId).GetBattleCommand(n);
    const TOrvBattleCMDItem* cmd = c > 0 ? DbBattleSettings->commands.Find(c) : nullptr;
    if (!cmd) return;
    // Colour 3 marks escape under the same test by which Update refuses it.
    bool off = cmd->kind == TOrvBattleCMDItem::ckEscape && !BattleScene->IsHeroEscapeEnabled();
    DrawText(x, y, cmd->name, off ? 3 : 0, false);
}

void TOrvCommandWindow2::Update() {
    TOrvWindow::Update();
    TOrvBattleScene& scene = *BattleScene;
    if (!IsReady() || scene.inputState != 2) return;
    TOrvgPlayerItem* hero = scene.actingHero;
    // The hero may have fallen while the menu was open. State 1 lets the status window drop the
    // queue slot and offer somebody else.
    if (!hero || !hero->CanAct() || !hero->IsAlive()) {
        SetCursorVisible(false);
        scene.SetInputState(1);
        return;
    }
    if (!active) return;
    const int32_t layout = TOrvBattleScene::Layout();
    TOrvgUnitActItem& a = *hero->Action;
    bool confirmed = false;
    // Ends up in CurrentCommand: a positive value is a command id, 0 the change of row and -1 an
    // automatic action.
    int32_t c = 0;
    // Automatic heroes are confirmed without waiting for a button.
    if (scene.IsAutoThisBattle(*hero) || hero->IsRandomAttackerOfEnemies() ||
        hero->IsRandomAttackerOfAllies()) {
        if (layout != 1) Close();
        a.Kind = TOrvgUnitActItem::akAutomatic;
        c = -1;
        confirmed = true;
    } else if (Pressed(mbDecision)) {
        c = cursor < itemCount - 1 ? hero->GetBattleCommand(cursor) : 0;
        const TOrvBattleCMDItem* cmd = c > 0 ? DbBattleSettings->commands.Find(c) : nullptr;
        // Run only once a choice is allowed, so a refused one leaves the window open and active.
        // Layout 1 keeps the window on screen; the item and skill branches close it there too.
        auto accept = [&] {
            PlaySystemSound(2);
            if (layout != 1) Close();
            SetActive(false);
        };
        if (cmd) {
            switch (cmd->kind) {
            case TOrvBattleCMDItem::ckAttack:
                accept();
                a.Kind = TOrvgUnitActItem::akBasic;
                a.BasicKind = 0;
                // An attack on all enemies needs no target. Otherwise SelectTargetEnemy decides
                // whether the command stands.
                if (hero->AttacksAllEnemies()) {
                    a.TargetSide = 4;
                    confirmed = true;
                } else {
                    confirmed = scene.SelectTargetEnemy();
                }
                break;
            case TOrvBattleCMDItem::ckDefend:
                accept();
                a.Kind = TOrvgUnitActItem::akBasic;
                a.BasicKind = 2;
                SetCursorVisible(false);
                confirmed = true;
                break;
            case TOrvBattleCMDItem::ckItem:
                accept();
                a.Kind = TOrvgUnitActItem::akItem;
                Close();
                confirmed = scene.SelectItem();
                a.BasicKind = 0;
                break;
            case TOrvBattleCMDItem::ckEscape:
                if (!scene.IsHeroEscapeEnabled()) {
                    PlaySystemSound(4);
                    // Returns with the state unchanged, so the same menu goes on in the next
                    // frame.
                    return;
                }
                accept();
                a.Kind = TOrvgUnitActItem::akBasic;
                a.BasicKind = 6;
                hero->BattleState = 15;
                SetCursorVisible(false);
                confirmed = true;
                break;
            // Every remaining kind of command is treated as a skill, with the command id passed on
            // to SelectSkill.
            default:
                accept();
                a.Kind = TOrvgUnitActItem::akSkill;
                a.BasicKind = 7;
                Close();
                confirmed = scene.SelectSkill(c);
                break;
            }
        } else if (c > 0) {
            PlaySystemSound(4);
            return;
        } else {
            // Counts the members whose Row equals Facing. The last of them may not change row:
            // with front at 1 and this hero being that one, the choice is refused. A hero outside
            // that group can always change.
            int32_t front = 0;
            for (int32_t i = 0; i < TOrvBattleScene::PartySize(); ++i)
                if (TOrvgPlayerItem* m = TOrvBattleScene::Member(i); m && m->Row == m->Facing) ++front;
            if (front < 2 && hero->Row == hero->Facing) {
                PlaySystemSound(4);
            } else {
                accept();
                a.Kind = TOrvgUnitActItem::akBasic;
                a.BasicKind = 8;
                SetCursorVisible(false);
                confirmed = true;
            }
        }
        // The status window is rebuilt after the choice. Setup puts it at x 76, so the layouts
        // other than 0 move it back to the left edge.
        if (layout == 1) scene.statusWindow.Close();
        scene.statusWindow.Setup();
        if (layout != 0)
            scene.statusWindow.x = 0;
        else {
            // Setup lists the living enemies again and makes the list active, so its cursor is
            // hidden afterwards.
            scene.monsterWindow.Setup();
            scene.monsterWindow.SetCursorVisible(false);
        }
    } else if (Pressed(mbCancel) && layout != 0) {
        PlaySystemSound(3);
        if (layout == 2)
            Close();
        else
            SetCursorVisible(false);
        // The hero keeps the queue slot, so the status window can offer the same hero again.
        scene.SetInputState(1);
        return;
    }
    // Finds the hero's slot again by id, because the queue may have changed while a target, item
    // or skill was being chosen.
    const int32_t n = std::min(TOrvBattleScene::PartySize(), 4);
    int32_t found = -1;
    for (int32_t s = 0; s < n; ++s)
        if (TOrvgPlayerItem* m = TOrvBattleScene::Member(scene.readyQueue[s]); m && m->id == hero->id)
            found = s;
    if (found < 0) {
        // The hero is gone from the queue, so no action is stored and the queue is tidied. The
        // index stays put after a removal because the next entry moves into that slot. With three
        // members, {-1, 2, 5, -1} becomes {2, 5, -1, -1} and then {2, -1, -1, -1}.
        for (int32_t s = 0; s < 4;)
            if (scene.readyQueue[s] >= TOrvBattleScene::PartySize() ||
                (scene.readyQueue[s] < 0 && s < 3 && scene.readyQueue[s + 1] >= 0))
                scene.RemoveReadySlot(s);
            else
                ++s;
        if (scene.readyQueue[0] >= 0) scene.actingHero = TOrvBattleScene::Member(scene.readyQueue[0]);
        scene.ResumeGauges();
    } else if (!confirmed) {
        // Reached when a choice was not confirmed, and also on frames without a button press. The
        // same hero's input begins again, and the window needs activating because accept may have
        // turned it off.
        scene.BeginHeroInput(scene.readyQueue[found]);
        SetActive(true);
    } else {
        // The target and hero are noted before the action is queued. QueueHeroAction takes a party
        // index, so the slot is looked up in readyQueue.
        scene.lastTargetSide = a.TargetSide;
        scene.lastTargetIndex = a.TargetIndex;
        scene.lastActingHeroId = hero->id;
        hero->CurrentCommand = c;
        scene.QueueHeroAction(scene.readyQueue[found]);
        scene.ResumeGauges();
    }
}
