/*
 * Checks FfmpegMovie against small movies whose size, length and sound are known beforehand. The
 * fixture writes one MPEG and one AVI into a shared temporary folder, and the tests open these or
 * spoiled files made beside them. Play then takes a movie through Run, Advance and Frame on a
 * counted clock, so no real time has to pass, and hands back a summary to compare with the
 * MovieSpec. The last two tests leave that path: one plays through TSorvikMoviePlayer into the
 * null window, the other runs in real time with SDL writing its audio to a file.
 */
#include "platform/sdl/FfmpegMovie.h"

#include "engine/SorvikMovie.h"
#include "platform/NullPlatform.h"
#include "tests/platform/MovieWriter.h"
#include "tests/support/TempFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// After the size come frames per second and the number of frames: 25 at 25 fps make 1000 ms, 15 at
// 10 fps make 1500 ms. The time limits in the tests follow from these lengths.
const MovieSpec kMpg{"mpeg", TMovieVideoCodec::Mpeg1, 160, 120, 25, 25, TMovieAudioCodec::Mp2, 44100, 2};
const MovieSpec kAvi{"avi", TMovieVideoCodec::Mjpeg, 176, 144, 10, 15, TMovieAudioCodec::Pcm16, 22050, 1};

// Wider than any frame the player takes.
const MovieSpec kWide{"avi", TMovieVideoCodec::Mjpeg, 4112, 16, 10, 2, TMovieAudioCodec::None, 0, 0};

std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// The stream is a temporary, so the file is closed and complete when the statement ends and can be
// opened right after. An existing file is replaced.
void WriteAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// If state is still Playing at the end, Play ran out of steps before the movie finished. endMs is
// the position of the last Advance.
struct Played {
    TMovieState state = TMovieState::Playing;
    int64_t frames = 0, endMs = 0;
    int32_t frameW = 0, frameH = 0;
    std::vector<int> greens; // centre pixel's green of each frame
};

// Plays on a stepped clock, from one due position to the next; stops after maxSteps.
Played Play(FfmpegMovie& movie, int maxSteps = 5000) {
    Played p;
    movie.Run();
    int64_t pos = 0;
    for (int step = 0; step < maxSteps; ++step) {
        const int64_t before = movie.FrameNumber();
        p.state = movie.Advance(pos);
        const TMovieFrame f = movie.Frame();
        // Frame() is asked at each step, so a picture counts only when the frame number has moved;
        // otherwise one picture shown over several steps would be listed again.
        if (movie.FrameNumber() != before && f.Pixels) {
            p.frameW = f.Width;
            p.frameH = f.Height;
            // Rows lie Width pixels apart without padding: for 160 x 120 the centre is 60 * 160 +
            // 80 = 9680. The shift and mask take the six green bits of a 5-6-5 pixel, 0 to 63.
            const uint16_t c = f.Pixels[(f.Height / 2) * f.Width + f.Width / 2];
            p.greens.push_back((c >> 5) & 63);
        }
        if (p.state != TMovieState::Playing) break;
        const int64_t due = movie.NextDueMs();
        // Moves on by at least 1 ms, so a due time that is already past, or the -1 of a movie with
        // nothing due, cannot keep the loop at one position.
        pos = std::max(pos + 1, due);
    }
    p.frames = movie.FrameNumber();
    p.endMs = pos;
    return p;
}

class FfmpegMovieTest : public testing::Test {
  protected:
    // Encoding is done once for the whole suite. The tests share a.mpg and a.avi and therefore
    // write their spoiled copies under other names.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TTempFolder>("ffmpeg_movie");
        ASSERT_EQ(WriteMovie(Path("a.mpg"), kMpg), "");
        ASSERT_EQ(WriteMovie(Path("a.avi"), kAvi), "");
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static std::string Path(const std::string& name) { return dir_->File(name); }
    static inline std::unique_ptr<TTempFolder> dir_;
};

