/*
 * Runs the enemy side of a battle: it builds a troop from the database, places it, and then
 * animates and draws each enemy. SetupTroop comes first, as it loads the pictures whose sizes
 * decide the positions. After that each UpdateBattle call advances the enemies' timers and the
 * animation played on them, and DrawBattler turns those timers into opacity, zoom and offsets.
 * Stats are read from the database through MonsterId instead of being copied.
 */
#include "state/OGD_Monster.h"

#include <algorithm>
#include <cmath>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "engine/Cantrel.h"
#include "engine/GR_Animation.h"
#include "engine/RuntimeData.h"
#include "engine/SorvikSheet.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"

TOrvgMonster* EnemyTroop = nullptr;

namespace {

std::unique_ptr<TSorvikSheet> NewPicture() {
    auto sheet = std::make_unique<TSorvikSheet>();
    sheet->Transparent = true;
    sheet->AutoSize = true;
    return sheet;
}

void ApplyScreenTone(TSorvikSheet& sheet) {
    if (!GameScreen) return;
    GameScreen->ApplyToneTo(sheet.SecondControl);
}

} // namespace

// An enemy

TOrvgMonsterItem::TOrvgMonsterItem(int32_t id)
    : TOrvgUnitItem(id), Picture(NewPicture()), MirroredPicture(NewPicture()) {
    // Clear frees the pixels of both pictures, so they have to exist already; the initializer list
    // above sees to that.
    TOrvgMonsterItem::Clear();
}

TOrvgMonsterItem::~TOrvgMonsterItem() = default;

void TOrvgMonsterItem::Clear() {
    TOrvgUnitItem::Clear();
    MonsterId = 0;
    Hp = Sp = 0;
    Picture->FreePixels();
    MirroredPicture->FreePixels();
    FlashRed = FlashGreen = FlashBlue = 100;
    FlashStrength = 0;
    FlashFrames = 0;
    BlinkTimer = 0;
    JobOverride = 0;
    Gauge = 0;
    // A random start keeps several floating enemies from bobbing in step.
    AnimCounter = Random(64);
}

const TOrvMonsterItem& TOrvgMonsterItem::Db() const {
    // Looked up anew at each call, so changing MonsterId alone switches every stat, rank and
    // reward read through it.
    return DbMonsters->ById(MonsterId);
}

void TOrvgMonsterItem::LoadPictures() {
    const TOrvMonsterItem& db = Db();
    std::string path = FindAssetFile(db.graphic, "Monster", ImageExtensions);
    // Both sheets get the same picture and hue and one is then mirrored, so turning an enemy
    // around later only means choosing the other sheet.
    for (TSorvikSheet* sheet : {Picture.get(), MirroredPicture.get()}) {
        sheet->FreePixels();
        sheet->LoadFromFile(path, false);
        sheet->RotateHue(db.hue);
    }
    MirroredPicture->Mirror();
}

void TOrvgMonsterItem::Setup(int32_t monsterId) {
    Clear();
    // Set after Clear, which zeroes it, and before the maximum values and pictures, which are
    // found through it.
    MonsterId = monsterId;
    Hp = GetMaxHp();
    Sp = GetMaxSp();
    LoadPictures();
}

void TOrvgMonsterItem::TransformTo(int32_t monsterId) {
    const TOrvMonsterItem& next = DbMonsters->ById(monsterId);
    MonsterId = monsterId;
    // Hp and Sp are capped, not refilled: 80 Hp becomes 50 under a new maximum of 50, while 30
    // stays 30. As Clear is not called, position, gauge and running timers carry over.
    Hp = std::min(Hp, next.maxHp);
    Sp = std::min(Sp, next.maxSp);
    LoadPictures();
    StartFlash(31, 31, 31, 31, 20);
}

std::string TOrvgMonsterItem::GetName() {
    return Db().name;
}
int32_t TOrvgMonsterItem::GetMaxHp() {
    return Db().maxHp;
}
int32_t TOrvgMonsterItem::GetMaxSp() {
    return Db().maxSp;
}
int32_t TOrvgMonsterItem::GetBaseAttack() {
    return Db().attack;
}
int32_t TOrvgMonsterItem::GetBaseDefense() {
    return Db().defence;
}
int32_t TOrvgMonsterItem::GetBaseSpirit() {
    return Db().spirit;
}
int32_t TOrvgMonsterItem::GetBaseAgility() {
    return Db().agility;
}
int32_t TOrvgMonsterItem::GetBaseAttributeRank(int32_t attribute) {
    return Db().GetAttributeRank(attribute);
}
int32_t TOrvgMonsterItem::GetConditionRank(int32_t condition) {
    return Db().GetConditionRank(condition);
}
double TOrvgMonsterItem::GetCriticalRate() {
    return Db().GetCriticalChance();
}
int32_t TOrvgMonsterItem::GetHitRate() {
    return Db().GetHitRate();
}

