/*
 * Maps the system record, its embedded music and sound settings and the battle-test party to
 * numbered chunks, and keeps some values in a second form for storage. The party and menu lists
 * are a count plus a block of 16-bit entries, which the setters change together and the getters
 * check against both. Test-party equipment passes through an integer copy that is filled before
 * saving and unpacked after loading. Constructors run Clear, so the records start with defaults.
 */
#include "database/OD_System.h"

#include <climits>

// Chunk 2 has no case here because TOrvMusic takes it for its fade-in; a sound setting ignores it.
void TOrvAudioSetting::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&fileName, false);
        break;
    case 3:
        d.SetInt(&volume, 100);
        break;
    case 4:
        d.SetInt(&tempo, 100);
        break;
    case 5:
        d.SetInt(&balance, 50);
        break;
    }
}

void TOrvAudioSetting::Clear() {
    // An untouched setting means silence, which is a name of its own and not an empty string.
    fileName = "(OFF)";
    volume = 100;
    tempo = 100;
    balance = 50;
}

// Copies the shared fields without a type check; the Assign methods of music and sound do that
// first.
void TOrvAudioSetting::AssignSetting(const TOrvAudioSetting& source) {
    fileName = source.fileName;
    volume = source.volume;
    tempo = source.tempo;
    balance = source.balance;
}

bool TOrvAudioSetting::SameSetting(const TOrvAudioSetting& other) const {
    return fileName == other.fileName && volume == other.volume && tempo == other.tempo &&
           balance == other.balance;
}

void TOrvMusic::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    // The fade-in is picked out before the shared chunks are passed on to the base class.
    if (chunk == 2)
        d.SetInt(&fadeIn, 0);
    else
        TOrvAudioSetting::GetVarData(chunk, d, reading);
}

void TOrvMusic::Clear() {
    TOrvAudioSetting::Clear();
    fadeIn = 0;
}

void TOrvMusic::Assign(TCatalogBaseItem& source) {
    // The cast yields null for a record of another type, so even a sound, which shares four of the
    // fields, leaves this setting unchanged.
    auto* m = dynamic_cast<TOrvMusic*>(&source);
    if (!m || m == this) return;
    AssignSetting(*m);
    fadeIn = m->fadeIn;
}

bool TOrvMusic::Equals(const TOrvMusic& other) const {
    return SameSetting(other) && fadeIn == other.fadeIn;
}

void TOrvSound::Assign(TCatalogBaseItem& source) {
    auto* s = dynamic_cast<TOrvSound*>(&source);
    if (!s || s == this) return;
    AssignSetting(*s);
}

void TOrvTestPlayerItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    // Chunks 11 to 15 are slots 0 to 4, so chunk 13 fills slot 2. The value goes to the integer
    // copy because SetInt needs an int32_t, while equipment holds 16-bit ids.
    if (chunk >= 11 && chunk < 11 + kSlots) {
        d.SetInt(&equipmentChunk_[chunk - 11], 0);
        return;
    }
    switch (chunk) {
    case 1:
        d.SetInt(&heroId, 1);
        break;
    case 2:
        d.SetInt(&level, 1);
        break;
    }
}

// Both arrays must be zeroed: AfterLoad copies every slot, so a stale integer left for a chunk
// that did not arrive would come back as equipment.
void TOrvTestPlayerItem::Clear() {
    heroId = 1;
    level = 1;
    for (int i = 0; i < kSlots; ++i) {
        equipment[i] = 0;
        equipmentChunk_[i] = 0;
    }
}

// Until this has run, equipment does not show what the chunks delivered. The cast turns a stored
// 65537 into 1.
void TOrvTestPlayerItem::AfterLoad() {
    for (int i = 0; i < kSlots; ++i)
        equipment[i] = static_cast<uint16_t>(equipmentChunk_[i]);
}

