/*
 * Builds a small but complete game folder for screen tests: a database filled by hand, a map with
 * its tree, and pictures painted in code. WriteGame fills the global database tables while a local
 * TOrvDataBase is alive, lets dbChange edit them and writes the file, then leaves the map, the
 * tree and the demo pictures to WriteStartMap. Skin, Faces and Landscape paint indexed images from
 * small palettes, and WriteGame saves these last. The database refers to pictures by name, so
 * "Skin", "Faces", "Top" and "End" must stay the same in the records and in the WritePicture
 * calls.
 */
#include "tests/support/GoldenGame.h"

#include "database/DataBaseObj.h"
#include "database/OD_ChipSet.h"
#include "database/OD_Ground.h"
#include "database/OD_Item.h"
#include "database/OD_MapTree.h"
#include "database/OD_Player.h"
#include "database/OD_Skill.h"
#include "database/OD_System.h"
#include "database/OD_Vocabulary.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace golden {

namespace {

using writer::TIndexedImage;
using writer::TRgb;

// A sky over hills, with a sun: the title picture.
TIndexedImage Landscape(uint8_t sky, uint8_t hills) {
    // Entries 0 to 15 shade the sky from top to bottom and 16 to 31 shade the hills. The sums are
    // cut to a byte, so sky may be at most 195 and hills at most 180 before the last shades wrap
    // round.
    std::vector<TRgb> palette(32);
    for (int i = 0; i < 16; ++i) {
        palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(40 + i * 8), static_cast<uint8_t>(80 + i * 8),
                                           static_cast<uint8_t>(sky + i * 4)};
        palette[static_cast<size_t>(16 + i)] = {static_cast<uint8_t>(20 + i * 4),
                                                static_cast<uint8_t>(hills + i * 5), 30};
    }
    // The sun takes the last hill entry. Hill pixels reach at most 16 + 89 * 15 / 90 = 30, so none
    // of them turns yellow.
    palette[31] = {250, 220, 60};
    TIndexedImage image = writer::Blank(320, 240, palette);
    // Sixteen bands of 15 rows each; row 239 gives 239 * 16 / 240 = 15, the last sky entry.
    for (int32_t y = 0; y < 240; ++y)
        Fill(image, 0, y, 320, 1, static_cast<uint8_t>(y * 16 / 240));
    for (int32_t x = 0; x < 320; ++x) {
        // A zigzag ridge: x * 7 modulo 80 is folded at 40 and halved, which puts the top between
        // rows 150 and 170. At x = 5 the value 35 gives row 167, and at x = 6 the value 42 folds
        // to 38 and gives row 169.
        const int32_t top = 150 + ((x * 7) % 80 < 40 ? (x * 7) % 80 : 80 - (x * 7) % 80) / 2;
        for (int32_t y = top; y < 240; ++y)
            image.pixels[static_cast<size_t>(y) * 320 + x] = static_cast<uint8_t>(16 + (y - top) * 15 / 90);
    }
    // A disc of radius 16 around (260, 40). It is written straight into the pixels without
    // clipping, so moving it near an edge would need a bounds check.
    for (int32_t y = -16; y <= 16; ++y)
        for (int32_t x = -16; x <= 16; ++x)
            if (x * x + y * y <= 256) image.pixels[static_cast<size_t>(40 + y) * 320 + 260 + x] = 31;
    return image;
}

// Each skill made here affects HP with base effect 30, so only cost and scope tell them apart on
// screen. The caller must have a database in place, since the entry goes into the global table.
void DefineSkill(int32_t id, const char* name, const char* description, int32_t cost, uint8_t scope) {
    TOrvSkillItem& s = *DbSkills->GetOrCreate(id);
    s.name = name;
    s.description = description;
    s.cost = cost;
    s.scope = scope;
    s.affectsHp = true;
    s.baseEffect = 30;
}

// Sets just what every item shares; amounts and bonuses are added afterwards by item id in
// WriteGame.
void DefineItem(int32_t id, const char* name, const char* description, uint8_t type, int32_t price) {
    TOrvItemItem& i = *DbItems->GetOrCreate(id);
    i.name = name;
    i.description = description;
    i.type = type;
    i.price = price;
}

} // namespace

