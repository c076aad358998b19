#include "database/Catalog.h"

namespace {

thread_local int g_depth = 0;

// Counts nesting while a record or list is read; too deep a file is a read error.
struct DepthGuard {
    DepthGuard() {
        if (++g_depth > kMaxCatalogDepth) {
            --g_depth;
            throw EReadError();
        }
    }
    ~DepthGuard() { --g_depth; }
};

} // namespace

void TCatalogVarData::SetField(Kind k, void* f, int32_t sz) {
    kind = k;
    field = f;
    size = sz;
    intDefault = 2147483647;
}

void TCatalogVarData::SetInt(int32_t* f, int32_t def) {
    kind = vkInteger;
    field = f;
    size = 0;
    intDefault = def;
}

void TCatalogVarData::SetBool(bool* f, bool def) {
    kind = vkBoolean;
    field = f;
    size = 1;
    boolDefault = def ? 1 : 0;
}

void TCatalogVarData::SetDouble(double* f, double def) {
    kind = vkDouble;
    field = f;
    size = 8;
    doubleDefault = def;
}

void TCatalogVarData::SetString(std::string* f, bool skipEmpty) {
    kind = vkString;
    field = f;
    size = 0;
    skipIfEmpty = skipEmpty;
}

void TCatalogBaseItem::Assign(TCatalogBaseItem& source) {
    Clear();
    TMemoryStream tmp;
    source.BeforeSave();
    source.WriteRecord(tmp);
    tmp.SetPosition(0);
    ReadRecord(tmp);
    AfterLoad();
}

void TCatalogBaseItem::LoadFromStream(TStream& s) {
    ReadRecord(s);
    AfterLoad();
}

void TCatalogBaseItem::SaveToStream(TStream& s) {
    BeforeSave();
    WriteRecord(s);
}

void TCatalogBaseItem::ReadRecord(TStream& s) {
    DepthGuard guard;
    Clear();
    TCatalogVarData d;
    for (;;) {
        uint32_t id = static_cast<uint32_t>(ReadPackedInt(s));
        if (id == 0) break;
        uint32_t len = static_cast<uint32_t>(ReadPackedInt(s));
        if (len > s.Remaining()) throw EReadError();
        uint64_t start = s.Position();
        d = TCatalogVarData();
        GetVarData(static_cast<int32_t>(id), d, true);
        switch (d.kind) {
        case TCatalogVarData::vkInteger:
            // The value is read whole even when it runs past the stated length.
            *static_cast<int32_t*>(d.field) = ReadPackedInt(s);
            break;
        case TCatalogVarData::vkFixed:
        case TCatalogVarData::vkBoolean:
        case TCatalogVarData::vkDouble:
            if (len == static_cast<uint32_t>(d.size)) {
                if (d.kind == TCatalogVarData::vkBoolean) {
                    *static_cast<bool*>(d.field) = s.ReadByte() != 0;
                } else {
                    s.ReadBuffer(d.field, len);
                }
            }
            break;
        case TCatalogVarData::vkGrowable: {
            auto* block = static_cast<TCatalogBlock*>(d.field);
            block->Resize(len);
            s.ReadBuffer(block->Data(), len);
            break;
        }
        case TCatalogVarData::vkString: {
            auto* str = static_cast<std::string*>(d.field);
            str->assign(len, '\0');
            s.ReadBuffer(str->data(), len);
            break;
        }
        case TCatalogVarData::vkList:
            static_cast<TCatalog*>(d.field)->LoadFromStream(s);
            break;
        case TCatalogVarData::vkRecord:
            static_cast<TCatalogBaseItem*>(d.field)->LoadFromStream(s);
            break;
        case TCatalogVarData::vkNone:
            break;
        }
        // A sub-list or sub-record that read on past its chunk is not read again: the reader never
        // goes back over it, so nested overruns cannot multiply the work.
        const bool nested = d.kind == TCatalogVarData::vkList || d.kind == TCatalogVarData::vkRecord;
        if (!nested || s.Position() < start + len) s.SetPosition(start + len);
    }
}

