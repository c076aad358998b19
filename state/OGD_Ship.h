// The three vehicles: two ships that pass where their terrain flag and a star upper tile allow, and the
// flying vehicle that passes over everything its terrain allows and rises and lands with a shadow.
#pragma once

#include <cstdint>
#include <string>

#include "state/OGD_Character.h"

class TOrvgShip : public TOrvgCharacter {
  public:
    // Kind 1 or 2 a ship, 3 the flying vehicle.
    explicit TOrvgShip(int32_t kind) : TOrvgCharacter(0), Kind(kind), kind_(kind) { TOrvgShip::Clear(); }

    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    // At the kind's start position of the map tree, with the database's graphic.
    void Clear() override;
    // A saved kind never replaces the vehicle's own.
    void LoadFromStream(TStream& s) override;

    void ResetFacing();
    std::string GetGraphicName() const;
    int32_t GetGraphicIndex() const;
    void RefreshGraphic();
    // Stores the override only; the database's own graphic clears it.
    void SetGraphic(const std::string& name, int32_t index) override;
    void FollowParty(const TOrvgCharacter& party);

    bool IsOnScreen() override;
    bool CollidesWith(TOrvgCharacter& other, bool lowerAgainstLevel) override;
    bool CanPass(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) override;
    void UpdateAnimation() override;
    void UpdateMovement() override;
    void Draw(TSorvikBoard& board) override;

    int32_t Kind;
    int32_t AscentLeft = 0;
    int32_t DescentLeft = 0;
    // In "CharSet"; empty: the database's graphic of the kind.
    std::string GraphicOverride;
    int32_t GraphicIndexOverride = 0;

  private:
    bool OnPartyMap() const;
    int32_t kind_;
};

extern TOrvgShip* Vehicle1;
extern TOrvgShip* Vehicle2;
extern TOrvgShip* FlyingVehicle;
