/*
 * Paints every picture of the demo game from simple shapes, so no image files are needed. Each
 * Demo function starts from a blank indexed image, sets its palette entries and draws back to
 * front, since a later shape simply overwrites an earlier one. The helpers at the top do the
 * common work: Put clips single pixels, Disc and Words build on fills and pixels, and Gradient
 * spreads two colours over a run of palette entries. WriteDemoArt calls each function and saves
 * the result under a fixed folder and name.
 */
#include "tests/support/writer/DemoArt.h"

#include <cmath>
#include <cstring>

#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/MapWriter.h"

namespace writer {

namespace {

// Pixels outside the image are dropped, which lets Disc and the others draw over an edge.
void Put(TIndexedImage& image, int32_t x, int32_t y, uint8_t index) {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height)
        image.pixels[static_cast<size_t>(y) * image.width + x] = index;
}

// Fills an ellipse with the integer form of the ellipse equation, so no rounding is involved. The
// radii are inclusive: rx = 2 covers five columns.
void Disc(TIndexedImage& image, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t index) {
    for (int32_t j = -ry; j <= ry; ++j)
        for (int32_t i = -rx; i <= rx; ++i)
            if (i * i * ry * ry + j * j * rx * rx <= rx * rx * ry * ry) Put(image, cx + i, cy + j, index);
}

// Capital letters of 5x7 pixels, for the words on the title and game-over screens.
const char* Letter(char c) {
    // Each pattern is 35 characters, seven rows of five joined together. Just the letters of the
    // two screen texts are here; any other character, the space included, yields null and is drawn
    // as a gap.
    switch (c) {
    case 'A':
        return ".###.#...##...#######...##...##...#";
    case 'D':
        return "####.#...##...##...##...##...#####.";
    case 'E':
        return "######....####.#....#....#....#####";
    case 'G':
        return ".###.#...##....#.####...##...#.###.";
    case 'M':
        return "#...###.###.#.##...##...##...##...#";
    case 'O':
        return ".###.#...##...##...##...##...#.###.";
    case 'Q':
        return ".###.#...##...##...##.#.##..#..##.#";
    case 'R':
        return "####.#...##...#####.#.#..#..#.#...#";
    case 'S':
        return ".#####....#.....###.....#....#####.";
    case 'T':
        return "#####..#....#....#....#....#....#..";
    case 'U':
        return "#...##...##...##...##...##...#.###.";
    case 'V':
        return "#...##...##...##...#.#.#..#.#...#..";
    default:
        return nullptr;
    }
}

// Draws capital letters at a scale, each pixel a square, with a shadow one square down and right.
void Words(TIndexedImage& image, const std::string& text, int32_t x, int32_t y, int scale, uint8_t ink,
           uint8_t shadow) {
    // The shadow of the whole text is drawn first and the ink second, so one letter's shadow never
    // covers the next letter's ink.
    for (int pass = 0; pass < 2; ++pass) {
        int32_t pen = x;
        for (char c : text) {
            if (const char* g = Letter(c)) {
                for (int j = 0; j < 7; ++j)
                    for (int i = 0; i < 5; ++i)
                        if (static_cast<size_t>(j * 5 + i) < std::strlen(g) && g[j * 5 + i] == '#') {
                            // At scale 4 the shadow is moved by 4 / 2 + 1 = 3 pixels.
                            const int32_t off = pass == 0 ? scale / 2 + 1 : 0;
                            Fill(image, pen + i * scale + off, y + j * scale + off, scale, scale,
                                 pass == 0 ? shadow : ink);
                        }
            }
            // Advances for characters without a pattern too, five columns plus one of spacing, so
            // a space takes 24 pixels at scale 4.
            pen += 6 * scale;
        }
    }
}

int32_t WordsWidth(const std::string& text, int scale) {
    // The spacing after the last letter is taken off so that centring is exact: "DEMO QUEST" at
    // scale 4 is 10 * 24 - 4 = 236 pixels wide.
    return static_cast<int32_t>(text.size()) * 6 * scale - scale;
}

// Segments of the digits 0-9 (top, upper right, lower right, bottom, lower left, upper left, middle).
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Each bit of the table entry switches one bar on, within a cell 8 pixels wide. d must be 0 to 9,
// as it indexes the table unchecked.
void Digit(TIndexedImage& image, int32_t x, int32_t y, int d, uint8_t ink) {
    const uint8_t s = kSegments[d];
    if (s & 0x01) Fill(image, x + 2, y + 2, 4, 2, ink);
    if (s & 0x02) Fill(image, x + 5, y + 3, 2, 5, ink);
    if (s & 0x04) Fill(image, x + 5, y + 8, 2, 5, ink);
    if (s & 0x08) Fill(image, x + 2, y + 12, 4, 2, ink);
    if (s & 0x10) Fill(image, x + 1, y + 8, 2, 5, ink);
    if (s & 0x20) Fill(image, x + 1, y + 3, 2, 5, ink);
    if (s & 0x40) Fill(image, x + 2, y + 7, 4, 2, ink);
}

// t = 0 gives a and t = 1 gives b. The differences are computed as int, so a channel that falls
// from a to b works too; fractions are cut off.
TRgb Mix(TRgb a, TRgb b, double t) {
    return {static_cast<uint8_t>(a.r + (b.r - a.r) * t), static_cast<uint8_t>(a.g + (b.g - a.g) * t),
            static_cast<uint8_t>(a.b + (b.b - a.b) * t)};
}

// Palette entries from..from+n-1 as a gradient.
void Gradient(TIndexedImage& image, int from, int n, TRgb a, TRgb b) {
    // Dividing by n - 1 makes the last entry exactly b, and a single entry takes a instead of
    // dividing by zero. The palette must already reach from + n - 1.
    for (int i = 0; i < n; ++i)
        image.palette[static_cast<size_t>(from + i)] = Mix(a, b, n > 1 ? i / double(n - 1) : 0);
}

} // namespace

