/*
 * Runs a hero's picture in battle: it loads the pose, weapon and missile strips, steps the current
 * action through its states and draws the result. PrepareBattleSprite comes first, then
 * UpdateBattleSprite advances the counters and BattleState, and DrawBattleSprite reads them. An
 * action enters at state 12 (walk to the target), strikes in 1, 2 or 5, walks home in 4 or 13 and
 * settles through 15. Walking, missile flight, the wait between strikes and the frame choice share
 * AnimCounter, so a step that ends sets it for the next one. Drawing also picks the pose animation
 * whose length times the following updates.
 */
#include "state/OGD_HeroSprite.h"

#include <algorithm>
#include <cmath>

#include "database/DataBaseObj.h"
#include "engine/Cantrel.h"
#include "engine/RuntimeData.h"
#include "state/OGD_Monster.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_Screen.h"

// Calls into the battle that are installed from outside. Each is tested before use here, so an
// unset one is skipped: without escapeAllowed the hero does not run, without victory the battle
// counts as not won.
TOrvgBattleLinks BattleLinks;

namespace {

// Frames are square and lie side by side, so a pose strip is 144 by 48 pixels and a weapon strip
// 192 by 64.
constexpr int32_t kPoseSize = 48;
constexpr int32_t kWeaponSize = 64;
constexpr int32_t kFrames = 3;

// Saturates instead of wrapping, so positions and products computed in 64 bits stay ordered when
// they are stored back in 32.
int32_t ClampWide(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t ShakeX() {
    return GameScreen ? GameScreen->ShakeX : 0;
}
int32_t ShakeY() {
    return GameScreen ? GameScreen->ShakeY : 0;
}

// The sheet, created at its size, transparent, holding the strip at row of the file.
void LoadStrip(std::unique_ptr<TSorvikSheet>& sheet, int32_t width, int32_t height, const std::string& file,
               const char* folder, int32_t row) {
    if (!sheet) sheet = std::make_unique<TSorvikSheet>();
    sheet->SetSize(width, height);
    sheet->Transparent = true;
    // Row n of the file starts n strip heights down: row 3 of a 48 pixel strip is read from y 144.
    sheet->LoadFromFileAt(FindAssetFile(file, folder, ImageExtensions), 0,
                          ClampWide(static_cast<int64_t>(row) * height), false);
}

// dst becomes src with each frame of frameWidth mirrored in place.
void MirrorFrames(std::unique_ptr<TSorvikSheet>& dst, const TSorvikSheet& src, int32_t frameWidth) {
    if (!dst) dst = std::make_unique<TSorvikSheet>();
    dst->SetSize(src.Width(), src.Height());
    dst->Transparent = true;
    // Pixels are palette indices, so the mirrored copy shows the right colours only with the
    // source's palette.
    std::copy(src.Palette(), src.Palette() + 256, dst->Palette());
    dst->UpdatePalette();
    for (int32_t y = 0; y < src.Height(); ++y) {
        const uint8_t* from = src.GetScanLine(y);
        uint8_t* to = dst->GetScanLine(y);
        // Each frame is reversed within its own columns, which keeps the frame order: frame 1
        // stays at 48 to 95, and one source rectangle serves both facings. Columns beyond the last
        // whole frame are not written.
        for (int32_t left = 0; left + frameWidth <= src.Width(); left += frameWidth)
            std::reverse_copy(from + left, from + left + frameWidth, to + left);
    }
}

void ApplyFlashAndTone(TSorvikSheet& sheet, const TOrvgUnitItem& unit) {
    // The strength is bounded before rounding because converting a double outside the int32_t
    // range is undefined.
    sheet.FirstControl.SetFlash(
        unit.FlashRed, unit.FlashGreen, unit.FlashBlue,
        static_cast<int32_t>(std::nearbyint(std::clamp(unit.FlashStrength, -1e6, 1e6))), true);
    if (!GameScreen) return;
    GameScreen->ApplyToneTo(sheet.SecondControl);
}

// How the weapon striking shows itself.
enum class WeaponShow { None, Animation, Strip };

// Kind 1 shows an animation even without a weapon graphic; other nonzero kinds need a graphic
// index of 0 or more. Kind 0 with a graphic uses the strip, and everything else shows no weapon.
WeaponShow ShowOf(const TOrvCBADataItem* motion) {
    if (!motion) return WeaponShow::None;
    if (motion->motionKind == 1 || (motion->motionKind != 0 && motion->weaponGraphic >= 0))
        return WeaponShow::Animation;
    if (motion->motionKind == 0 && motion->weaponGraphic >= 0) return WeaponShow::Strip;
    return WeaponShow::None;
}

// The sprite shows what the database lacks as nothing rather than ending the battle.
const TOrvBattleMyCharacterItem* PoseOf(const TOrvAnimation2Item* set, int32_t pose) {
    return set ? static_cast<const TCatalogOf<TOrvBattleMyCharacterItem>&>(set->poses).Items(pose) : nullptr;
}

const TOrvCBAWeaponItem* WeaponGraphicOf(const TOrvAnimation2Item& set, int32_t n) {
    return static_cast<const TCatalogOf<TOrvCBAWeaponItem>&>(set.weapons).Items(n);
}

bool StrikingState(uint8_t state) {
    return state == 1 || state == 2;
}

} // namespace

// Returns the sprite fields to their resting values. PoseGraphic must already exist, as it is used
// without a test.
void TOrvgPlayerItem::ClearBattleSprite() {
    RepeatCounter = PoseAnimCounter = TotalRepeats = 0;
    std::fill(std::begin(MissileX), std::end(MissileX), 0);
    std::fill(std::begin(MissileY), std::end(MissileY), 0);
    Movement = AfterImages = RepeatSetting = 0;
    Ranged = false;
    MissileArc = MissileMode = MissileSpeed = WeaponSlotInUse = 0;
    PoseGraphic->Clear();
    PoseAnimationId = 0;
    AutoBattleNow = false;
    // Must stay above 0, since MoveMissile divides by it and does nothing otherwise.
    // SelectAttackWeapon replaces it with 40, 80 or 120.
    MissileTicks = 20;
    RepeatCommand = 0;
    RepeatCount = 1;
}

// Null for a slot other than 0 and 1, for an empty slot (id 0), for an unknown item and for
// equipment that is not a weapon, so callers need only one test.
const TOrvItemItem* TOrvgPlayerItem::WeaponInSlot(int32_t slot) const {
    if (slot < 0 || slot > 1 || Equipment[slot] == 0) return nullptr;
    const TOrvItemItem* item = DbItems->Find(Equipment[slot]);
    return item && item->IsWeapon() ? item : nullptr;
}

// A weapon keeps a motion record per hero, looked up by this hero's id; null means the weapon has
// none for this hero.
const TOrvCBADataItem* TOrvgPlayerItem::MotionInSlot(int32_t slot) const {
    const TOrvItemItem* weapon = WeaponInSlot(slot);
    return weapon ? weapon->motions.Find(id) : nullptr;
}

const TOrvAnimation2Item* TOrvgPlayerItem::BattleSet() {
    return DbBattleCharacters->Find(GetBattlerAnimationId());
}

// Does its work once and then returns early for as long as SpritePrepared stays set.
void TOrvgPlayerItem::PrepareBattleSprite() {
    if (SpritePrepared) return;
    ActionProgress = 0;
    // Matches no real state, so the first SetBattleAnimation sees a change and starts from a
    // cleared animation.
    PoseAnimState = kNoPoseAnimState;
    PopupTimer = 0;
    AutoBattleNow = (BattleLinks.autoMode && BattleLinks.autoMode()) || AutoBattle;
    // Equal rows keep the first update from shifting the hero by 24 pixels.
    RequestedRow = Row;
    LoadBattleGraphics();
    SpritePrepared = true;
}

// Fills the pose sheets first and then the weapon sheets, with a mirrored partner beside each
// strip loaded.
void TOrvgPlayerItem::LoadBattleGraphics() {
    ApplyEquipmentConditions();
    const TOrvAnimation2Item* set = BattleSet();
    for (int i = 0; i < TOrvAnimation2Item::kPoses; ++i) {
        const TOrvBattleMyCharacterItem* pose = PoseOf(set, i);
        LoadStrip(PoseSheets[i], kPoseSize * kFrames, kPoseSize, pose ? pose->fileName.Str() : std::string(),
                  "BattleCharSet", pose ? pose->row : 0);
        // Mirrored poses sit 32 places after the plain ones; DrawAfterImages relies on the same
        // offset.
        MirrorFrames(PoseSheets[i + 32], *PoseSheets[i], kPoseSize);
    }
    // Weapon strips are loaded only for slots that have one, so the old pixels go first; otherwise
    // a weapon taken off would still be drawn.
    for (std::unique_ptr<TSorvikSheet>& sheet : WeaponSheets)
        if (sheet) sheet->FreePixels();
    for (int slot = 0; slot < 2 && set; ++slot) {
        const TOrvCBADataItem* motion = MotionInSlot(slot);
        // Each slot owns four sheets: weapon, mirrored weapon, missile, mirrored missile. The
        // mirrored missile of slot 1 is therefore sheet 7, the index DrawMissile computes.
        std::unique_ptr<TSorvikSheet>* sheets = &WeaponSheets[slot * 4];
        if (!motion || motion->weaponGraphic < 0) continue;
        if (const TOrvCBAWeaponItem* graphic = WeaponGraphicOf(*set, motion->weaponGraphic)) {
            LoadStrip(sheets[0], kWeaponSize * kFrames, kWeaponSize, graphic->fileName, "BattleWeapon",
                      graphic->row);
            MirrorFrames(sheets[1], *sheets[0], kWeaponSize);
        }
        if (!motion->ranged) continue;
        if (const TOrvCBAWeaponItem* missile = WeaponGraphicOf(*set, motion->missileGraphic)) {
            LoadStrip(sheets[2], kWeaponSize * kFrames, kWeaponSize, missile->fileName, "BattleWeapon",
                      missile->row);
            MirrorFrames(sheets[3], *sheets[2], kWeaponSize);
        }
    }
}

// Sets the strike fields from the weapon in the slot and, for slot 0, tells whether the attack
// begins there. That is so with a weapon in slot 0 or with none in either slot (bare hands); with
// a weapon only in slot 1 it is false and StartSequence turns to slot 1.
bool TOrvgPlayerItem::SelectAttackWeapon(int32_t slot) {
    WeaponSlotInUse = slot;
    RepeatSetting = MissileArc = MissileMode = 0;
    Ranged = false;
    bool result = slot == 1;
    if (const TOrvItemItem* weapon = WeaponInSlot(slot)) {
        if (const TOrvCBADataItem* motion = weapon->motions.Find(id)) {
            Ranged = motion->ranged;
            MissileSpeed = motion->missileSpeed;
            RepeatSetting = motion->repeats;
        }
        MissileArc = weapon->missileArc;
        MissileMode = weapon->missileMode;
        // Modes 1 and 2 aim at the whole troop, so a ranged weapon that does not attack all falls
        // back to the single target of mode 0.
        if (Ranged && (MissileMode == 1 || MissileMode == 2) && !weapon->attacksAll) MissileMode = 0;
        result = slot == 0;
    } else if (slot == 0) {
        result = WeaponInSlot(1) == nullptr;
    }
    // Speeds 0, 1 and 2 give flights of 40, 80 and 120 ticks; another speed leaves the former
    // duration.
    if (MissileSpeed >= 0 && MissileSpeed <= 2) MissileTicks = 40 * (MissileSpeed + 1);
    return result;
}

// Falls from the first weapon to the second, if the hero uses two, and then to the unarmed
// animation.
int32_t TOrvgPlayerItem::GetWeaponAnimationId() {
    if (const TOrvItemItem* first = WeaponInSlot(0)) return first->animationId;
    if (const TOrvItemItem* second = TwoWeapons ? WeaponInSlot(1) : nullptr) return second->animationId;
    return Db().unarmedAnimation;
}

// Nonzero only with weapons in both slots. A lone second weapon is already the answer of
// GetWeaponAnimationId, and so gets no extra round in SecondWeaponOrReturn.
int32_t TOrvgPlayerItem::GetSecondWeaponAnimationId() {
    const TOrvItemItem* second = TwoWeapons && WeaponInSlot(0) ? WeaponInSlot(1) : nullptr;
    return second ? second->animationId : 0;
}

// An id of 0 or less plays nothing, so callers can pass a missing animation. Sides 1 and 3 name
// one target by index, 2 and 4 pass -1 for the whole group, and other sides pass -2 to the party's
// roster.
void TOrvgPlayerItem::PlayActionAnimation(int32_t animation) {
    if (animation <= 0) return;
    switch (Action->TargetSide) {
    case 1:
        if (HeroRoster) HeroRoster->StartAnimation(animation, Facing, Action->TargetIndex);
        break;
    case 2:
        if (HeroRoster) HeroRoster->StartAnimation(animation, Facing, -1);
        break;
    case 3:
        if (EnemyTroop) EnemyTroop->StartAnimation(animation, Facing, Action->TargetIndex);
        break;
    case 4:
        if (EnemyTroop) EnemyTroop->StartAnimation(animation, Facing, -1);
        break;
    default:
        if (HeroRoster) HeroRoster->StartAnimation(animation, Facing, -2);
        break;
    }
}

// Applies one strike: the skill when ActingKind is 1, otherwise an attack on each target of the
// side. Battle events run afterwards even when no target was found.
void TOrvgPlayerItem::DeliverActionHit() {
    if (ActingKind == 1) {
        // An item that performs its skill is paid for by the item's use.
        if (Action->Kind != TOrvgUnitActItem::akItem)
            DamageSp(GetSkillSpCost(*this, DbSkills->ById(Action->SkillId)));
        if (BattleLinks.applySkill) BattleLinks.applySkill(*this);
    } else if (BattleLinks.attackTarget) {
        auto hit = [this](TOrvgUnitItem* target) {
            if (target) BattleLinks.attackTarget(*this, *target);
        };
        const int32_t partySize = GamePartyInfo ? GamePartyInfo->GetMemberCount() : 0;
        const int32_t troopSize = EnemyTroop ? EnemyTroop->Count() : 0;
        switch (Action->TargetSide) {
        case 1:
            hit(GamePartyInfo ? GamePartyInfo->GetMember(Action->TargetIndex) : nullptr);
            break;
        case 2:
            for (int32_t k = 0; k < partySize; ++k)
                hit(GamePartyInfo->GetMember(k));
            break;
        case 3:
            hit(EnemyTroop ? EnemyTroop->EnemyAt(Action->TargetIndex) : nullptr);
            break;
        case 4:
            for (int32_t k = 0; k < troopSize; ++k)
                hit(EnemyTroop->EnemyAt(k));
            break;
        default:
            break;
        }
    }
    if (BattleLinks.runBattleEvents) BattleLinks.runBattleEvents(*this, 2);
}

// The -1 entries belong to states 1, 2, 5 and 9, which the switch answers itself. The result
// always lies within the pose set, so it can index PoseSheets directly.
int32_t TOrvgPlayerItem::CurrentPose() {
    static constexpr int32_t kPoses[18] = {0, -1, -1, 1, 8, -1, 11, 4, 5, -1, 7, 0, 8, 9, 10, 0, 9, 0};
    int32_t pose = 0;
    switch (BattleState) {
    case 1:
        // The two striking poses swap with the facing, here and in state 2, because a mirrored
        // picture swaps the hero's hands.
        pose = Facing == 0 ? 1 : 2;
        break;
    case 2:
        pose = Facing == 0 ? 2 : 1;
        break;
    case 5: {
        const TOrvSkillItem* skill = DbSkills->Find(Action->SkillId);
        const TOrvCBADataItem* motion = skill ? skill->motions.Find(id) : nullptr;
        pose = motion ? motion->pose : 3;
        break;
    }
    case 9: {
        const TOrvStatusItem* top = DbConditions->Find(GetTopConditionId());
        pose = top ? top->battlePose : 0;
        break;
    }
    default:
        pose = BattleState < 18 ? kPoses[BattleState] : 0;
        break;
    }
    // Poses from the database outside the set stand still.
    return pose >= 0 && pose < TOrvAnimation2Item::kPoses ? pose : 0;
}

const TOrvAnimationItem* TOrvgPlayerItem::PoseAnimationRecord() {
    return PoseAnimationId > 0 ? PoseGraphic->Animation() : nullptr;
}

int32_t TOrvgPlayerItem::PoseAnimationFrames() {
    const TOrvAnimationItem* animation = PoseAnimationRecord();
    return animation ? animation->FrameCount() : 0;
}

// For an animated pose the answer depends on PoseAnimationId, which is set while drawing; until
// then the pose is timed as a still one.
bool TOrvgPlayerItem::UsesAnimationPose() {
    const TOrvBattleMyCharacterItem* pose = PoseOf(BattleSet(), CurrentPose());
    if (pose && pose->kind != 0) return PoseAnimationId != 0;
    if (!StrikingState(BattleState)) return false;
    return ShowOf(MotionInSlot(BattleState == 1 ? 0 : 1)) == WeaponShow::Animation;
}

// An animation of 10 frames ends at counter 18, as each frame takes two ticks. A still pose ends
// at AnimCounter 60, which is 30 updates. The reset lets the following state begin at its first
// frame.
bool TOrvgPlayerItem::PoseFinished() {
    bool finished =
        UsesAnimationPose() ? PoseAnimCounter >= 2 * PoseAnimationFrames() - 2 : AnimCounter >= 60;
    if (finished) AnimCounter = 0;
    return finished;
}

// Called on each draw, yet restarts the animation only when the state or the id changes. Dropping
// the id on a new state makes the same animation play from its start again.
void TOrvgPlayerItem::SetBattleAnimation(int32_t animation, int32_t mirror) {
    if (BattleState != PoseAnimState) {
        PoseAnimState = BattleState;
        PoseAnimationId = 0;
        PoseGraphic->Clear();
    }
    if (animation != PoseAnimationId) {
        PoseAnimationId = animation;
        PoseAnimCounter = 0;
        if (animation == 0) {
            PoseGraphic->Clear();
            return;
        }
        PoseGraphic->SetAnimation(&DbAnimations->ById(animation), mirror, false);
    } else if (animation != 0 && PoseGraphic->Mirror() != mirror) {
        // Only the facing changed, so the counter is kept and the animation goes on from the same
        // cell.
        PoseGraphic->SetAnimation(PoseGraphic->Animation(), mirror, false);
    }
}

void TOrvgPlayerItem::RunAwayStep() {
    if (BattleLinks.escapeAllowed && BattleLinks.escapeAllowed()) X += Facing == 0 ? 6 : -6;
}

// Moves from home to the target while AnimCounter runs to 25 and returns true once past it. From X
// 200 to 100, tick 10 gives 200 - 100 * 10 / 25 = 160.
bool TOrvgPlayerItem::WalkToTarget() {
    const int32_t t = AnimCounter;
    // Movement 2 jumps: the angle runs from 0 to 128, half of a 256 step turn, so the lift rises
    // to 16 pixels midway and falls back to 0.
    const double lift = Movement == 2 ? Sin256(ClampWide(static_cast<int64_t>(t) * 128 / 25)) * 16 : 0;
    if (t < 25) {
        X = ClampWide(HomeX + (static_cast<int64_t>(TargetX) - HomeX) * t / 25);
        Y = ClampWide(HomeY + (static_cast<int64_t>(TargetY) - HomeY) * t / 25 - static_cast<int64_t>(lift));
    } else if (t > 25) {
        X = TargetX;
        Y = TargetY;
        AnimCounter = PoseAnimCounter = 0;
        return true;
    }
    return false;
}

// Uses ticks 25 to 50, the second half of the same clock, so it needs EnterReturn to set the
// counter first. At tick 30, 20/25 of the way is still left.
bool TOrvgPlayerItem::WalkHome() {
    const int32_t t = AnimCounter;
    const double lift = Movement == 2 ? Sin256(ClampWide(static_cast<int64_t>(t) * 128 / 25)) * 16 : 0;
    if (t > 50) {
        X = HomeX;
        Y = HomeY;
        AnimCounter = PoseAnimCounter = 0;
        return true;
    }
    if (t > 25) {
        X = ClampWide(HomeX + (static_cast<int64_t>(TargetX) - HomeX) * (50 - t) / 25);
        // The lift is added here, not subtracted: past tick 25 the angle lies in the second half
        // turn, where the sine is negative, so the hero still rises.
        Y = ClampWide(HomeY + (static_cast<int64_t>(TargetY) - HomeY) * (50 - t) / 25 +
                      static_cast<int64_t>(lift));
    }
    return false;
}

// Places missile i for the current tick; a bad index or duration leaves it where it was. Without
// an arc it goes straight from the hero to the target.
void TOrvgPlayerItem::MoveMissile(int32_t i, int32_t tx, int32_t ty) {
    if (i < 0 || i >= kMissiles || MissileTicks <= 0) return;
    const int64_t t = AnimCounter, T = MissileTicks;
    if (MissileArc == 0) {
        MissileX[i] = ClampWide(X + (static_cast<int64_t>(tx) - X) * t / T);
        MissileY[i] = ClampWide(Y + (static_cast<int64_t>(ty) - Y) * t / T);
        return;
    }
    // The arc takes a whole turn, out and back. With the hero at X 200, the target at 100 on the
    // same height and T 40, the centre is 150 and the radius 50: tick 0 gives 200, and tick 20
    // (angle 127) about 100.
    const int32_t a = ClampWide(t * 255 / T);
    const double dx = static_cast<double>(X) - tx, dy = static_cast<double>(ty) - Y;
    const double r = std::sqrt(dx * dx + dy * dy) * 0.5;
    const int64_t cx = (static_cast<int64_t>(tx) + X) / 2, cy = (static_cast<int64_t>(ty) + Y) / 2;
    const auto across = static_cast<int64_t>(std::trunc(Cos256(a) * r));
    // The side depends on where the target lies, so the flight always starts at the hero's end of
    // the ellipse.
    MissileX[i] = ClampWide(tx < X ? cx + across : cx - across);
    MissileY[i] = ClampWide(cy - static_cast<int64_t>(std::trunc(Sin256(a) * r * 0.5)));
}

// Moves the missiles by MissileMode and returns true when the flight time is over, clearing the
// counters for the next shot.
bool TOrvgPlayerItem::FlyMissile() {
    if (AnimCounter > MissileTicks - 1) {
        AnimCounter = PoseAnimCounter = 0;
        return true;
    }
    const int32_t troop = EnemyTroop ? EnemyTroop->Count() : 0;
    switch (MissileMode) {
    case 0:
    case 3:
        if (TOrvgMonsterItem* enemy = EnemyTroop ? EnemyTroop->EnemyAt(Action->TargetIndex) : nullptr)
            MoveMissile(0, enemy->X, enemy->Y);
        break;
    // One missile flies to the mean position of the enemies present: enemies at X 60 and 100 give
    // 80.
    case 1: {
        int64_t sx = 0, sy = 0, n = 0;
        for (int32_t i = 0; i < troop; ++i) {
            const TOrvgMonsterItem& enemy = *EnemyTroop->EnemyAt(i);
            if (!enemy.Present) continue;
            sx += enemy.X;
            sy += enemy.Y;
            ++n;
        }
        // Avoids a division by zero when no enemy is present.
        n = std::max<int64_t>(n, 1);
        MoveMissile(0, ClampWide(sx / n), ClampWide(sy / n));
        break;
    }
    // One missile for each enemy, up to the kMissiles places available.
    case 2:
        for (int32_t i = 0; i < troop && i < kMissiles; ++i)
            MoveMissile(i, EnemyTroop->EnemyAt(i)->X, EnemyTroop->EnemyAt(i)->Y);
        break;
    default:
        break;
    }
    return false;
}

// Called on each update of a striking state; it delivers a strike when one is due and returns true
// when the last is done. The total is computed anew each time, so the product with the enemy count
// in mode 3 does not build up.
bool TOrvgPlayerItem::AdvanceAttackRepeat() {
    int64_t m = 1;
    if (RepeatCommand == CurrentCommand) {
        const TOrvBattleCMDItem* command = DbBattleSettings->commands.Find(CurrentCommand);
        m = command && command->kind > 2 ? 1 : RepeatCount;
    }
    const bool skill = ActingKind == 1;
    // With m 1, RepeatSetting 2 and a hero who attacks twice, the total is 1 * 3 * 2 = 6. A skill
    // total of 0 still gives one strike, since the end is tested after delivery.
    int64_t total = skill            ? m * RepeatSetting
                    : AttacksTwice() ? m * (static_cast<int64_t>(RepeatSetting) + 1) * 2
                                     : m * (static_cast<int64_t>(RepeatSetting) + 1);
    TotalRepeats = ClampWide(total);

    bool strike = false;
    if (!skill && Ranged) {
        if (MissileMode == 3) {
            const int32_t n = EnemyTroop ? EnemyTroop->Count() : 0;
            // Without enemies there is nothing to shoot at.
            if (n == 0) return true;
            // Mode 3 shoots at the enemies in turn: with 3 enemies and a base of 2 there are 6
            // repeats, and repeat 4 goes to position 1.
            TotalRepeats = ClampWide(static_cast<int64_t>(TotalRepeats) * n);
            const int32_t position = RepeatCounter % n;
            // A dead enemy uses up its repeat without a shot.
            if (!EnemyTroop->EnemyAt(position)->IsAlive()) {
                ++RepeatCounter;
                return RepeatCounter >= TotalRepeats && AnimCounter < 3;
            }
            Action->TargetIndex = position;
        }
        // The end of a ranged attack is seen on the update after the flight, when AnimCounter has
        // gone from 0 to 2. This lets an arcing missile finish its way back after the last hit.
        if (RepeatCounter >= TotalRepeats && AnimCounter < 3) return true;
        if (IsRandomAttackerOfAllies()) {
            AnimCounter = 0;
            strike = true;
        } else {
            const bool flightOver = FlyMissile();
            // A straight missile hits at the end of its flight, an arcing one at its far point
            // halfway. The equality works because the counter runs over even numbers and half the
            // duration is even too: 20, 40 or 60.
            strike = MissileArc == 0 ? flightOver : AnimCounter == MissileTicks / 2;
        }
    } else {
        // Skills and close attacks wait for the pose animation, for 30 updates and for the troop's
        // own animation to end, so that strikes do not overlap.
        const bool poseRun = UsesAnimationPose() ? PoseAnimCounter >= 2 * PoseAnimationFrames() - 2 : true;
        strike = poseRun && AnimCounter >= 60 && !(EnemyTroop && EnemyTroop->Playing);
    }
    if (!strike) return false;

    ++RepeatCounter;
    if (skill) {
        AnimCounter = 0;
        DeliverActionHit();
        return RepeatCounter >= TotalRepeats;
    }
    // StartSequence or SecondWeaponOrReturn has already delivered the first close hit. A total of
    // 3 thus gives that hit, two more here, and the third pass only ends the attack.
    if (!Ranged) {
        AnimCounter = PoseAnimCounter = 0;
        if (RepeatCounter >= TotalRepeats) return true;
    }
    PlayActionAnimation(WeaponSlotInUse == 1 ? GetSecondWeaponAnimationId() : GetWeaponAnimationId());
    DeliverActionHit();
    return false;
}

// Begins the strikes once the hero stands in place. A skill only enters state 5, and its first
// delivery comes from AdvanceAttackRepeat.
void TOrvgPlayerItem::StartSequence() {
    AnimCounter = PoseAnimCounter = RepeatCounter = 0;
    if (ActingKind == 1) {
        BattleState = 5;
        return;
    }
    if (SelectAttackWeapon(0)) {
        BattleState = 1;
    } else {
        SelectAttackWeapon(1);
        BattleState = 2;
    }
    // A close weapon hits at once, whereas a ranged one must wait for its missile.
    if (!Ranged) {
        PlayActionAnimation(GetWeaponAnimationId());
        DeliverActionHit();
    }
}

// WalkHome counts from 25, so the counter has to start there and not at 0.
void TOrvgPlayerItem::EnterReturn(uint8_t state) {
    BattleState = state;
    AnimCounter = 25;
}

// Follows the first weapon's round with one for the second; without it the hero goes home, or
// straight to state 15 when he never left.
void TOrvgPlayerItem::SecondWeaponOrReturn() {
    if (int32_t second = GetSecondWeaponAnimationId(); second > 0) {
        BattleState = 2;
        AnimCounter = RepeatCounter = 0;
        SelectAttackWeapon(1);
        if (!Ranged) {
            PlayActionAnimation(second);
            DeliverActionHit();
        }
        return;
    }
    if (Movement == 0)
        BattleState = 15;
    else
        EnterReturn(13);
}

// One step of the sprite. The counters advance before the state is handled, and the frame is
// chosen last so that it fits the new state.
void TOrvgPlayerItem::UpdateBattleSprite() {
    UpdateFlashAndShake();
    if (PopupTimer > 0) PopupTimer -= 4;
    AnimCounter = ClampWide(static_cast<int64_t>(AnimCounter) + 2);

    if (UsesAnimationPose()) {
        const int32_t frames = PoseAnimationFrames();
        ++PoseAnimCounter;
        // With 10 frames, counter 20 goes back to 19 in the states that hold their last frame and
        // to 0 in those that loop. The held value still satisfies the end test of 18.
        if (frames > 0 && PoseAnimCounter >= 2 * frames) {
            const bool hold = BattleState == 1 || BattleState == 2 || BattleState == 7 || BattleState == 10;
            PoseAnimCounter = hold ? 2 * frames - 1 : 0;
        }
        if (PoseAnimCounter % 2 == 1) PlayAnimationFrameSound(*PoseGraphic, PoseAnimCounter / 2);
    }

    // Victory overrides whatever action was under way, except for a hero whose top condition is 1.
    if (BattleLinks.victory && BattleLinks.victory() && GetTopConditionId() != 1) {
        BattleState = 14;
    } else {
        // A row change shifts the hero by 24 pixels once, as Row then equals RequestedRow. Home
        // moves along, or WalkHome would take him back to the old row.
        if (RequestedRow != Row) {
            int32_t step = RequestedRow > Row ? 24 : -24;
            const int32_t condition = CurrentBattleCondition();
            if (Facing == 1 && condition != 2 && condition != 4) step = -step;
            X = ClampWide(static_cast<int64_t>(X) + step);
            HomeX = X;
            Row = RequestedRow;
        }
        switch (BattleState) {
        case 6:
        case 8:
            if (PoseFinished()) BattleState = 15;
            break;
        case 11:
            BattleState = 15;
            break;
        case 9:
        case 10:
            if (ActionProgress == 2) ActionProgress = 0;
            break;
        case 15:
        case 17:
            ActionProgress = 0;
            // A condition takes precedence over the waiting state 10 of basic action 2; with
            // neither, the hero rests in state 0.
            BattleState = GetTopConditionId() != 0 ? 9 : Action->BasicKind == 2 ? 10 : 0;
            break;
        case 16:
            RunAwayStep();
            break;
        case 12:
            if (Movement == 0 || WalkToTarget()) StartSequence();
            break;
        case 1:
            if (AdvanceAttackRepeat()) SecondWeaponOrReturn();
            break;
        case 2:
            if (AdvanceAttackRepeat()) {
                if (Movement == 0)
                    BattleState = 15;
                else
                    EnterReturn(13);
            }
            break;
        case 5:
            if (AdvanceAttackRepeat()) {
                // States 13 and 4 walk home alike and differ in the pose shown, 9 or 8.
                if (Movement == 0)
                    BattleState = 15;
                else
                    EnterReturn(Movement == 3 ? 13 : 4);
            }
            break;
        case 4:
        case 13:
            if (Movement != 0 && WalkHome()) BattleState = 15;
            break;
        default:
            break;
        }
    }

    // Each frame lasts 20 counts, or 10 updates. The lower bound keeps the table indexes below
    // from going negative.
    const int32_t step = std::max(AnimCounter, 0) / 20;
    if (BattleState == 1 || BattleState == 2 || BattleState == 10) {
        PoseFrame = std::min(step, 2);
    } else if (BattleState == 8) {
        static constexpr int32_t kDamageFrames[4] = {0, 1, 2, 2};
        PoseFrame = kDamageFrames[step % 4];
    } else {
        // Goes back and forth: counts 0, 20, 40 and 60 show frames 0, 1, 2 and 1, and 80 starts
        // again.
        static constexpr int32_t kFramesCycle[4] = {0, 1, 2, 1};
        PoseFrame = kFramesCycle[step % 4];
    }
}

// Drawing

void TOrvgPlayerItem::DrawPoseAnimation(TSorvikBoard& board, int32_t x, int32_t y, bool withFlash) {
    const TOrvAnimationItem* animation = PoseAnimationRecord();
    if (!animation) return;
    const int32_t cell = PoseAnimCounter / 2;
    if (withFlash)
        PoseGraphic->DrawFrameTinted(board, x, y, animation->largeCells, FlashRed, FlashGreen, FlashBlue,
                                     FlashStrength, cell);
    else
        PoseGraphic->DrawFrame(board, x, y, animation->largeCells, cell);
}

// Draws the pose and, for a moving hero with AfterImages 1, up to three fading ghosts beneath it.
// The oldest is drawn first, so newer ones cover it.
void TOrvgPlayerItem::DrawAfterImages(TSorvikBoard& board, int32_t x, int32_t y, int32_t pose) {
    TSorvikSheet* sheet = PoseSheets[32 * (Facing == 1 ? 1 : 0) + pose].get();
    if (!sheet) return;
    ApplyFlashAndTone(*sheet, *this);
    const TRect source = Rect(PoseFrame * kPoseSize, 0, (PoseFrame + 1) * kPoseSize, kPoseSize);
    if (Movement > 0 && AfterImages == 1) {
        // A ghost is left out when it shares a coordinate with the next newer point, so a hero
        // standing still has none.
        auto ghost = [&](const TrailPoint& at, int32_t nextX, int32_t nextY, int32_t opacity) {
            if (at.x == nextX || at.y == nextY) return;
            sheet->Opacity = opacity;
            board.Draw(at.x - 24, at.y - 24, *sheet, source);
        };
        ghost(Trail[2], Trail[1].x, Trail[1].y, 64);
        ghost(Trail[1], Trail[0].x, Trail[0].y, 128);
        ghost(Trail[0], X, Y, 192);
    }
    // The ghosts used the same sheet, so full opacity must be restored for the hero himself.
    sheet->Opacity = 255;
    board.Draw(x - 24, y - 24, *sheet, source);
    // Shifted from the oldest end, since the other order would copy one point into all three. The
    // trail is kept without after-images too, and holds positions without the screen shake.
    Trail[2] = Trail[1];
    Trail[1] = Trail[0];
    Trail[0] = TrailPoint{X, Y};
}

void TOrvgPlayerItem::DrawWeapon(TSorvikBoard& board, int32_t x, int32_t y) {
    TSorvikSheet* sheet = WeaponSheets[(WeaponSlotInUse == 1 ? 4 : 0) + (Facing == 1 ? 1 : 0)].get();
    if (!sheet) return;
    ApplyFlashAndTone(*sheet, *this);
    board.Draw(x - 32, y - 32, *sheet,
               Rect(PoseFrame * kWeaponSize, 0, (PoseFrame + 1) * kWeaponSize, kWeaponSize));
}

void TOrvgPlayerItem::DrawMissile(TSorvikBoard& board, int32_t x, int32_t y) {
    TSorvikSheet* sheet = WeaponSheets[(WeaponSlotInUse == 1 ? 4 : 0) + 2 + (Facing == 1 ? 1 : 0)].get();
    if (!sheet) return;
    ApplyFlashAndTone(*sheet, *this);
    board.Draw(x - 32, y - 32, *sheet,
               Rect(PoseFrame * kWeaponSize, 0, (PoseFrame + 1) * kWeaponSize, kWeaponSize));
}

// A weapon animation replaces the hero's pose altogether; next comes an animated pose, then the
// still strip. The pose animation is selected here as well, so UpdateBattleSprite depends on this
// having run.
void TOrvgPlayerItem::DrawBattleSprite(TSorvikBoard& board) {
    const int32_t x = ClampWide(static_cast<int64_t>(ShakeX()) + X + ShakeOffset);
    const int32_t y = ClampWide(static_cast<int64_t>(ShakeY()) + Y);
    const int32_t pose = CurrentPose();
    const bool striking = StrikingState(BattleState);
    const TOrvCBADataItem* motion = striking ? MotionInSlot(BattleState == 1 ? 0 : 1) : nullptr;
    const WeaponShow show = ShowOf(motion);
    // Decides whether the weapon strip lies over the hero or beneath him; the striking hand and
    // the facing together tell which arm is nearer.
    const bool heroFirst = (BattleState == 2 && Facing == 0) || (BattleState == 1 && Facing == 1);
    const TOrvBattleMyCharacterItem* poseRecord = PoseOf(BattleSet(), pose);

    if (striking && show == WeaponShow::Animation) {
        SetBattleAnimation(motion->animationId, Facing);
        DrawPoseAnimation(board, x, y, false);
    } else if (poseRecord && poseRecord->kind != 0) {
        SetBattleAnimation(poseRecord->animationId, Facing);
        const bool strip = show == WeaponShow::Strip;
        if (strip && !heroFirst) DrawWeapon(board, x, y);
        DrawPoseAnimation(board, x, y, !striking);
        if (strip && heroFirst) DrawWeapon(board, x, y);
    } else if (show == WeaponShow::Strip) {
        if (!heroFirst) DrawWeapon(board, x, y);
        DrawAfterImages(board, x, y, pose);
        if (heroFirst) DrawWeapon(board, x, y);
    } else {
        DrawAfterImages(board, x, y, pose);
    }

    // Right after a counter reset the missile positions still belong to the former shot, so
    // nothing is drawn until the counter has moved on.
    if (Ranged && AnimCounter > 1 && striking) {
        if (MissileMode == 2) {
            const int32_t troop = EnemyTroop ? EnemyTroop->Count() : 0;
            for (int32_t i = 0; i < troop && i < kMissiles; ++i)
                if (EnemyTroop->EnemyAt(i)->IsAlive())
                    DrawMissile(board, MissileX[i] + ShakeX(), MissileY[i] + ShakeY());
        } else {
            DrawMissile(board, MissileX[0] + ShakeX(), MissileY[0] + ShakeY());
        }
    }
}
