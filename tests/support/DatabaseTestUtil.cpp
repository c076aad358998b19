/*
 * Builds record, list and database bytes in memory streams, passes them to the loaders and
 * captures what the savers write, so that a test can compare whole byte vectors. The builders
 * nest: PackedText makes the header, Chunk frames a payload, and DatabaseWith joins the two into
 * input for LoadDatabase.
 */
#include "tests/support/DatabaseTestUtil.h"

#include "tests/support/writer/GameWriter.h"

namespace dbtest {

std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    // An exception whose own text is empty gives the same result as no exception.
    return "";
}

Bytes SaveRecord(TCatalogBaseItem& r) {
    TMemoryStream s;
    r.SaveToStream(s);
    return s.TakeBytes();
}

void LoadRecord(TCatalogBaseItem& r, const Bytes& bytes) {
    TMemoryStream s(bytes);
    r.LoadFromStream(s);
}

Bytes ListBytes(TCatalog& list) {
    TMemoryStream s;
    list.SaveToStream(s);
    return s.TakeBytes();
}

void LoadList(TCatalog& list, const Bytes& bytes) {
    TMemoryStream s(bytes);
    list.LoadFromStream(s);
}

void LoadDatabase(TOrvDataBase& db, const Bytes& bytes) {
    db.Reset();
    TMemoryStream s(bytes);
    db.LoadFromStream(s);
}

Bytes ResavedDatabaseBytes(TOrvDataBase& db) {
    DbSystem->saveCounter -= 1;
    return writer::DatabaseBytes(db);
}

Bytes Raw(std::initializer_list<int> values) {
    Bytes out;
    // Only the low eight bits of a value are kept: 300 becomes 44 and -1 becomes 255.
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        Append(out, p);
    return out;
}

void Append(Bytes& out, const Bytes& more) {
    // more must not be out itself, since a vector cannot insert its own range.
    out.insert(out.end(), more.begin(), more.end());
}

Bytes PackedText(const std::string& text) {
    TMemoryStream s;
    WritePackedString(s, text);
    return s.TakeBytes();
}

Bytes DatabaseHeader() {
    return PackedText(TOrvDataBase::kHeader);
}

Bytes Chunk(int32_t id, const Bytes& data) {
    TMemoryStream s;
    WritePackedInt(s, id);
    WritePackedInt(s, static_cast<int32_t>(data.size()));
    s.Write(data.data(), data.size());
    return s.TakeBytes();
}

void AppendChunk(Bytes& out, int32_t id, const Bytes& data) {
    Append(out, Chunk(id, data));
}

Bytes IntChunk(int32_t id, int32_t value) {
    TMemoryStream s;
    WritePackedInt(s, id);
    WritePackedInt(s, value, true);
    return s.TakeBytes();
}

Bytes BlockChunk(int32_t id, size_t n, uint8_t fill) {
    return Chunk(id, Bytes(n, fill));
}

Bytes DatabaseWith(int32_t chunk, const Bytes& data) {
    Bytes out = DatabaseHeader();
    AppendChunk(out, chunk, data);
    return out;
}

Bytes ListOf(const std::vector<std::pair<int32_t, Bytes>>& items) {
    TMemoryStream s;
    WritePackedInt(s, static_cast<int32_t>(items.size()));
    // No length goes before a record, so its bytes must mark their own end for a reader to find
    // the next id.
    for (const auto& [id, record] : items) {
        WritePackedInt(s, id);
        s.Write(record.data(), record.size());
    }
    return s.TakeBytes();
}

void SetCountedList(TCatalogBlock& block, int32_t& count, std::initializer_list<uint8_t> entries) {
    // Emptied first, so that a shorter list leaves no old entries behind. Entries {3, 5} end as
    // bytes 0 and 1 with a count of 2.
    block.Resize(0);
    size_t i = 0;
    for (uint8_t e : entries)
        block.Set<uint8_t>(i++, e);
    count = static_cast<int32_t>(entries.size());
}

} // namespace dbtest