// Refreshes the integer copy from equipment, the array that GetEquipment reads; otherwise a save
// would write the values of the last load.
void TOrvTestPlayerItem::BeforeSave() {
    for (int i = 0; i < kSlots; ++i)
        equipmentChunk_[i] = equipment[i];
}

int32_t TOrvTestPlayerItem::GetEquipment(int slot) const {
    return slot >= 0 && slot < kSlots ? equipment[slot] : 0;
}

namespace {

// Bytes of a block of 16-bit entries for a stored count; a bad count never overflows.
int32_t WordBlockBytes(int32_t count) {
    // A negative count is treated as an empty list.
    if (count <= 0) return 0;
    // Three entries take 6 bytes. Counts above 1073741823 would overflow when doubled and give
    // INT32_MAX instead.
    return count > INT32_MAX / 2 ? INT32_MAX : count * 2;
}

// Entry n of a count-plus-block list: 0 outside the count or beyond the loaded block.
int32_t WordEntry(const TCatalogBlock& block, int32_t count, int n) {
    // Negative indexes must be turned away before the cast to size_t, which would make them huge.
    if (n < 0 || n >= count) return 0;
    return block.Get<uint16_t>(static_cast<size_t>(n), 0);
}

void SetWordList(TCatalogBlock& block, int32_t& count, std::initializer_list<uint16_t> values) {
    // Dropping the old contents first keeps a shorter new list from leaving old entries at the end
    // of the block.
    block.Resize(0);
    size_t i = 0;
    for (uint16_t v : values)
        block.Set<uint16_t>(i++, v);
    // The count is what WordEntry checks and what sizes the block in GetVarData, so it must match
    // the entries just written.
    count = static_cast<int32_t>(values.size());
}

} // namespace

void TOrvSystem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    if (chunk >= 31 && chunk <= 38) {
        // The array order is the chunk order: 31 is the title music, 35 to 37 are the three
        // vehicles and 38 is the game-over music. Moving an entry would attach stored music to the
        // wrong field.
        TOrvMusic* music[] = {&titleMusic,      &battleMusic,     &victoryMusic,    &innMusic,
                              &vehicleMusic[0], &vehicleMusic[1], &vehicleMusic[2], &gameOverMusic};
        d.SetRecord(music[chunk - 31]);
        return;
    }
    if (chunk >= 41 && chunk <= 52) {
        // Position decides here too; chunk 47 is index 6, the enemy attack sound.
        TOrvSound* sounds[] = {&cursorSound,      &decisionSound, &cancelSound,        &buzzerSound,
                               &battleStartSound, &escapeSound,   &enemyAttackSound,   &enemyDamagedSound,
                               &heroDamagedSound, &missSound,     &enemyDefeatedSound, &itemUsedSound};
        d.SetRecord(sounds[chunk - 41]);
        return;
    }
    if (chunk >= 61 && chunk <= 66) {
        d.SetByte(&transitions[chunk - 61]);
        return;
    }
    switch (chunk) {
    case 10:
        d.SetInt(&unread10, 2000);
        break;
    case 11:
    case 12:
    case 13:
        d.SetString(&vehicleSheet[chunk - 11], true);
        break;
    case 14:
    case 15:
    case 16:
        d.SetInt(&vehicleIndex[chunk - 14], 0);
        break;
    case 17:
        d.SetString(&titlePicture, true);
        break;
    case 18:
        d.SetString(&gameOverPicture, true);
        break;
    case 19:
        d.SetString(&windowSkin, true);
        break;
    case 20:
        d.SetString(&system2Graphic, true);
        break;
    case 21:
        d.SetInt(&startPartyCount, 1);
        break;
    case 22:
        d.SetBlock(&startParty, WordBlockBytes(startPartyCount));
        // The length is worked out from startPartyCount as it stands at this call, so the count
        // has to be current by then; four heroes make 8 bytes.
        break;
    case 26:
        d.SetInt(&menuCommandCount, 1);
        break;
    case 27:
        // Depends on menuCommandCount in the same way as the start party block depends on its
        // count.
        d.SetBlock(&menuCommands, WordBlockBytes(menuCommandCount));
        break;
    case 71:
        d.SetInt(&windowBackground, 0);
        break;
    case 72:
        d.SetInt(&messageFont, 0);
        break;
    case 81:
        d.SetInt(&unread81, 1);
        break;
    case 82:
        d.SetByte(&unread82);
        break;
    case 84:
        d.SetString(&battleTestBackdrop, true);
        break;
    case 85:
        d.SetList(&testParty);
        break;
    case 91:
        d.SetInt(&saveCounter, 0);
        break;
    case 94:
        d.SetInt(&unread94, 1);
        break;
    case 95:
        d.SetInt(&unread95, 0);
        break;
    case 96:
        d.SetInt(&unread96, 0);
        break;
    case 97:
        d.SetInt(&equipByJob, 0);
        break;
    case 98:
        d.SetInt(&unread98, 0);
        break;
    case 99:
        d.SetInt(&showFrame, 0);
        break;
    case 100:
        d.SetString(&framePicture, true);
        break;
    case 101:
        d.SetBool(&mirrorBattleGraphics, false);
        break;
    }
}