TIndexedImage Skin() {
    std::vector<TRgb> palette = {{0, 0, 0},      {24, 40, 120},   {16, 28, 90},    {200, 200, 220},
                                 {90, 100, 160}, {255, 255, 255}, {140, 140, 150}, {255, 230, 60},
                                 {40, 70, 170},  {10, 10, 20}};
    // Pads the ten fixed colours to sixteen, so that text colour n lands at index 16 + n.
    palette.resize(16);
    const TRgb text[20] = {{255, 255, 255}, {255, 230, 80},  {80, 230, 255},  {150, 150, 150},
                           {255, 150, 40},  {255, 50, 50},   {120, 255, 120}, {255, 120, 255},
                           {160, 120, 255}, {255, 200, 200}, {200, 255, 200}, {200, 200, 255},
                           {255, 255, 160}, {160, 255, 255}, {255, 160, 255}, {200, 160, 120},
                           {120, 160, 200}, {160, 200, 120}, {220, 220, 100}, {100, 220, 220}};
    for (const TRgb& c : text)
        palette.push_back(c);
    TIndexedImage image = writer::Blank(160, 80, palette);
    // Background: lighter above, darker below.
    Fill(image, 0, 0, 32, 16, 1);
    Fill(image, 0, 16, 32, 16, 2);
    // Frame: a light outer line and a dim inner one, the inside clear.
    Outline(image, 32, 0, 32, 32, 3);
    Outline(image, 33, 1, 30, 30, 4);
    // Arrows, yellow.
    writer::SkinArrows(image, 7);
    // Cursors: a white and a grey outline around a lighter blue.
    for (int phase = 0; phase < 2; ++phase) {
        const int32_t x = 64 + phase * 32;
        // The fill covers the whole cell, so it has to come before the outline that overwrites its
        // edge.
        Fill(image, x, 0, 32, 32, 8);
        Outline(image, x, 0, 32, 32, phase == 0 ? 5 : 6);
    }
    // Icons by row: a green up arrow, a white equals sign, a red down arrow, a yellow "E"; the column
    // shows as a dot moving along the bottom edge.
    const char* shapes[4][7] = {
        {"...#...", "..###..", ".#####.", "...#...", "...#...", "...#...", "......."},
        {".......", "#######", ".......", ".......", "#######", ".......", "......."},
        {"...#...", "...#...", "...#...", ".#####.", "..###..", "...#...", "......."},
        {"######.", "#......", "#......", "#####..", "#......", "#......", "######."},
    };
    // These borrow text colours 6, 0, 5 and 1 from the entries that start at 16, which keeps the
    // palette short.
    const uint8_t colours[4] = {22, 16, 21, 17};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 7; ++x)
                    if (shapes[r][y][x] == '#') Fill(image, 128 + 8 * c + x, 8 * r + y, 1, 1, colours[r]);
            // The mark sits in row 7, which the 7x7 shapes leave free. Its offset in the cell is 2
            // * c, so column 3 has it at pixels 6 and 7.
            Fill(image, 128 + 8 * c + 2 * c, 8 * r + 7, 2, 1, colours[r]);
        }
    }
    // Background colour, shadow colour; digits and colon as bars of their value.
    Fill(image, 0, 32, 16, 16, 9);
    Fill(image, 16, 32, 16, 16, 9);
    // Each bar is d + 1 rows high and ends at row 46, so 0 still shows one row. Digit 3 starts at
    // 34 + 12 - 3 = 43 and covers rows 43 to 46.
    for (int d = 0; d < 10; ++d)
        Fill(image, 32 + 8 * d + 2, 34 + 12 - d, 4, d + 1, 5);
    Fill(image, 115, 37, 2, 2, 5);
    Fill(image, 115, 43, 2, 2, 5);
    // The flying vehicle's shadow.
    Fill(image, 132, 36, 8, 8, 9);
    // The 16 is the palette index of text colour 0 and must agree with the resize above.
    writer::SkinTextColours(image, 16);
    return image;
}

