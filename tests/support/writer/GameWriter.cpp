/*
 * Puts generated game data on disk and manages the temporary folders that hold it. The database
 * and map tree are saved to a memory stream first, and their bytes, like the ini text, reach the
 * disk through WriteBytes, which throws on failure.
 */
#include "tests/support/writer/GameWriter.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace writer {

std::string MakeTempFolder(const std::string& prefix) {
    namespace fs = std::filesystem;
    std::random_device rd;
    // create_directories returns false for a folder that already exists, so the loop draws another
    // number until the folder is really new.
    for (;;) {
        fs::path p = fs::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
        if (fs::create_directories(p)) return p.string() + "/";
    }
}

void RemoveFolder(const std::string& folder) {
    // With an error code remove_all does not throw, so failed cleanup is ignored.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

std::vector<uint8_t> DatabaseBytes(TOrvDataBase& db) {
    TMemoryStream s;
    db.SaveToStream(s);
    return s.TakeBytes();
}

void WriteDatabase(const std::string& path, TOrvDataBase& db) {
    WriteBytes(path, DatabaseBytes(db));
}

std::vector<uint8_t> MapTreeBytes(TOrvMapTree& tree) {
    TMemoryStream s;
    tree.SaveTree(s);
    return s.TakeBytes();
}

void WriteMapTree(const std::string& path, TOrvMapTree& tree) {
    WriteBytes(path, MapTreeBytes(tree));
}

void BuildSimpleMapTree(TOrvMapTree& tree, int32_t startX, int32_t startY) {
    // Old nodes go first, so the tree holds just the two made here.
    tree.Clear();
    TOrvMapTreeItem* root = tree.GetOrCreate(0);
    root->name = "Root";
    TOrvMapTreeItem* map = tree.GetOrCreate(1);
    map->name = "Map0001";
    map->parentId = 0;
    tree.order = {root, map};
    tree.activeNode = 1;
    tree.startPositions.Clear();
    tree.startPositions.Set(0, 1, startX, startY);
}

void WriteIni(const std::string& path, const std::string& section,
              const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text = "[" + section + "]\r\n";
    for (auto& [k, v] : values)
        text += k + "=" + v + "\r\n";
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also makes the write fail, so one check covers both.
    if (!f) throw std::runtime_error("cannot write " + path);
}

} // namespace writer