int32_t TOrvgMonsterItem::GetExp() {
    return Db().experience;
}
int32_t TOrvgMonsterItem::GetGold() {
    return Db().money;
}
int32_t TOrvgMonsterItem::GetDropItem() {
    return Db().dropItem;
}
int32_t TOrvgMonsterItem::GetDropRate() {
    return Db().dropChance;
}

int32_t TOrvgMonsterItem::GetDrawOrderKey() const {
    // Sorts by the picture's lower edge, Y being its middle: Y = 100 with a height of 60 gives
    // 130. An escaping enemy gets 1130 and so sorts after those standing nearby.
    int64_t key = static_cast<int64_t>(Y) + Picture->Height() / 2 + (EscapeTimer > 0 ? 1000 : 0);
    return static_cast<int32_t>(std::clamp<int64_t>(key, INT32_MIN, INT32_MAX));
}

void TOrvgMonsterItem::UpdateBattle() {
    UpdateFlashAndShake();
    if (BlinkTimer > 0) --BlinkTimer;
    if (DeathTimer > 0) --DeathTimer;
    if (EscapeTimer > 0) --EscapeTimer;
    // Drops by 4 a call and can end below zero, so a running popup must be tested with > 0.
    if (PopupTimer > 0) PopupTimer -= 4;
    // Only its remainder by 256 is used; wrapping keeps it from overflowing in a long battle.
    AnimCounter = static_cast<int32_t>((static_cast<int64_t>(AnimCounter) + 1) & 0x7fffffff);
}

void TOrvgMonsterItem::DrawBattler(TSorvikBoard& board) {
    // A defeated enemy is still drawn until its death timer runs out, which gives the fade below
    // its time.
    if (Hp == 0 && DeathTimer == 0) return;
    // While blinking, the enemy is hidden for five counts out of ten: 9 to 5 hide it and 4 to 0
    // show it. A timer at rest is 0 and therefore visible.
    if (BlinkTimer % 10 >= 5) return;
    const TOrvMonsterItem& db = Db();

    int32_t opacity = 255;
    // Opacity holds steady until the timer falls to the fade length and then sinks by 7 a frame:
    // with 10 frames left it is 70. Escaping works alike in steps of 12, but death takes
    // precedence.
    if (DeathTimer > 0)
        opacity = std::min(DeathTimer, kDeathFadeFrames) * 7;
    else if (EscapeTimer > 0)
        opacity = std::min(EscapeTimer, kEscapeFadeFrames) * 12;
    // Scales whatever the fade has left: a full 255 becomes 160, and 70 becomes 43.
    if (db.translucent) opacity = opacity * 160 / 255;
    // The strength is limited before the conversion because turning a double outside the integer
    // range into an int is undefined.
    int32_t strength = static_cast<int32_t>(std::nearbyint(std::clamp(FlashStrength, -1e6, 1e6)));
    for (TSorvikSheet* sheet : {Picture.get(), MirroredPicture.get()}) {
        sheet->Opacity = opacity;
        sheet->FirstControl.SetFlash(FlashRed, FlashGreen, FlashBlue, strength, true);
        ApplyScreenTone(*sheet);
    }

    // An escaping enemy grows as it fades: once the limited timer is down to 10 the zoom is 1.5,
    // and it nears 2 at the end.
    double zoom = EscapeTimer > 0 ? 1 + (20 - std::min(EscapeTimer, kEscapeFadeFrames)) / 20.0 : 1.0;
    // The remainder makes the bobbing repeat every 256 updates; the offset is cut toward zero to
    // whole pixels.
    int32_t bob = db.floats ? static_cast<int32_t>(std::trunc(Sin256(AnimCounter % 256) * 4)) : 0;
    int32_t shakeX = GameScreen ? GameScreen->ShakeX : 0;
    int32_t shakeY = GameScreen ? GameScreen->ShakeY : 0;
    TSorvikSheet& picture = PictureFacing();
    // The shaking of the whole screen and the enemy's own add up. X and Y name the middle of the
    // picture, which is why half its size is passed as the centre below.
    double x = static_cast<double>(shakeX) + X + ShakeOffset;
    double y = static_cast<double>(shakeY) + Y + bob;
    board.ZoomDraw(x, y, picture, picture.GetBounds(), picture.Width() / 2.0, picture.Height() / 2.0, zoom);
}