// The sheet holds the background, the frame, two cursors and the icons in its top 32 rows, then
// the plain colours, digits and shadows, and from row 48 the text colours.
TIndexedImage DemoFullSkin() {
    TIndexedImage image = Blank(160, 80, {});
    // Entries without a value count on from kFrame, so kIcon2 is 49 and one more name after it
    // would collide with kGround. Indices 1 to 32 belong to the background and 60 to 219 to the
    // text colours.
    enum : uint8_t {
        kDark = 1,
        kFrame = 40,
        kFrameLight,
        kFrameDark,
        kArrow,
        kCursor,
        kCursorDim,
        kShadow,
        kDigit,
        kIcon,
        kIcon2,
        kGround = 50
    };
    Gradient(image, 1, 32, {24, 40, 120}, {8, 12, 48});
    image.palette[kFrame] = {200, 205, 230};
    image.palette[kFrameLight] = {255, 255, 255};
    image.palette[kFrameDark] = {90, 100, 150};
    image.palette[kArrow] = {255, 230, 120};
    image.palette[kCursor] = {255, 255, 255};
    image.palette[kCursorDim] = {150, 170, 230};
    image.palette[kShadow] = {10, 10, 20};
    image.palette[kDigit] = {255, 255, 255};
    image.palette[kIcon] = {230, 80, 80};
    image.palette[kIcon2] = {80, 200, 90};
    image.palette[kGround] = {20, 20, 20};
    // Background: a vertical gradient.
    for (int32_t y = 0; y < 32; ++y)
        Fill(image, 0, y, 32, 1, static_cast<uint8_t>(kDark + y));
    // Frame: a light rim with a dark inner line; the middle stays clear.
    Fill(image, 32, 0, 32, 32, 0);
    // Every step sets one pixel on each of eight lines, four on the rim and four just inside it.
    // Light at the top and left and dark at the bottom and right make the frame look raised.
    for (int32_t k = 0; k < 32; ++k) {
        Put(image, 32 + k, 0, kFrameLight), Put(image, 32 + k, 31, kFrameDark);
        Put(image, 32, k, kFrameLight), Put(image, 63, k, kFrameDark);
        Put(image, 32 + k, 1, kFrame), Put(image, 32 + k, 30, kFrame);
        Put(image, 33, k, kFrame), Put(image, 62, k, kFrame);
    }
    // Scroll arrows at (40, 8) and (40, 16).
    for (int32_t r = 0; r < 4; ++r) {
        // The first arrow widens downwards, from 2 pixels at row 10 to 8 at row 13, so it points
        // up. The second is its mirror image, with its tip at row 21.
        Fill(image, 48 - 1 - r, 10 + r, 2 + 2 * r, 1, kArrow);
        Fill(image, 48 - 1 - r, 21 - r, 2 + 2 * r, 1, kArrow);
    }
    // Cursor phases: a rounded outline, bright and dim.
    for (int phase = 0; phase < 2; ++phase) {
        const int32_t x = 64 + phase * 32;
        const uint8_t c = phase == 0 ? kCursor : kCursorDim;
        // The sides stop two pixels short of the corners, and one diagonal pixel at each corner
        // closes the outline, which rounds it.
        Fill(image, x + 2, 0, 28, 1, c), Fill(image, x + 2, 31, 28, 1, c);
        Fill(image, x, 2, 1, 28, c), Fill(image, x + 31, 2, 1, 28, c);
        Put(image, x + 1, 1, c), Put(image, x + 30, 1, c), Put(image, x + 1, 30, c),
            Put(image, x + 30, 30, c);
    }
    // Icons: hearts and leaves.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const int32_t x = 128 + 8 * c, y = 8 * r;
            // The sum of row and column picks the colour, so icons next to each other always
            // differ.
            Disc(image, x + 3, y + 3, 2, 2, (r + c) % 2 ? kIcon : kIcon2);
        }
    // Background colour at (0, 32), shadow colour at (16, 32).
    Fill(image, 0, 32, 16, 16, kGround);
    Fill(image, 16, 32, 16, 16, kShadow);
    // Timer digits and the colon.
    for (int d = 0; d < 10; ++d)
        Digit(image, 32 + 8 * d, 32, d, kDigit);
    // The colon takes the place right after the ten digits, which end at 32 + 80 = 112.
    Fill(image, 115, 37, 2, 2, kDigit), Fill(image, 115, 42, 2, 2, kDigit);
    // The flying vehicle's shadow: an outer and an inner oval.
    Disc(image, 136, 40, 7, 4, kShadow);
    Disc(image, 152, 40, 4, 2, kShadow);
    // Text colours: 0 white, 1 yellow labels, 2 light blue, 3 grey, 4 orange, 5 red, then more hues;
    // each cell a top-to-bottom gradient.
    const TRgb top[20] = {{255, 255, 255}, {255, 235, 120}, {170, 210, 255}, {150, 150, 150},
                          {255, 180, 80},  {255, 80, 80},   {140, 255, 140}, {255, 150, 230},
                          {120, 255, 255}, {230, 200, 160}, {200, 160, 255}, {255, 255, 180},
                          {180, 255, 200}, {255, 200, 200}, {200, 220, 255}, {255, 220, 150},
                          {190, 190, 255}, {220, 255, 150}, {255, 170, 170}, {210, 210, 210}};
    for (int c = 0; c < 20; ++c) {
        // Every text colour owns eight entries. The last one, c = 19, uses 212 to 219, which still
        // fits a byte index.
        const int first = 60 + c * 8;
        Gradient(image, first, 8, top[c], Mix(top[c], {40, 40, 60}, 0.45));
        // The shade is (y - 4) * 8 / 12, held between 0 and 7. Rows 0 to 5 therefore share the
        // first shade, row 6 takes the second and row 15 the last, and the visible change falls on
        // the lower part of the cell.
        for (int32_t y = 0; y < 16; ++y)
            Fill(image, (c % 10) * 16, 48 + (c / 10) * 16 + y, 16, 1,
                 static_cast<uint8_t>(first + std::min(7, std::max(0, (y - 4) * 8 / 12))));
    }
    return image;
}

