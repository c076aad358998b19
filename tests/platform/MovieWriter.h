// Small movie files written with libavformat and libavcodec: solid grey frames, each a step lighter
// than the one before, and a tone as long as the picture.
#pragma once

#include <string>

enum class TMovieVideoCodec { Mpeg1, Mjpeg };
enum class TMovieAudioCodec { None, Mp2, Pcm16 };

struct MovieSpec {
    const char* container; // "avi" or "mpeg"
    TMovieVideoCodec video;
    int width, height, fps, frames;
    TMovieAudioCodec audio;
    int rate, channels; // sound as long as the picture
};

// Grey level of frame k; far enough apart to survive the encoder.
int Grey(int k);

// Answers an empty string, or what failed.
std::string WriteMovie(const std::string& path, const MovieSpec& s);