TEST_F(FfmpegMovieTest, DecodesEveryFrameAtItsTime) {
    for (const auto& [name, spec] : {std::pair{"a.mpg", kMpg}, std::pair{"a.avi", kAvi}}) {
        SCOPED_TRACE(name);
        FfmpegMovie movie(false);
        ASSERT_TRUE(movie.Initialize());
        ASSERT_EQ(movie.Open(Path(name)), TMovieError::None);
        EXPECT_EQ(movie.Width(), spec.width);
        EXPECT_EQ(movie.Height(), spec.height);
        const int64_t length = 1000LL * spec.frames / spec.fps;
        EXPECT_NEAR(static_cast<double>(movie.DurationMs()), length, 1000.0 / spec.fps + 30);
        EXPECT_TRUE(movie.HasSound());
        // Opening alone gives no picture; the first one comes with Advance.
        EXPECT_EQ(movie.Frame().Pixels, nullptr);

        const Played p = Play(movie);
        EXPECT_EQ(p.state, TMovieState::Ended);
        EXPECT_EQ(p.frames, spec.frames);
        EXPECT_EQ(p.frameW, spec.width);
        EXPECT_EQ(p.frameH, spec.height);
        // Ends once the last picture and the sound have had their time.
        EXPECT_GE(p.endMs, length - 5);
        // Allows one frame's time and 60 ms more: 1000 + 40 + 60 = 1100 ms for the MPEG, 1500 +
        // 100 + 60 = 1660 ms for the AVI.
        EXPECT_LE(p.endMs, length + 1000 / spec.fps + 60);
        EXPECT_NEAR(static_cast<double>(movie.SoundDecodedMs()), length, 60);
        // The pictures in order: each grey a step lighter than the one before.
        ASSERT_EQ(p.greens.size(), static_cast<size_t>(spec.frames));
        for (size_t k = 1; k < p.greens.size(); ++k)
            EXPECT_GT(p.greens[k], p.greens[k - 1]) << "frame " << k;
        movie.Stop();
        // After Stop even position 0, where a running movie would show its first picture, reports
        // the end.
        EXPECT_EQ(movie.Advance(0), TMovieState::Ended);
    }
}

TEST_F(FfmpegMovieTest, LatePositionShowsTheFrameDueAndSkipsTheRest) {
    FfmpegMovie movie(false);
    ASSERT_EQ(movie.Open(Path("a.avi")), TMovieError::None);
    movie.Run();
    EXPECT_EQ(movie.Advance(0), TMovieState::Playing);
    EXPECT_EQ(movie.FrameNumber(), 1);
    EXPECT_EQ(movie.Advance(1050), TMovieState::Playing); // frame 10 of 15 is due
    // The number counts pictures handed out, not places in the file. At 100 ms a frame, 1050 ms
    // falls to frame 10 counted from 0, yet it is only the second one shown.
    EXPECT_EQ(movie.FrameNumber(), 2);
    const TMovieFrame f = movie.Frame();
    ASSERT_NE(f.Pixels, nullptr);
    const int green = (f.Pixels[(f.Height / 2) * f.Width + f.Width / 2] >> 5) & 63;
    // Six bits scaled to 0-255 go in steps of about 4, so 12 leaves some three steps for rounding
    // and the lossy codec.
    EXPECT_NEAR(green * 255 / 63, Grey(10), 12);
    EXPECT_EQ(movie.Advance(5000), TMovieState::Ended);
}

