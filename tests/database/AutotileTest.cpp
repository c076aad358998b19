#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/MapEditUtils.h"
#include "tests/support/writer/MapWriter.h"

namespace {

constexpr uint16_t kGrass = 4000; // terrain kind 6
constexpr uint16_t kSand = 4050;  // terrain kind 7
constexpr uint16_t kShallow = 0;
constexpr uint16_t kDeep = 2000;
constexpr uint16_t kPlain = 5010;

// Neighbour layout of a 3 x 3 block written as three rows of letters: G grass, S sand, W shallow water,
// D deep water, P plain tile, A animated tile.
uint16_t TileOf(char c) {
    switch (c) {
    case 'S':
        return kSand;
    case 'W':
        return kShallow;
    case 'D':
        return kDeep;
    case 'P':
        return kPlain;
    case 'A':
        return 3000;
    default:
        return kGrass;
    }
}

class Autotile : public ::testing::Test {
  protected:
    Autotile() : map(1) { writer::InitMap(map, 5, 5); }

    TOrvMapLayer& Lower() { return map.lowerLayer; }

    // Fills the layer with `fill`, then writes the 3 x 3 block centred on (2, 2).
    void Block(const char* rows, uint16_t fill = kGrass) {
        writer::FillRect(Lower(), 0, 0, 5, 5, fill);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                Lower().SetTile(1 + x, 1 + y, TileOf(rows[4 * y + x]));
    }

    TOrvMap map;
    TAutoTileLinks links;
};

} // namespace

TEST(AutotileShapes, TableAgreesWithNormalForms) {
    for (int shape = 0; shape < 47; ++shape) {
        uint8_t mask = AutoTileMaskOfShape(shape);
        EXPECT_EQ(NormalAutoTileMask(mask), mask) << shape;
        EXPECT_EQ(AutoTileShapeOfMask(mask), shape) << shape;
    }
    for (int mask = 0; mask < 256; ++mask) {
        int shape = AutoTileShapeOfMask(static_cast<uint8_t>(mask));
        EXPECT_EQ(AutoTileMaskOfShape(shape), NormalAutoTileMask(static_cast<uint8_t>(mask))) << mask;
    }
    for (int shape : {47, 48, 49, -1, 50})
        EXPECT_EQ(AutoTileMaskOfShape(shape), 0) << shape;
}

// Each case: the centre cell's neighbourhood and the id it resolves to with every bit taken from the
// neighbours.
TEST_F(Autotile, NeighbourPatterns) {
    struct Case {
        const char* rows;
        uint16_t centre;
        int32_t expected;
    };
    const Case cases[] = {
        {"GGG GGG GGG", kGrass, 4000},   // all alike
        {"GSG GGG GGG", kGrass, 4020},   // above: 32 -> 35
        {"SSS SGS SSS", kGrass, 4046},   // all different
        {"GGG SGG GGG", kGrass, 4016},   // left: 25
        {"GGG GGS GGG", kGrass, 4024},   // right: 70
        {"GGG GGG GSG", kGrass, 4028},   // below: 140
        {"SGG GGG GGG", kGrass, 4001},   // above-left corner alone
        {"SGS GGG SGS", kGrass, 4015},   // four corners
        {"SSG SGG GGG", kGrass, 4034},   // above and left: 59
        {"GSG SGG GGS", kGrass, 4035},   // above, left and the free corner below right: 63
        {"GGG SGS GGG", kGrass, 4032},   // left and right: 95
        {"GSG GGG GSG", kGrass, 4033},   // above and below: 175
        {"GSG SGS GGG", kGrass, 4042},   // all edges but below: 127
        {"SSS GGG GGG", kGrass, 4020},   // corners beside a set edge fold into it
        {"WWW WGW WWW", kGrass, 4046},   // water differs from terrain
        {"PPP PGP PPP", kGrass, 4046},   // plain tiles differ from terrain
        {"GGG GWG GGG", kShallow, 46},   // terrain differs from water as well
        {"AAA ADA AAA", kDeep, 2000},    // animated and water kinds count as alike
        {"GGG GPG GGG", kPlain, kPlain}, // plain tiles keep their id
    };
    for (const Case& c : cases) {
        Block(c.rows);
        UpdateAutoTile(Lower(), 2, 2, c.centre, 255, links);
        EXPECT_EQ(Lower().GetTile(2, 2), c.expected) << c.rows;
    }
}

