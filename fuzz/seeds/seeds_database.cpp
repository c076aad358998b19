// Seeds for the database reader: the default database and one with a few records.
#include <string>

#include "tests/support/writer/GameWriter.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string dir = std::string(argv[1]) + "/";
    TOrvDataBase db;
    writer::WriteDatabase(dir + "default.odb", db);
    DbHeroes->SetCount(3);
    DbHeroes->ById(2).name = "Bea";
    DbItems->SetCount(4);
    DbSwitches->SetCount(8);
    writer::WriteDatabase(dir + "small.odb", db);
    return 0;
}