void TOrvgMonsterItem::DrawAnimationOnEnemy(TSorvikBoard& board, TOrvAnimationGraphic& graphic,
                                            const TOrvAnimationItem& animation, int32_t frame) {
    // Anchors are measured from the resting position, so bobbing and shaking do not move the
    // animation. Any anchor other than top or bottom leaves it at the middle.
    int32_t half = Picture->Height() / 2;
    int32_t y = Y;
    if (animation.anchor == TOrvAnimationItem::anTop)
        y -= half;
    else if (animation.anchor == TOrvAnimationItem::anBottom)
        y += half;
    graphic.DrawFrame(board, X, y, animation.largeCells, frame);
}

// The troop

TOrvgMonster::TOrvgMonster() : AnimGraphic(std::make_unique<TOrvAnimationGraphic>()) {}

TOrvgMonster::~TOrvgMonster() = default;

void TOrvgMonster::Reset() {
    Clear();
    TroopId = 0;
    AnimGraphic->Clear();
    AnimationId = AnimTarget = AnimCounter = 0;
    Playing = false;
}

TOrvgMonsterItem& TOrvgMonster::GetByIndex(int32_t position) const {
    // Takes a list position counted from 0, whereas SetupTroop gives ids from 1: position 0 is the
    // enemy with id 1.
    return CheckedItem(Items(position), msg::MonsterMissing);
}

// Works in two passes, because placement needs the number of enemies present, known only after the
// first. The condition may be changed on the way, so the caller must go on with the returned one.
int32_t TOrvgMonster::SetupTroop(int32_t groupId, int32_t condition, int32_t formation, int32_t terrain,
                                 bool firstStrike) {
    Clear();
    TroopId = groupId;
    const TOrvMonGroupItem& group = DbMonsterGroups->ById(groupId);
    const int32_t members = group.members.Count();
    int32_t present = 0;
    for (int32_t i = 0; i < members; ++i) {
        const TOrvMonGroupMonsterItem* member = group.members.Items(i);
        TOrvgMonsterItem* enemy = GetOrCreate(i + 1);
        enemy->Setup(member->monsterId);
        enemy->Present = !member->hidden;
        // Testing present > 0 means that the first enemy not hidden always appears, so random
        // absence cannot empty the troop. For later ones a draw of 9 or more leaves them out.
        if (enemy->Present && group.randomPresence && present > 0) enemy->Present = Random(15) < 9;
        if (enemy->Present) ++present;
    }

    const bool autoPlaced = DbBattleSettings->placement != 0;
    const int32_t partySize = GamePartyInfo ? GamePartyInfo->GetMemberCount() : 0;
    // Conditions 3 and 4 need automatic placement and at least two on the side they concern: the
    // party for 3, the enemies present for 4. Otherwise they fall back to 1 and 2, which start
    // with the same gauges.
    if (condition == 3 && (!autoPlaced || partySize < 2)) condition = 1;
    if (condition == 4 && (!autoPlaced || present < 2)) condition = 2;

    // Counts only the enemies present so far, so absent ones leave no gap in the formation.
    int32_t k = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        TOrvgMonsterItem& enemy = *Items(i);
        const TOrvMonGroupMonsterItem& member = *group.members.Items(i);
        const int32_t h = enemy.Picture->Height(), w = enemy.Picture->Width();
        // The group's own coordinates serve only for conditions 0 to 2. Condition 2 mirrors them
        // across a width of 320, so x = 100 becomes 220.
        if (group.autoPlacement == 0 && condition < 3) {
            enemy.X =
                condition == 2
                    ? static_cast<int32_t>(std::clamp<int64_t>(320 - int64_t{member.x}, INT32_MIN, INT32_MAX))
                    : member.x;
            enemy.Y = member.y;
        } else {
            // An absent enemy gets a position too, spaced as for the full group, so it has a place
            // if it appears later.
            int32_t n = enemy.Present ? present : members;
            enemy.X = DbBattleSettings->GetBattlerScreenX(condition, formation, terrain, n, k, w / 2);
            enemy.Y = DbBattleSettings->GetBattlerScreenY(condition, formation, terrain, n, k) - h / 2;
        }
        // For a picture taller than the screen the top limit wins.
        enemy.Y = std::max(std::min(enemy.Y, 230 - h / 2), h / 2);
        enemy.Facing = TOrvBattle::GetPositionC(condition, k);
        if (!enemy.Present) {
            enemy.Gauge = 0;
            continue;
        }
        // Conditions 1 and 3 start the enemies with empty gauges, 2 and 4 with full ones. In
        // condition 0 they start half full, or empty when firstStrike is set.
        switch (condition) {
        case 1:
        case 3:
            enemy.Gauge = 0;
            break;
        case 2:
        case 4:
            enemy.Gauge = AtbGaugeMax;
            break;
        case 0:
            enemy.Gauge = firstStrike ? 0 : AtbGaugeMax / 2;
            break;
        default:
            enemy.Gauge = AtbGaugeMax / 2;
            break;
        }
        ++k;
    }
    return condition;
}

