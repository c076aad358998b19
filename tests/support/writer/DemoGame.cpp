/*
 * Builds a small complete game in memory and writes it to a folder: database, two maps, map tree,
 * pictures, sounds and an ini file. WriteDemoGame drives it. The Fill functions take their place
 * in the database through the Db globals, while the Build functions fill a map or tree passed to
 * them. Event scripts are flat command lists whose nesting lies in the indent of each command;
 * small helpers produce pieces that are appended, wrapped in cases and closed with Done. The parts
 * refer to each other by plain ids, list positions and file names, so a change in one table often
 * needs a matching one elsewhere.
 */
#include "tests/support/writer/DemoGame.h"

#include <filesystem>

#include "database/DataBaseObj.h"
#include "database/OD_Ground.h"
#include "database/OD_MapTree.h"
#include "tests/support/writer/DemoArt.h"
#include "tests/support/writer/DemoMedia.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace writer {

namespace {

using Lines = std::vector<Command>;

// Switches the events use.
enum : int32_t {
    // The ids are stored in event pages and matched by number, so renumbering one here moves its
    // setter, its page condition and its name together.
    kSwChestOpened = 1,
    kSwWeather = 2,
    kSwKnightBeaten = 3,
    kSwElderMet = 4,
    kSwStarted = 5,
};

// Items, skills and monster groups.
enum : int32_t { kPotion = 1, kEther, kSword, kShield, kArmor, kCap, kRing };

// The two lists must be different objects, because inserting a vector's own range into itself is
// undefined.
void Append(Lines& out, const Lines& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// A message of up to four lines at an indent.
Lines Message(const std::vector<std::string>& lines, int32_t indent = 0) {
    Lines out;
    // Only the first line opens the message; the others continue it. Three lines give one
    // kCmdShowMessage and two kCmdMessageLine, and an empty list gives no command. The limit of
    // four is left to the caller.
    for (size_t i = 0; i < lines.size(); ++i)
        out.push_back({i == 0 ? kCmdShowMessage : kCmdMessageLine, indent, lines[i], {}});
    return out;
}

Lines Face(const std::string& file, int32_t index, int32_t indent = 0) {
    return {{10130, indent, file, {index, 0, 0}}};
}

// The id fills two arguments and the state is stored inverted: 0 for on, 1 for off. Turning off
// switch 2 gives {0, 2, 2, 1}.
Lines Switch(int32_t id, bool on, int32_t indent = 0) {
    return {{kCmdSwitches, indent, "", {0, id, id, on ? 0 : 1}}};
}

Lines Sound(const std::string& name, int32_t indent = 0) {
    return {{11550, indent, name, {100, 100, 50}}};
}

// An opening command with its case lines; each case body runs one indent deeper and ends with a
// branch end, and the marker closes the group.
struct TCase {
    int32_t code;
    // For a choice this is the position of the option, counted from 0; the shop, inn and battle
    // cases leave it empty.
    std::vector<int32_t> args;
    std::string text;
    // Written as if it stood alone, starting at indent 0; Cases shifts it to its real depth.
    Lines body;
};

// Emits the opening command, then for each case its header, the shifted body and a branch end, and
// last the marker. With an opening indent of 0, headers and marker stay at 0 and bodies move to 1.
// Groups nest because a finished group can serve as a body: wrapping it again shifts its lines
// once more, so its own bodies end up at 2.
Lines Cases(const Command& open, const std::vector<TCase>& cases, int32_t endCode) {
    Lines out = {open};
    for (const TCase& c : cases) {
        out.push_back({c.code, open.indent, c.text, c.args});
        // Taken by value, since the indent is changed and the cases are const.
        for (Command line : c.body) {
            line.indent += open.indent + 1;
            out.push_back(line);
        }
        // Written for an empty body too, so a case that does nothing still has its closing line at
        // the inner indent.
        out.push_back({kCmdBranchEnd, open.indent + 1, "", {}});
    }
    out.push_back({endCode, open.indent, "", {}});
    return out;
}

// Builds the group at indent 0. To place a choice inside another branch, pass the result as a case
// body instead of changing indents by hand.
Lines Choices(const std::string& yes, const Lines& onYes, const std::string& no, const Lines& onNo) {
    return Cases({10140, 0, "", {2}}, {{20140, {0}, yes, onYes}, {20140, {1}, no, onNo}}, 20141);
}

// Closes a whole script and belongs on the outermost list, once; case bodies get their branch end
// from Cases. The list is a copy, so the caller's own stays open.
Lines Done(Lines lines) {
    lines.push_back({kCmdEnd, 0, "", {}});
    return lines;
}

// Adds an event and dresses its first page. It calls Done itself, so talk must come without an end
// command. The page is returned for callers that want to adjust it further, as the save crystal
// and the bell do; the trigger is left as AddEvent set it.
TOrvEventPageItem& Person(TOrvMap& map, const std::string& name, int32_t x, int32_t y,
                          const std::string& sheet, int32_t figure, const Lines& talk) {
    TOrvEventPageItem& page = AddEvent(map, name, x, y).pages.ById(1);
    page.charGraphic = sheet;
    page.graphicIndex = figure;
    page.layer = 1;
    SetCommands(page, Done(talk));
    return page;
}

// A swirl that moves the party on touch: to is map, x, y and direction.
void Portal(TOrvMap& map, int32_t x, int32_t y, const std::vector<int32_t>& to) {
    TOrvEventPageItem& portal = AddEvent(map, "Portal", x, y).pages.ById(1);
    portal.charGraphic = "Objects";
    // Figures count from 0 in the order of the DemoObjects sheet: 0 closed chest, 1 open chest, 2
    // crystal, 3 portal, 4 airship.
    portal.graphicIndex = 3;
    portal.trigger = 1;
    portal.animationType = 1;
    Lines go = Sound("Escape");
    // The destination goes into the command unchanged, so {2, 3, 9, 2} means map 2, column 3, row
    // 9, direction 2.
    go.push_back({10810, 0, "", to});
    SetCommands(portal, Done(go));
}

void FillVocabulary(TOrvVocabulary& w) {
    w.firstStrike = "You strike first!";
    w.escapeFailed = "Could not get away!";
    w.victory = "Victory!";
    w.defeat = "The party has fallen...";
    // Strings that begin or end with a space are halves of a line that gets a name or number
    // joined on, so the space has to stay in the text.
    w.experienceGained = " experience gained.";
    w.moneyGainedBefore = "Found ";
    w.moneyGainedAfter = "!";
    w.itemGained = " found!";
    w.levelUp = " up!";
    w.skillLearned = " learned!";
    // One row per shop style, with the texts in the order of Entry(i). A row that is too short
    // would leave null pointers at its end, while one that is too long does not compile.
    const char* shop[3][TOrvVocabularyShop::kEntries] = {
        {"Welcome to the shop!", "Anything else?", "Buy", "Sell", "Leave", "What would you like?",
         "How many?", "Thank you!", "What will you sell?", "How many?", "A fine deal."},
        {"Step right up!", "Need more?", "Buy", "Sell", "Leave", "Pick something.", "How many?",
         "Thanks a lot!", "Show me your goods.", "How many?", "Pleasure doing business."},
        {"Greetings.", "Something else?", "Buy", "Sell", "Leave", "Which one?", "Quantity?", "Much obliged.",
         "What do you offer?", "Quantity?", "Done."}};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < TOrvVocabularyShop::kEntries; ++i)
            w.shops[k].Entry(i) = shop[k][i];
    // The first two entries of a row enclose the price, which is why the first ends in a space and
    // the second starts with punctuation.
    const char* inn[2][TOrvVocabularyInn::kEntries] = {
        {"A night's rest is ", ". Stay?", "Breakfast is included.", "Stay", "Leave"},
        {"A bed costs ", ".", "", "Rest", "No, thanks"}};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < TOrvVocabularyInn::kEntries; ++i)
            w.inns[k].Entry(i) = inn[k][i];
    w.possessed = "Owned";
    w.equipped = "Equipped";
    w.currency = "G";
    w.battleFight = "Fight";
    w.battleAuto = "Auto";
    w.battleEscape = "Escape";
    w.menuItem = "Items";
    w.menuSkill = "Skills";
    w.menuEquipment = "Equip";
    w.menuSave = "Save";
    w.menuQuit = "Quit Game";
    w.titleNewGame = "New Game";
    w.titleContinue = "Continue";
    w.titleQuit = "Quit";
    w.menuStatus = "Status";
    w.menuRow = "Row";
    w.menuOrder = "Order";
    w.menuWaitOn = "Wait: On";
    w.menuWaitOff = "Wait: Off";
    w.levelLong = "Level";
    w.hpLong = "Health";
    w.spLong = "Magic";
    w.normalCondition = "Normal";
    w.experience = "Exp";
    w.levelShort = "Lv";
    w.hpShort = "HP";
    w.spShort = "MP";
    w.spCost = "MP cost";
    w.attack = "Attack";
    w.defence = "Defense";
    w.spirit = "Spirit";
    w.agility = "Agility";
    // The order is that of initialEquipment in FillHeroes, where 0 is the weapon, 1 the shield and
    // 2 the armor.
    const char* slots[5] = {"Weapon", "Shield", "Armor", "Helmet", "Accessory"};
    for (int i = 0; i < 5; ++i)
        w.equipmentSlot[i] = slots[i];
    w.savePrompt = "Save to which slot?";
    w.loadPrompt = "Load which slot?";
    w.slotWord = "File";
    w.endQuestion = "Quit the game?";
    w.endYes = "Yes";
    w.endNo = "No";
}

