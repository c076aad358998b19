// A shared library loaded at run time (dlopen/dlsym).
#pragma once

#include <string>

namespace platform {

class Library {
  public:
    Library() = default;
    ~Library() { Close(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;

    // A path with a "/" is opened as it is; a plain name goes through the loader's search path.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // Null when the library is not open or lacks the name.
    void* Symbol(const char* name) const;
    // The loader's message for the last failed Open.
    const std::string& LastError() const { return error_; }

    // The folder of the running program file, with a trailing "/"; empty when it cannot be found.
    static std::string ProgramFileFolder();

  private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace platform
