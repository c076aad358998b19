// Builds game folders in code: database, map tree and ini files written through the record writer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/OD_MapTree.h"

namespace writer {

// A fresh empty folder under the temporary folder; ends with "/".
std::string MakeTempFolder(const std::string& prefix);
void RemoveFolder(const std::string& folder);

// The database file form of the current tables.
std::vector<uint8_t> DatabaseBytes(TOrvDataBase& db);
void WriteDatabase(const std::string& path, TOrvDataBase& db);

std::vector<uint8_t> MapTreeBytes(TOrvMapTree& tree);
void WriteMapTree(const std::string& path, TOrvMapTree& tree);

// A map tree with one map node (id 1, under root node 0) and the party starting on it.
void BuildSimpleMapTree(TOrvMapTree& tree, int32_t startX, int32_t startY);

// Writes "[section]" with its key=value lines.
void WriteIni(const std::string& path, const std::string& section,
              const std::vector<std::pair<std::string, std::string>>& values);

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace writer