// Three animated arrows in two colours fill the top 32 rows, then come three gauges of 16 rows
// each, then the digits.
TIndexedImage DemoBattleSystem2() {
    TIndexedImage image = Blank(80, 96,
                                {{0, 0, 0},
                                 {255, 255, 255},
                                 {255, 230, 60},
                                 {90, 90, 100},
                                 {220, 60, 60},
                                 {60, 110, 230},
                                 {60, 200, 90},
                                 {255, 160, 160},
                                 {160, 200, 255},
                                 {170, 255, 180}});
    // Each row is two pixels narrower than the one above, which makes a triangle pointing down.
    // The phase moves it down a pixel at a time, and phase 2 ends at row 11 of its cell.
    for (int32_t phase = 0; phase < 3; ++phase)
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t k = 0; k < 8; ++k)
                Fill(image, 16 * phase + k, 16 * row + 2 + k + phase, 16 - 2 * k, 1,
                     static_cast<uint8_t>(1 + row));
    // A gauge has a left cap, a middle and a right cap, with two separate filling pieces further
    // right. The fillings cover rows 5 to 10 of the cell, exactly between the border lines at rows
    // 4 and 11.
    for (int32_t kind = 0; kind < 3; ++kind) {
        const int32_t y = 32 + 16 * kind;
        Fill(image, 12, y + 4, 4, 8, 3);
        Fill(image, 16, y + 4, 16, 1, 3);
        Fill(image, 16, y + 11, 16, 1, 3);
        Fill(image, 32, y + 4, 4, 8, 3);
        Fill(image, 48, y + 5, 16, 6, static_cast<uint8_t>(4 + kind));
        Fill(image, 64, y + 5, 16, 6, static_cast<uint8_t>(7 + kind));
    }
    // As a stand for digits, bars of d + 1 rows that all end at row 94; digit 9 starts at row 85.
    for (int32_t d = 0; d < 10; ++d)
        Fill(image, 8 * d + 2, 80 + 14 - d, 4, d + 1, 1);
    return image;
}