// The names given here are those of pictures and sounds, which have to exist under the same names
// in the written folder.
void FillSystem(TOrvSystem& s) {
    s.titlePicture = "Title";
    s.gameOverPicture = "GameOver";
    s.windowSkin = "Blue";
    s.system2Graphic = "Battle";
    s.vehicleSheet[2] = "Objects";
    // Figure 4 of the objects sheet is the airship. The same slot, 2, gets the airship music
    // below.
    s.vehicleIndex[2] = 4;
    // These are the hero ids that FillHeroes creates; the battle test party further down uses the
    // same two.
    s.SetStartParty({1, 2});
    s.SetMenuCommands({TOrvSystem::mcItem, TOrvSystem::mcSkill, TOrvSystem::mcEquipment, TOrvSystem::mcStatus,
                       TOrvSystem::mcRow, TOrvSystem::mcOrder, TOrvSystem::mcWaitMode, TOrvSystem::mcSave});
    s.titleMusic.fileName = "Title";
    s.battleMusic.fileName = "Battle";
    s.victoryMusic.fileName = "Victory";
    s.innMusic.fileName = "Inn";
    s.vehicleMusic[2].fileName = "Airship";
    s.gameOverMusic.fileName = "GameOver";
    // The two arrays are paired by position, so a sound added to one needs its name at the same
    // place in the other. Position 5, for example, joins escapeSound with "Escape", the sound the
    // portals play as well.
    TOrvSound* sounds[12] = {&s.cursorSound,      &s.decisionSound,      &s.cancelSound,
                             &s.buzzerSound,      &s.battleStartSound,   &s.escapeSound,
                             &s.enemyAttackSound, &s.enemyDamagedSound,  &s.heroDamagedSound,
                             &s.missSound,        &s.enemyDefeatedSound, &s.itemUsedSound};
    const char* names[12] = {"Cursor",      "Decide",   "Cancel",  "Buzzer", "Encounter", "Escape",
                             "EnemyAttack", "EnemyHit", "HeroHit", "Miss",   "Defeat",    "Item"};
    for (int i = 0; i < 12; ++i)
        sounds[i]->fileName = names[i];
    s.battleTestBackdrop = "Meadow";
    for (int32_t hero : {1, 2})
        s.testParty.Add()->heroId = hero;
}

