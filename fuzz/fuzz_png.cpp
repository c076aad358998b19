// The PNG reader on arbitrary bytes, and a sheet taking what it decodes.
#include <cstddef>
#include <cstdint>

#include "engine/SorvikPng.h"
#include "engine/SorvikSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream s(std::vector<uint8_t>(data, data + size));
    TBitmap bitmap;
    try {
        ReadPng(bitmap, s);
        TSorvikSheet sheet;
        sheet.AutoSize = true;
        sheet.LoadFromBitmap(bitmap, 0, 0);
    } catch (const std::exception&) {
    }
    return 0;
}
