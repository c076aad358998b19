// What the database tests share: byte builders for records, lists and database files, loads and saves
// through memory streams, and the message an action raises.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "database/DataBaseObj.h"

namespace dbtest {

using Bytes = std::vector<uint8_t>;

// The message of the Exception f raises; "" when it raises none. Exceptions of other classes pass.
std::string MessageOf(const std::function<void()>& f);

Bytes SaveRecord(TCatalogBaseItem& r);
void LoadRecord(TCatalogBaseItem& r, const Bytes& bytes);
Bytes ListBytes(TCatalog& list);
void LoadList(TCatalog& list, const Bytes& bytes);
// Resets the tables first.
void LoadDatabase(TOrvDataBase& db, const Bytes& bytes);
// The file form of tables that were loaded from a file: the save counter is set back first, as the
// save that made the file raised it.
Bytes ResavedDatabaseBytes(TOrvDataBase& db);

Bytes Raw(std::initializer_list<int> values);
Bytes Concat(std::initializer_list<Bytes> parts);
void Append(Bytes& out, const Bytes& more);
// Length byte(s) and text, as a header or a string chunk's data is stored.
Bytes PackedText(const std::string& text);
// The "OrvDataBase" header alone.
Bytes DatabaseHeader();
// A chunk: its id, the length of the data, the data.
Bytes Chunk(int32_t id, const Bytes& data);
void AppendChunk(Bytes& out, int32_t id, const Bytes& data);
Bytes IntChunk(int32_t id, int32_t value);
// A chunk of n bytes of fill.
Bytes BlockChunk(int32_t id, size_t n, uint8_t fill);
// The database header and the one chunk.
Bytes DatabaseWith(int32_t chunk, const Bytes& data);
// The list form: the count, then each id and its record bytes.
Bytes ListOf(const std::vector<std::pair<int32_t, Bytes>>& items);

// Replaces a list kept as a count field and a byte block.
void SetCountedList(TCatalogBlock& block, int32_t& count, std::initializer_list<uint8_t> entries);

// A test that works on the database tables.
class DatabaseFixture : public ::testing::Test {
  protected:
    TOrvDataBase db;
};

} // namespace dbtest
