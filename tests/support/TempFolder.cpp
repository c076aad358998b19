#include "tests/support/TempFolder.h"

#include "tests/support/writer/GameWriter.h"

TTempFolder::TTempFolder(const std::string& prefix) : path_(writer::MakeTempFolder(prefix)) {
    path_.pop_back();
}

TTempFolder::~TTempFolder() {
    writer::RemoveFolder(path_);
}

std::string TTempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string p = File(name);
    writer::WriteBytes(p, bytes);
    return p;
}
