// The folder a fuzz target writes its per-input files into: in memory (/dev/shm) where the system has
// one, so that writing, flushing and renaming cost no disk work, else the temporary folder. Made once
// per process, with a trailing "/", and removed with what it holds when the process exits.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Files.h"

inline const std::string& ScratchFolder() {
    // Never destroyed, so that the removal at exit can still read it.
    static const std::string* folder = [] {
        std::string base = "/dev/shm";
        if (::access(base.c_str(), W_OK | X_OK) != 0) base = Files::TempFolder();
        std::string pattern = base + "/zandor-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return new std::string(pattern + "/");
    }();
    return *folder;
}
