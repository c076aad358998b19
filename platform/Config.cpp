/*
 * Keeps an ini file in memory as ordered sections and entries and answers reads from that copy;
 * the file itself is read only once, on construction. A change is made in the copy first, and
 * UpdateFile then writes the whole store out again. Comments, blank lines and text the parser
 * skipped are therefore lost on the first write, as are changes another program made since
 * loading. Booleans are read through integers and integers through strings, so quotes and defaults
 * are treated alike in all three.
 */
#include "platform/Config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "platform/Files.h"

namespace {

using Files::SameText;

// Dropping the carriage return lets files with Windows line ends parse like others. A line of
// blanks alone gives an empty string.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

} // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
    std::string text;
    if (Files::ReadRegularFile(path_, text)) Parse(text);
}

void TIniFile::Parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    // Points into sections_, whose elements can move when one is added, so it is set again after
    // each push_back.
    TSection* current = nullptr;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        // A semicolon starts a comment only at the beginning of a line; later in a line it belongs
        // to the value.
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            const size_t close = t.find(']');
            // Text after the bracket is ignored, and without a closing bracket the rest of the
            // line is the name: "[ Video ] x" gives "Video".
            const std::string name =
                Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // A section that appears twice is merged into its first appearance.
            current = FindSection(name);
            if (!current) {
                sections_.push_back(TSection{name, {}});
                current = &sections_.back();
            }
            continue;
        }
        // Lines before the first section belong to none and cannot be read, as in profile files.
        if (!current) continue;
        // Splits at the first equals sign, so "a=b=c" is key "a" with value "b=c". A line without
        // one is dropped.
        const size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(t.substr(0, eq));
        // Quotes stay in the stored value and are removed only by ReadString, so that rewriting
        // the file keeps them.
        std::string value = Trim(t.substr(eq + 1));
        bool seen = false;
        for (const TEntry& e : current->entries)
            if (SameText(e.key, key)) seen = true;
        // The first of two equal keys wins.
        if (!seen) current->entries.push_back(TEntry{key, value});
    }
}

// The pointer is good only until sections are added or erased.
const TIniFile::TSection* TIniFile::FindSection(const std::string& name) const {
    for (const TSection& s : sections_)
        if (SameText(s.name, name)) return &s;
    return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const std::string& name) {
    for (TSection& s : sections_)
        if (SameText(s.name, name)) return &s;
    return nullptr;
}

// The default stands in for a missing section or key only; a key with an empty value gives the
// empty string.
std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    const TSection* s = FindSection(section);
    if (!s) return def;
    for (const TEntry& e : s->entries) {
        if (!SameText(e.key, key)) continue;
        const std::string& v = e.value;
        // The length test keeps a lone quote character from counting as both the opening and the
        // closing one.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            return v.substr(1, v.size() - 2);
        return v;
    }
    return def;
}

// The whole text has to be a number: "12px" gives the default, not 12.
int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
    const std::string text = ReadString(section, key, "");
    if (text.empty()) return def;
    size_t i = 0;
    bool negative = false;
    // The sign comes before the base prefix, so "-$10" is -16.
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it is not a number.
    if (i >= text.size()) return def;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return def;
        v = v * base + d;
        // Checked after every digit, so v stays far below the limit of long long however long the
        // text is.
        if (v > 0xFFFFFFFFll) return def;
    }
    // "$FFFFFFFF" is 4294967295 here and becomes -1 below, while the same number in decimal gives
    // the default.
    if (negative) v = -v;
    // Hexadecimal spells the 32-bit pattern; decimal must fit.
    if (base == 16 && v > INT32_MAX) v -= 0x100000000ll;
    if (v < INT32_MIN || v > INT32_MAX) return def;
    return static_cast<int32_t>(v);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    // Any number but 0 is true, so 2 is too. Words such as "yes" are not numbers and give the
    // default.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const std::string& section) const {
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    const TSection* s = FindSection(section);
    if (!s) return false;
    for (const TEntry& e : s->entries)
        if (SameText(e.key, key)) return true;
    return false;
}

// An existing key keeps its spelling and place; a new one goes to the end of its section. The copy
// in memory keeps the new value even if writing the file fails. Outer spaces survive the next load
// only inside quotes, because Parse trims values.
bool TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    TSection* s = FindSection(section);
    if (!s) {
        sections_.push_back(TSection{section, {}});
        s = &sections_.back();
    }
    bool done = false;
    for (TEntry& e : s->entries) {
        if (SameText(e.key, key)) {
            e.value = value;
            done = true;
            break;
        }
    }
    if (!done) s->entries.push_back(TEntry{key, value});
    return UpdateFile();
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    TSection* s = FindSection(section);
    // With no such section there is nothing to remove, so this succeeds without writing the file.
    if (!s) return true;
    std::erase_if(s->entries, [&](const TEntry& e) { return SameText(e.key, key); });
    return UpdateFile();
}

bool TIniFile::EraseSection(const std::string& section) {
    std::erase_if(sections_, [&](const TSection& s) { return SameText(s.name, section); });
    return UpdateFile();
}

bool TIniFile::UpdateFile() const {
    std::string text;
    for (const TSection& s : sections_) {
        text += "[" + s.name + "]\n";
        for (const TEntry& e : s.entries)
            text += e.key + "=" + e.value + "\n";
    }
    // A path without a slash lies in the current folder and one directly under the root needs no
    // folder made. If the folder cannot be created, the open below fails and reports it.
    const size_t slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0) Files::ForceDirectories(path_.substr(0, slash));
    // A temporary file beside the target, flushed and renamed over it: a failed write keeps the old file.
    // A leftover there, or a link or FIFO planted there, is replaced and never followed or waited on.
    const std::string temp = path_ + ".tmp";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        // One write may take only part of the text, so the loop goes on from where it stopped and
        // repeats a call that a signal interrupted.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so that the final name does not come to stand for
    // contents not yet on disk.
    const bool ok = done == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path_.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::string RegistryIniPath() {
    return Files::ConfigFolder() + "/Kestrova/Tirnel.ini";
}