void FillHeroes() {
    struct THero {
        const char* name;
        const char* title;
        // The figure and face are positions counted from 0 in their sheets, whereas the skill is a
        // database id counted from 1.
        int32_t figure, face, skill;
        // Item ids from the enum above. They start at 1, so 0 leaves the slot without an item.
        uint16_t weapon, shield;
    };
    const THero heroes[2] = {{"Ayla", "Wanderer", 0, 0, 1, kSword, 0},
                             {"Brann", "Healer", 1, 5, 2, 0, kShield}};
    for (int h = 0; h < 2; ++h) {
        TOrvPlayerItem& hero = *DbHeroes->GetOrCreate(h + 1);
        hero.name = heroes[h].name;
        hero.title = heroes[h].title;
        hero.charsetName = "Hero";
        hero.charsetIndex = heroes[h].figure;
        hero.faceName = "Faces";
        hero.faceIndex = heroes[h].face;
        // Only the id is stored, which is why heroes can be filled before the items themselves
        // exist.
        hero.initialEquipment[0] = heroes[h].weapon;
        hero.initialEquipment[1] = heroes[h].shield;
        hero.initialEquipment[2] = kArmor;
        for (int level = 1; level <= 99; ++level) {
            // Each value grows by a fixed step per level. Level 1 gives 74, 17, 17, 12, 13 and 13;
            // level 99 gives 1446, 507, 311, 208, 307 and 209. The second hero gets 6 more in
            // parameter 4, so 19 instead of 13 at level 1.
            const int32_t bases[6] = {60 + 14 * level, 12 + 5 * level, 14 + 3 * level,
                                      10 + 2 * level,  10 + 3 * level, 11 + 2 * level};
            for (int p = 0; p < 6; ++p)
                hero.SetParameter(p, level, bases[p] + (h == 1 && p == 4 ? 6 : 0));
        }
        // Ids of the four battle commands created at the end of this function; -1 fills the places
        // that hold none.
        const int32_t commands[7] = {1, 2, 3, 4, -1, -1, -1};
        for (int i = 0; i < 7; ++i)
            hero.battleCommands[i] = commands[i];
        TOrvPlayerLearningItem& learned = *hero.skills.Add();
        learned.level = 1;
        learned.skillId = heroes[h].skill;
    }
    const std::pair<const char*, uint8_t> commands[4] = {{"Attack", TOrvBattleCMDItem::ckAttack},
                                                         {"Skill", TOrvBattleCMDItem::ckSkill},
                                                         {"Defend", TOrvBattleCMDItem::ckDefend},
                                                         {"Item", TOrvBattleCMDItem::ckItem}};
    // The position plus one becomes the id, so the order of this table decides what the numbers in
    // battleCommands mean.
    for (int i = 0; i < 4; ++i) {
        TOrvBattleCMDItem& c = *DbBattleSettings->commands.GetOrCreate(i + 1);
        c.name = commands[i].first;
        c.kind = commands[i].second;
    }
}

