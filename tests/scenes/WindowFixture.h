// A game state for window tests: a database, the system state with a skin whose parts are told apart
// by their palette indexes, a display, manual input, recorded system sounds and a scripted party.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "engine/Cantrel.h"
#include "engine/GR_System.h"
#include "engine/HelperUtils.h"
#include "engine/MultiInput.h"
#include "engine/SorvikDraw.h"
#include "platform/NullGlyphs.h"
#include "platform/NullPlatform.h"
#include "scenes/GameWindows.h"
#include "state/GameDataUnit.h"
#include "state/OGD_System.h"

namespace windowtest {

// Skin indexes.
constexpr uint8_t kBack = 1, kFrame = 2, kCursor0 = 3, kCursor1 = 4, kUpArrow = 5, kDownArrow = 6;
// Text colours take indexes 20 to 39, clear of the part indexes, so a pixel v in that range gives
// its colour back as v - 20: colour 5 is index 25.
constexpr uint8_t kShadow = 9, kText = 20; // text colour c is kText + c

// The list sits in an inline function's static so that all users share it. It outlives a test, so
// SetUp has to empty it.
inline std::vector<std::string>& PlayedSounds() {
    static std::vector<std::string> sounds;
    return sounds;
}

// Stands in for the sound library's play function. A plain function pointer carries no state, so
// the path goes into the shared list.
inline int32_t RecordSound(const char* path, int32_t, int32_t, int32_t) {
    PlayedSounds().push_back(path);
    return 1;
}

// One scripted hero. Skills and items are looked up by position, and an item pair is (id, amount).
struct FakeHero {
    std::string name;
    std::vector<int32_t> skills;
    std::vector<std::pair<int32_t, int32_t>> items;
    TOrvWindowData::THeroLine line;
    bool halves = false;
    std::vector<int32_t> unusableSkills;
};

// Answers the windows' queries from public fields that a test fills in. A position outside a list
// gives 0, or the pair (0, 0), so a window may ask past the end.
class FakeWindowData : public TOrvWindowData {
  public:
    int32_t money = 0;
    std::vector<int32_t> party;
    std::map<int32_t, FakeHero> heroes;
    int32_t screenY = 0;
    std::vector<std::pair<int32_t, int32_t>> inventory;
    std::vector<int32_t> unusableItems;

    int32_t Money() override { return money; }
    int32_t PartySize() override { return static_cast<int32_t>(party.size()); }
    int32_t PartyMemberId(int32_t i) override { return At(party, i); }
    bool HeroExists(int32_t id) override { return heroes.count(id) > 0; }
    // Unlike the queries that go through Hero, this one throws for an unknown id.
    std::string HeroName(int32_t id) override { return heroes.at(id).name; }
    int32_t PartyScreenY() override { return screenY; }
    int32_t InventoryCount() override { return static_cast<int32_t>(inventory.size()); }
    int32_t InventoryItemId(int32_t pos) override { return Entry(inventory, pos).first; }
    int32_t InventoryItemCount(int32_t pos) override { return Entry(inventory, pos).second; }
    // The inventory query and the per-hero query below share this one list, so an item is barred
    // for everyone at once.
    bool IsItemUsable(int32_t id) override { return !Contains(unusableItems, id); }
    int32_t HeroItemCount(int32_t h) override { return static_cast<int32_t>(Hero(h).items.size()); }
    int32_t HeroItemId(int32_t h, int32_t pos) override { return Entry(Hero(h).items, pos).first; }
    int32_t HeroItemAmount(int32_t h, int32_t pos) override { return Entry(Hero(h).items, pos).second; }
    bool HeroCanUseItem(int32_t, int32_t id) override { return !Contains(unusableItems, id); }
    int32_t HeroSkillCount(int32_t h) override { return static_cast<int32_t>(Hero(h).skills.size()); }
    int32_t HeroSkillId(int32_t h, int32_t i) override { return At(Hero(h).skills, i); }
    bool HeroCanUseSkill(int32_t h, int32_t id) override { return !Contains(Hero(h).unusableSkills, id); }
    bool HeroHalvesSpCost(int32_t h) override { return Hero(h).halves; }
    THeroLine HeroStatus(int32_t h) override { return Hero(h).line; }

  private:
    // An unknown id gets an empty hero here, and from then on HeroExists answers true for it.
    FakeHero& Hero(int32_t id) { return heroes[id]; }
    static int32_t At(const std::vector<int32_t>& v, int32_t i) {
        return i >= 0 && i < static_cast<int32_t>(v.size()) ? v[static_cast<size_t>(i)] : 0;
    }
    static std::pair<int32_t, int32_t> Entry(const std::vector<std::pair<int32_t, int32_t>>& v, int32_t i) {
        return i >= 0 && i < static_cast<int32_t>(v.size()) ? v[static_cast<size_t>(i)]
                                                            : std::make_pair(0, 0);
    }
    static bool Contains(const std::vector<int32_t>& v, int32_t id) {
        for (int32_t x : v)
            if (x == id) return true;
        return false;
    }
};

// Wires the globals to members and fresh objects for each test, and drives a window frame by
// frame. Tests set up their windows after SetUp, when the skin is painted.
class WindowFixture : public testing::Test {
  protected:
    // The display and the input keep pointers into this platform, so it must stay declared before
    // them: members are built in this order and destroyed in reverse.
    NullPlatform p;
    NullGlyphs glyphs;
    TSorvikDraw display{TDisplayPlatform{&p.clock, &p.window, &p.events, &p.keys}};
    TMultiInput input{&p.keys, &p.clock, TMultiInput::smManual};
    FakeWindowData data;
    // The real play function, held here during the test and put back by TearDown.
    CantrelBinding::TCantrelSoundExProc savedSound = nullptr;

