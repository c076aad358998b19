/*
 * Exercises saving, loading and header-only reading of the game state by comparing whole states as
 * byte vectors. The fixture builds a small database and one map, starts a new game and enters the
 * map; Play() then changes that state, State() serialises it to memory, and SaveSlot(), LoadSlot()
 * and LoadHeader() move it to and from slot files. Tests mostly save, change or reset the live
 * game, load, and compare. ChunkIds(), ChunkBody() and KeepChunks() walk the format on their own,
 * a packed string and then id, length and body per chunk. NewGameState() enters no map, so
 * EnterMap() must follow it before Play() can reach a map event.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/OD_MapTree.h"
#include "database/StringTable.h"
#include "engine/GR_MapGraphics.h"
#include "state/GameDataUnit.h"
#include "state/OGD_CmnEvent.h"
#include "state/OGD_Map.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_Screen.h"
#include "state/OGD_ScriptData.h"
#include "state/OGD_System.h"
#include "state/OGD_Teleport.h"
#include "state/SaveData.h"
#include "tests/state/StateFixture.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/writer/MapWriter.h"

namespace {

// Fixed so that two serialisations of an unchanged game are equal; a running clock would make the
// time in the header chunk differ from one State() call to the next.
constexpr double kSaveTime = 46000.25;

class SaveFile : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        DbConditions->GetOrCreate(1)->name = "Dead";
        AddHero(1, "Ayla", "faceA", 5);
        AddHero(2, "Brom", "faceB", 2);
        AddHero(3, "Cato", "faceC", 7);
        // Hero 3 stays in the database but outside the starting party, so Play() can add a third
        // member and tests can tell a new game's party of two from a played one.
        DbSystem->SetStartParty({1, 2});
        for (const char* face : {"faceA.png", "faceB.png", "faceC.png"})
            WritePicture("FaceSet", face, 192, 192, [](int32_t x, int32_t y) { return (x + y) % 7; });
        MapTree = new TOrvMapTree;
        writer::BuildSimpleMapTree(*MapTree, 3, 4);
        DbTileSets->SetCount(1);
        InstallMapGraphics();
        CurrentMap = new TOrvMap(0);
        WriteMap(0);
        ReadOnlyGame = false;
        GameFolderName = "Quest";
        TOrvgSaveHeader::Clock = [] { return kSaveTime; };
        // Bare interpreter states; the save data's map interpreter is noted.
        InterpreterLinks.make = [this](TOrvgInterpreterLinks::TKind kind) {
            auto made = std::make_unique<TOrvgScriptState>();
            // A borrowed pointer: ownership goes to the caller with the returned unique_ptr, and
            // the next map interpreter made replaces it. Tests read it through the member each
            // time instead of keeping a copy.
            if (kind == TOrvgInterpreterLinks::ikMap) mapScript = made.get();
            return made;
        };
        // Built only after the clock and the interpreter hook are installed, so that interpreters
        // made for it come from the hook above.
        data = std::make_unique<TOrvgSaveData>();
        data->NewGameState();
        EnterMap();
    }
    void TearDown() override {
        // The globals outlive the fixture, so what SetUp and the tests changed is put back here.
        // The interpreter hook captures this and one test's transfer hook captures a local
        // variable; neither may stay installed once the test is over.
        data.reset();
        SaveLinks = TOrvgSaveLinks();
        InterpreterLinks = TOrvgInterpreterLinks();
        ScreenLinks = TOrvgScreenLinks();
        CharacterLinks = TOrvgCharacterLinks();
        TOrvgMapEvents::EventFactory = nullptr;
        TOrvgMapEvents::SavedStateMatches = nullptr;
        delete CurrentMap;
        CurrentMap = nullptr;
        TOrvgSaveHeader::Clock = TOrvgSaveHeader::LocalDayCount;
        delete MapTree;
        MapTree = nullptr;
        ReadOnlyGame = false;
        GameFolderName.clear();
        unsetenv("XDG_DOCUMENTS_DIR");
        StateTest::TearDown();
    }

    // Map 1 with one event, as the editor last saved it.
    void WriteMap(int32_t saveCounter) const {
        TOrvMap map(1);
        writer::InitMap(map, 20, 15);
        writer::AddEvent(map, "Guard", 5, 5);
        // Writing map 1 again with another counter stands for a map edited after the game was
        // saved. The event's starting X of 5 is what a test sees when the saved map state has been
        // dropped.
        map.saveCounter = saveCounter;
        writer::WriteMap(folder, map);
    }
    // The party at its start position, as a new game puts it there.
    static void EnterMap() {
        PartyCharacter->MapId = 1;
        PartyCharacter->X = 3;
        PartyCharacter->Y = 4;
        GameMap->SetupMap();
    }

    static void AddHero(int32_t id, const std::string& name, const std::string& face, int32_t index) {
        TOrvPlayerItem& h = *DbHeroes->GetOrCreate(id);
        h.name = name;
        h.faceName = face;
        h.faceIndex = index;
        // Gives figures that can be worked out in advance: at level 1, parameter 0 is 10 * 1 + 1 =
        // 11 and parameter 1 is 10 * 2 + 1 = 21.
        for (int p = 0; p < 6; ++p)
            for (int level = 1; level <= 99; ++level)
                h.SetParameter(p, level, 10 * (p + 1) + level);
    }

    // A game that has been played for a while.
    static void Play() {
        // Needs an entered map, because the last step dereferences the map's first event. Later
        // tests rely on these values: variable 2 is 77, money goes from 0 to 500, and hero 1 rises
        // four levels from 1 to 5.
        GameSystem->SetSwitch(3, true);
        GameSystem->SetVariable(2, 77);
        GameSystem->saveCount = 4;
        GameScreen->StartTone(50, 60, 70, 80, 10);
        GamePartyInfo->GainMoney(500);
        GamePartyInfo->AddMember(3);
        HeroRoster->GetById(1).SetName("Zed");
        HeroRoster->GetById(1).RaiseLevel(4, false);
        GameTeleports->SetDestination(2, 5, 6, true, 3);
        PartyCharacter->X = 6;
        PartyCharacter->Direction = 1;
        GameMap->Events.Items(0)->Y = 8;
    }

    std::vector<uint8_t> State() const {
        // Writes to memory only, so a test can take the state at any moment without creating or
        // replacing a slot file.
        TMemoryStream s;
        data->WriteToStream(s);
        return s.TakeBytes();
    }
    std::string Slot(int32_t n) const { return data->SlotFileName(n); }
    // The save data of the next run of the program.
    void Reopen() {
        // Destroyed first on purpose: assigning the new object directly would construct it before
        // the old one was gone, and the two would overlap, which cannot happen between two runs of
        // the program.
        data.reset();
        data = std::make_unique<TOrvgSaveData>();
        data->NewGameState();
        EnterMap();
    }

    std::unique_ptr<TOrvgSaveData> data;
    TOrvgScriptState* mapScript = nullptr;
};

// The chunk ids of a save file in file order, each with its length checked against the file.
std::vector<int32_t> ChunkIds(const std::vector<uint8_t>& bytes) {
    TMemoryStream s(bytes);
    EXPECT_EQ(ReadPackedString(s), "OrvSaveData");
    std::vector<int32_t> ids;
    while (s.Remaining() > 0) {
        ids.push_back(ReadPackedInt(s));
        // Taken as unsigned, so a negative length turns into a huge one and fails the comparison
        // with the bytes that remain.
        uint32_t length = static_cast<uint32_t>(ReadPackedInt(s));
        EXPECT_LE(length, s.Remaining());
        s.SetPosition(s.Position() + length);
    }
    // Holds only if the chunk lengths add up exactly to the end of the file, with no stray bytes
    // after the last chunk.
    EXPECT_EQ(s.Position(), s.Size());
    return ids;
}

// A save file of the chunks of a good one that keep passes, in file order.
template <class F> std::vector<uint8_t> KeepChunks(const std::vector<uint8_t>& bytes, F keep) {
    TMemoryStream in(bytes);
    TMemoryStream out;
    WritePackedString(out, ReadPackedString(in));
    while (in.Remaining() > 0) {
        const int32_t id = ReadPackedInt(in);
        const uint32_t length = static_cast<uint32_t>(ReadPackedInt(in));
        std::vector<uint8_t> chunk(length);
        in.ReadBuffer(chunk.data(), length);
        // The body has been read by now, so a dropped chunk still leaves the input at the next id.
        // Skipping before the read would take body bytes for an id.
        if (!keep(id)) continue;
        WritePackedInt(out, id);
        WritePackedInt(out, static_cast<int32_t>(length));
        out.Write(chunk.data(), chunk.size());
    }
    return out.TakeBytes();
}

TEST_F(SaveFile, WritesTheHeaderStringAndTheChunksInAscendingOrder) {
    ASSERT_TRUE(data->SaveSlot(1));
    std::vector<uint8_t> bytes = ReadFileBytes(Slot(1));
    std::vector<int32_t> ids;
    for (int32_t id = 100; id <= 114; ++id)
        ids.push_back(id);
    EXPECT_EQ(ChunkIds(bytes), ids);
    // The file must be exactly what the stream writer produces, and saving must not itself change
    // the state that is written.
    EXPECT_EQ(bytes, State());
}

// The body of one chunk of a save file.
std::vector<uint8_t> ChunkBody(const std::vector<uint8_t>& bytes, int32_t wanted) {
    TMemoryStream s(bytes);
    ReadPackedString(s);
    while (s.Remaining() > 0) {
        const int32_t id = ReadPackedInt(s);
        const uint32_t length = static_cast<uint32_t>(ReadPackedInt(s));
        std::vector<uint8_t> body(length);
        s.ReadBuffer(body.data(), length);
        if (id == wanted) return body;
    }
    // A missing chunk and an empty one look alike to the caller; the tests below expect at least
    // one byte in each body, so a missing chunk still fails them.
    return {};
}

// A new game's header, party, heroes, teleports and panorama as the save file holds them.
TEST_F(SaveFile, ANewGameIsWrittenByteForByte) {
    const std::vector<uint8_t> bytes = State();
    std::vector<uint8_t> header = {1, 8};
    // Copies the eight bytes of the double as they lie in memory, so the test expects the file to
    // hold the value in the host's own byte order, without conversion.
    const uint8_t* time = reinterpret_cast<const uint8_t*>(&kSaveTime);
    header.insert(header.end(), time, time + 8);
    const std::vector<uint8_t> rest = {11, 4,  'A', 'y', 'l', 'a', 12,  1,   1,  13, 1,
                                       11, 21, 5,   'f', 'a', 'c', 'e', 'A', 22, 1,  5,
                                       23, 5,  'f', 'a', 'c', 'e', 'B', 24,  1,  2,  0};
    header.insert(header.end(), rest.begin(), rest.end());
    EXPECT_EQ(ChunkBody(bytes, 100), header);
    EXPECT_EQ(ChunkBody(bytes, 109),
              (std::vector<uint8_t>{1, 1, 2, 2, 4, 1, 0, 2, 0, 11, 1, 0, 12, 0, 13, 0, 14, 0, 0}));
    EXPECT_EQ(ChunkBody(bytes, 110), (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_EQ(ChunkBody(bytes, 112), (std::vector<uint8_t>{0}));
    std::vector<uint8_t> hero = {1, 1, 1,  2, 1, 1,  31, 1, 1,  32, 1,  0, 33,
                                 1, 0, 34, 1, 0, 51, 1,  0, 52, 0,  61, 10};
    // Appends a run, not a pair of values: ten zero bytes, matching the 10 that ends the list
    // above. The 28 bytes of 0xFF below follow their 28 in the same way.
    hero.insert(hero.end(), 10, 0);
    hero.insert(hero.end(), {71, 1, 11, 72, 1, 21, 80, 28});
    hero.insert(hero.end(), 28, 0xFF);
    hero.insert(hero.end(), {82, 0, 0});
    const std::vector<uint8_t> roster = ChunkBody(bytes, 108);
    // Must stop the test when it fails, since the iterator range below would otherwise run past
    // the end of the chunk.
    ASSERT_GT(roster.size(), hero.size() + 2);
    EXPECT_EQ(roster[0], 3);
    EXPECT_EQ(roster[1], 1);
    // Only the first hero's record is compared, starting after the two bytes checked above; the
    // records that follow it are not looked at.
    EXPECT_EQ(std::vector<uint8_t>(roster.begin() + 2,
                                   roster.begin() + 2 + static_cast<std::ptrdiff_t>(hero.size())),
              hero);
}

TEST_F(SaveFile, RoundTripGivesTheSameBytes) {
    Play();
    std::vector<uint8_t> first = State();
    data->NewGameState();
    // Shows that the reset really changed the state; otherwise the equality after reading would
    // hold even if the reader did nothing.
    ASSERT_NE(State(), first);
    TMemoryStream in(first);
    data->ReadFromStream(in);
    EXPECT_EQ(State(), first);
    // Byte equality cannot reveal a value that is never written, so a few live values are checked
    // directly as well.
    EXPECT_TRUE(GameSystem->GetSwitch(3));
    EXPECT_EQ(GamePartyInfo->Money, 500);
    EXPECT_EQ(HeroRoster->GetById(1).GetName(), "Zed");
}

TEST_F(SaveFile, UnknownChunksAreSkipped) {
    Play();
    std::vector<uint8_t> bytes = State();
    const std::vector<uint8_t> expected = bytes;
    // A whole extra chunk: id 115, one past the last id in use, length 3 and three body bytes.
    // Loading must step over it by its length, and the next state written no longer contains it.
    for (uint8_t b : {115, 3, 9, 9, 9})
        bytes.push_back(b);
    writer::WriteBytes(Slot(2), bytes);
    data->NewGameState();
    ASSERT_TRUE(data->LoadSlot(2));
    EXPECT_EQ(State(), expected);
}

TEST_F(SaveFile, SavedStateComesBackOnlyForTheSameMapAndDatabase) {
    TOrvCommonEventItem& event = *DbCommonEvents->GetOrCreate(1);
    event.start = TOrvCommonEventItem::stParallel;
    writer::SetCommands(event, {{11410, 0, "", {5}}, {0, 0, "", {}}});
    // The common event was added after SetUp had started its game, so a new one is needed before
    // the event can be fetched as item 0 below.
    data->NewGameState();
    EnterMap();
    GameSystem->sceneNumber = 0;
    UpdateParallelCommonEvent(GameCommonEvents->GetItem(0));
    mapScript->StartScript(0, event.commands);
    PartyCharacter->X = 7;
    GameMap->Events.Items(0)->X = 9;
    ASSERT_TRUE(data->SaveSlot(1));
    // The save is made with both counters at 0. Map state, meaning the event position and the map
    // interpreter, needs an equal map counter only; the running common event needs both counters
    // equal, so the last case loses it although the database is unchanged.
    const struct {
        const char* name;
        int32_t mapCounter, databaseCounter;
        bool mapState, commonEvent;
    } cases[] = {
        {"same files", 0, 0, true, true},
        {"database saved again", 0, 1, true, false},
        {"map saved again", 1, 0, false, false},
    };
    for (const auto& c : cases) {
        // The map file and the database counter are changed before the load, which compares them
        // with the save. The new game in between clears the live state, so 7, 9 and a running
        // interpreter can only come from the file.
        WriteMap(c.mapCounter);
        DbSystem->saveCounter = c.databaseCounter;
        data->NewGameState();
        ASSERT_TRUE(data->LoadSlot(1)) << c.name;
        EXPECT_EQ(PartyCharacter->X, 7) << c.name;
        EXPECT_EQ(GameMap->Events.Items(0)->X, c.mapState ? 9 : 5) << c.name;
        EXPECT_EQ(mapScript->IsRunning(), c.mapState) << c.name;
        EXPECT_EQ(GameCommonEvents->GetItem(0).interpreter->IsRunning(), c.commonEvent) << c.name;
        EXPECT_EQ(GameCommonEvents->Count(), 1);
    }
}

// The time saved counts local days since 30 December 1899: 1 January 1970 is day 25569, and a zone
// three hours east of Greenwich adds an eighth of a day.
TEST(SaveTime, IsTheLocalDayCount) {
    const char* old = std::getenv("TZ");
    // Copied at once, because the setenv calls below may invalidate the pointer getenv returned.
    // The pointer is later tested only for null, to tell an unset TZ from an empty one.
    const std::string kept = old ? old : "";
    const struct {
        const char* zone;
        double hours;
    } zones[] = {{"UTC0", 0}, {"EAST-3", 3}, {"WEST5", -5}};
    for (const auto& z : zones) {
        // POSIX zone strings count hours west of Greenwich as positive, so EAST-3 is three hours
        // ahead and WEST5 five hours behind, the reverse of the signs in the hours column.
        setenv("TZ", z.zone, 1);
        tzset();
        const double expected = 25569 + (static_cast<double>(std::time(nullptr)) + z.hours * 3600) / 86400;
        // The clock is read twice, once for each side, so two seconds of difference are allowed,
        // expressed as a fraction of a day.
        EXPECT_NEAR(TOrvgSaveHeader::LocalDayCount(), expected, 2.0 / 86400) << z.zone;
    }
    if (old)
        setenv("TZ", kept.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(SaveFile, HeaderHoldsTheLeaderAndTheFaces) {
    Play();
    // Leaves heroes 1 and 2 in the party, so face slots 2 and 3 must come back empty even though
    // Play() had added a third member.
    GamePartyInfo->RemoveMember(3);
    HeroRoster->GetById(1).Hp = 33;
    ASSERT_TRUE(data->SaveSlot(5));
    // Emptied so that the values checked below can only have come from the file.
    GameSaveHeader->Clear();
    ASSERT_TRUE(data->LoadHeader(5));
    const TOrvgSaveHeader& h = *GameSaveHeader;
    EXPECT_EQ(h.timeSaved, kSaveTime);
    EXPECT_EQ(h.leaderName, "Zed");
    EXPECT_EQ(h.leaderLevel, 5);
    EXPECT_EQ(h.leaderHitPoints, 33);
    EXPECT_EQ(h.GetFaceName(0), "faceA");
    EXPECT_EQ(h.GetFaceIndex(0), 5);
    EXPECT_EQ(h.GetFaceName(1), "faceB");
    EXPECT_EQ(h.GetFaceIndex(1), 2);
    EXPECT_EQ(h.GetFaceName(2), "");
    EXPECT_EQ(h.GetFaceName(3), "");
    // Indexes outside the face slots give 0 or an empty name instead of an error, at both ends of
    // the range.
    EXPECT_EQ(h.GetFaceIndex(5), 0);
    EXPECT_EQ(h.GetFaceName(-1), "");
}

TEST_F(SaveFile, HeaderReadLeavesTheGameAlone) {
    ASSERT_TRUE(data->SaveSlot(1));
    Play();
    const std::vector<uint8_t> playing = State();
    GameSaveHeader->Clear();
    EXPECT_TRUE(data->LoadHeader(1));
    EXPECT_TRUE(data->headerOnly);
    EXPECT_EQ(GameSaveHeader->leaderName, "Ayla");
    EXPECT_EQ(State(), playing);
    EXPECT_FALSE(data->LoadHeader(9));
    // A failed header read leaves the header cleared, so the details of the slot read before it do
    // not linger.
    EXPECT_EQ(GameSaveHeader->timeSaved, 0);

    // A file that puts another chunk before the header, then the party's chunks, and has no header.
    TMemoryStream s;
    WritePackedString(s, "OrvSaveData");
    TMemoryStream system;
    // A fresh system state, without Play()'s switch and variable; if a header read applied this
    // chunk to the game, the state comparison at the end would differ.
    TOrvgSystem().SaveToStream(system);
    WritePackedInt(s, 101);
    WritePackedInt(s, static_cast<int32_t>(system.Size()));
    s.Write(system.Data(), system.Size());
    const std::vector<uint8_t> party =
        KeepChunks(ReadFileBytes(Slot(1)), [](int32_t id) { return id == 104 || id == 109; });
    // KeepChunks() repeats the header string, which is one length byte and 11 characters. Skipping
    // those 12 bytes leaves only the chunks to append.
    s.Write(party.data() + 12, party.size() - 12);
    writer::WriteBytes(Slot(2), s.Bytes());
    EXPECT_TRUE(data->LoadHeader(2));
    EXPECT_EQ(GameSaveHeader->timeSaved, 0);
    EXPECT_EQ(State(), playing);
}

TEST_F(SaveFile, FullLoadClearsHeaderOnlyMode) {
    Play();
    ASSERT_TRUE(data->SaveSlot(1));
    data->NewGameState();
    ASSERT_TRUE(data->LoadHeader(1));
    ASSERT_TRUE(data->LoadSlot(1));
    // The header read switched this mode on; had it stayed on, the full load would have stopped
    // short of the party and the money would still be 0.
    EXPECT_FALSE(data->headerOnly);
    EXPECT_EQ(GamePartyInfo->Money, 500);
}

TEST_F(SaveFile, MissingSlotLeavesTheGameUntouched) {
    Play();
    const std::vector<uint8_t> playing = State();
    EXPECT_FALSE(data->LoadSlot(3));
    EXPECT_EQ(State(), playing);
}

TEST_F(SaveFile, BadSlotFileIsRefusedWithTheGameUnchanged) {
    ASSERT_TRUE(data->SaveSlot(1));
    const std::vector<uint8_t> good = ReadFileBytes(Slot(1));
    std::vector<uint8_t> wrongHeader = good;
    // Byte 0 is the string's length and bytes 1 to 3 are O, r and v, so this turns v into V. The
    // length stays right and only the letter case is wrong.
    wrongHeader[3] ^= 0x20;
    std::vector<uint8_t> longChunk = good;
    // Adds a chunk with id 101 that claims 127 bytes while the file ends right after the length.
    longChunk.push_back(101);
    longChunk.push_back(0x7F);
    // The cuts fall at different depths: 5 bytes end inside the header string, 16 end two bytes
    // into the first chunk's body (12 + 1 + 1 + 2), and losing one byte damages only the end of
    // the last chunk, after the others could be read whole.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 5)},
        {"cut in the header chunk", std::vector<uint8_t>(good.begin(), good.begin() + 16)},
        {"cut half-way",
         std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"last byte missing", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"wrong header string", wrongHeader},
        {"chunk longer than the file", longChunk},
    };
    Play();
    const std::vector<uint8_t> playing = State();
    for (const auto& c : cases) {
        writer::WriteBytes(Slot(2), c.bytes);
        EXPECT_FALSE(data->LoadSlot(2)) << c.name;
        // Each case runs against the same played game, so one load that left a trace would also
        // make the cases after it fail.
        EXPECT_EQ(State(), playing) << c.name;
        EXPECT_TRUE(GameSystem->GetSwitch(3)) << c.name;
    }
}

TEST_F(SaveFile, SaveWithoutThePartysChunksIsABadSlot) {
    Play();
    ASSERT_TRUE(data->SaveSlot(1));
    const std::vector<uint8_t> good = ReadFileBytes(Slot(1));
    // Chunks 104 and 109 are both required: dropping either is enough for refusal. Apart from the
    // dropped chunks these files are well formed, so the refusal does not come from a read error.
    const struct {
        const char* name;
        std::vector<int32_t> dropped;
    } cases[] = {
        {"header only", {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114}},
        {"no party character", {104}},
        {"no party members", {109}},
        {"neither", {104, 109}},
    };
    data->NewGameState();
    EnterMap();
    GameSystem->SetSwitch(3, true);
    const std::vector<uint8_t> playing = State();
    for (const auto& c : cases) {
        writer::WriteBytes(Slot(2), KeepChunks(good, [&](int32_t id) {
                               return std::find(c.dropped.begin(), c.dropped.end(), id) == c.dropped.end();
                           }));
        EXPECT_FALSE(data->LoadHeader(2)) << c.name;
        // The header chunk is present in each of these files, yet its contents are not kept when
        // the slot is refused.
        EXPECT_EQ(GameSaveHeader->timeSaved, 0) << c.name;
        EXPECT_FALSE(data->LoadSlot(2)) << c.name;
        EXPECT_EQ(State(), playing) << c.name;
    }
    // The party's chunks are all a header read needs to see beyond the header.
    writer::WriteBytes(Slot(3), KeepChunks(good, [](int32_t id) { return id <= 109; }));
    // This file ends at chunk 109, without 110 to 114, and the header read still accepts it.
    EXPECT_TRUE(data->LoadHeader(3));
    EXPECT_EQ(GameSaveHeader->timeSaved, kSaveTime);
}

TEST_F(SaveFile, BadSlotFileBeforeAnyMapLeavesANewGame) {
    ASSERT_TRUE(data->SaveSlot(1));
    std::vector<uint8_t> bytes = ReadFileBytes(Slot(1));
    bytes.resize(bytes.size() - 3);
    writer::WriteBytes(Slot(1), bytes);
    // The title's state: a new game that has not entered a map.
    data->NewGameState();
    // A value other than a new game's, to show that the refused load brings back the present state
    // and does not merely start another new game.
    GameSystem->sceneNumber = 5;
    const std::vector<uint8_t> fresh = State();
    EXPECT_FALSE(data->LoadSlot(1));
    EXPECT_EQ(State(), fresh);
    EXPECT_EQ(GameSystem->sceneNumber, 5);
}

TEST_F(SaveFile, LoadShowsTheLoadedLeaderOnTheMap) {
    for (int32_t id = 1; id <= 3; ++id) {
        // Ids 1 to 3 give WalkA, WalkB and WalkC; for id 3, 'A' + 3 - 1 is 'C'.
        const std::string name = std::string("Walk") + static_cast<char>('A' + id - 1);
        DbHeroes->ById(id).charsetName = name;
        DbHeroes->ById(id).charsetIndex = id;
        WritePicture("CharSet", name + ".png", 96, 64, [](int32_t x, int32_t) { return x % 5; });
    }
    // Hero 3 leads the saved party alone.
    data->NewGameState();
    EnterMap();
    GamePartyInfo->RemoveMember(1);
    GamePartyInfo->RemoveMember(2);
    GamePartyInfo->AddMember(3);
    PartyCharacter->RefreshGraphic();
    ASSERT_TRUE(data->SaveSlot(1));
    std::vector<uint8_t> bad = ReadFileBytes(Slot(1));
    // One byte short at the very end, so the load is refused only after nearly all of the file
    // could be read.
    bad.pop_back();
    writer::WriteBytes(Slot(2), bad);

    const struct {
        const char* name;
        bool startParty;
    } cases[] = {{"new game led by another hero", true}, {"empty starting party", false}};
    // The game running before the load is led by hero 1 or by nobody, so hero 3's graphic has to
    // come from the loaded party and not from what was already shown.
    for (const auto& c : cases) {
        if (c.startParty)
            DbSystem->SetStartParty({1, 2});
        else
            DbSystem->SetStartParty({});
        data->NewGameState();
        EnterMap();
        ASSERT_TRUE(data->LoadSlot(1)) << c.name;
        EXPECT_EQ(PartyCharacter->GraphicName, "WalkC") << c.name;
        EXPECT_EQ(PartyCharacter->GraphicIndex, 3) << c.name;
        // The name alone is not enough: the picture must also be registered with the current map's
        // character graphics.
        EXPECT_GE(CharSetGraphicOf(*CurrentMap).IndexOf("WalkC"), 0) << c.name;
        // A refused load goes back to the game as it was, its leader included.
        EXPECT_FALSE(data->LoadSlot(2)) << c.name;
        EXPECT_EQ(PartyCharacter->GraphicName, "WalkC") << c.name;
        EXPECT_EQ(PartyCharacter->GraphicIndex, 3) << c.name;
    }
}

// A save whose hero list holds ids the database lacks ahead of the heroes, and a hero that is not
// travelling with a face picture that does not exist.
TEST_F(SaveFile, CraftedHeroListNeitherLeaksIntoANewGameNorEndsTheGame) {
    HeroRoster->GetOrCreate(-1);
    HeroRoster->GetOrCreate(0);
    GamePartyInfo->RemoveMember(2);
    HeroRoster->GetById(2).SetFace("nowhere", 1);
    const std::vector<uint8_t> crafted = State();
    data->NewGameState();
    EnterMap();

    // It loads; the next return to the title starts from the database's heroes.
    writer::WriteBytes(Slot(1), crafted);
    ASSERT_TRUE(data->LoadSlot(1));
    ASSERT_NO_THROW(data->NewGameState());
    EXPECT_EQ(HeroRoster->GetById(2).GetFaceName(), "faceB");
    EXPECT_EQ(GamePartyInfo->GetMemberCount(), 2);

    // Cut short, it is refused and the game goes on as it was.
    data->NewGameState();
    EnterMap();
    Play();
    const std::vector<uint8_t> playing = State();
    writer::WriteBytes(Slot(2), std::vector<uint8_t>(crafted.begin(), crafted.end() - 1));
    // Starts as true so that the check below passes only on a false that LoadSlot() itself
    // returned.
    bool loaded = true;
    ASSERT_NO_THROW(loaded = data->LoadSlot(2));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(State(), playing);
}

TEST_F(SaveFile, WrongHeaderStringRaisesTheBadHeaderMessage) {
    writer::WriteBytes(Slot(4), {11, 'O', 'r', 'v', 'S', 'a', 'v', 'e', 'D', 'a', 't', 'X'});
    EXPECT_FALSE(data->LoadHeader(4));
    // The header read above left header-only mode on; it is switched off so that LoadFromFile()
    // runs as a full read. LoadSlot() and LoadHeader() report failure as false, while this call
    // lets the read error through.
    data->headerOnly = false;
    try {
        data->LoadFromFile(Slot(4));
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.what()), LoadResString(msg::BadHeader));
    }
}

TEST_F(SaveFile, FailedWriteKeepsTheOldSave) {
    ASSERT_TRUE(data->SaveSlot(3));
    const std::vector<uint8_t> old = ReadFileBytes(Slot(3));
    Play();
    // A directory under the temporary file's name makes it impossible to create that file, so the
    // save fails before the slot file is touched.
    std::filesystem::create_directory(Slot(3) + ".tmp");
    EXPECT_FALSE(data->SaveSlot(3));
    EXPECT_EQ(ReadFileBytes(Slot(3)), old);
    std::filesystem::remove(Slot(3) + ".tmp");
    EXPECT_TRUE(data->SaveSlot(3));
    EXPECT_NE(ReadFileBytes(Slot(3)), old);
}

TEST_F(SaveFile, SavingNeverWritesThroughALink) {
    TTempFolder outside("zandor-outside");
    const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p'};
    const std::string target = outside.Write("precious", precious);
    // A link planted as the temporary file, and one in place of the slot file itself.
    for (const std::string& planted : {Slot(1) + ".tmp", Slot(2)}) {
        std::filesystem::create_symlink(target, planted);
        const int32_t slot = planted == Slot(1) + ".tmp" ? 1 : 2;
        EXPECT_TRUE(data->SaveSlot(slot)) << planted;
        EXPECT_EQ(ReadFileBytes(target), precious) << planted;
        EXPECT_FALSE(std::filesystem::is_symlink(Slot(slot))) << planted;
        // Uses symlink_status because a plain exists() follows links: it would report on the
        // link's target and not on whether the link itself remains.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Slot(slot) + ".tmp")))
            << planted;
        EXPECT_TRUE(data->LoadHeader(slot)) << planted;
    }
}

TEST_F(SaveFile, FifoInPlaceOfASlotIsNoSaveAndNeverWaitedOn) {
    ASSERT_TRUE(data->SaveSlot(2));
    // Opening a FIFO normally blocks until the other end is opened. One stands in for the slot
    // file, to be refused on reading, the other for a temporary file, to be replaced on saving.
    MakeFifo(Slot(1));
    MakeFifo(Slot(2) + ".tmp");
    EXPECT_TRUE(ReturnsWithoutWaiting(Slot(1), [&] {
        EXPECT_FALSE(data->LoadHeader(1));
        EXPECT_FALSE(data->LoadSlot(1));
        EXPECT_THROW(ReadFileBytes(Slot(1)), EFOpenError);
    }));
    EXPECT_TRUE(ReturnsWithoutWaiting(Slot(2) + ".tmp", [&] { EXPECT_TRUE(data->SaveSlot(2)); }));
    EXPECT_TRUE(data->LoadHeader(2));
}

TEST_F(SaveFile, ReadingTheSlotListRemovesWhatAKilledSaveLeft) {
    ASSERT_TRUE(data->SaveSlot(5));
    writer::WriteBytes(Slot(5) + ".tmp", {1, 2, 3});
    writer::WriteBytes(Slot(6) + ".tmp", {1, 2, 3});
    EXPECT_TRUE(data->LoadHeader(5));
    // Slot 6 has no save, only a leftover temporary file; it counts as empty and the leftover is
    // removed all the same.
    EXPECT_FALSE(data->LoadHeader(6));
    EXPECT_FALSE(std::filesystem::exists(Slot(5) + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(Slot(6) + ".tmp"));
    EXPECT_TRUE(std::filesystem::exists(Slot(5)));
}

TEST_F(SaveFile, SlotFileNames) {
    const struct {
        int32_t slot;
        const char* name;
    } cases[] = {{1, "Save01.osd"}, {7, "Save07.osd"}, {10, "Save10.osd"}, {15, "Save15.osd"}};
    for (const auto& c : cases)
        EXPECT_EQ(Slot(c.slot), folder + c.name);
    // Slots run from 1 to 15. Any other number gives an empty name, and saving, loading and header
    // reading all have to refuse it without creating a file.
    for (int32_t slot : {0, -1, 16, 100}) {
        EXPECT_EQ(Slot(slot), "") << slot;
        EXPECT_FALSE(data->SaveSlot(slot)) << slot;
        EXPECT_FALSE(data->LoadSlot(slot)) << slot;
        EXPECT_FALSE(data->LoadHeader(slot)) << slot;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "Save16.osd"));
    EXPECT_FALSE(std::filesystem::exists(folder + "Save00.osd"));
}

TEST_F(SaveFile, ReadOnlyGameSavesUnderTheDocumentsFolder) {
    const std::string documents = folder + "docs";
    std::filesystem::create_directory(documents);
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    ReadOnlyGame = true;
    EXPECT_EQ(Slot(7), documents + "/Quest/Save07.osd");
    // Nothing has been saved yet: asking for the slot's name is enough to create the game's folder
    // under the documents folder.
    EXPECT_TRUE(std::filesystem::is_directory(documents + "/Quest"));
    ASSERT_TRUE(data->SaveSlot(7));
    EXPECT_TRUE(std::filesystem::exists(documents + "/Quest/Save07.osd"));
    EXPECT_FALSE(std::filesystem::exists(folder + "Save07.osd"));
    EXPECT_TRUE(data->LoadHeader(7));
}

TEST_F(SaveFile, SlotFilesInAnyLetterCaseAreLoaded) {
    Play();
    for (const char* name : {"SAVE02.OSD", "save02.osd", "sAvE02.OsD"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(data->SaveSlot(2));
        std::filesystem::rename(Slot(2), folder + name);
        data->NewGameState();
        EXPECT_TRUE(data->LoadHeader(2));
        ASSERT_TRUE(data->LoadSlot(2));
        // The load also restores Play()'s state after the reset, so the next round again saves a
        // game whose variable 2 is 77.
        EXPECT_EQ(GameSystem->GetVariable(2), 77);
        // Removed so that each round has a single file for slot 2; after the last round none is
        // left, and the slot must read as empty.
        std::filesystem::remove(folder + name);
    }
    EXPECT_FALSE(data->LoadHeader(2));
    EXPECT_FALSE(data->LoadSlot(2));
}

// A read-only game keeps one save folder: the one that already holds its saves, even once a
// folder earlier in the order appears; saves left in the others are still loaded.
TEST_F(SaveFile, ReadOnlyGameSaveFolderDoesNotMove) {
    const std::string home = folder + "home", documents = folder + "home/Documents";
    std::filesystem::create_directory(home);
    const char* oldHome = std::getenv("HOME");
    // Copied before setenv changes HOME, which may invalidate the pointer; the pointer's null test
    // later decides between restoring and unsetting.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (home + "/Desktop").c_str(), 1);
    ReadOnlyGame = true;
    Play();
    // No documents or desktop folder: the home folder.
    ASSERT_TRUE(data->SaveSlot(1));
    EXPECT_TRUE(std::filesystem::exists(home + "/Quest/Save01.osd"));

    std::filesystem::create_directory(documents);
    Reopen();
    EXPECT_EQ(data->SaveFolder(), home + "/Quest/");
    EXPECT_TRUE(data->LoadHeader(1));
    Play();
    ASSERT_TRUE(data->SaveSlot(2));
    EXPECT_TRUE(std::filesystem::exists(home + "/Quest/Save02.osd"));
    EXPECT_FALSE(std::filesystem::exists(documents + "/Quest"));

    // A game whose saves are in two folders reads both and writes to the first.
    std::filesystem::create_directory(documents + "/Quest");
    // The new folder is still empty, yet its existence is enough: it now comes first and takes new
    // saves, while slots 1 and 2 are still found in the home folder.
    Reopen();
    EXPECT_EQ(data->SaveFolder(), documents + "/Quest/");
    EXPECT_TRUE(data->LoadHeader(1));
    EXPECT_TRUE(data->LoadSlot(2));
    EXPECT_EQ(GameSystem->GetVariable(2), 77);
    EXPECT_FALSE(data->LoadHeader(3));
    ASSERT_TRUE(data->SaveSlot(3));
    EXPECT_TRUE(std::filesystem::exists(documents + "/Quest/Save03.osd"));

    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    unsetenv("XDG_DESKTOP_DIR");
}

TEST_F(SaveFile, StartNewGame) {
    Play();
    std::vector<int32_t> transfer;
    // The hook only records its arguments, so the test sees where the party would be sent, map 1
    // at 3, 4, without a real transfer.
    SaveLinks.transferParty = [&](int32_t map, int32_t x, int32_t y) { transfer = {map, x, y}; };
    data->StartNewGame();
    EXPECT_EQ(transfer, (std::vector<int32_t>{1, 3, 4}));
    EXPECT_FALSE(GameSystem->GetSwitch(3));
    EXPECT_EQ(GamePartyInfo->GetMemberCount(), 2);

    transfer.clear();
    // With the start position's map set to 0 there is nowhere to begin; the error must be raised
    // before the transfer hook is called, so the cleared vector stays empty.
    MapTree->startPositions.Set(0, 0, 0, 0);
    EXPECT_EQ(dbtest::MessageOf([&] { data->StartNewGame(); }), LoadResString(msg::NoStartPosition));
    EXPECT_TRUE(transfer.empty());
}

} // namespace
