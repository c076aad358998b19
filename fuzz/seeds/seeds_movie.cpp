// Seeds for the movie reader: a small AVI and MPEG file, with and without sound.
#include <cstdio>
#include <string>

#include "tests/platform/MovieWriter.h"

// Goes through a table of movie specs and writes each to the directory given as the first
// argument. The first failure prints the file name with WriteMovie's error and returns 1; files
// written before it stay. A missing argument gives 2.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = std::string(argv[1]) + "/";
    const struct {
        const char* name;
        MovieSpec spec;
    } seeds[] = {
        {"sound.avi", {"avi", TMovieVideoCodec::Mjpeg, 32, 24, 10, 3, TMovieAudioCodec::Pcm16, 8000, 1}},
        {"silent.avi", {"avi", TMovieVideoCodec::Mjpeg, 16, 16, 10, 2, TMovieAudioCodec::None, 0, 0}},
        {"sound.mpg", {"mpeg", TMovieVideoCodec::Mpeg1, 32, 32, 25, 3, TMovieAudioCodec::Mp2, 44100, 1}},
        {"silent.mpg", {"mpeg", TMovieVideoCodec::Mpeg1, 16, 16, 25, 2, TMovieAudioCodec::None, 0, 0}},
    };
    // WriteMovie reports through its return value: an empty string means the file was written.
    for (const auto& s : seeds) {
        const std::string error = WriteMovie(dir + s.name, s.spec);
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", s.name, error.c_str());
            return 1;
        }
    }
    return 0;
}