TIndexedImage DemoTitleScreen() {
    TIndexedImage image = Blank(320, 240, {});
    Gradient(image, 1, 64, {40, 60, 160}, {250, 170, 110});
    image.palette[100] = {60, 120, 60};
    image.palette[101] = {40, 90, 45};
    image.palette[102] = {255, 240, 150};
    image.palette[103] = {255, 255, 255};
    image.palette[104] = {60, 30, 20};
    // Row 239 gives 1 + 63 = 64, the last entry of the sky gradient.
    for (int32_t y = 0; y < 240; ++y)
        Fill(image, 0, y, 320, 1, static_cast<uint8_t>(1 + y * 64 / 240));
    // Drawn before the hills, because its lower part reaches row 172 and the ridges have to cover
    // it.
    Disc(image, 250, 150, 22, 22, 102);
    // Two ranges of hills.
    for (int32_t x = 0; x < 320; ++x) {
        // Two sine waves of different length keep the ridge from looking regular. It stays within
        // 27 rows of row 160, and the nearer one within 14 rows of row 190, so both fills have a
        // positive height.
        const int32_t far = 160 + static_cast<int32_t>(18 * std::sin(x / 37.0) + 9 * std::sin(x / 13.0));
        const int32_t near = 190 + static_cast<int32_t>(14 * std::sin(x / 53.0 + 1));
        Fill(image, x, far, 1, 240 - far, 101);
        // The near range comes second and hides the foot of the far one.
        Fill(image, x, near, 1, 240 - near, 100);
    }
    const std::string name = "DEMO QUEST";
    // Centred: with a width of 236 the text starts at column (320 - 236) / 2 = 42.
    Words(image, name, (320 - WordsWidth(name, 4)) / 2, 36, 4, 103, 104);
    return image;
}

TIndexedImage DemoGameOverScreen() {
    TIndexedImage image = Blank(320, 240, {});
    Gradient(image, 1, 64, {10, 0, 0}, {110, 10, 20});
    image.palette[100] = {240, 230, 230};
    image.palette[101] = {0, 0, 0};
    // The index grows with the distance from row 120, so the screen is darkest behind the words.
    // Row 120 gives 1 and row 0 gives 1 + 63 = 64.
    for (int32_t y = 0; y < 240; ++y)
        Fill(image, 0, y, 320, 1, static_cast<uint8_t>(1 + std::abs(120 - y) * 63 / 120));
    const std::string text = "GAME OVER";
    Words(image, text, (320 - WordsWidth(text, 4)) / 2, 100, 4, 100, 101);
    return image;
}

