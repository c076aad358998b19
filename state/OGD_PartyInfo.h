// The party-wide state: members, inventory, money, two timers, battle statistics and the step counter,
// with the members' face pictures.
#pragma once

#include <cstdint>
#include <memory>

#include "database/Catalog.h"

class TSorvikSheet;
class TOrvgPlayerItem;

class TOrvgPartyInfo : public TCatalogBaseItem {
  public:
    static constexpr int32_t kMaxMembers = 4;
    static constexpr int32_t kMaxItemCount = 99;
    static constexpr int32_t kMaxMoney = 999999;
    static constexpr int32_t kMaxTimerFrames = 359999;

    TOrvgPartyInfo();
    ~TOrvgPartyInfo() override;
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    // A new game: the database's start party, nothing else. The roster must have been reset first.
    void Clear() override;
    // The saved fields, then the faces of the members.
    void LoadFromStream(TStream& s) override;

    int32_t GetMemberCount() const;
    int32_t GetMemberId(int32_t position) const;
    // Null outside the party.
    TOrvgPlayerItem* GetMember(int32_t position) const;
    bool HasMember(int32_t heroId) const;
    void AddMember(int32_t heroId);
    void RemoveMember(int32_t heroId);
    // Raises the image error when the face cannot be loaded.
    void LoadFace(int32_t position);
    TSorvikSheet& GetFaceSheet(int32_t position);
    void DrawFace(int32_t position, int32_t x, int32_t y);
    int32_t AverageLevel() const;
    int32_t AverageAgility() const;
    // Needs at least one member; 0 for an empty party.
    int32_t DamagePercent() const;

    void AddItem(int32_t itemId, int32_t n);
    void RemoveItem(int32_t itemId, int32_t n);
    void UseItem(int32_t itemId);
    int32_t GetItemCount(int32_t itemId) const;
    int32_t CountEquipped(int32_t itemId) const;
    bool HasItem(int32_t itemId) const { return GetItemCount(itemId) > 0 || CountEquipped(itemId) > 0; }
    int32_t GetItemEntryCount() const;
    int32_t GetItemIdAt(int32_t position) const;
    int32_t GetItemCountAt(int32_t position) const;
    int32_t GetItemUsesAt(int32_t position) const;
    bool IsItemUsable(int32_t itemId) const;

    void GainMoney(int32_t n);
    void LoseMoney(int32_t n);

    // timer2 false: timer 1.
    void SetTimer(bool timer2, int32_t seconds);
    void StartTimer(bool timer2, bool visible, bool inBattle);
    void StopTimer(bool timer2);
    int32_t GetTimer1Seconds() const { return Timer1Frames / 60; }
    int32_t GetTimer2Seconds() const { return Timer2Frames / 60; }
    void UpdateTimers();

    void IncBattleCount() { ++Battles; }
    void IncBattleResult0Count() { ++Victories; }
    void IncBattleResult1Count() { ++Escapes; }
    void IncBattleResult2Count() { ++Defeats; }
    void ResetBattleTurn() { BattleTurn = 0; }
    void IncBattleTurn() { ++BattleTurn; }
    bool IsBattleTurn(int32_t interval, int32_t n) const;
    void IncStepCount() { ++Steps; }

    // Hero ids (16 bits) in party order.
    int32_t MemberCount = 0;
    TCatalogBlock Members;
    // Parallel lists: item ids (16 bits, ascending), counts and use counters (8 bits).
    int32_t ItemEntryCount = 0;
    TCatalogBlock ItemIds;
    TCatalogBlock ItemCounts;
    TCatalogBlock ItemUses;
    int32_t Money = 0;
    int32_t Timer1Frames = 0;
    bool Timer1Running = false;
    bool Timer1Visible = false;
    bool Timer1InBattle = false;
    int32_t Timer2Frames = 0;
    bool Timer2Running = false;
    bool Timer2Visible = false;
    bool Timer2InBattle = false;
    int32_t Battles = 0;
    int32_t Defeats = 0;
    int32_t Escapes = 0;
    int32_t Victories = 0;
    int32_t BattleTurn = 0;
    int32_t Steps = 0;

  private:
    void ClearFields();
    // Keeps the counts within their blocks and limits after a load.
    void Reconcile();
    int32_t FindItem(int32_t itemId) const;
    void EraseItemAt(int32_t position);

    std::unique_ptr<TSorvikSheet> faces_[kMaxMembers];
};

extern TOrvgPartyInfo* GamePartyInfo;