TIndexedImage Faces() {
    std::vector<TRgb> palette = {{0, 0, 0}, {250, 210, 170}, {30, 30, 30}, {200, 60, 60}};
    // Red follows the column and green the row, so no two of the sixteen backgrounds are equal.
    // They take entries 4 to 19, after the four fixed colours.
    for (int i = 0; i < 16; ++i)
        palette.push_back({static_cast<uint8_t>(60 + (i % 4) * 60), static_cast<uint8_t>(60 + (i / 4) * 50),
                           static_cast<uint8_t>(200 - i * 10)});
    TIndexedImage image = writer::Blank(192, 192, palette);
    for (int f = 0; f < 16; ++f) {
        const int32_t x = 48 * (f % 4), y = 48 * (f / 4);
        Fill(image, x, y, 48, 48, static_cast<uint8_t>(4 + f));
        Fill(image, x + 10, y + 8, 28, 34, 1);
        Fill(image, x + 16, y + 18, 4, 4, 2);
        Fill(image, x + 28, y + 18, 4, 4, 2);
        // The mouth is 2, 3 or 4 rows high by f % 3, a second way to tell neighbouring faces
        // apart.
        Fill(image, x + 18, y + 32, 12, 2 + f % 3, 3);
    }
    return image;
}

void WriteStartMap(TGameRunner& run, const std::function<void(TOrvMap&)>& mapChange) {
    TOrvMap map(1);
    writer::BuildDemoMap(map);
    // The demo map must contain event 2, because the result of Find is dereferenced unchecked.
    TOrvEventItem& villager = *map.events.Find(2);
    villager.x = kStartX + 1;
    villager.y = kStartY + 1;
    villager.pages.ById(1).moveType = 0;
    // Runs after the villager is placed, so a test can move or change him as well. An empty
    // function tests false and is skipped.
    if (mapChange) mapChange(map);
    writer::WriteMap(run.folder, map);
    TOrvMapTree tree;
    // The start position comes from the constants, so a mapChange that alters the map does not
    // move the party.
    writer::BuildSimpleMapTree(tree, kStartX, kStartY);
    writer::WriteMapTree(run.folder + TOrvMapTree::kFileName, tree);
    writer::WriteDemoPictures(run.folder);
}