void FillItemsAndSkills() {
    struct TItem {
        const char* name;
        const char* description;
        uint8_t type;
        int32_t price, attack, defence, spirit;
    };
    // The order must follow the item enum, because the id is the position plus one: the third row
    // becomes item 3, which is kSword.
    const TItem items[7] = {
        {"Potion", "Restores 50 HP.", TOrvItemItem::itMedicine, 20, 0, 0, 0},
        {"Ether", "Restores 20 MP.", TOrvItemItem::itMedicine, 60, 0, 0, 0},
        {"Bronze Sword", "A plain blade.", TOrvItemItem::itWeapon, 120, 10, 0, 0},
        {"Wood Shield", "Light and sturdy.", TOrvItemItem::itShield, 80, 0, 4, 0},
        {"Leather Vest", "Soft armor.", TOrvItemItem::itArmor, 100, 0, 6, 0},
        {"Felt Cap", "Keeps the sun off.", TOrvItemItem::itHelmet, 40, 0, 2, 0},
        {"Silver Ring", "Sharpens the mind.", TOrvItemItem::itAccessory, 300, 0, 1, 8},
    };
    for (int i = 0; i < 7; ++i) {
        TOrvItemItem& item = *DbItems->GetOrCreate(i + 1);
        item.name = items[i].name;
        item.description = items[i].description;
        item.type = items[i].type;
        item.price = items[i].price;
        item.attackBonus = items[i].attack;
        item.defenceBonus = items[i].defence;
        item.spiritBonus = items[i].spirit;
    }
    // The descriptions above state these amounts as plain text, so change both together.
    DbItems->ById(kPotion).hpAmount = 50;
    DbItems->ById(kEther).spAmount = 20;

    // Skill 1 is the one the first hero knows from level 1, and skill 2 below belongs to the
    // second hero.
    TOrvSkillItem& fire = *DbSkills->GetOrCreate(1);
    fire.name = "Fire";
    fire.description = "Burns one enemy.";
    fire.cost = 4;
    fire.scope = TOrvSkillItem::scOneEnemy;
    fire.baseEffect = 30;
    fire.affectsHp = true;
    fire.sound.fileName = "EnemyHit";
    TOrvSkillItem& heal = *DbSkills->GetOrCreate(2);
    heal.name = "Heal";
    heal.description = "Restores one ally's HP.";
    heal.cost = 3;
    heal.scope = TOrvSkillItem::scOneAlly;
    heal.baseEffect = 40;
    heal.affectsHp = true;
    heal.sound.fileName = "Item";

    TOrvAnimationItem& slash = *DbAnimations->GetOrCreate(1);
    slash.name = "Slash";
    slash.fileName = "Slash";
    slash.anchor = TOrvAnimationItem::anMiddle;
    // Emptied first, so that the eight frames made below are the only ones even if the item came
    // with some.
    slash.frames.Clear();
    for (int f = 0; f < 8; ++f) {
        TOrvAnimationCellItem& cell = *slash.frames.GetOrCreate(f + 1)->cells.Add();
        // Spreads the five cells of the slash sheet over eight frames: 0, 1, 2, 3, 3, 4, 4, 4. The
        // last cell then fades, with transparency 0, 30 and 60.
        cell.cellIndex = f < 3 ? f : f < 5 ? 3 : 4;
        cell.transparency = f < 6 ? 0 : (f - 5) * 30;
    }
    TOrvAnimationTimingItem& timing = *slash.timings.Add();
    timing.frame = 1;
    timing.sound.fileName = "EnemyHit";
    TOrvAnimationTimingItem& flash = *slash.timings.Add();
    // Frame ids start at 1, so frame 4 is the one made with f = 3, the first to show cell 3.
    flash.frame = 4;
    flash.flash = TOrvAnimationTimingItem::ftTargets;
    flash.sound.fileName = "(OFF)";
    slash.MarkStale();
}

