// Generic records and lists of every field kind, read from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "database/Catalog.h"

namespace {

// Runs a catalog list of records through a load and, if that succeeds, a save into memory. Each
// record hands the stream code a pointer to the field for a chunk number through GetVarData, so
// loading and saving share one description. Chunk 8 is a list of the same type, so input can nest
// records within records.
class Node : public TCatalogItem {
  public:
    explicit Node(int32_t id) : TCatalogItem(id) { Node::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        switch (chunk) {
        case 1:
            d.SetString(&name, true);
            break;
        case 2:
            d.SetInt(&value, 0);
            break;
        case 3:
            d.SetBool(&flag, false);
            break;
        case 4:
            d.SetDouble(&real, 0);
            break;
        case 5:
            d.SetFixed(&fixed, sizeof fixed);
            break;
        case 6:
            d.SetInt(&count, 0);
            break;
        case 7:
            d.SetBlock(&block, count);
            // The size comes from count as it stands at this call, so chunk 6 has to be handled
            // first; after Clear it is 0.
            break;
        case 8:
            d.SetList(&kids);
            break;
        }
    }
    void Clear() override {
        name.clear();
        value = count = fixed = 0;
        flag = false;
        real = 0;
        block.Resize(0);
        kids.Clear();
    }
    int32_t value = 0, fixed = 0, count = 0;
    bool flag = false;
    double real = 0;
    TCatalogBlock block;
    TCatalogOf<Node> kids;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream s(std::vector<uint8_t>(data, data + size));
    TCatalogOf<Node> list;
    try {
        // If the load throws an Exception, the save is skipped and the input counts as handled.
        list.LoadFromStream(s);
        TMemoryStream out;
        list.SaveToStream(out);
    } catch (const Exception&) {
    }
    return 0;
}