void TOrvgMonster::UpdateFacing(int32_t condition) {
    // Counted afresh because enemies may have appeared since the setup, which shifts the places of
    // those after them.
    int32_t k = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        TOrvgMonsterItem& enemy = *Items(i);
        enemy.Facing = TOrvBattle::GetPositionD(condition, k);
        if (enemy.Present) ++k;
    }
}

void TOrvgMonster::StartAnimation(int32_t animation, int32_t mirror, int32_t target) {
    AnimationId = animation;
    AnimTarget = target;
    AnimCounter = 0;
    if (animation > 0)
        AnimGraphic->SetAnimation(&DbAnimations->ById(animation), mirror, target == -2);
    else
        AnimGraphic->Clear();
    // Set even without an animation, so that UpdateBattle still plays the attack sound and waits
    // its fixed time.
    Playing = true;
}

void TOrvgMonster::UpdateBattle() {
    // The enemies' own timers run on every call, whether or not an animation is playing.
    for (int32_t i = 0; i < Count(); ++i)
        Items(i)->UpdateBattle();
    if (!Playing) return;
    ++AnimCounter;
    if (AnimationId <= 0) {
        // Without an animation the enemy's attack only sounds.
        if (AnimCounter == 1 && GameSystem) TOrvgSystem::PlaySound(GameSystem->GetSystemSound(7));
        if (AnimCounter >= kNoAnimationFrames) Playing = false;
        return;
    }
    // Checked before any frame is read, so the lookups below stay within the animation.
    if (AnimCounter >= BattleAnimationLength(*AnimGraphic, AnimTarget == -2)) {
        Playing = false;
        return;
    }
    // An animation frame lasts two updates. The counter is already 1 on the first call, so 1 gives
    // frame 0, and 2 and 3 give frame 1.
    int32_t n = AnimCounter / 2;
    if (GameScreen) GameScreen->FlashOnce(AnimGraphic->GetScreenFlash(n));
    TAnimationFlash flash = AnimGraphic->GetTargetFlash(n);
    uint16_t shake = AnimGraphic->GetShake(n);
    for (int32_t i = 0; i < Count(); ++i) {
        // -1 reaches every enemy and 0 or more only the one at that position. -2 matches none,
        // leaving just the screen effects and sounds.
        if (AnimTarget != -1 && AnimTarget != i) continue;
        TOrvgMonsterItem& enemy = *Items(i);
        enemy.StartFlash(flash.red, flash.green, flash.blue, flash.strength, 0);
        // Shake 1 moves the targeted enemies, while 2 moves the whole screen once, below the loop.
        if (shake == 1) enemy.StartShake(3, 4, 30);
    }
    if (shake == 2 && GameScreen) GameScreen->StartShake(3, 4, 30, TOrvgScreen::fmOnce);
    // Only odd counts play sounds, so each frame sounds once although it lasts two updates: 1
    // plays frame 0 and 3 plays frame 1.
    if (AnimCounter % 2 == 1) PlayAnimationFrameSound(*AnimGraphic, n);
}

int32_t TOrvgMonster::GetAverageAgility() {
    // An empty troop returns before the division by its size.
    if (Count() == 0) return 1;
    // Hidden and defeated enemies count too. Agilities of 10, 15, 20 and 8 sum to 53 and give 13,
    // as the division drops the rest.
    int64_t sum = 0;
    for (int32_t i = 0; i < Count(); ++i)
        sum += Items(i)->GetAgility();
    // A halved agility of 1 is 0: the average still stays at least 1.
    return std::max<int32_t>(1, static_cast<int32_t>(sum / Count()));
}

int32_t TOrvgMonster::CountAlive() const {
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->IsAlive()) ++n;
    return n;
}

void TOrvgMonster::ResetTurnCounts() {
    // Covers the whole list, so an enemy that appears later starts from zero as well.
    for (int32_t i = 0; i < Count(); ++i)
        Items(i)->TurnCount = 0;
}