void FillMonsters() {
    struct TMonster {
        const char* name;
        const char* graphic;
        int32_t hp, attack, defence, agility, experience, money;
    };
    // The position plus one is the monster id used in the groups below: 1 is the slime, 2 the bat.
    const TMonster monsters[2] = {{"Slime", "Slime", 40, 28, 10, 8, 12, 15},
                                  {"Bat", "Bat", 30, 32, 8, 22, 15, 20}};
    for (int m = 0; m < 2; ++m) {
        TOrvMonsterItem& monster = *DbMonsters->GetOrCreate(m + 1);
        monster.name = monsters[m].name;
        monster.graphic = monsters[m].graphic;
        monster.maxHp = monsters[m].hp;
        monster.maxSp = 0;
        monster.attack = monsters[m].attack;
        monster.defence = monsters[m].defence;
        monster.spirit = 10;
        monster.agility = monsters[m].agility;
        monster.experience = monsters[m].experience;
        monster.money = monsters[m].money;
        monster.dropItem = kPotion;
        monster.dropChance = 40;
        monster.actions.Add();
    }
    struct TGroup {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> members; // monster id, x
    };
    // Positions are spread around 160, the middle of the 320 pixel wide backdrop: a lone monster
    // stands there, and two slimes stand 50 to either side.
    const TGroup groups[3] = {
        {"Slime", {{1, 160}}}, {"Two Slimes", {{1, 110}, {1, 210}}}, {"Bat and Slime", {{2, 120}, {1, 200}}}};
    // The resulting ids 1 to 3 are the ones BuildTree lists as encounters of the flower field.
    for (int g = 0; g < 3; ++g) {
        TOrvMonGroupItem& group = *DbMonsterGroups->GetOrCreate(g + 1);
        group.name = groups[g].name;
        for (auto [id, x] : groups[g].members) {
            TOrvMonGroupMonsterItem& member = *group.members.Add();
            member.monsterId = id;
            member.x = x;
            member.y = 100;
        }
    }
}

// The knocked-out condition keeps its defaults and gets a name for the status rows.
void FillConditions() {
    DbConditions->GetOrCreate(1)->name = "Fallen";
}

void FillSwitchNames() {
    // The names are labels; events refer to switches by id. A new switch needs a row here and a
    // larger array size.
    const std::pair<int32_t, const char*> names[5] = {{kSwChestOpened, "Chest opened"},
                                                      {kSwWeather, "Rain on"},
                                                      {kSwKnightBeaten, "Knight beaten"},
                                                      {kSwElderMet, "Elder met"},
                                                      {kSwStarted, "Journey started"}};
    for (auto [id, name] : names)
        DbSwitches->GetOrCreate(id)->name = name;
}