TEST_F(Autotile, WaterCornerCodes) {
    struct Case {
        const char* rows;
        uint16_t fill;
        int32_t expected;
    };
    const Case cases[] = {
        {"DDW DWW WWW", kShallow, 50},  // deep above, left and above-left: code 1
        {"WDW DWD WDW", kShallow, 750}, // deep on all four sides: code 15
        {"GDW DWW WWW", kShallow, 1},   // a terrain corner sets the corner bit: shape 1, no code
        {"WWD WDD DDD", kDeep, 2050},   // deep with shallow above, left and above-left: code 1
        {"DDD DDD DDD", kDeep, 2000},
    };
    for (const Case& c : cases) {
        Block(c.rows, c.fill);
        UpdateAutoTile(Lower(), 2, 2, Lower().GetTile(2, 2), 255, links);
        EXPECT_EQ(Lower().GetTile(2, 2), c.expected) << c.rows;
    }
}

TEST_F(Autotile, EdgesAndWrapping) {
    // Outside a non-looping layer counts as the same kind.
    writer::FillRect(Lower(), 0, 0, 5, 5, kGrass);
    UpdateAutoTile(Lower(), 0, 0, kGrass, 255, links);
    EXPECT_EQ(Lower().GetTile(0, 0), 4000);
    // ...but deep water there sees shallow water beyond the edge.
    writer::FillRect(Lower(), 0, 0, 5, 5, kDeep);
    UpdateAutoTile(Lower(), 0, 0, kDeep, 255, links);
    EXPECT_EQ(Lower().GetTile(0, 0), 2050);

    // Column 4 of another kind lies left of column 0 once the layer loops horizontally.
    writer::FillRect(Lower(), 0, 0, 5, 5, kGrass);
    writer::FillRect(Lower(), 4, 0, 1, 5, kSand);
    UpdateAutoTile(Lower(), 0, 2, kGrass, 255, links);
    EXPECT_EQ(Lower().GetTile(0, 2), 4000);
    map.SetScrollType(2);
    UpdateAutoTile(Lower(), 0, 2, kGrass, 255, links);
    EXPECT_EQ(Lower().GetTile(0, 2), 4016);
    // The wrapped form reaches the cell from outside; the plain form does nothing there.
    UpdateAutoTile(Lower(), 5, 2, kSand, 255, links);
    EXPECT_EQ(Lower().GetTile(0, 2), 4016);
    UpdateAutoTileWrapped(Lower(), 5, 2, kGrass, 0, links);
    EXPECT_EQ(Lower().GetTile(0, 2), 4000);
    UpdateAutoTileWrapped(Lower(), -5, -3, kGrass, 255, links);
    EXPECT_EQ(Lower().GetTile(0, 2), 4000) << "y stays outside on a layer that only loops horizontally";
}

TEST_F(Autotile, MaskSelectsNeighbourBitsAndKeepsTheRest) {
    Block("GGG GGG GGG");
    UpdateAutoTile(Lower(), 2, 2, 4020, 0, links);
    EXPECT_EQ(Lower().GetTile(2, 2), 4020) << "mask 0 keeps the given shape";
    UpdateAutoTile(Lower(), 2, 2, 4046, 140, links);
    EXPECT_EQ(Lower().GetTile(2, 2), 4042) << "the side below is recomputed, the others kept";
    UpdateAutoTile(Lower(), 2, 2, 4049, 0, links);
    EXPECT_EQ(Lower().GetTile(2, 2), 4000) << "shape 49 reads as shape 0";
    UpdateAutoTile(Lower(), 2, 2, 49, 0, links);
    EXPECT_EQ(Lower().GetTile(2, 2), 0);
}