void WriteGame(TGameRunner& run, const std::function<void()>& dbChange,
               const std::function<void(TOrvMap&)>& mapChange) {
    {
        // Lives just for this block: everything that goes through the Db tables, dbChange
        // included, happens before the closing brace.
        TOrvDataBase db;
        const char* names[] = {"Ayla", "Boris"};
        for (int32_t id = 1; id <= 2; ++id) {
            TOrvPlayerItem& h = *DbHeroes->GetOrCreate(id);
            h.name = names[id - 1];
            h.charsetName = "Hero";
            h.charsetIndex = id - 1;
            h.faceName = "Faces";
            h.faceIndex = id - 1;
            h.title = id == 1 ? "Knight" : "Mage";
            // One row per hero with six parameters. The loop below stores the same value at every
            // level, so a hero's numbers do not depend on the level a test gives him.
            const int32_t values[2][6] = {{120, 30, 24, 18, 10, 12}, {80, 60, 12, 10, 26, 16}};
            for (int p = 0; p < 6; ++p)
                for (int level = 1; level <= TOrvPlayerItem::kLevels; ++level)
                    h.SetParameter(p, level, values[id - 1][p]);
        }
        DefineSkill(1, "Heal", "Restores a little HP.", 5, TOrvSkillItem::scOneAlly);
        DefineSkill(2, "Fire", "Burns one enemy.", 8, TOrvSkillItem::scOneEnemy);
        DefineSkill(3, "Blaze", "Burns every enemy.", 20, TOrvSkillItem::scAllEnemies);
        for (int32_t id = 1; id <= 2; ++id) {
            TOrvPlayerItem& h = DbHeroes->ById(id);
            // Ayla gets one learning entry and Boris three, all at level 1. For Boris, entry k + 1
            // teaches skill k + 1, so he knows skills 1, 2 and 3.
            for (int32_t k = 0; k < (id == 1 ? 1 : 3); ++k) {
                TOrvPlayerLearningItem& l = *h.skills.GetOrCreate(k + 1);
                l.level = 1;
                l.skillId = id == 1 ? 1 : k + 1;
            }
        }
        DefineItem(1, "Potion", "Restores 50 HP.", TOrvItemItem::itMedicine, 20);
        DefineItem(2, "Ether", "Restores 20 SP.", TOrvItemItem::itMedicine, 60);
        DefineItem(3, "Sword", "A plain sword.", TOrvItemItem::itWeapon, 100);
        DefineItem(4, "Shield", "A wooden shield.", TOrvItemItem::itShield, 60);
        DefineItem(5, "Helmet", "A leather cap.", TOrvItemItem::itHelmet, 40);
        DefineItem(6, "Axe", "Heavy, and hits hard.", TOrvItemItem::itWeapon, 180);
        // These numbers repeat what the item descriptions promise, so change both together.
        DbItems->ById(1).hpAmount = 50;
        DbItems->ById(2).spAmount = 20;
        DbItems->ById(3).attackBonus = 8;
        DbItems->ById(4).defenceBonus = 4;
        DbItems->ById(5).defenceBonus = 2;
        DbItems->ById(6).attackBonus = 14;
        // Against the sword, the axe raises attack by 6 and lowers agility by 3, which gives an
        // equipment comparison one rise and one fall.
        DbItems->ById(6).agilityBonus = -3;
        TOrvPlayerItem& ayla = DbHeroes->ById(1);
        // The values are item ids: slot 0 holds the sword and slot 1 the shield, in the order of
        // the slot words further down.
        ayla.initialEquipment[0] = 3;
        ayla.initialEquipment[1] = 4;
        DbSystem->SetStartParty({1, 2});
        DbSystem->SetMenuCommands({TOrvSystem::mcItem, TOrvSystem::mcSkill, TOrvSystem::mcEquipment,
                                   TOrvSystem::mcSave, TOrvSystem::mcStatus});
        DbSystem->windowSkin = "Skin";
        DbSystem->titlePicture = "Top";
        DbSystem->gameOverPicture = "End";
        writer::BuildDemoTileSet(DbTileSets->ById(1), "Meadow");
        writer::BuildDemoTerrains(*DbTerrains);
        TOrvVocabulary& v = *DbVocabulary;
        v.titleNewGame = "New Game";
        v.titleContinue = "Continue";
        v.titleQuit = "Quit";
        v.menuItem = "Item";
        v.menuSkill = "Skill";
        v.menuEquipment = "Equip";
        v.menuSave = "Save";
        v.menuStatus = "Status";
        v.menuQuit = "Quit";
        v.levelShort = "L";
        v.hpShort = "H";
        v.spShort = "S";
        v.levelLong = "Level";
        v.hpLong = "HP";
        v.spLong = "SP";
        v.normalCondition = "Normal";
        v.experience = "Exp";
        v.currency = "G";
        v.possessed = "Held";
        v.equipped = "Worn";
        // The order matters, as the index here is the equipment slot number.
        const char* slots[5] = {"Weapon", "Shield", "Armor", "Head", "Extra"};
        for (int i = 0; i < 5; ++i)
            v.equipmentSlot[i] = slots[i];
        v.spCost = "Cost";
        v.attack = "Atk";
        v.defence = "Def";
        v.spirit = "Spr";
        v.agility = "Agi";
        v.savePrompt = "Save where?";
        v.loadPrompt = "Load which?";
        v.slotWord = "File";
        v.endQuestion = "Quit game?";
        v.endYes = "Yes";
        v.endNo = "No";
        // Called last before writing, so its edits win over all values above. It takes no argument
        // and reaches the data through the global tables.
        if (dbChange) dbChange();
        writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
    }
    WriteStartMap(run, mapChange);
    writer::WritePicture(run.folder, "System", "Skin", Skin());
    writer::WritePicture(run.folder, "FaceSet", "Faces", Faces());
    writer::WritePicture(run.folder, "Title", "Top", Landscape(160, 140));
    // The same scene as the title with lower sky and hill values, so the two screens differ by
    // colour alone.
    writer::WritePicture(run.folder, "GameOver", "End", Landscape(40, 40));
}

} // namespace golden
