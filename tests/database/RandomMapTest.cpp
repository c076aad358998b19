/*
 * Checks the random map generator by replaying its random draws. Many tests seed the generator,
 * compute the expected points or tiles with their own sequence of Random calls, seed it again with
 * the same value and run the real code. One more large draw at the end then shows that both sides
 * used equally many numbers. Other tests check properties that hold for any seed, such as
 * connected floor and the shape of walls, or call the grid operations directly. The fixture shares
 * one map, map tree and autotile table between its helpers, so layer size, generator settings and
 * events must be set before a run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "database/GameRandom.h"
#include "database/MapEditUtils.h"
#include "database/OD_MapTree.h"
#include "tests/support/writer/MapWriter.h"

namespace {

constexpr int32_t kMapId = 7;
// The three floor tiles are consecutive, which lets a test turn a floor tile into a counter index
// by subtracting kFloor.
constexpr uint16_t kWall = 5001, kFace = 5002, kUpperFace = 5003, kFloor = 5004, kFloor2 = 5005,
                   kFloor3 = 5006;

bool IsFloor(int32_t tile) {
    return tile == kFloor || tile == kFloor2 || tile == kFloor3;
}

std::string Where(int32_t x, int32_t y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Holds a map that starts at 20 by 15 cells, with helpers that generate its layers and check or
// model the result. Tests set options directly on the map between Init and a run.
class RandomMap : public ::testing::Test {
  protected:
    RandomMap() : map(kMapId) { Init(20, 15); }

    // Slots 0 to 5 hold the wall, face and floor tiles of the lower layer. Slots 6 to 17 hold
    // three decoration groups of four parts each, numbered 10006 to 10017, so a tile minus 10006
    // gives the group and the place within it. Calling Init again changes the size and drops the
    // events added before.
    void Init(int32_t w, int32_t h) {
        writer::InitMap(map, w, h);
        map.generated = true;
        const uint16_t lower[6] = {kWall, kFace, kUpperFace, kFloor, kFloor2, kFloor3};
        for (int n = 0; n < 6; ++n)
            map.SetGeneratorTile(n, lower[n]);
        for (int n = 6; n < 18; ++n)
            map.SetGeneratorTile(n, static_cast<uint16_t>(10000 + n));
    }

    // Upper layer first, then the lower one around the party, as the map state does on entering.
    void Run(uint32_t seed, int32_t partyX = -1, int32_t partyY = -1) {
        // Both layers draw from one sequence after a single seeding. The lower layer starts where
        // the upper one stopped, so its points are not those that Points gives for the same seed.
        SeedRandom(seed);
        TGeneratorTiles tiles = GetGeneratorTiles(map);
        // The coordinates -1, -1 stand for no party. The upper layer is built without one even
        // when the caller passes a party position.
        Generate(map.upperLayer, kGenerateUpper, map.generatorType, tiles, tree, map.events, -1, -1, links);
        Generate(map.lowerLayer, kGenerateLower, map.generatorType, tiles, tree, map.events, partyX, partyY,
                 links);
    }

    // The lower layer alone, so that Points(seed) gives the points it used.
    void RunLower(uint32_t seed) {
        SeedRandom(seed);
        Generate(map.lowerLayer, kGenerateLower, map.generatorType, GetGeneratorTiles(map), tree, map.events,
                 -1, -1, links);
    }

    std::vector<TGenPoint> Points(uint32_t seed, int32_t partyX = -1, int32_t partyY = -1) {
        // Seeding here makes the result depend only on the arguments and the current map. RunLower
        // with the same seed begins with the same draws and so uses the same points.
        SeedRandom(seed);
        return GeneratorPoints(map.lowerLayer, tree, map.events, partyX, partyY);
    }

    bool FloorAt(int32_t x, int32_t y) const { return IsFloor(map.lowerLayer.GetTile(x, y)); }

    // Every target is reached from the first over 4-connected floor cells.
    void ExpectConnected(const std::vector<TGenPoint>& targets) {
        const int32_t w = map.lowerLayer.Width(), h = map.lowerLayer.Height();
        ASSERT_FALSE(targets.empty());
        std::vector<char> seen(static_cast<size_t>(w * h), 0);
        // A breadth-first search from the first target. A cell is marked as seen when it enters
        // the queue, so it enters only once and the search ends. The start itself is not tested
        // for floor; the caller checks that for each target.
        std::deque<TGenPoint> queue{targets[0]};
        seen[static_cast<size_t>(targets[0].y * w + targets[0].x)] = 1;
        while (!queue.empty()) {
            TGenPoint p = queue.front();
            queue.pop_front();
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int i = 0; i < 4; ++i) {
                int32_t x = p.x + dx[i], y = p.y + dy[i];
                // The bounds are tested before FloorAt and before the index into seen is formed,
                // since a neighbour of an edge cell can lie outside the map.
                if (x < 0 || y < 0 || x >= w || y >= h || !FloorAt(x, y)) continue;
                if (seen[static_cast<size_t>(y * w + x)]) continue;
                seen[static_cast<size_t>(y * w + x)] = 1;
                queue.push_back({x, y});
            }
        }
        for (const TGenPoint& t : targets)
            EXPECT_TRUE(seen[static_cast<size_t>(t.y * w + t.x)]) << "unreachable " << Where(t.x, t.y);
    }

    // Wall faces sit above floor, walls are never one cell thick, everything else is wall.
    void ExpectWalls() {
        const TOrvMapLayer& layer = map.lowerLayer;
        const int32_t w = layer.Width(), h = layer.Height();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                int32_t tile = layer.GetTile(x, y);
                if (IsFloor(tile)) {
                    // Floor below a cell that is not floor needs a face directly above it, and
                    // above that face there must be no floor again, or the wall would be one cell
                    // thick. With tall walls the upper face takes the second row and the same rule
                    // moves up to the third. The tests of y drop the rows that would lie above the
                    // map.
                    if (y >= 1 && !FloorAt(x, y - 1)) {
                        EXPECT_EQ(layer.GetTile(x, y - 1), kFace) << Where(x, y);
                        if (y >= 2) {
                            EXPECT_FALSE(FloorAt(x, y - 2)) << Where(x, y);
                        }
                        if (map.tallWalls && y >= 2) {
                            EXPECT_EQ(layer.GetTile(x, y - 2), kUpperFace) << Where(x, y);
                            if (y >= 3) {
                                EXPECT_FALSE(FloorAt(x, y - 3)) << Where(x, y);
                            }
                        }
                    }
                } else if (tile == kFace) {
                    // The reverse direction: a face stands only above floor, and an upper face
                    // only above a face. Together with the floor branch this rules out both
                    // missing and stray faces.
                    EXPECT_TRUE(FloorAt(x, y + 1)) << Where(x, y);
                } else if (tile == kUpperFace) {
                    EXPECT_TRUE(map.tallWalls);
                    EXPECT_EQ(layer.GetTile(x, y + 1), kFace) << Where(x, y);
                } else {
                    EXPECT_EQ(tile, kWall) << Where(x, y);
                }
            }
    }

    // The lower layer built step by step from the grid operations, every draw in its place: the points,
    // the layout, widening, the points' neighbours, the border, the floor variants and the wall faces.
    std::vector<int32_t> ModelLower(uint32_t seed, int32_t partyX, int32_t partyY) {
        const int32_t w = map.lowerLayer.Width(), h = map.lowerLayer.Height();
        SeedRandom(seed);
        const std::vector<TGenPoint> points =
            GeneratorPoints(map.lowerLayer, tree, map.events, partyX, partyY);
        TGenGrid marks(w, h, 0);
        // Digs from point to point, but the next start is what the dig returns, which can be a
        // cell along the path instead of the point just reached. The order of the conditions
        // matters: Random(2) is drawn only if both coordinates differ, so a straight connection
        // uses no number here.
        auto paths = [&] {
            TGenPoint from = points[0];
            for (size_t i = 1; i < points.size(); ++i) {
                const TGenPoint to = points[i];
                const bool vertical = from.x != to.x && from.y != to.y && Random(2) == 1;
                from = vertical ? DigPathVerticalFirst(marks, from, to, kFloor)
                                : DigPathHorizontalFirst(marks, from, to, kFloor);
            }
        };
        auto border = [&](int32_t value) {
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) marks.Set(x, y, value);
        };
        const int32_t wallHeight = map.tallWalls ? 2 : 1;
        if (map.generatorType == 0) paths();
        if (map.generatorType == 1) {
            // The cave is dug in a grid of its own, because path numbers must stay distinguishable
            // while paths cross. All connections come before the blobs of the points, as a path
            // leaves its end point unclaimed. Afterwards any claimed cell becomes floor, whatever
            // its number.
            TGenGrid cave(w, h, kCaveUnclaimed);
            for (size_t i = 0; i + 1 < points.size(); ++i)
                DigCavePath(cave, points[i], points[i + 1], kCavePathBase + static_cast<int32_t>(i),
                            map.blobWidth, map.blobHeight);
            for (size_t i = 0; i < points.size(); ++i)
                PaintBlob(cave, points[i], kCavePathBase + static_cast<int32_t>(i), map.blobWidth,
                          map.blobHeight);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    marks.Set(x, y, cave.Get(x, y) != kCaveUnclaimed ? kFloor : 0);
        }
        if (map.generatorType == 2) {
            // The border is marked before the corridors are dug, so they meet occupied cells at
            // all four sides. It is still marked while the points are connected and is cleared
            // only afterwards; clearing it earlier would change where corridors stop.
            border(kFloor);
            const int32_t step =
                map.corridorWidening >= 1 ? (map.tallWalls ? 6 : 5) : (map.tallWalls ? 8 : 6);
            // Corridors start from both ends of each row and then of each column. The far start is
            // aligned to the same spacing of 4 as the near one: for a width of 41 it is 39 / 4 * 4
            // + 1 = 37. Since the corridors draw random numbers, the order of the four calls is
            // part of the expected result.
            for (int32_t y = 1; y < h - 1; y += step) {
                DigGridCorridor(marks, {1, y}, 1, step, 4, kFloor);
                DigGridCorridor(marks, {(w - 2) / 4 * 4 + 1, y}, 3, step, 4, kFloor);
            }
            for (int32_t x = 1; x < w - 1; x += 4) {
                DigGridCorridor(marks, {x, 1}, 2, step, 4, kFloor);
                DigGridCorridor(marks, {x, (h - 2) / 4 * 4 + 1}, 0, step, 4, kFloor);
            }
            paths();
            border(0);
        }
        if (map.generatorType == 3)
            for (int32_t y = wallHeight; y < h; ++y)
                for (int32_t x = 1; x < w; ++x)
                    marks.Set(x, y, kFloor);
        if (map.corridorWidening > 0) {
            // Each cell copies its right neighbour before that neighbour is visited, so floor
            // grows by exactly one cell to the left. Running the loop backwards would smear a mark
            // across the whole row. The second pass does the same upwards and already includes the
            // cells added by the first.
            for (int32_t y = 1; y < h; ++y)
                for (int32_t x = 1; x < w - 1; ++x)
                    if (marks.Get(x + 1, y) != 0) marks.Set(x, y, marks.Get(x + 1, y));
            for (int32_t y = 1; y < h - 1; ++y)
                for (int32_t x = 1; x < w; ++x)
                    if (marks.Get(x, y + 1) != 0) marks.Set(x, y, marks.Get(x, y + 1));
        }
        for (const TGenPoint& p : points)
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0) marks.Set(p.x + dx, p.y + dy, kFloor);
        // Clearing the border after the neighbours are set removes neighbours that fall on the
        // edge. The points are set once more after that, so a point on the border itself stays
        // floor.
        if (map.solidBorder) border(0);
        for (const TGenPoint& p : points)
            marks.Set(p.x, p.y, kFloor);
        // A variant that is switched off is replaced by the plain floor tile and not skipped, so
        // the number of draws does not depend on the switches.
        const uint16_t variant1 = map.floorVariant1 ? kFloor2 : kFloor,
                       variant2 = map.floorVariant2 ? kFloor3 : kFloor;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (marks.Get(x, y) == kFloor) {
                    // One draw per floor cell, row by row: 1 to 3 give the first variant, 4 the
                    // second, and the other twelve of the sixteen values leave plain floor.
                    const int32_t r = Random(16);
                    if (r >= 1 && r <= 3) marks.Set(x, y, variant1);
                    if (r == 4) marks.Set(x, y, variant2);
                }
        // Faces are written to a separate array while the decisions read marks. Writing them into
        // the marks would turn a fresh face into an occupied cell for the rows below.
        std::vector<int32_t> tiles(static_cast<size_t>(w * h));
        auto at = [&](int32_t x, int32_t y) -> int32_t& { return tiles[static_cast<size_t>(y * w + x)]; };
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                at(x, y) = marks.Get(x, y) != 0 ? marks.Get(x, y) : kWall;
        for (int32_t y = 1; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                if (marks.Get(x, y) == 0) continue;
                // The cell above and the one above that decide what stands over a floor cell. Low
                // walls get a face, unless floor lies two rows up, in which case the single wall
                // cell becomes floor. Tall walls need three free rows: with floor in rows 4 and 7
                // only, rows 5 and 6 are too thin for face, upper face and wall, so both turn into
                // floor. In row 1 there is space for just one row, which becomes a face.
                const bool open1 = marks.Get(x, y - 1) == 0, open2 = y >= 2 && marks.Get(x, y - 2) == 0;
                if (!open1) continue;
                if (map.tallWalls && open2) {
                    const bool thin = y >= 3 && marks.Get(x, y - 3) != 0;
                    at(x, y - 1) = thin ? kFloor : kFace;
                    at(x, y - 2) = thin ? kFloor : kUpperFace;
                } else {
                    at(x, y - 1) = y >= 2 && !open2 ? kFloor : kFace;
                }
            }
        return tiles;
    }

    TOrvMap map;
    TOrvMapTree tree;
    TAutoTileLinks links;
};

} // namespace

TEST_F(RandomMap, PointsCountEventsRandomPointsVehiclesAndParty) {
    writer::AddEvent(map, "A", 0, 0);
    writer::AddEvent(map, "B", 19, 14);
    writer::AddEvent(map, "C", 5, 6);
    // Three events and five random points give eight. On a larger map the number of random points
    // grows by one for each full 100 of width plus height, so 60 by 50 has six.
    EXPECT_EQ(Points(1).size(), 8u);

    std::vector<TGenPoint> points = Points(2);
    // The lambda refers to points itself and not to a copy, so it also works on the list assigned
    // again further down.
    auto has = [&](TGenPoint p) { return std::count(points.begin(), points.end(), p) > 0; };
    EXPECT_TRUE(has({1, 1})) << "an event on the edge moves one cell in";
    EXPECT_TRUE(has({18, 13}));
    EXPECT_TRUE(has({5, 6}));
    int random = 0;
    for (const TGenPoint& p : points)
        if (!(p == TGenPoint{1, 1} || p == TGenPoint{18, 13} || p == TGenPoint{5, 6})) {
            // Random points keep to columns 1 to 18 and rows 2 to 13 on this map. The total of
            // five relies on seed 2 placing none of them on an event's cell, since such a point
            // would not be counted.
            ++random;
            EXPECT_TRUE(p.x >= 1 && p.x <= 18 && p.y >= 2 && p.y <= 13) << Where(p.x, p.y);
        }
    EXPECT_EQ(random, 5);

    // Vehicles that start on this map and the party take points of their own; one elsewhere does not.
    tree.startPositions.Set(1, kMapId, 11, 12);
    tree.startPositions.Set(2, kMapId + 1, 13, 9);
    tree.startPositions.Set(3, kMapId, 30, 40);
    points = Points(3, 4, 8);
    EXPECT_TRUE(has({11, 12}));
    EXPECT_FALSE(has({13, 9}));
    EXPECT_TRUE(has({30, 40})) << "start positions are taken as they are";
    EXPECT_TRUE(has({4, 8}));

    // The start positions set above still name this map, yet only six points are expected:
    // vehicles and party take over places of random points and do not lengthen the list.
    Init(60, 50);
    EXPECT_EQ(Points(4).size(), 6u) << "one random point per 100 of width plus height";
    writer::AddEvent(map, "D", 7, 7);
    EXPECT_EQ(Points(4).size(), 7u);
}

// The draws of the points replayed: x then y of every random point, then the shuffle over all N.
TEST_F(RandomMap, PointDrawsAndShuffleInOrder) {
    writer::AddEvent(map, "A", 5, 6);
    writer::AddEvent(map, "B", 0, 14);
    tree.startPositions.Set(1, kMapId, 11, 12);
    tree.startPositions.Set(3, kMapId, 16, 3);
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SeedRandom(seed);
        // Two events come first, the second moved from (0, 14) to (1, 13), and the places 2 to 6
        // belong to the five random points.
        std::vector<TGenPoint> expected(7);
        expected[0] = {5, 6};
        expected[1] = {1, 13};
        for (size_t i = 2; i < 7; ++i) {
            int32_t x = 1 + Random(18);
            expected[i] = {x, 2 + Random(12)};
        }
        // Fixed positions overwrite random points only after all of those have been drawn, so the
        // number of draws is the same with and without them. Behind the two events, the party
        // takes the first place and vehicle n the place n further on: vehicle 1 goes to 3 and
        // vehicle 3 to 5.
        expected[3] = {11, 12};
        expected[5] = {16, 3};
        expected[2] = {4, 8};
        // Each place is swapped with one drawn from the whole list, not just from the part still
        // ahead. The draw is therefore Random(7) in all seven rounds, and narrowing the range
        // would change both the order and the sequence.
        for (size_t i = 0; i < 7; ++i)
            std::swap(expected[i], expected[static_cast<size_t>(Random(7))]);
        const int32_t after = Random(1 << 30);

        EXPECT_EQ(Points(seed, 4, 8), expected) << "seed " << seed;
        EXPECT_EQ(Random(1 << 30), after) << "seed " << seed;
    }
}

// The upper layer draws once per group that is switched on, at every block of the room, whatever is placed.
TEST_F(RandomMap, UpperLayerDrawsPerBlockAndGroup) {
    struct Case {
        int32_t type;
        bool tall, b, c;
        int draws; // per block
    };
    // Only type 3 draws decorations. Group A costs one draw per block, and B and C add one each
    // when switched on, so the third case with B alone expects two.
    const Case cases[] = {
        {3, true, true, true, 3},    {3, true, false, true, 2}, {3, false, true, false, 2},
        {3, false, false, false, 1}, {0, true, true, true, 0},  {2, false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " draws " + std::to_string(c.draws));
        map.generatorType = c.type;
        map.tallWalls = c.tall;
        map.decorationB = c.b;
        map.decorationC = c.c;
        // The top-left cell of a two by two block runs over columns 1 to 17 and, with tall walls,
        // rows 2 to 12; low walls add row 1. Tall walls with three groups therefore make 11 * 17 *
        // 3 = 561 draws.
        const int32_t rows = 12 - (c.tall ? 2 : 1) + 1, columns = 17;
        SeedRandom(8);
        // There are no events, vehicles or party here, so the points cost two draws each for five
        // points and then five draws for the shuffle.
        for (int i = 0; i < 5; ++i) {
            Random(18);
            Random(12);
        }
        for (int i = 0; i < 5; ++i)
            Random(5);
        for (int32_t block = 0; block < (c.draws ? rows * columns : 0); ++block) {
            Random(32);
            if (c.b) Random(64);
            if (c.c) Random(128);
        }
        const int32_t after = Random(1 << 30);

        SeedRandom(8);
        Generate(map.upperLayer, kGenerateUpper, map.generatorType, GetGeneratorTiles(map), tree, map.events,
                 -1, -1, links);
        EXPECT_EQ(Random(1 << 30), after);
    }
}

// After the points, the room's lower layer draws Random(16) once per floor cell, rows from the top.
TEST_F(RandomMap, FloorVariantDrawsFollowTheRows) {
    map.generatorType = 3;
    map.solidBorder = false;
    for (uint32_t seed : {9u, 10u}) {
        SeedRandom(seed);
        const std::vector<TGenPoint> points = GeneratorPoints(map.lowerLayer, tree, map.events, -1, -1);
        // The floor that exists when the variants are drawn: the room from row 2 and column 1,
        // plus each point with its eight neighbours, which may reach into the wall area. Thin
        // walls become floor later and make no draw, so they must not be counted here.
        auto floor = [&](int32_t x, int32_t y) {
            if (y >= 2 && x >= 1) return true;
            return std::any_of(points.begin(), points.end(), [&](const TGenPoint& p) {
                return std::abs(p.x - x) <= 1 && std::abs(p.y - y) <= 1;
            });
        };
        // The value -1 marks cells outside that floor; the comparison below leaves them out
        // because wall faces or filled thin walls may stand there.
        std::vector<int32_t> expected(20 * 15, -1);
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 20; ++x)
                if (floor(x, y)) {
                    int32_t r = Random(16);
                    expected[static_cast<size_t>(y * 20 + x)] = r >= 1 && r <= 3 ? kFloor2
                                                                : r == 4         ? kFloor3
                                                                                 : kFloor;
                }
        const int32_t after = Random(1 << 30);

        RunLower(seed);
        EXPECT_EQ(Random(1 << 30), after) << "seed " << seed;
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 20; ++x)
                if (int32_t tile = expected[static_cast<size_t>(y * 20 + x)]; tile >= 0) {
                    EXPECT_EQ(map.lowerLayer.GetTile(x, y), tile) << Where(x, y) << " seed " << seed;
                }
    }
}

TEST_F(RandomMap, LowerLayerFollowsEveryStepAndDraw) {
    struct Case {
        int32_t type;
        int32_t w, h;
        int32_t widening;
        bool tall, border, variants;
    };
    // Each layout type appears with and without widening, tall walls and solid border in different
    // mixtures, and on sizes that are not multiples of the corridor spacing. The blob sizes set
    // below matter for type 1 only.
    const Case cases[] = {
        {0, 20, 15, 0, true, true, true},  {0, 31, 22, 1, false, false, true},
        {1, 20, 15, 0, true, true, true},  {1, 34, 26, 1, false, true, false},
        {2, 20, 15, 0, true, true, true},  {2, 41, 33, 1, true, false, true},
        {2, 33, 41, 1, false, true, true}, {2, 37, 29, 0, false, false, true},
        {3, 20, 15, 0, true, false, true}, {3, 25, 18, 1, false, true, true},
    };
    for (const Case& c : cases)
        for (uint32_t seed : {71u, 72u}) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " " + std::to_string(c.w) + "x" +
                         std::to_string(c.h) + " seed " + std::to_string(seed));
            Init(c.w, c.h);
            map.generatorType = c.type;
            map.corridorWidening = c.widening;
            map.tallWalls = c.tall;
            map.solidBorder = c.border;
            map.floorVariant1 = c.variants;
            map.blobWidth = 5;
            map.blobHeight = 3;
            writer::AddEvent(map, "E1", 3, 4);
            writer::AddEvent(map, "E2", c.w - 1, c.h - 3);
            tree.startPositions.Set(2, kMapId, c.w / 2, 2);
            // The model and the generator read the same map settings, events and start positions,
            // so nothing may change between the two calls. The number drawn right after the model
            // is kept to compare how far each side moved the sequence.
            const std::vector<int32_t> expected = ModelLower(seed, 4, c.h - 4);
            const int32_t after = Random(1 << 30);

            SeedRandom(seed);
            Generate(map.lowerLayer, kGenerateLower, map.generatorType, GetGeneratorTiles(map), tree,
                     map.events, 4, c.h - 4, links);
            EXPECT_EQ(Random(1 << 30), after) << "draws";
            for (int32_t y = 0; y < c.h; ++y)
                for (int32_t x = 0; x < c.w; ++x)
                    EXPECT_EQ(map.lowerLayer.GetTile(x, y), expected[static_cast<size_t>(y * c.w + x)])
                        << Where(x, y);
        }
}

TEST_F(RandomMap, LayoutsKeepPointsOnConnectedFloorInsideWalls) {
    struct Case {
        int32_t type;
        int32_t w, h;
        int32_t widening;
        bool tall;
        bool border;
    };
    const Case cases[] = {
        {0, 20, 15, 0, true, true},   {0, 40, 30, 1, false, true}, {0, 25, 25, 0, false, false},
        {1, 20, 15, 0, true, true},   {1, 50, 40, 1, true, false}, {1, 30, 20, 0, false, true},
        {2, 20, 15, 0, true, true},   {2, 41, 33, 1, true, true},  {2, 33, 41, 1, false, true},
        {2, 37, 29, 0, false, false}, {3, 20, 15, 0, true, true},  {3, 30, 30, 1, false, true},
    };
    for (const Case& c : cases)
        for (uint32_t seed : {11u, 12u, 13u}) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " " + std::to_string(c.w) + "x" +
                         std::to_string(c.h) + " seed " + std::to_string(seed));
            Init(c.w, c.h);
            map.generatorType = c.type;
            map.corridorWidening = c.widening;
            map.tallWalls = c.tall;
            map.solidBorder = c.border;
            writer::AddEvent(map, "E1", 3, 4);
            writer::AddEvent(map, "E2", c.w - 4, c.h - 3);
            writer::AddEvent(map, "E3", c.w / 2, 2);
            tree.startPositions.Set(1, kMapId, 2, c.h / 2);
            // Vehicle 2 belongs to another map and vehicle 3 to map 0, so neither adds a point
            // here. Only vehicle 1 appears in the targets.
            tree.startPositions.Set(2, kMapId + 1, 1, 1);
            tree.startPositions.Set(3, 0, 0, 0);
            const TGenPoint party{c.w / 3, c.h - 4};
            Run(seed, party.x, party.y);

            ASSERT_EQ(map.lowerLayer.Width(), c.w);
            ASSERT_EQ(map.lowerLayer.Height(), c.h);
            std::vector<TGenPoint> targets = {{3, 4}, {c.w - 4, c.h - 3}, {c.w / 2, 2}, {2, c.h / 2}, party};
            // The upper layer is built without the party's point.
            for (const TGenPoint& t : targets) {
                // A target that is not floor is reported by itself here, before the search for
                // connections starts from the first one.
                EXPECT_TRUE(FloorAt(t.x, t.y)) << Where(t.x, t.y);
                if (!(t == party)) {
                    EXPECT_EQ(map.upperLayer.GetTile(t.x, t.y), 10000) << Where(t.x, t.y);
                }
            }
            ExpectConnected(targets);
            ExpectWalls();
            if (c.border) {
                for (int32_t x = 0; x < c.w; ++x)
                    EXPECT_FALSE(FloorAt(x, 0) || FloorAt(x, c.h - 1)) << x;
                for (int32_t y = 0; y < c.h; ++y)
                    EXPECT_FALSE(FloorAt(0, y) || FloorAt(c.w - 1, y)) << y;
            }
            // Decorations belong to type 3. In the other layouts the upper layer must be blank
            // throughout, which is tile 10000.
            if (c.type != 3) {
                for (int32_t y = 0; y < c.h; ++y)
                    for (int32_t x = 0; x < c.w; ++x)
                        ASSERT_EQ(map.upperLayer.GetTile(x, y), 10000) << Where(x, y);
            }
        }
}

TEST_F(RandomMap, RoomFloorFollowsWallHeightAndBorder) {
    map.generatorType = 3;
    for (bool border : {false, true}) {
        SCOPED_TRACE(border ? "solid border" : "open border");
        map.solidBorder = border;
        // RunLower and Points use the same seed on an unchanged map, so the points are the ones
        // the layer was built from. Run would not do, because its upper layer draws first.
        RunLower(5);
        std::vector<TGenPoint> points = Points(5);
        // A solid border takes away the last row and column, which an open room keeps as floor.
        const int32_t lastRow = border ? 13 : 14, lastColumn = border ? 18 : 19;
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                bool room = y >= 2 && y <= lastRow && x >= 1 && x <= lastColumn;
                bool nearPoint = std::any_of(points.begin(), points.end(), [&](const TGenPoint& p) {
                    return std::abs(p.x - x) <= 1 && std::abs(p.y - y) <= 1;
                });
                bool onBorder = x == 0 || y == 0 || x == 19 || y == 14;
                // A wall one or two cells thick between floor above and below turns into floor.
                bool thinWall = FloorAt(x, y + 1) && (FloorAt(x, y - 1) || FloorAt(x, y - 2));
                // Cells inside the room must be floor. Outside it, floor is excluded where no
                // point is near and no thin wall was filled, and on a solid border in any case.
                // The cells in between can go either way and are left to ExpectWalls.
                if (room) {
                    EXPECT_TRUE(FloorAt(x, y)) << Where(x, y);
                } else if ((!nearPoint && !thinWall) || (border && onBorder)) {
                    EXPECT_FALSE(FloorAt(x, y)) << Where(x, y);
                }
            }
        ExpectWalls();
    }
}

TEST_F(RandomMap, FloorVariants) {
    Init(60, 50);
    map.generatorType = 3;
    map.floorVariant1 = map.floorVariant2 = false;
    Run(21);
    int counts[3] = {};
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x)
            if (FloorAt(x, y)) ++counts[map.lowerLayer.GetTile(x, y) - kFloor];
    // On a 60 by 50 map with tall walls and a solid border the room alone has 47 * 58 = 2726
    // cells, so the limit of 2500 shows that the loop really counted a room.
    EXPECT_GT(counts[0], 2500);
    EXPECT_EQ(counts[1] + counts[2], 0);

    map.floorVariant1 = map.floorVariant2 = true;
    Run(21);
    std::fill(std::begin(counts), std::end(counts), 0);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x)
            if (FloorAt(x, y)) ++counts[map.lowerLayer.GetTile(x, y) - kFloor];
    // Three of the sixteen draws give the first variant and one gives the second. The shares are
    // compared with a tolerance because the result is a sample of some thousand draws.
    double total = counts[0] + counts[1] + counts[2];
    EXPECT_NEAR(counts[1] / total, 3.0 / 16, 0.03);
    EXPECT_NEAR(counts[2] / total, 1.0 / 16, 0.02);
}

TEST_F(RandomMap, AutotileWallsAreResolved) {
    map.SetGeneratorTile(0, 4100); // terrain kind 8
    map.generatorType = 1;
    Run(31);
    TOrvMapLayer& layer = map.lowerLayer;
    int walls = 0, shaped = 0;
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            int32_t tile = layer.GetTile(x, y);
            if (TileIdToTileKind(tile) != 8) continue;
            ++walls;
            shaped += tile != 4100;
            // Resolving a finished tile again must give the same tile, which shows that the
            // generator already chose the shape that fits its neighbours. The tile was read
            // beforehand, since this call may write to the layer.
            UpdateAutoTile(layer, x, y, tile, 255, links);
            EXPECT_EQ(layer.GetTile(x, y), tile) << Where(x, y);
        }
    EXPECT_GT(walls, 0);
    // Without this check the test would also pass if no wall had been shaped at all and each one
    // still had the base tile 4100.
    EXPECT_GT(shaped, 0);
}

TEST_F(RandomMap, RoomDecorations) {
    Init(40, 30);
    map.generatorType = 3;
    for (int i = 0; i < 60; ++i)
        writer::AddEvent(map, "E", 2 + (i * 7) % 36, 3 + (i * 5) % 25);
    // Group A has an empty top left: the other three parts must still keep off the events.
    map.SetGeneratorTile(6, 10000);
    Run(41);
    const TOrvMapLayer& upper = map.upperLayer;
    std::set<std::pair<int32_t, int32_t>> events;
    for (int i = 0; i < map.events.Count(); ++i)
        events.insert({map.events.Items(i).x, map.events.Items(i).y});
    int blocks = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            int32_t tile = upper.GetTile(x, y);
            if (tile == 10000) continue;
            EXPECT_FALSE(events.count({x, y})) << "decoration on an event at " << Where(x, y);
            EXPECT_TRUE(x >= 1 && x <= 38 && y >= 2 && y <= 28) << Where(x, y);
            int part = tile - 10006;
            ASSERT_TRUE(part >= 0 && part < 12) << tile;
            // The block's top-left cell, from the part's place in its group.
            int32_t left = x - part % 2, top = y - (part % 4) / 2;
            int first = part / 4 * 4;
            // Blocks are counted by their top right part, because the top left of group A is empty
            // here and would miss that group.
            if (part % 4 == 1) ++blocks;
            for (int i = 0; i < 4; ++i) {
                int32_t expected = 10006 + first + i;
                if (expected == 10006) continue;
                EXPECT_EQ(upper.GetTile(left + i % 2, top + i / 2), expected) << Where(x, y);
            }
        }
    EXPECT_GT(blocks, 5);
}

// Group B with an empty top right may sit with that corner on a cell that an earlier block holds; the
// empty part writes nothing there, so the earlier block stays whole.
TEST_F(RandomMap, EmptyDecorationPartsLeaveEarlierBlocksWhole) {
    Init(40, 30);
    map.generatorType = 3;
    map.decorationC = false;
    // Slot 11 is the top right of group B, the tile 10011. Group C is off, so any overlap must
    // come from A or B.
    map.SetGeneratorTile(11, 10000);
    const TOrvMapLayer& upper = map.upperLayer;
    int overlaps = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        Run(seed);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const int32_t tile = upper.GetTile(x, y);
                // A filled cell to the right of B's top left can only belong to another block,
                // since B writes nothing there. The count must be above zero at the end, or the
                // thirty seeds would not have produced the situation under test.
                if (tile == 10010 && upper.GetTile(x + 1, y) != 10000) ++overlaps;
                if (tile != 10006) continue;
                EXPECT_EQ(upper.GetTile(x + 1, y), 10007) << Where(x, y) << " seed " << seed;
                EXPECT_EQ(upper.GetTile(x, y + 1), 10008) << Where(x, y) << " seed " << seed;
                EXPECT_EQ(upper.GetTile(x + 1, y + 1), 10009) << Where(x, y) << " seed " << seed;
            }
    }
    EXPECT_GT(overlaps, 0);
}

// Blocks of whole groups, replayed: a hit of A, B or C places the group where the four cells are free.
TEST_F(RandomMap, RoomDecorationsFollowTheirDraws) {
    map.generatorType = 3;
    writer::AddEvent(map, "E", 6, 7);
    for (bool tall : {true, false})
        for (uint32_t seed : {81u, 82u, 83u}) {
            SCOPED_TRACE(std::string(tall ? "tall" : "low") + " seed " + std::to_string(seed));
            map.tallWalls = tall;
            SeedRandom(seed);
            const std::vector<TGenPoint> points = GeneratorPoints(map.upperLayer, tree, map.events, -1, -1);
            TGenGrid marks(20, 15, 0);
            for (const TGenPoint& p : points)
                marks.Set(p.x, p.y, 1);
            for (int32_t y = tall ? 2 : 1; y <= 12; ++y)
                for (int32_t x = 1; x <= 17; ++x)
                    for (int group = 0; group < 3; ++group) {
                        // The draw comes before the test for free cells, so a blocked place uses
                        // just as many numbers as a free one. The ranges are 32, 64 and 128 for
                        // the groups A, B and C.
                        if (Random(32 << group) != 0) continue;
                        if (marks.Get(x, y) || marks.Get(x + 1, y) || marks.Get(x, y + 1) ||
                            marks.Get(x + 1, y + 1))
                            continue;
                        // Placing a group marks its cells at once, so a later group at the same
                        // corner and later blocks find them taken.
                        for (int i = 0; i < 4; ++i)
                            marks.Set(x + i % 2, y + i / 2, 10006 + group * 4 + i);
                    }
            const int32_t after = Random(1 << 30);

            SeedRandom(seed);
            Generate(map.upperLayer, kGenerateUpper, 3, GetGeneratorTiles(map), tree, map.events, -1, -1,
                     links);
            EXPECT_EQ(Random(1 << 30), after);
            int decorated = 0;
            for (int32_t y = 0; y < 15; ++y)
                for (int32_t x = 0; x < 20; ++x) {
                    const int32_t mark = marks.Get(x, y);
                    // The mark 1 stands for a point, which keeps decorations away but leaves no
                    // tile. Only larger marks are tiles to compare.
                    decorated += mark > 1;
                    EXPECT_EQ(map.upperLayer.GetTile(x, y), mark > 1 ? mark : 10000) << Where(x, y);
                }
            EXPECT_GT(decorated, 0);
        }
}

TEST_F(RandomMap, DecorationGroupsFollowTheirSwitches) {
    Init(60, 50);
    map.generatorType = 3;
    map.decorationB = map.decorationC = false;
    Run(51);
    std::set<int32_t> seen;
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x)
            seen.insert(map.upperLayer.GetTile(x, y));
    EXPECT_EQ(seen, (std::set<int32_t>{10000, 10006, 10007, 10008, 10009}));
}

TEST(RandomMapGrid, PathDigging) {
    TGenGrid grid(12, 12, 0);
    SeedRandom(1);
    TGenPoint next = DigPathHorizontalFirst(grid, {2, 5}, {7, 9}, 3);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            bool dug = (y == 5 && x >= 2 && x <= 7) || (x == 7 && y >= 5 && y <= 9);
            EXPECT_EQ(grid.Get(x, y), dug ? 3 : 0) << Where(x, y);
        }
    // The return value depends on draws along the row, so this test accepts the end point or any
    // cell of the dug row. The exact choice is replayed in PathDrawsPickTheNextStart.
    EXPECT_TRUE((next == TGenPoint{7, 9}) || (next.y == 5 && next.x >= 2 && next.x <= 7));

    // From the right: the row of the left-hand end point, the column of the start.
    TGenGrid back(12, 12, 0);
    DigPathHorizontalFirst(back, {9, 2}, {4, 8}, 3);
    EXPECT_EQ(back.Get(4, 8), 3);
    EXPECT_EQ(back.Get(9, 8), 3);
    EXPECT_EQ(back.Get(9, 2), 3);
    EXPECT_EQ(back.Get(4, 2), 0);

    TGenGrid vertical(12, 12, 0);
    // Digging vertically first mirrors the corner: it uses the column of the left-hand point and
    // the row of the right-hand one, here (2, 9). It returns the end point itself.
    EXPECT_EQ(DigPathVerticalFirst(vertical, {2, 5}, {7, 9}, 3), (TGenPoint{7, 9}));
    EXPECT_EQ(vertical.Get(2, 9), 3) << "corner in the left-hand column and the right-hand row";
    EXPECT_EQ(vertical.Get(7, 5), 0);
    EXPECT_EQ(vertical.Get(2, 5), 3);
    EXPECT_EQ(vertical.Get(7, 9), 3);

    // Paths to points far outside are clipped to the grid.
    TGenGrid clipped(6, 6, 0);
    // The first path leaves along row 3 to the right and is cut at column 5. The second enters row
    // 1 from far left, so it starts at column 0, and then runs down column 4 to the last row.
    // Neither may walk the full distance or overflow.
    DigPathHorizontalFirst(clipped, {2, 3}, {INT32_MAX, INT32_MIN}, 3);
    DigPathHorizontalFirst(clipped, {-100000, 1}, {4, 100000}, 3);
    EXPECT_EQ(clipped.Get(5, 3), 3);
    EXPECT_EQ(clipped.Get(0, 1), 3);
    EXPECT_EQ(clipped.Get(4, 5), 3);
}

// The next start is the last row cell whose draw was 15, one draw per row cell from the left.
TEST(RandomMapGrid, PathDrawsPickTheNextStart) {
    struct Case {
        TGenPoint from, to;
        int32_t row, x0, x1;
    };
    // Each case names the row that is drawn and its columns. Coming from the right, {9, 2} to {4,
    // 8}, the row is that of the left-hand end point, 8, with six cells from 4 to 9. When both
    // points share a column, the row is the end point's and has one cell.
    const Case cases[] = {{{2, 5}, {7, 9}, 5, 2, 7}, {{9, 2}, {4, 8}, 8, 4, 9}, {{3, 3}, {3, 9}, 9, 3, 3}};
    for (const Case& c : cases)
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            SeedRandom(seed);
            // The end point is the answer if no draw hits. Each hit replaces the one before, so
            // the loop must go on to the last cell and may not stop early.
            TGenPoint expected = c.to;
            for (int32_t x = c.x0; x <= c.x1; ++x)
                if (Random(16) == 15) expected = {x, c.row};
            const int32_t after = Random(1 << 30);
            SeedRandom(seed);
            TGenGrid grid(12, 12, 0);
            EXPECT_EQ(DigPathHorizontalFirst(grid, c.from, c.to, 3), expected) << "seed " << seed;
            EXPECT_EQ(Random(1 << 30), after);
        }
    // The vertical-first dig makes no draws.
    SeedRandom(5);
    const int32_t first = Random(1 << 30);
    SeedRandom(5);
    TGenGrid grid(12, 12, 0);
    DigPathVerticalFirst(grid, {2, 5}, {7, 9}, 3);
    EXPECT_EQ(Random(1 << 30), first);
}

TEST(RandomMapGrid, BlobSizes) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        TGenGrid grid(30, 30, 0);
        PaintBlob(grid, {15, 15}, 9, 4, 2);
        int32_t minX = 99, maxX = -1, minY = 99, maxY = -1, cells = 0;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x)
                if (grid.Get(x, y) == 9) {
                    ++cells;
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        int32_t w = maxX - minX + 1, h = maxY - minY + 1;
        // A blob reaches half its size to each side, plus zero or one cell drawn per side. For
        // width 4 that is 2 + 2 + 1 and up to two more, so 5 to 7; height 2 gives 3 to 5.
        EXPECT_TRUE(w >= 5 && w <= 7 && h >= 3 && h <= 5) << w << "x" << h;
        // Comparing the cell count with the bounding box shows that the blob is a full rectangle
        // without holes.
        EXPECT_EQ(cells, w * h);
    }
    // At the edge the blob is cut; absurd sizes cover the grid or nothing.
    TGenGrid edge(10, 10, 0);
    PaintBlob(edge, {0, 9}, 9, 4, 2);
    EXPECT_EQ(edge.Get(0, 9), 9);
    // From column 0 the blob reaches at most 2 + 1 = 3 columns to the right, so column 4 stays
    // empty for any draw.
    EXPECT_EQ(edge.Get(4, 9), 0);
    PaintBlob(edge, {5, 5}, 8, INT32_MAX, INT32_MAX);
    EXPECT_EQ(edge.Get(0, 0), 8);
    EXPECT_EQ(edge.Get(9, 9), 8);
    TGenGrid negative(10, 10, 0);
    // A negative size puts the left edge to the right of the right edge, so nothing is painted.
    // Both extreme sizes must also get through the coordinate arithmetic without overflow.
    PaintBlob(negative, {5, 5}, 8, INT32_MIN, -7);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(negative.Get(x, y), 0);
}

// Four draws: left, top, right, bottom.
TEST(RandomMapGrid, BlobDrawsInOrder) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        // Declarations in one statement are evaluated from left to right, so left is drawn before
        // top and right before bottom. Swapping names would change which side each number belongs
        // to.
        const int32_t left = 15 - (Random(2) + 2), top = 15 - (Random(2) + 1);
        const int32_t right = 15 + Random(2) + 2, bottom = 15 + Random(2) + 1;
        SeedRandom(seed);
        TGenGrid grid(30, 30, 0);
        PaintBlob(grid, {15, 15}, 9, 5, 3);
        for (int32_t y = 10; y < 20; ++y)
            for (int32_t x = 10; x < 20; ++x) {
                bool inside = x >= left && x <= right && y >= top && y <= bottom;
                EXPECT_EQ(grid.Get(x, y), inside ? 9 : 0) << Where(x, y) << " seed " << seed;
            }
    }
}

TEST(RandomMapGrid, CavePathsClaimCellsForEveryPathNumber) {
    // Path numbers run past 32767 - 30000 on maps with many events.
    for (int32_t value : {kCavePathBase, kCavePathBase + 2767, kCavePathBase + 40000}) {
        TGenGrid cave(10, 10, kCaveUnclaimed);
        SeedRandom(3);
        DigCavePath(cave, {1, 2}, {6, 7}, value, 0, 0);
        for (int32_t x = 1; x <= 5; ++x)
            EXPECT_EQ(cave.Get(x, 2), value) << x;
        for (int32_t y = 2; y <= 6; ++y)
            EXPECT_EQ(cave.Get(6, y), value) << y;
        EXPECT_EQ(cave.Get(6, 7), kCaveUnclaimed) << "the end point is left to its blob";
    }
    // Crossing another path paints a blob there first.
    TGenGrid cave(20, 20, kCaveUnclaimed);
    SeedRandom(4);
    DigCavePath(cave, {10, 2}, {10, 15}, kCavePathBase, 0, 0);
    // The second path runs along row 8 and meets the first in column 10. The blob of size 6
    // painted there reaches three or four rows up, so it takes over (10, 5), while (10, 2) is out
    // of reach and keeps the first path's number.
    DigCavePath(cave, {2, 8}, {18, 12}, kCavePathBase + 1, 6, 6);
    EXPECT_EQ(cave.Get(10, 5), kCavePathBase + 1);
    EXPECT_EQ(cave.Get(10, 2), kCavePathBase);
}

TEST(RandomMapGrid, RunsAndCorridors) {
    TGenGrid grid(10, 3, 0);
    grid.Set(6, 1, 5);
    // The run starts at column 2 and stops at the occupied column 6. The cells before it, 2 to 5,
    // stay filled although the result is false: a failed run is not undone.
    EXPECT_FALSE(FillFreeRowRun(grid, 1, 2, 9, 3));
    EXPECT_EQ(grid.Get(5, 1), 3);
    EXPECT_EQ(grid.Get(7, 1), 0);
    // Runs also go backwards. From 4 to 0 the cells 4, 3, 2 and 1 are filled, and the end 0 is
    // left out just as in a forward run.
    EXPECT_TRUE(FillFreeRowRun(grid, 0, 4, 0, 3));
    EXPECT_EQ(grid.Get(4, 0), 3);
    EXPECT_EQ(grid.Get(0, 0), 0) << "the end is excluded";
    EXPECT_TRUE(FillFreeColumnRun(grid, 9, 2, 2, 3)) << "an empty run is free";
    EXPECT_FALSE(FillFreeColumnRun(grid, 9, 1, 5, 3)) << "the grid's edge ends a run";

    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SeedRandom(seed);
        // The first number a corridor draws decides whether its first cell is dug: 1 and 4 to 7
        // dig, 0, 2 and 3 do not. It is drawn once here to predict the outcome, so the seed is set
        // again before the call.
        int first = Random(8);
        SeedRandom(seed);
        TGenGrid fenced(21, 21, 0);
        DigGridCorridor(fenced, {1, 5}, 1, 6, 4, 3);
        bool dug = fenced.Get(1, 5) == 3;
        EXPECT_EQ(dug, first == 1 || first > 3) << "seed " << seed;
    }
    // A corridor that marks nothing still ends at the grid's edge.
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SeedRandom(seed);
        TGenGrid open(40, 40, 0);
        DigGridCorridor(open, {20, 20}, 2, 5, 4, 0);
    }
}

TEST_F(RandomMap, BadParametersStayInsideTheLayer) {
    struct Case {
        int32_t w, h;
        int32_t type;
    };
    // Layers of one or two cells leave no room inside the border, and the types -1, 4 and
    // INT32_MAX name no layout. In all of these cases the layer must keep its size.
    const Case sizes[] = {{1, 1, 0}, {2, 2, 1}, {2, 3, 2},  {3, 4, 3}, {1, 12, 0},       {12, 1, 1},
                          {3, 3, 2}, {4, 2, 3}, {9, 9, -1}, {9, 9, 4}, {9, 9, INT32_MAX}};
    for (const Case& c : sizes)
        for (bool solid : {false, true}) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " type " + std::to_string(c.type));
            Init(c.w, c.h);
            map.generatorType = c.type;
            map.solidBorder = solid;
            map.corridorWidening = 1;
            // Events far outside are moved into the map, while the start position below is used as
            // it stands. Later steps must therefore cope with points that lie outside the grid.
            writer::AddEvent(map, "Far", INT32_MAX, INT32_MIN);
            writer::AddEvent(map, "Left", -5, 0);
            writer::AddEvent(map, "In", 0, 0);
            tree.startPositions.Set(1, kMapId, 100000, -100000);
            Run(61, INT32_MAX, INT32_MIN);
            EXPECT_EQ(map.lowerLayer.Width(), c.w);
            EXPECT_EQ(map.upperLayer.Height(), c.h);
            if (c.w > 1 && c.h > 1) {
                // The event at (0, 0) moves to (1, 1). Even on a 2 by 2 map, where that cell is
                // part of the solid border, it is floor, because points are set again after the
                // border is cleared.
                EXPECT_TRUE(FloorAt(1, 1));
            }
        }

    // Absurd blob sizes; a floor tile of 0 leaves the grid corridors nothing to mark.
    Init(30, 25);
    map.generatorType = 1;
    map.blobWidth = INT32_MAX;
    map.blobHeight = INT32_MIN;
    Run(62);
    map.generatorType = 2;
    // Corridors normally stop at cells marked with the floor tile. With 0 as that tile the border
    // is not marked either, so only the edge of the grid can end them.
    map.SetGeneratorTile(3, 0);
    Run(63);
    EXPECT_EQ(map.lowerLayer.Width(), 30);

    // A layer without a map or without cells is left alone.
    TOrvMapLayer orphan(nullptr, 0);
    orphan.Resize(5, 5);
    Generate(orphan, kGenerateLower, 0, GetGeneratorTiles(map), tree, map.events, 1, 1, links);
    // The cells keep the 0 they had after resizing, so neither floor nor wall tiles were written.
    EXPECT_EQ(orphan.GetTile(2, 2), 0);
    TOrvMap empty(kMapId);
    Generate(empty.lowerLayer, kGenerateLower, 3, GetGeneratorTiles(map), tree, map.events, 1, 1, links);
    EXPECT_EQ(empty.lowerLayer.Width(), 0);
}