TIndexedImage DemoFaces() {
    TIndexedImage image = Blank(192, 192, {});
    const TRgb skins[4] = {{250, 215, 180}, {225, 180, 140}, {190, 140, 100}, {245, 200, 170}};
    const TRgb hairs[4] = {{200, 80, 40}, {60, 40, 30}, {230, 210, 120}, {200, 200, 210}};
    const TRgb backs[4] = {{90, 120, 200}, {110, 170, 110}, {190, 120, 160}, {160, 140, 90}};
    // Skins, hair and backgrounds each start at a round index, so a face picks its colours by
    // adding 0 to 3 to 10, 20 or 30.
    for (int i = 0; i < 4; ++i) {
        image.palette[static_cast<size_t>(10 + i)] = skins[i];
        image.palette[static_cast<size_t>(20 + i)] = hairs[i];
        image.palette[static_cast<size_t>(30 + i)] = backs[i];
    }
    image.palette[1] = {20, 20, 30};
    image.palette[2] = {255, 255, 255};
    image.palette[3] = {180, 60, 60};
    for (int k = 0; k < 16; ++k) {
        const int32_t x = (k % 4) * 48, y = (k / 4) * 48;
        // Skin follows the column, while hair moves on by one with every row. No two of the
        // sixteen faces share both: in column 0 the hair runs 0, 1, 2, 3 down the rows.
        const uint8_t skin = static_cast<uint8_t>(10 + k % 4),
                      hair = static_cast<uint8_t>(20 + (k / 4 + k) % 4);
        Fill(image, x, y, 48, 48, static_cast<uint8_t>(30 + k / 4));
        // The shoulders hang over the lower edge of the cell, down to row 54. The face below
        // paints its background later and removes the excess, so the order of k matters; in the
        // bottom row Put clips it.
        Disc(image, x + 24, y + 44, 18, 10, static_cast<uint8_t>(30 + (k + 1) % 4)); // shoulders
        Disc(image, x + 24, y + 25, 14, 16, skin);
        // Drawn over the face disc, so it hides the forehead and ends at row 21, above the eyes.
        Disc(image, x + 24, y + 13, 15, 8, hair);
        // Odd faces get long hair, a strip down each side.
        if (k % 2 == 1) Fill(image, x + 9, y + 13, 4, 20, hair), Fill(image, x + 35, y + 13, 4, 20, hair);
        Fill(image, x + 16, y + 23, 5, 4, 2), Fill(image, x + 27, y + 23, 5, 4, 2);
        Fill(image, x + 18, y + 24, 2, 3, 1), Fill(image, x + 29, y + 24, 2, 3, 1);
        Fill(image, x + 19, y + 33 + (k % 3 == 2 ? 1 : 0), 10, 2, 3);                 // mouth
        // The two pixels lie one row above the ends of the mouth. Faces with k % 3 == 2 have a
        // lower mouth and no such corners.
        if (k % 3 == 0) Put(image, x + 18, y + 32, 3), Put(image, x + 29, y + 32, 3); // a smile
    }
    return image;
}

