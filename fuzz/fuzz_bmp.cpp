// The BMP reader on arbitrary bytes, and a sheet taking what it decodes.
#include <cstddef>
#include <cstdint>

#include "engine/SorvikBmp.h"
#include "engine/SorvikSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream s(std::vector<uint8_t>(data, data + size));
    TBitmap bitmap;
    try {
        ReadBmp(bitmap, s);
        TSorvikSheet sheet;
        sheet.SetSize(16, 16);
        sheet.LoadFromBitmap(bitmap, 1, 1);
    } catch (const std::exception&) {
    }
    return 0;
}
