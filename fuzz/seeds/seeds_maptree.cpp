// Seeds for the map tree reader.
#include <string>

#include "tests/support/writer/GameWriter.h"

// Saves one tree twice: as BuildSimpleMapTree leaves it, then with item 2 made into an area below
// item 1, with an encounter, and appended to the order list.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string dir = std::string(argv[1]) + "/";
    TOrvMapTree tree;
    writer::BuildSimpleMapTree(tree, 3, 4);
    writer::WriteMapTree(dir + "simple.omt", tree);
    TOrvMapTreeItem* area = tree.GetOrCreate(2);
    area->parentId = 1;
    area->kind = 2;
    area->area = {1, 1, 4, 4};
    area->encounters.Add()->monsterGroupId = 2;
    tree.order.push_back(area);
    writer::WriteMapTree(dir + "area.omt", tree);
    return 0;
}