void TCatalogBaseItem::WriteRecord(TStream& s) {
    TCatalogVarData d;
    TMemoryStream scratch;
    for (int32_t id = 1; id <= 999; ++id) {
        d = TCatalogVarData();
        GetVarData(id, d, false);
        switch (d.kind) {
        case TCatalogVarData::vkNone:
            continue;
        case TCatalogVarData::vkInteger: {
            int32_t v = *static_cast<int32_t*>(d.field);
            if (v == d.intDefault) continue;
            WritePackedInt(s, id);
            WritePackedInt(s, v, true);
            break;
        }
        case TCatalogVarData::vkFixed:
        case TCatalogVarData::vkDouble:
            if (d.kind == TCatalogVarData::vkDouble && *static_cast<double*>(d.field) == d.doubleDefault)
                continue;
            WritePackedInt(s, id);
            WritePackedInt(s, d.size);
            s.Write(d.field, static_cast<size_t>(d.size));
            break;
        case TCatalogVarData::vkBoolean: {
            uint8_t b = *static_cast<bool*>(d.field) ? 1 : 0;
            if (b == d.boolDefault) continue;
            WritePackedInt(s, id);
            WritePackedInt(s, 1);
            s.WriteByte(b);
            break;
        }
        case TCatalogVarData::vkGrowable: {
            auto* block = static_cast<TCatalogBlock*>(d.field);
            // Never more than the block holds, whatever its count field asks for.
            size_t n = d.size < 0 ? 0 : static_cast<size_t>(d.size);
            if (n > block->Size()) n = block->Size();
            WritePackedInt(s, id);
            WritePackedInt(s, static_cast<int32_t>(n));
            s.Write(block->Data(), n);
            break;
        }
        case TCatalogVarData::vkString: {
            auto* str = static_cast<std::string*>(d.field);
            if (d.skipIfEmpty && str->empty()) continue;
            WritePackedInt(s, id);
            WritePackedString(s, *str);
            break;
        }
        case TCatalogVarData::vkList:
        case TCatalogVarData::vkRecord:
            scratch.Clear();
            if (d.kind == TCatalogVarData::vkList)
                static_cast<TCatalog*>(d.field)->SaveToStream(scratch);
            else
                static_cast<TCatalogBaseItem*>(d.field)->SaveToStream(scratch);
            WritePackedInt(s, id);
            WritePackedInt(s, static_cast<int32_t>(scratch.Size()));
            s.Write(scratch.Data(), scratch.Size());
            break;
        }
    }
    s.WriteByte(0);
}

TCatalogItem* TCatalog::Find(int32_t id) const {
    if (items_.empty()) return nullptr;
    if (id > items_.back()->id) return nullptr;
    if (id >= 1 && id <= Count() && items_[static_cast<size_t>(id - 1)]->id == id)
        return items_[static_cast<size_t>(id - 1)].get();
    for (auto& it : items_)
        if (it->id == id) return it.get();
    return nullptr;
}

TCatalogItem* TCatalog::GetOrCreate(int32_t id) {
    if (!items_.empty() && id <= items_.back()->id) {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i]->id == id) return items_[i].get();
            if (items_[i]->id > id) {
                auto it = items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), factory_(id));
                return it->get();
            }
        }
    }
    items_.push_back(factory_(id));
    return items_.back().get();
}

TCatalogItem* TCatalog::Add() {
    int32_t id = items_.empty() ? 1 : items_.back()->id + 1;
    items_.push_back(factory_(id));
    return items_.back().get();
}

void TCatalog::Delete(int32_t id) {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->id != id) continue;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        for (size_t j = i; j < items_.size(); ++j)
            items_[j]->SetId(items_[j]->id - 1);
        return;
    }
}

void TCatalog::SetCount(int n) {
    Clear();
    for (int32_t id = 1; id <= n; ++id)
        GetOrCreate(id);
}

void TCatalog::Assign(const TCatalog& source) {
    if (&source == this) return;
    Clear();
    for (auto& it : source.items_)
        GetOrCreate(it->id)->Assign(*it);
}

void TCatalog::LoadFromStream(TStream& s) {
    DepthGuard guard;
    try {
        uint32_t count = static_cast<uint32_t>(ReadPackedInt(s));
        // Every item takes at least its id and its terminator.
        if (count > s.Remaining() / 2) throw EReadError();
        PrepareLoad(count);
        for (uint32_t i = 0; i < count; ++i) {
            int32_t id = ReadPackedInt(s);
            GetOrCreate(id)->LoadFromStream(s);
        }
    } catch (...) {
        Clear();
        throw;
    }
}

void TCatalog::PrepareLoad(uint32_t) {
    Clear();
}

void TCatalog::SaveToStream(TStream& s) {
    WritePackedInt(s, Count());
    for (auto& it : items_) {
        WritePackedInt(s, it->id);
        it->SaveToStream(s);
    }
}
