// The movie reader on arbitrary bytes: a file opened, a few frames decoded on a stepped clock, closed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz/ScratchFolder.h"
#include "platform/sdl/FfmpegMovie.h"

namespace {

// One file at a time, named for the container the bytes look like.
std::string MoviePath(const uint8_t* data, size_t size) {
    const bool riff = size >= 4 && std::memcmp(data, "RIFF", 4) == 0;
    return ScratchFolder() + (riff ? "movie.avi" : "movie.mpg");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = MoviePath(data, size);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        FfmpegMovie movie(false);
        if (movie.Initialize() && movie.Open(path) == TMovieError::None) {
            movie.Run();
            int64_t pos = 0;
            for (int step = 0; step < 12; ++step) {
                if (movie.Advance(pos) != TMovieState::Playing) break;
                const TMovieFrame f = movie.Frame();
                if (f.Pixels && f.Width > 0 && f.Height > 0) {
                    volatile uint16_t last = f.Pixels[static_cast<size_t>(f.Width) * f.Height - 1];
                    (void)last;
                }
                const int64_t due = movie.NextDueMs();
                pos = due > pos ? due : pos + 1;
            }
            movie.Stop();
        }
    }
    ::unlink(path.c_str());
    return 0;
}