// Map 1: the village, walled in, with the path crossing it.
void BuildVillage(TOrvMap& map) {
    constexpr int32_t w = 30, h = 22;
    InitWalledGrass(map, w, h);
    // The rectangle is given as column, row, width and height. Starting at 1 with w - 2 columns
    // covers 1 to 28 and leaves the border tiles alone.
    FillRect(map.lowerLayer, 1, 11, w - 2, 1, kDemoPath);
    FillRect(map.lowerLayer, 14, 1, 1, h - 2, kDemoPath);
    FillRect(map.lowerLayer, 3, 3, 5, 2, kDemoFlowers);
    FillRect(map.lowerLayer, 21, 16, 5, 3, kDemoFlowers);
    // Places trees at columns 2, 6 and so on up to 26, in rows 2 and 19, on the upper layer so the
    // ground below is kept.
    for (int32_t x = 2; x < w - 2; x += 4) {
        map.upperLayer.SetTile(x, 2, kDemoTree);
        map.upperLayer.SetTile(x, h - 3, kDemoTree);
    }

    // Pocket money and two potions at the start, once.
    TOrvEventItem& start = AddEvent(map, "Start", 1, 1);
    start.pages.ById(1).trigger = 3;
    Lines gifts = {{10310, 0, "", {0, 0, 300}}, {10320, 0, "", {0, 0, kPotion, 0, 2}}};
    // Turning the switch on as the last step makes the second page take over. That page has no
    // commands, so the gifts are not handed out again.
    Append(gifts, Switch(kSwStarted, true));
    SetCommands(start.pages.ById(1), Done(gifts));
    TOrvEventPageItem& started = AddPage(start);
    started.condition.flags = TOrvEventCondition::cfSwitch1;
    started.condition.switch1Id = kSwStarted;

    TOrvEventPageItem& sign = AddEvent(map, "Sign", 10, 10).pages.ById(1);
    // A sign is drawn from the tile set, so its index comes from a tile id and no character sheet
    // is named.
    sign.graphicIndex = TileIdToChipIndex(kDemoSign);
    sign.layer = 1;
    SetCommands(sign,
                Done(Message({"Welcome to Demo Quest!", "Talk to everyone with Enter or Space.",
                              "Escape opens the menu. The portal", "in the east leads to the meadow."})));

    // A message with a face and a choice.
    Lines elder = Face("Faces", 10);
    Append(elder, Message({"Good day, \\N[1]! I am the elder.", "Shall I tell you about our village?"}));
    Append(elder,
           Choices("Yes, please.",
                   Message({"North: the shop and the inn.", "South: a chest, a knight and the",
                            "save crystal. The airship waits", "by the path; stand on it and press Enter."}),
                   "No, thanks.", Message({"Then enjoy your stay!"})));
    // Stands after the whole choice at the outer indent, so it runs whichever answer was given.
    Append(elder, Switch(kSwElderMet, true));
    Append(elder, Face("", 0));
    Person(map, "Elder", 11, 8, "Villager", 2, elder);

    Lines shop = Message({"Come in, come in!"});
    // The item ids at the end of the arguments are the goods on sale. An item added to the
    // database does not appear here by itself. The first case follows a purchase, the second a
    // visit without one.
    Append(shop, Cases({10720, 0, "", {0, 0, 0, 0, kPotion, kEther, kSword, kShield, kArmor, kCap, kRing}},
                       {{20720, {}, "", Message({"Come again!"})},
                        {20721, {}, "", Message({"Just looking? Fine."})}},
                       20722));
    Person(map, "Shopkeeper", 16, 4, "Villager", 0, shop);

    Lines inn = Cases({10730, 0, "", {0, 20}},
                      {{20730, {}, "", Message({"Good morning! You look rested."})},
                       {20731, {}, "", Message({"Come back when you are tired."})}},
                      20732);
    Person(map, "Innkeeper", 19, 4, "Villager", 1, inn);

    Lines namer = Message({"A new name for a new journey?"});
    // Keeping the name needs no commands, so that case consists of its header and branch end.
    Append(namer, Choices("Rename Ayla.", {{10740, 0, "", {1, 0, 1}}}, "Keep it.", {}));
    // The doubled backslash puts a single one into the text. The code stands for the name of hero
    // 1 when the message is shown, so it gives the new name or the kept one.
    Append(namer, Message({"Pleased to meet you, \\N[1]."}));
    Person(map, "Scribe", 6, 8, "Villager", 3, namer);

    // A picture and a weather effect, turned off again by the second page.
    Lines rainOn = Message({"Let me call the rain and a rainbow!"});
    rainOn.push_back({11110, 0, "Rainbow", {1, 0, 160, 70, 0, 100, 0, 1, 100, 100, 100, 100, 0, 0, 0, 0}});
    rainOn.push_back({11070, 0, "", {1, 2}});
    Append(rainOn, Switch(kSwWeather, true));
    Append(rainOn, Message({"Talk to me again to clear the sky."}));
    Person(map, "Weather Mage", 22, 8, "Villager", 4, rainOn);
    // Person returns the page, but a second page needs the event. It is found as the last one
    // added, which relies on events being numbered from 1 without gaps, so no other event may be
    // added between the two calls. Here the mage is number 7.
    TOrvEventItem& mage = *map.events.Find(map.events.Count());
    TOrvEventPageItem& clear = AddPage(mage);
    clear.condition.flags = TOrvEventCondition::cfSwitch1;
    clear.condition.switch1Id = kSwWeather;
    // The second page carries its own look, so the figure and layer are set again to keep the mage
    // unchanged when the pages switch.
    clear.charGraphic = "Villager";
    clear.graphicIndex = 4;
    clear.layer = 1;
    // Reverses both effects of the first page; the 1 is the picture number that the rainbow was
    // shown under.
    Lines rainOff = {{11130, 0, "", {1}}, {11070, 0, "", {0, 0}}};
    // With the switch off the first page applies again, so the rain can be called any number of
    // times.
    Append(rainOff, Switch(kSwWeather, false));
    Append(rainOff, Message({"The sky is clear again."}));
    SetCommands(clear, Done(rainOff));

    // A chest that gives an item once.
    TOrvEventItem& chest = AddEvent(map, "Chest", 6, 15);
    TOrvEventPageItem& closed = chest.pages.ById(1);
    closed.charGraphic = "Objects";
    closed.graphicIndex = 0;
    closed.layer = 1;
    Lines open = Sound("Chest");
    open.push_back({10320, 0, "", {0, 0, kRing, 0, 1}});
    open.push_back({10310, 0, "", {0, 0, 50}});
    Append(open, Switch(kSwChestOpened, true));
    // The message repeats the ring and the 50 from the commands above as plain text.
    Append(open, Message({"You found a Silver Ring and 50 G!"}));
    SetCommands(closed, Done(open));
    // Nothing in the events turns this switch off again, so the chest stays open and its gift is
    // given once.
    TOrvEventPageItem& opened = AddPage(chest);
    opened.condition.flags = TOrvEventCondition::cfSwitch1;
    opened.condition.switch1Id = kSwChestOpened;
    opened.charGraphic = "Objects";
    opened.graphicIndex = 1;
    opened.layer = 1;
    SetCommands(opened, Done(Message({"The chest is empty."})));

    // A battle started by an event: victory turns the knight friendly, defeat ends the game.
    Lines fight = Message({"Halt! Care for a practice fight", "against my pet slime?"});
    // The battle sits inside the first answer. Its switch command starts at indent 0, moves to 1
    // in Cases and to 2 in Choices. There is a case for winning and one for running away, but none
    // for defeat.
    Append(fight, Choices("Bring it on!",
                          Cases({10710, 0, "", {0, 1, 0, 2, 0, 0, 0, 1, 1}},
                                {{20710, {}, "", Switch(kSwKnightBeaten, true)},
                                 {20711, {}, "", Message({"Running away? Ha!"})}},
                                20713),
                          "Not now.", Message({"Come back when you are ready."})));
    Person(map, "Knight", 10, 16, "Objects", 5, fight);
    // Looked up as the last event added, as with the mage, so it has to follow the knight's Person
    // call directly.
    TOrvEventItem& knight = *map.events.Find(map.events.Count());
    TOrvEventPageItem& friendly = AddPage(knight);
    friendly.condition.flags = TOrvEventCondition::cfSwitch1;
    friendly.condition.switch1Id = kSwKnightBeaten;
    friendly.charGraphic = "Objects";
    friendly.graphicIndex = 5;
    friendly.layer = 1;
    SetCommands(friendly,
                Done(Message({"Well fought! The meadow east of the", "portal is full of slimes and bats."})));

    // The save point.
    Lines save = Sound("Chime");
    Append(save, Message({"The crystal hums softly."}));
    save.push_back({11910, 0, "", {}});
    // The returned page is used to change the animation after Person has set the rest.
    TOrvEventPageItem& crystal = Person(map, "Save Crystal", 18, 15, "Objects", 2, save);
    crystal.animationType = 1;

    // A bell that plays a sound effect.
    Lines bell = Sound("Chime");
    Append(bell, Message({"Ding! A clear sound rings out."}));
    TOrvEventPageItem& bellPage = Person(map, "Bell", 24, 13, "Objects", 7, bell);
    bellPage.trigger = 0;

    // The portal to the meadow.
    Portal(map, 27, 11, {2, 3, 9, 2});
}

