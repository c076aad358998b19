/*
 * Owns at most one dlopen handle, which Open and move assignment close before taking another.
 * Pointers obtained from Symbol must not be used once that handle is closed.
 */
#include "platform/Library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <utility>

namespace platform {

// The source keeps a null handle, so its destructor does not close the library again.
Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool Library::Open(const std::string& path) {
    Close();
    error_.clear();
    if (path.empty()) {
        error_ = "empty library path";
        return false;
    }
    // RTLD_LOCAL keeps the library's names out of the global scope, so two builds of the same
    // exports can be loaded one after the other.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror may return null, which a std::string cannot be assigned from.
        const char* e = dlerror();
        error_ = e ? e : "cannot open library";
        return false;
    }
    return true;
}

void Library::Close() {
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* Library::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    dlerror();
    return dlsym(handle_, name);
}

std::string Library::ProgramFileFolder() {
    std::string buf(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    // readlink cuts a long path without an error, so a completely filled buffer counts as failure.
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
    buf.resize(static_cast<size_t>(n));
    auto slash = buf.rfind('/');
    if (slash == std::string::npos) return {};
    // For example, /opt/game/run gives /opt/game/.
    return buf.substr(0, slash + 1);
}

} // namespace platform