TEST_F(FfmpegMovieTest, BadFilesAreRefused) {
    const std::vector<char> avi = ReadAll(Path("a.avi"));
    WriteAll(Path("empty.avi"), {});
    WriteAll(Path("junk.avi"), std::vector<char>(5000, '\x5A'));
    // Both lists name a movie that exists and opens by itself, so a refusal can only come from the
    // list format and not from a file that was not found.
    const std::string playlist = "#EXTM3U\n#EXTINF:1,\n" + Path("a.mpg") + "\n";
    WriteAll(Path("list.mpg"), std::vector<char>(playlist.begin(), playlist.end()));
    const std::string concat = "ffconcat version 1.0\nfile '" + Path("a.mpg") + "'\n";
    WriteAll(Path("concat.mpg"), std::vector<char>(concat.begin(), concat.end()));
    // The picture's size in the AVI header, set far beyond any screen.
    std::vector<char> huge = avi;
    const std::string strf = "strf";
    auto at = std::search(huge.begin(), huge.end(), strf.begin(), strf.end());
    ASSERT_NE(at, huge.end());
    // Eight bytes skip the chunk's tag and its length. In the bitmap header that follows, the
    // width stands at offset 4 and the height at offset 8, four bytes each.
    const size_t header = static_cast<size_t>(at - huge.begin()) + 8;
    for (size_t field : {header + 4, header + 8}) {
        const uint32_t big = 100000;
        std::memcpy(&huge[field], &big, 4);
    }
    WriteAll(Path("huge.avi"), huge);
    ASSERT_EQ(WriteMovie(Path("wide.avi"), kWide), "");

    const struct {
        std::string path;
        TMovieError error;
    } cases[] = {
        {Path("missing.avi"), TMovieError::NotFound},       {dir_->Path(), TMovieError::NotFound},
        {"concat:" + Path("a.mpg"), TMovieError::NotFound}, {Path("empty.avi"), TMovieError::UnknownFormat},
        {Path("junk.avi"), TMovieError::UnknownFormat},     {Path("list.mpg"), TMovieError::UnknownFormat},
        {Path("concat.mpg"), TMovieError::UnknownFormat},   {Path("wide.avi"), TMovieError::BadVideoSize},
    };
    for (const auto& c : cases) {
        // A new movie for each case, so the checks after the failed Open see nothing left from the
        // one before: no width, ended at once, nothing due.
        FfmpegMovie movie(false);
        EXPECT_EQ(movie.Open(c.path), c.error) << c.path;
        EXPECT_EQ(movie.Width(), 0);
        EXPECT_EQ(movie.Advance(100), TMovieState::Ended);
        EXPECT_EQ(movie.NextDueMs(), -1);
    }
    // A FIFO named as a movie is none, and the open does not wait for a writer.
    MakeFifo(Path("fifo.avi"));
    EXPECT_TRUE(ReturnsWithoutWaiting(Path("fifo.avi"), [&] {
        FfmpegMovie fifo(false);
        EXPECT_EQ(fifo.Open(Path("fifo.avi")), TMovieError::NotFound);
    }));
    // A header that lies about the size: the pictures' own size counts, nothing is sized by the header.
    FfmpegMovie movie(false);
    ASSERT_EQ(movie.Open(Path("huge.avi")), TMovieError::None);
    EXPECT_EQ(movie.Width(), kAvi.width);
    EXPECT_EQ(Play(movie).frameW, kAvi.width);
}

TEST_F(FfmpegMovieTest, DamagedFilesPlayOutWithoutHanging) {
    for (const char* name : {"a.avi", "a.mpg"}) {
        const std::vector<char> bytes = ReadAll(Path(name));
        std::vector<std::vector<char>> damaged;
        // The copy cut to 60 percent has to stay first in the list: the loop below requires index
        // 0 to open and to give at least one frame.
        damaged.emplace_back(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(bytes.size() * 6 / 10));
        // Garbage over the middle, then every 97th byte flipped from a third on.
        std::vector<char> middle = bytes;
        for (size_t i = middle.size() / 3; i < middle.size() / 2; ++i)
            middle[i] = static_cast<char>(i * 131);
        damaged.push_back(middle);
        std::vector<char> flipped = bytes;
        for (size_t i = flipped.size() / 3; i < flipped.size(); i += 97)
            flipped[i] = static_cast<char>(~flipped[i]);
        damaged.push_back(flipped);
        for (size_t d = 0; d < damaged.size(); ++d) {
            SCOPED_TRACE(testing::Message() << name << " damage " << d);
            // The name is used again for each kind of damage. The movie of the previous round is
            // already destroyed when the file is overwritten.
            const std::string path = Path(std::string("damaged_") + name);
            WriteAll(path, damaged[d]);
            FfmpegMovie movie(false);
            const TMovieError e = movie.Open(path);
            // Cut short, the file still opens; otherwise refusing it up front is fine too.
            if (d == 0) {
                ASSERT_EQ(e, TMovieError::None);
            }
            if (e != TMovieError::None) continue;
            const Played p = Play(movie);
            if (d == 0) {
                EXPECT_GT(p.frames, 0);
            }
            // Playing here would mean that Play used up its 5000 steps. The 3000 ms limit, twice
            // the longer movie, also catches damaged time stamps that stretch the playback.
            EXPECT_NE(p.state, TMovieState::Playing);
            EXPECT_LE(p.endMs, 3000);
        }
    }
}