// A walking-figure sheet of four by two figures, each with four directions down and three patterns
// across in cells of 24x32. Most objects look the same in all directions, but every cell must be
// filled because a figure may be shown in any of them.
TIndexedImage DemoObjects() {
    TIndexedImage image = Blank(288, 256,
                                {{0, 0, 0},
                                 {140, 90, 40},
                                 {90, 55, 25},
                                 {240, 200, 60},
                                 {40, 30, 20},
                                 {120, 220, 255},
                                 {60, 140, 230},
                                 {255, 255, 255},
                                 {190, 90, 230},
                                 {110, 40, 170},
                                 {200, 200, 210},
                                 {120, 120, 140},
                                 {230, 80, 60}});
    // Answers the top left corner of a cell. Figure 7, direction 3, pattern 2 gives x = 3 * 72 +
    // 48 = 264 and y = 128 + 96 = 224.
    auto cell = [](int figure, int dir, int pat, int32_t& x, int32_t& y) {
        x = (figure % 4) * 72 + pat * 24;
        y = (figure / 4) * 128 + dir * 32;
    };
    for (int dir = 0; dir < 4; ++dir)
        for (int pat = 0; pat < 3; ++pat) {
            int32_t x, y;
            // 0: closed chest.
            cell(0, dir, pat, x, y);
            Fill(image, x + 3, y + 14, 18, 14, 1), Fill(image, x + 3, y + 14, 18, 5, 2);
            Fill(image, x + 3, y + 19, 18, 1, 4), Fill(image, x + 10, y + 18, 4, 4, 3);
            // 1: open chest.
            cell(1, dir, pat, x, y);
            Fill(image, x + 3, y + 18, 18, 10, 1), Fill(image, x + 3, y + 9, 18, 6, 2);
            Fill(image, x + 5, y + 16, 14, 3, 4);
            // 2: save crystal, glinting by pattern.
            cell(2, dir, pat, x, y);
            // Two triangles with their wide sides together, the upper one in the light blue and
            // the lower one in the darker.
            for (int32_t r = 0; r < 10; ++r)
                Fill(image, x + 12 - r, y + 6 + r, 2 * r, 1, 5),
                    Fill(image, x + 12 - r, y + 26 - r, 2 * r, 1, 6);
            // The glint moves two pixels to the right with each pattern.
            Put(image, x + 9 + pat * 2, y + 12, 7), Put(image, x + 10 + pat * 2, y + 11, 7);
            // 3: portal, a swirl that turns by pattern.
            cell(3, dir, pat, x, y);
            // Ovals from large to small, then a white spot at column 6, 12 or 18 that gives the
            // impression of turning.
            Disc(image, x + 12, y + 22, 11, 6, 9);
            Disc(image, x + 12, y + 22, 7, 4, 8);
            Disc(image, x + 6 + pat * 6, y + 22, 2, 1, 7);
            // 4: airship, facing by direction, propeller by pattern.
            cell(4, dir, pat, x, y);
            Disc(image, x + 12, y + 12, 11, 7, 12);
            Fill(image, x + 7, y + 20, 10, 6, 1), Fill(image, x + 7, y + 25, 10, 1, 2);
            // The propeller goes to the left end for direction 3 and to the right end otherwise,
            // and its length of 4 to 6 pixels makes it flicker.
            Fill(image, x + (dir == 3 ? 1 : 20), y + 10, 3, 4 + pat, 11);
            Fill(image, x + 5, y + 19, 1, 2, 10), Fill(image, x + 18, y + 19, 1, 2, 10);
        }
    // 7: a golden bell, its clapper swinging by pattern.
    for (int dir = 0; dir < 4; ++dir)
        for (int pat = 0; pat < 3; ++pat) {
            int32_t x, y;
            cell(7, dir, pat, x, y);
            Fill(image, x + 11, y + 7, 2, 2, 4);
            Disc(image, x + 12, y + 13, 5, 4, 3);
            // The bell flares by one pixel on each side every three rows, from 10 pixels wide to
            // 16.
            for (int32_t r = 0; r < 10; ++r)
                Fill(image, x + 7 - r / 3, y + 13 + r, 10 + 2 * (r / 3), 1, 3);
            Fill(image, x + 3, y + 23, 18, 2, 2);
            Disc(image, x + 10 + pat * 2, y + 26, 2, 2, 4);
        }
    // Figures 5 and 6: people in other clothes.
    TIndexedImage people = DemoCharacterSheet(5);
    for (int figure = 5; figure < 7; ++figure)
        for (int32_t j = 0; j < 128; ++j)
            for (int32_t i = 0; i < 72; ++i) {
                // Source and target use the same position, which works because both sheets are 288
                // pixels wide with the same cell layout.
                const int32_t sx = (figure % 4) * 72 + i, sy = (figure / 4) * 128 + j;
                const uint8_t v = people.pixels[static_cast<size_t>(sy) * 288 + sx];
                // Shifting by 20 keeps the copied colours clear of this sheet's own entries 0 to
                // 12. Index 0 is left alone so that the empty area stays the same index in both.
                Put(image, sx, sy, v == 0 ? 0 : static_cast<uint8_t>(20 + v));
            }
    // Brings over sixteen colours, so the copied figures may use no index above 15.
    for (int i = 0; i < 16; ++i)
        image.palette[static_cast<size_t>(20 + i)] = people.palette[static_cast<size_t>(i)];
    return image;
}