// Map 2: the meadow, with a field of flowers where monsters roam.
void BuildMeadow(TOrvMap& map) {
    constexpr int32_t w = 36, h = 20;
    InitWalledGrass(map, w, h);
    FillRect(map.lowerLayer, 1, 9, 12, 1, kDemoPath);
    // Covers columns 14 to 31 and rows 3 to 15. The encounter area in BuildTree describes the same
    // field and has to be moved with it.
    FillRect(map.lowerLayer, 14, 3, 18, 13, kDemoFlowers);
    for (int32_t x = 3; x < 12; x += 3) {
        map.upperLayer.SetTile(x, 4, kDemoTree);
        map.upperLayer.SetTile(x, 15, kDemoTree);
    }
    TOrvEventPageItem& sign = AddEvent(map, "Sign", 5, 8).pages.ById(1);
    sign.graphicIndex = TileIdToChipIndex(kDemoSign);
    sign.layer = 1;
    SetCommands(sign, Done(Message({"The Meadow.", "Monsters hide in the flowers to the east.",
                                    "The portal takes you back to the village."})));
    // Leads to column 26, one tile left of the village portal at 27, and the village portal leads
    // to column 3, one right of this one. Arriving on the other swirl itself would put the party
    // on a touch trigger.
    Portal(map, 2, 9, {1, 26, 11, 4});
}

