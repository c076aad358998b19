// The call log of the recording libcantrel.so, for tests: one line a call, the function's name and
// its arguments separated by tabs, integers in decimal; "\\", "\t" and "\n" inside a path are
// written as backslash, "t" and "n" escapes.
//
// A test binary linked with zcantrel_testing sets $CANTREL_RECORD_LOG, calls
// LoadCantrel(CANTREL_RECORDING_FOLDER) and reads the calls back with ReadCantrelLog. The recording
// build answers 1 to the set-up and command functions, its version to CantrelGetVersion and 0 to
// every other query.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cantrel {

// The environment variable naming the log file; nothing is recorded while it is unset.
inline constexpr const char* RecordLogVariable = "CANTREL_RECORD_LOG";

struct TCantrelCall {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const TCantrelCall&) const = default;
};

inline std::string EscapeLogField(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

inline std::string UnescapeLogField(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            out += c == 't' ? '\t' : (c == 'n' ? '\n' : c);
        } else {
            out += s[i];
        }
    }
    return out;
}

inline TCantrelCall ParseLogLine(const std::string& line) {
    TCantrelCall call;
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(UnescapeLogField(line.substr(start, tab - start)));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    call.name = fields.front();
    call.args.assign(fields.begin() + 1, fields.end());
    return call;
}

// Every call in the log, oldest first; empty when the file is missing.
inline std::vector<TCantrelCall> ReadCantrelLog(const std::string& path) {
    std::vector<TCantrelCall> calls;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) calls.push_back(ParseLogLine(line));
    return calls;
}

} // namespace cantrel