TEST_F(FfmpegMovieTest, PlayerShowsTheDecodedPicturesInTheRectangle) {
    NullPlatform p;
    const TDisplayPlatform platform{&p.clock, &p.window, &p.events, &p.keys};
    TSorvikDraw draw(platform);
    draw.SetScreenZoom(true);
    draw.SetScreenMode(smWindow);
    draw.Initialize();
    // 0xF800 is pure red with no green or blue, which a grey picture cannot match, so the checks
    // below can tell board from movie.
    std::fill_n(draw.Board()->GetBits(), 320 * 240, uint16_t{0xF800});
    FfmpegMovie movie(false);
    TSorvikMoviePlayer player(draw, platform, &movie);
    // Has to be set before PlayMovie, because the loop below goes through the frames kept during
    // playback.
    p.window.KeepFrames = true;
    player.PlayMovie(Path("a.mpg"), 80, 60, 160, 120);

    // One second on the virtual clock, every picture shown doubled at (160, 120)-(480, 360), red around.
    EXPECT_GE(p.clock.Milliseconds(), 1000u);
    EXPECT_LE(p.clock.Milliseconds(), 1150u);
    std::vector<int> greens;
    for (const auto& f : p.window.Frames) {
        // The points below hold only for the doubled frame. They lie just outside the picture:
        // column 159 left of it, column 480 the first one to its right, row 119 above it.
        if (f.Width != 640) continue;
        ASSERT_EQ(f.At(159, 200), 0xF800);
        ASSERT_EQ(f.At(480, 200), 0xF800);
        ASSERT_EQ(f.At(300, 119), 0xF800);
        const uint16_t c = f.At(320, 240);
        // One picture can be presented in several window frames, so equal greens in a row count
        // once. This works because neighbouring pictures differ in green, as the decoding test
        // checks.
        if (c != 0xF800 && (greens.empty() || greens.back() != ((c >> 5) & 63)))
            greens.push_back((c >> 5) & 63);
    }
    EXPECT_EQ(greens.size(), static_cast<size_t>(kMpg.frames));
    EXPECT_TRUE(std::is_sorted(greens.begin(), greens.end()));
    // After the movie the window is back at 320 pixels wide, and the middle of the rectangle shows
    // the board's red again.
    EXPECT_EQ(p.window.Last.Width, 320);
    EXPECT_EQ(p.window.Last.At(160, 120), 0xF800);

    try {
        player.PlayMovie(Path("missing"), 0, 0, 320, 240);
        // Reached only if PlayMovie returns without throwing for the missing file.
        ADD_FAILURE();
    } catch (const EDirectShowError& e) {
        EXPECT_STREQ(e.what(), "DirectShow Error\r(VFW_E_NOT_FOUND)");
    }
}

TEST(FfmpegMovieSound, PlaysOnItsOwnAudioDevice) {
    const TTempFolder dir("ffmpeg_movie_sound");
    const fs::path out = dir.File("sound.raw");
    // SDL reads these when it opens the audio, so they must be set before the movie is made. The
    // disk driver writes the samples to the named file, and no sound card is needed.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    const std::string path = dir.File("s.mpg");
    ASSERT_EQ(WriteMovie(path, kMpg), "");
    {
        FfmpegMovie movie(true);
        ASSERT_EQ(movie.Open(path), TMovieError::None);
        movie.Run();
        const uint64_t start = SDL_GetTicks64();
        // 400 ms lie well within the one-second movie, so Advance must keep saying Playing. The
        // sound queued by then must exceed 44100 * 2 channels * 2 bytes * 0.4 s = 70560 bytes.
        while (SDL_GetTicks64() - start < 400) {
            ASSERT_EQ(movie.Advance(static_cast<int64_t>(SDL_GetTicks64() - start)), TMovieState::Playing);
            SDL_Delay(10);
        }
        // Queued ahead of the position, a little over the time played.
        EXPECT_GT(movie.SoundQueuedBytes(), 44100 * 2 * 2 * 400 / 1000);
        movie.Stop();
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(fs::exists(out));
    EXPECT_GT(fs::file_size(out), 0u);
}

} // namespace