// Also runs from the constructor. Scalar values here repeat the defaults given in GetVarData, and
// the two need to stay equal.
void TOrvSystem::Clear() {
    unread10 = 2000;
    for (int i = 0; i < 3; ++i) {
        vehicleSheet[i].clear();
        vehicleIndex[i] = 0;
        vehicleMusic[i].Clear();
    }
    titlePicture.clear();
    gameOverPicture.clear();
    windowSkin.clear();
    system2Graphic.clear();
    battleTestBackdrop.clear();
    framePicture.clear();
    // The default party is the hero with id 1 alone; going through the setter also sets the count
    // to 1.
    SetStartParty({1});
    // Real databases always carry the menu list; a lone item command is the fallback.
    SetMenuCommands({mcItem});
    // The vehicle music is not in this list because the loop above has already cleared it.
    for (TOrvMusic* m : {&titleMusic, &battleMusic, &victoryMusic, &innMusic, &gameOverMusic})
        m->Clear();
    for (TOrvSound* s : {&cursorSound, &decisionSound, &cancelSound, &buzzerSound, &battleStartSound,
                         &escapeSound, &enemyAttackSound, &enemyDamagedSound, &heroDamagedSound, &missSound,
                         &enemyDefeatedSound, &itemUsedSound})
        s->Clear();
    for (uint8_t& t : transitions)
        t = 0;
    windowBackground = 0;
    messageFont = 0;
    unread81 = 1;
    unread82 = 1;
    testParty.Clear();
    saveCounter = 0;
    unread94 = 1;
    unread95 = 0;
    unread96 = 0;
    equipByJob = 0;
    unread98 = 0;
    showFrame = 0;
    mirrorBattleGraphics = false;
}

// The counter goes up before the base class writes the record, so the stored value is the new one,
// and the record in memory keeps it. Calling this twice raises it twice.
void TOrvSystem::SaveToStream(TStream& s) {
    // Wraps instead of overflowing on a counter near the top.
    saveCounter = static_cast<int32_t>(static_cast<uint32_t>(saveCounter) + 1u);
    TCatalogBaseItem::SaveToStream(s);
}

// A result of 0 can also be an entry stored as 0, so it does not by itself mark the end of the
// list.
int32_t TOrvSystem::GetStartPartyMember(int n) const {
    return WordEntry(startParty, startPartyCount, n);
}

int32_t TOrvSystem::GetMenuCommand(int n) const {
    return WordEntry(menuCommands, menuCommandCount, n);
}

void TOrvSystem::SetStartParty(std::initializer_list<uint16_t> heroes) {
    SetWordList(startParty, startPartyCount, heroes);
}

void TOrvSystem::SetMenuCommands(std::initializer_list<uint16_t> commands) {
    SetWordList(menuCommands, menuCommandCount, commands);
}