TEST_F(Autotile, LinkedKindsJoin) {
    Block("SSS SGS SSS");
    links.Set(7, 6);
    UpdateAutoTile(Lower(), 2, 2, kGrass, 255, links);
    EXPECT_EQ(Lower().GetTile(2, 2), 4000);
    // The link is one-way: sand still sees grass as another kind.
    Block("GGG GSG GGG");
    UpdateAutoTile(Lower(), 2, 2, kSand, 255, links);
    EXPECT_EQ(Lower().GetTile(2, 2), 4096);
}

TEST_F(Autotile, PutRefitsTheFacingBitsOfNeighbours) {
    writer::FillRect(Lower(), 0, 0, 5, 5, kGrass);
    Lower().drawingTile = kPlain;
    PutAutoTile(Lower(), 2, 2, links);
    const int32_t expected[3][3] = {{4004, 4028, 4008}, {4024, kPlain, 4016}, {4002, 4020, 4001}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Lower().GetTile(1 + x, 1 + y), expected[y][x]) << x << "," << y;

    // A neighbour keeps its own bits away from the placed cell.
    Lower().drawingTile = kPlain;
    PutAutoTile(Lower(), 4, 2, links);
    EXPECT_EQ(Lower().GetTile(3, 2), 4032);

    Lower().drawingTile = kGrass;
    PutAutoTile(Lower(), 2, 2, links);
    PutAutoTile(Lower(), 4, 2, links);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Lower().GetTile(x, y), 4000) << x << "," << y;
}

TEST_F(Autotile, PutWrapsOnLoopingLayers) {
    for (uint8_t scroll : {0, 3}) {
        writer::FillRect(Lower(), 0, 0, 5, 5, kGrass);
        map.SetScrollType(scroll);
        Lower().drawingTile = kPlain;
        PutAutoTile(Lower(), 0, 0, links);
        EXPECT_EQ(Lower().GetTile(0, 0), kPlain);
        EXPECT_EQ(Lower().GetTile(1, 1), 4001);
        if (scroll == 3) {
            EXPECT_EQ(Lower().GetTile(4, 4), 4004);
            EXPECT_EQ(Lower().GetTile(4, 0), 4024);
            EXPECT_EQ(Lower().GetTile(0, 4), 4028);
        } else {
            EXPECT_EQ(Lower().GetTile(4, 4), 4000);
            EXPECT_EQ(Lower().GetTile(4, 0), 4000);
        }
        // Placing at a wrapped coordinate is the same as at the cell itself.
        Lower().drawingTile = kGrass;
        PutAutoTile(Lower(), scroll == 3 ? -5 : 0, scroll == 3 ? 10 : 0, links);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(Lower().GetTile(x, y), 4000) << int{scroll} << " " << x << "," << y;
    }
    // Far outside a non-looping layer nothing changes; bad ids are ignored.
    map.SetScrollType(0);
    Lower().drawingTile = kPlain;
    PutAutoTile(Lower(), INT32_MAX, INT32_MIN, links);
    UpdateAutoTile(Lower(), 2, 2, -1, 255, links);
    UpdateAutoTile(Lower(), 2, 2, 70000, 255, links);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Lower().GetTile(x, y), 4000);
}

TEST_F(Autotile, EmptyLayerIsLeftAlone) {
    TOrvMap fresh(2);
    fresh.lowerLayer.drawingTile = kPlain;
    PutAutoTile(fresh.lowerLayer, 0, 0, links);
    UpdateAutoTileWrapped(fresh.lowerLayer, 0, 0, kGrass, 255, links);
    EXPECT_EQ(fresh.lowerLayer.GetTile(0, 0), -1);
}