// Node 0 is the root, nodes 1 and 2 carry the ids of the two maps, and node 3 is an area inside
// map 2. The ids must agree with the maps WriteDemoGame creates and with the portal destinations.
void BuildTree(TOrvMapTree& tree) {
    tree.Clear();
    TOrvMapTreeItem* root = tree.GetOrCreate(0);
    root->name = "Demo Quest";
    root->teleportSetting = 1;
    root->escapeSetting = 1;
    root->saveSetting = 1;
    TOrvMapTreeItem* village = tree.GetOrCreate(1);
    village->name = "Village";
    village->musicSetting = 2;
    village->music.fileName = "Village";
    TOrvMapTreeItem* meadow = tree.GetOrCreate(2);
    meadow->name = "Meadow";
    meadow->musicSetting = 2;
    meadow->music.fileName = "Fields";
    meadow->backdropSetting = 2;
    meadow->backdropFile = "Meadow";
    TOrvMapTreeItem* flowers = tree.GetOrCreate(3);
    flowers->name = "Flower Field";
    flowers->parentId = 2;
    flowers->kind = 2;
    // Left, top, right and bottom, with the last two just past the field: the flowers start at 14,
    // 3 and measure 18 by 13, which gives 32 and 16.
    flowers->area = {14, 3, 32, 16};
    flowers->encounterSteps = 12;
    for (int32_t group : {1, 2, 3})
        flowers->encounters.Add()->monsterGroupId = group;
    // Holds the node pointers themselves, so they must still be valid after the later GetOrCreate
    // calls.
    tree.order = {root, village, meadow, flowers};
    tree.activeNode = 1;
    tree.startPositions.Clear();
    // Slot 0 is where the party starts, on map 1. Slot 3 below places the airship in the same
    // village, near the path the elder mentions.
    tree.startPositions.Set(0, 1, kDemoStartX, kDemoStartY);
    tree.startPositions.Set(3, 1, 12, 13);
}

} // namespace

// The folder must end with a separator, because file names are joined straight onto it: "demo"
// would give "demoZandor_RT.ini" beside the folder instead of a file in it.
void WriteDemoGame(const std::string& folder) {
    // Creates missing parent folders too and accepts a folder that already exists; other failures
    // throw.
    std::filesystem::create_directories(folder);
    {
        // Has to be alive before the first Fill call and until WriteDatabase, since the Db globals
        // used in between reach its tables. The block ends it before the maps are built.
        TOrvDataBase db;
        FillVocabulary(*DbVocabulary);
        FillSystem(*DbSystem);
        FillHeroes();
        FillItemsAndSkills();
        FillMonsters();
        FillConditions();
        FillSwitchNames();
        BuildDemoTileSet(DbTileSets->ById(1), "Meadow");
        BuildDemoTerrains(*DbTerrains);
        // Comes after BuildDemoTerrains, so that building the terrains cannot replace the
        // backdrop.
        DbTerrains->ById(1).backdropFile = "Meadow";
        WriteDatabase(folder + TOrvDataBase::kFileName, db);
    }
    TOrvMap village(1);
    BuildVillage(village);
    WriteMap(folder, village);
    TOrvMap meadow(2);
    BuildMeadow(meadow);
    WriteMap(folder, meadow);
    TOrvMapTree tree;
    BuildTree(tree);
    WriteMapTree(folder + TOrvMapTree::kFileName, tree);
    WriteDemoPictures(folder);
    WriteDemoArt(folder);
    WriteDemoMedia(folder);
    WriteIni(folder + "Zandor_RT.ini", "Zandor_RT", {{"GameTitle", "Demo Quest"}, {"FullPackageFlag", "1"}});
}

} // namespace writer