    void SetUp() override {
        display.SetScreenMode(smWindow);
        display.Initialize();
        GameDisplay = &display;
        GameInput = &input;
        DataBase = new TOrvDataBase;
        SetProgramGlyphs(&glyphs);
        // The skin and the sound names below are written into this object, so it has to exist
        // first.
        GameSystem = new TOrvgSystem;
        GameWindowData = &data;
        TestPlayMode = false;
        PaintSkin(GameSystem->SystemGraphic().SystemSheet());
        // The order matters: the position in this list is the system sound's index, and
        // CountSounds looks for these names.
        const char* names[] = {"cursor", "decision", "cancel", "buzzer"};
        for (int i = 0; i < 4; ++i)
            GameSystem->systemSoundOverride[i].fileName = names[i];
        savedSound = CantrelBinding::CantrelPlaySoundEx;
        CantrelBinding::CantrelPlaySoundEx = RecordSound;
        PlayedSounds().clear();
    }
    // The system state and the database were allocated by SetUp and are deleted, the system state
    // first. The other globals point at members and are only cleared.
    void TearDown() override {
        CantrelBinding::CantrelPlaySoundEx = savedSound;
        GameWindowData = nullptr;
        delete GameSystem;
        GameSystem = nullptr;
        SetProgramGlyphs(nullptr);
        delete DataBase;
        DataBase = nullptr;
        GameInput = nullptr;
        GameDisplay = nullptr;
        TestPlayMode = false;
    }

    // Gives each skin part a flat index of its own, so that one pixel tells which part was drawn
    // there.
    static void PaintSkin(TSorvikSheet& s) {
        s.SetSize(160, 80);
        // RGB565 keeps six bits of green. The low six bits of the index are shifted to the top of
        // the green byte, so indexes 0 to 63 all keep different colours: index 1 gives green 4,
        // index 2 gives 8.
        for (int i = 0; i < 256; ++i)
            s.SetPaletteEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>((i & 63) << 2),
                              static_cast<uint8_t>(i));
        s.UpdatePalette();
        s.FillRect(Bounds(0, 0, 32, 32), kBack);
        s.FillRect(Bounds(32, 0, 32, 32), kFrame);
        // The arrows lie inside the frame's square and must be painted after it, or the frame
        // would cover them.
        s.FillRect(Bounds(40, 8, 16, 8), kUpArrow);
        s.FillRect(Bounds(40, 16, 16, 8), kDownArrow);
        s.FillRect(Bounds(64, 0, 32, 32), kCursor0);
        s.FillRect(Bounds(96, 0, 32, 32), kCursor1);
        s.FillRect(Bounds(16, 32, 1, 1), kShadow);
        // Ten cells of 16 pixels a row, in two rows from y 48: colour 13 lands at x 48, y 64. The
        // second row ends at 80, the sheet's height.
        for (int c = 0; c < 20; ++c)
            s.FillRect(Bounds(16 * (c % 10), 48 + 16 * (c / 10), 16, 16), static_cast<uint8_t>(kText + c));
    }

    // The RGB565 colour of a skin index.
    static uint16_t Color(uint8_t index) {
        return GameSystem->SystemGraphic().SystemSheet().Rgb565Palette()[index];
    }
    TSorvikBoard& Board() { return *display.Board(); }

    // The key stays down over later frames until it is released with down = false.
    void Hold(int key, bool down = true) { p.keys.SetKey(key, down); }
    // One frame of input, then the window's update.
    void Frame(TOrvWindow& w) {
        // The order counts: the keys are sampled and processed before the window updates, so it
        // acts on this frame's input.
        input.Sample();
        input.Update();
        w.Update();
    }
    // A key pressed for one frame and let go.
    void Tap(TOrvWindow& w, int key) {
        // The release only reaches the input at the next Frame. Two taps of one key in a row
        // therefore have no frame between them in which the key is up.
        Hold(key);
        Frame(w);
        Hold(key, false);
    }
    int CountSounds(const std::string& name) const {
        int n = 0;
        // A sound missing from the game comes as its bare name in the game folder.
        for (const std::string& s : PlayedSounds())
            n += s == name || s == ProgramFolder + name;
        return n;
    }

    // Whether the text drawn by the system graphic at (x, y) of a sheet is exactly what lies in the
    // sheet's cells there.
    static bool ShowsText(const TSorvikSheet& sheet, int32_t x, int32_t y, const std::string& text,
                          int32_t color) {
        // The text is drawn alone on an empty sheet of the same size, so both sheets can be
        // compared at the same coordinates. Pixels between the glyphs count too: leftovers of an
        // older text make it fail.
        TSorvikSheet ref;
        ref.SetSize(sheet.Width(), sheet.Height());
        GameSystem->SystemGraphic().DrawText(ref, x, y, text, color);
        // Six pixels per byte of text, so "ab" covers 12 columns. The loops stop at the right and
        // bottom edges, but x and y must not be negative.
        const int32_t w = static_cast<int32_t>(text.size()) * 6;
        for (int32_t j = y + 2; j < std::min(y + 15, sheet.Height()); ++j)
            for (int32_t i = x; i < std::min(x + w, sheet.Width()); ++i)
                if (ref.GetScanLine(j)[i] != sheet.GetScanLine(j)[i]) return false;
        return true;
    }
};

} // namespace windowtest
