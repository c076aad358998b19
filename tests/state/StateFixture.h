// A game folder with a default database and the recording music library, for the game-state tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cantrel/CantrelLog.h"
#include "database/DataBaseObj.h"
#include "database/StreamUtils.h"
#include "engine/Cantrel.h"
#include "engine/HelperUtils.h"
#include "tests/support/RecordingCantrel.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

// Each test gets its own temporary folder, database and call log, and the globals set here are
// undone in TearDown so that nothing leaks into the next test.
class StateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = writer::MakeTempFolder("state");
        ProgramFolder = folder;
        db = std::make_unique<TOrvDataBase>();
        logPath = StartRecordingCantrel(folder);
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp, and the folder goes last because the log
        // file lives in it.
        StopRecordingCantrel();
        db.reset();
        ProgramFolder.clear();
        writer::RemoveFolder(folder);
    }

    std::vector<cantrel::TCantrelCall> Calls() const { return cantrel::ReadCantrelLog(logPath); }
    // Deletes the log file itself. Reading it afterwards yields an empty list until the next
    // recorded call.
    void ClearCalls() const { std::remove(logPath.c_str()); }

    // An indexed picture in an asset folder of the game; pixel (x, y) is f(x, y).
    template <class F>
    void WritePicture(const std::string& assetFolder, const std::string& file, int32_t w, int32_t h,
                      F f) const {
        writer::TIndexedImage img;
        img.width = w;
        img.height = h;
        // Blue is i * 7 cut to a byte, so entry 40 gets 280 - 256 = 24. Neighbouring entries stay
        // distinct, which makes a wrong palette index visible.
        for (int i = 0; i < 256; ++i)
            img.palette.push_back(writer::TRgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                               static_cast<uint8_t>(i * 7)});
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                img.pixels.push_back(static_cast<uint8_t>(f(x, y)));
        std::filesystem::create_directories(folder + assetFolder);
        writer::WriteBytes(folder + assetFolder + "/" + file, writer::PngBytes(img));
    }

    template <class T> static std::vector<uint8_t> Saved(T& record) {
        TMemoryStream s;
        record.SaveToStream(s);
        return s.TakeBytes();
    }
    // Loads into an existing object, so tests can check that old field values are replaced by
    // defaults.
    template <class T> static void Load(T& record, const std::vector<uint8_t>& bytes) {
        TMemoryStream s(bytes);
        record.LoadFromStream(s);
    }

    std::string folder;
    std::string logPath;
    std::unique_ptr<TOrvDataBase> db;
};

// Raw record bytes: (chunk, packed integer value) pairs, then the terminator.
inline std::vector<uint8_t> IntChunks(std::initializer_list<std::pair<int32_t, int32_t>> chunks) {
    TMemoryStream s;
    for (auto [id, v] : chunks) {
        // The value is packed into a stream of its own first, because its size has to be written
        // in front of it. The pair {33, 4} becomes the bytes 33, 1, 4.
        TMemoryStream value;
        WritePackedInt(value, v, false);
        WritePackedInt(s, id, false);
        WritePackedInt(s, static_cast<int32_t>(value.Size()), false);
        s.Write(value.Data(), value.Size());
    }
    s.WriteByte(0);
    return s.TakeBytes();
}
