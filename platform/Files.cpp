/*
 * Finds files that a game names in the Windows way, with backslashes, any letter case and
 * Shift-JIS text, on a file system that is strict about all three. FindGameFile rejects names that
 * lead out of the base folder, splits the rest into components and looks them up folder by folder,
 * first converted to UTF-8 and then as raw bytes. The other functions read and check regular files
 * and locate the user's folders, asking the environment first and falling back to usual places.
 * Failure is mostly reported as an empty string or false.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

std::string ProgramFolder;

namespace Files {

namespace {

// Splits at "\" and "/", keeping double-byte characters whole; empty components are dropped.
std::vector<std::string> SplitGameName(const std::string& name) {
    // "data\map//x.png" gives "data", "map" and "x.png".
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The second byte of a Shift-JIS character can equal a backslash, as in 0x95 0x5C, so the
        // pair is copied without testing that byte. A lead byte at the very end has no partner and
        // is handled like a single character.
        if (IsLeadByte(c) && i + 1 < name.size()) {
            part += name[i];
            part += name[++i];
        } else if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += name[i];
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string Join(const std::string& dir, const std::string& name) {
    // An empty folder leaves the name relative to the current one.
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The entry of dir spelled like name: the exact spelling when it exists, else the first
// case-insensitive match in byte order.
bool MatchEntry(const std::string& dir, const std::string& name, std::string& found) {
    struct stat st;
    if (::stat(Join(dir, name).c_str(), &st) == 0) {
        found = name;
        return true;
    }
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        // Folder order is arbitrary, so the smallest name in byte order is kept: with "Map.png"
        // and "map.png" both there, a search for "MAP.PNG" gives "Map.png".
        if (SameText(name, e->d_name) && (!any || found > e->d_name)) {
            found = e->d_name;
            any = true;
        }
    }
    ::closedir(d);
    return any;
}

// Walks down from base and settles on one entry per level without going back to try another
// spelling. Each component but the last must be a folder, and the last a regular file.
std::string FindComponents(const std::string& base, const std::vector<std::string>& parts) {
    std::string path = base;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string entry;
        if (!MatchEntry(path, parts[i], entry)) return {};
        path = Join(path, entry);
        if (i + 1 < parts.size() && !DirectoryExists(path)) return {};
    }
    return FileExists(path) ? path : std::string();
}

// The environment variable wins over the user-dirs.dirs file; an empty result tells the caller to
// use its own fallback.
std::string ReadUserDir(const char* key) {
    if (const char* v = std::getenv(key); v && *v) return v;
    std::ifstream in(ConfigFolder() + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        // The key must start the line and be followed directly by the equals sign, which also
        // passes over commented lines.
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        std::string value = line.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME/Docs" has its first five characters replaced by the home folder.
        if (value.compare(0, 5, "$HOME") == 0) value = HomeFolder() + value.substr(5);
        return value;
    }
    return {};
}

std::string StripSlash(std::string path) {
    // Stops at one character, so the root "/" stays as it is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

// Only ASCII letters are folded, whatever the locale; all other bytes must be identical. Both the
// ini keys and the file search rely on this.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// On success the caller owns the descriptor and must close it.
int OpenRegularFile(const std::string& path) {
    // O_NONBLOCK so that the open itself cannot wait for a FIFO's writer; reads of a regular file
    // do not heed it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // The check is made on the opened descriptor, not on the path, so it holds for the very file
    // that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after the close, which could change errno itself. It is the same code for every kind
        // of file that is not regular.
        errno = EISDIR;
        return -1;
    }
    return fd;
}

// An empty file gives true with empty text. After a read error the result is false, and out may
// hold the part read so far.
bool ReadRegularFile(const std::string& path, std::string& out) {
    out.clear();
    const int fd = OpenRegularFile(path);
    if (fd < 0) return false;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string current;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading slash: "/a/b" is tried as "/a" and then "/a/b".
        pos = path.find('/', pos + 1);
        current = path.substr(0, pos);
        // EEXIST is no failure, since another process may have made the folder after the check. If
        // a plain file has that name instead, the last test below returns false.
        if (!current.empty() && !DirectoryExists(current) && ::mkdir(current.c_str(), 0777) != 0 &&
            errno != EEXIST)
            return false;
    }
    return DirectoryExists(path);
}

std::string HomeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return StripSlash(h);
    // Without HOME the user's entry in the password database is asked, and the root is the last
    // resort.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return StripSlash(pw->pw_dir);
    return "/";
}

std::string DocumentsFolder() {
    std::string dir = ReadUserDir("XDG_DOCUMENTS_DIR");
    if (dir.empty()) dir = HomeFolder() + "/Documents";
    dir = StripSlash(dir);
    // A missing documents folder gives an empty string, which callers must expect; DesktopFolder
    // gives the home folder instead.
    return DirectoryExists(dir) ? dir : std::string();
}

std::string DesktopFolder() {
    std::string dir = ReadUserDir("XDG_DESKTOP_DIR");
    if (dir.empty()) dir = HomeFolder() + "/Desktop";
    dir = StripSlash(dir);
    return DirectoryExists(dir) ? dir : HomeFolder();
}

std::string TempFolder() {
    if (const char* t = std::getenv("TMPDIR"); t && *t) return StripSlash(t);
    return "/tmp";
}

std::string ConfigFolder() {
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c) return StripSlash(c);
    return HomeFolder() + "/.config";
}

// CP932 is the Windows form of Shift-JIS. The result is empty when the text cannot be converted
// completely, so an empty result for text that is not empty means failure.
std::string ShiftJisToUtf8(const std::string& text) {
    iconv_t cd = ::iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // A single byte can grow to three, as half-width katakana do in UTF-8, so three times the
    // length is enough.
    std::string out(text.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    const size_t r = ::iconv(cd, &in, &inLeft, &dst, &outLeft);
    ::iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inLeft != 0) return {};
    // iconv has lowered outLeft by what it wrote, so the difference is the length of the converted
    // text.
    out.resize(out.size() - outLeft);
    return out;
}

bool IsContainedName(const std::string& name) {
    if (name.empty()) return true;
    if (name[0] == '\\' || name[0] == '/') return false;
    // Rejects a drive prefix such as "C:", unless the first byte is the lead of a double-byte
    // character.
    if (name.size() >= 2 && name[1] == ':' && !IsLeadByte(static_cast<unsigned char>(name[0]))) return false;
    // Compares whole components, so "a\..\b" is refused while a name like "..x" passes.
    for (const std::string& part : SplitGameName(name))
        if (part == "..") return false;
    return true;
}

std::string FindGameFile(const std::string& base, const std::string& relative) {
    if (relative.empty() || !IsContainedName(relative)) return {};
    const std::vector<std::string> raw = SplitGameName(relative);
    std::vector<std::string> converted;
    bool differs = false;
    for (const std::string& part : raw) {
        std::string utf8 = ShiftJisToUtf8(part);
        // One component that cannot be converted drops the whole conversion, so that UTF-8 and raw
        // parts are never mixed in one path.
        if (utf8.empty()) {
            converted.clear();
            break;
        }
        differs = differs || utf8 != part;
        converted.push_back(std::move(utf8));
    }
    // For plain ASCII names both forms are the same, and this avoids searching twice.
    if (!converted.empty() && differs) {
        if (std::string found = FindComponents(base, converted); !found.empty()) return found;
    }
    // Also finds names that already were UTF-8 or whose files carry the raw bytes on disk.
    return FindComponents(base, raw);
}

std::string GameFilePath(const std::string& base, const std::string& name) {
    std::string found = FindGameFile(base, name);
    // Gives the plain joined path when nothing matches, so a result does not prove that the file
    // exists.
    return found.empty() ? Join(base, name) : found;
}

} // namespace Files