// Kind 0 is the slime; any other value gives the bat.
TIndexedImage DemoMonster(int kind) {
    TIndexedImage image = Blank(64, 48,
                                {{0, 0, 0},
                                 {60, 170, 230},
                                 {30, 100, 180},
                                 {255, 255, 255},
                                 {20, 20, 30},
                                 {120, 60, 150},
                                 {80, 30, 110},
                                 {240, 60, 60}});
    if (kind == 0) {
        // The darker disc is larger and sits two rows lower, so a rim of shade is left under the
        // body.
        Disc(image, 32, 32, 24, 15, 2);
        Disc(image, 32, 30, 22, 14, 1);
        Disc(image, 24, 20, 5, 3, 3);
        Fill(image, 24, 27, 4, 5, 4), Fill(image, 37, 27, 4, 5, 4);
    } else {
        for (int32_t x = 0; x < 26; ++x) {
            // The height follows a zigzag of period 8, which scallops the wing's lower edge, and
            // grows towards the body. At x = 4 it is 4 + 8 + 1 = 13, drawn as 13 / 2 + 3 = 9 rows.
            const int32_t h = 4 + (x % 8 < 4 ? x % 8 : 8 - x % 8) * 2 + x / 3;
            Fill(image, 6 + x, 14 + (26 - x) / 3, 1, h / 2 + 3, 6);
            // The mirror of the left wing: columns 6 + x and 57 - x meet at 31 and 32.
            Fill(image, 57 - x, 14 + (26 - x) / 3, 1, h / 2 + 3, 6);
        }
        // The body comes after the wings and covers the place where they join.
        Disc(image, 32, 24, 9, 9, 5);
        Fill(image, 27, 21, 3, 3, 7), Fill(image, 34, 21, 3, 3, 7);
        Fill(image, 25, 13, 2, 5, 5), Fill(image, 37, 13, 2, 5, 5);
    }
    return image;
}

TIndexedImage DemoBackdrop() {
    TIndexedImage image = Blank(320, 160, {});
    Gradient(image, 1, 40, {110, 170, 240}, {220, 235, 250});
    Gradient(image, 50, 40, {110, 180, 80}, {50, 110, 40});
    image.palette[100] = {90, 140, 110};
    // The horizon is at row 90. The sky uses entries 1 to 40 and the ground 50 to 89, each
    // stretched over its own number of rows.
    for (int32_t y = 0; y < 160; ++y)
        Fill(image, 0, y, 320, 1,
             y < 90 ? static_cast<uint8_t>(1 + y * 40 / 90) : static_cast<uint8_t>(50 + (y - 90) * 40 / 70));
    for (int32_t x = 0; x < 320; ++x) {
        // The ridge stays within 18 rows of row 70, so it is always above the horizon and 90 - top
        // remains positive.
        const int32_t top = 70 + static_cast<int32_t>(12 * std::sin(x / 29.0) + 6 * std::sin(x / 11.0));
        Fill(image, x, top, 1, 90 - top, 100);
    }
    return image;
}

// Five cells of 96x96 in one row: three stages of a slash, then two of a burst.
TIndexedImage DemoBattleAnimation() {
    TIndexedImage image = Blank(480, 96, {{0, 0, 0}, {255, 255, 255}, {255, 240, 150}, {255, 170, 60}});
    for (int k = 0; k < 5; ++k) {
        const int32_t x0 = k * 96;
        if (k < 3) {
            // A slash growing across the cell.
            const int32_t len = 30 + k * 25;
            for (int32_t t = 0; t < len; ++t) {
                // The stroke climbs 56 rows for every 85 columns. Each stage starts at the same
                // point, so a longer one repeats the shorter one and goes on.
                const int32_t x = x0 + 20 + t, y = 76 - t * 56 / 85;
                Fill(image, x, y, 3, 3, 2);
                Put(image, x + 1, y + 1, 1);
            }
        } else {
            // A burst of rays.
            const int32_t r = k == 3 ? 20 : 34;
            // Sixteen rays, one every 22.5 degrees, white for the inner half and orange beyond it.
            // They start at distance 4, where the disc drawn afterwards hides their uneven
            // beginnings.
            for (int a = 0; a < 16; ++a)
                for (int32_t t = 4; t < r; ++t)
                    Put(image, x0 + 48 + static_cast<int32_t>(t * std::cos(a * M_PI / 8)),
                        48 + static_cast<int32_t>(t * std::sin(a * M_PI / 8)), t < r / 2 ? 1 : 3);
            Disc(image, x0 + 48, 48, r / 4, r / 4, 2);
        }
    }
    return image;
}

TIndexedImage DemoRainbow() {
    TIndexedImage image = Blank(160, 80,
                                {{0, 0, 0},
                                 {230, 50, 50},
                                 {240, 140, 40},
                                 {240, 230, 60},
                                 {60, 190, 70},
                                 {50, 120, 230},
                                 {130, 60, 200}});
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            // The centre lies one row below the image, so only the upper half of the rings is
            // visible.
            const double d = std::hypot(x - 80.0, y - 80.0);
            const int band = static_cast<int>((76 - d) / 6);
            // The test of d is needed besides that of band, because the cast cuts towards zero: d
            // = 80 gives -0.67 and would count as band 0. The six bands run from radius 76, red,
            // inwards to 40.
            if (d <= 76 && band >= 0 && band < 6) Put(image, x, y, static_cast<uint8_t>(1 + band));
        }
    return image;
}

TIndexedImage DemoVillageTiles() {
    TIndexedImage image = DemoTileSheet();
    // Finds a colour by exact match, so the flowers reuse entries that the tile sheet already has.
    // Without a match it answers 0.
    const auto index = [&image](TRgb c) {
        for (size_t i = 0; i < image.palette.size(); ++i)
            if (image.palette[i].r == c.r && image.palette[i].g == c.g && image.palette[i].b == c.b)
                return static_cast<uint8_t>(i);
        return uint8_t{0};
    };
    const uint8_t red = index(kDemoFlowerRed), yellow = index(kDemoFlowerYellow);
    // The plain lower tile's cell, six to a row of 16x16 cells from column 24 (in 8-pixel units).
    const int32_t k = kDemoFlowers - 5000;
    // The sheet is divided into blocks of 96 tiles, 12 columns apart. For k = 7 this gives x = (0
    // + 2 + 24) * 8 = 208 and y = 16.
    const int32_t x = ((k / 96) * 12 + (k % 6) * 2 + 24) * 8, y = ((k % 96) / 6) * 16;
    // Each spot is an offset in the cell and a colour choice, 0 for red and 1 for yellow. The
    // largest offsets plus two pixels stay inside the 16x16 tile, so its neighbours are untouched.
    const int32_t spots[4][3] = {{2, 3, 0}, {10, 1, 1}, {5, 10, 1}, {12, 11, 0}};
    for (const auto& s : spots)
        Fill(image, x + s[0], y + s[1], 2, 2, s[2] == 0 ? red : yellow);
    return image;
}

// The sub-folder and name are what a database record has to use to find a picture. "Meadow"
// appears twice without a clash, as the tiles and the backdrop lie in different sub-folders.
void WriteDemoArt(const std::string& folder) {
    WritePicture(folder, "ChipSet", "Meadow", DemoVillageTiles());
    WritePicture(folder, "System", "Blue", DemoFullSkin());
    WritePicture(folder, "System2", "Battle", DemoBattleSystem2());
    WritePicture(folder, "Title", "Title", DemoTitleScreen());
    WritePicture(folder, "GameOver", "GameOver", DemoGameOverScreen());
    WritePicture(folder, "FaceSet", "Faces", DemoFaces());
    WritePicture(folder, "CharSet", "Objects", DemoObjects());
    WritePicture(folder, "Monster", "Slime", DemoMonster(0));
    WritePicture(folder, "Monster", "Bat", DemoMonster(1));
    WritePicture(folder, "Backdrop", "Meadow", DemoBackdrop());
    WritePicture(folder, "Battle", "Slash", DemoBattleAnimation());
    WritePicture(folder, "Picture", "Rainbow", DemoRainbow());
}

} // namespace writer
