/*
 * Plays AVI and MPEG movies with FFmpeg, driven by the position the caller passes to Advance. Open
 * picks one video and one sound stream and sets up their decoders. Advance then reads packets
 * until enough lies ahead: decoded pictures wait in a queue until they are due, while sound is
 * resampled and pushed straight to a paused or running SDL device. The newest due picture is
 * converted to RGB565 for Frame. Both streams share one movie time in milliseconds that starts at
 * 0, and Reset returns the state to that of a movie not yet opened.
 */
#include "platform/sdl/FfmpegMovie.h"

#include <SDL.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/Files.h"

namespace {

// Frame sizes beyond this are refused before anything is allocated for them.
constexpr int kMaxSide = 4096;
constexpr int64_t kMaxPixels = int64_t{kMaxSide} * kMaxSide;
// Timestamps that jump further than this are taken as broken and replaced by the expected time.
constexpr int64_t kMaxGapMs = 1000;
// Sound is decoded this far ahead of the position.
constexpr int64_t kSoundAheadMs = 500;
// Decoded pictures kept ahead of the position at most.
constexpr size_t kMaxQueuedFrames = 32;
// Packets read in one Advance at most, so that the caller's message pump keeps running.
constexpr int kMaxReadsPerAdvance = 400;
// Packets in a row that fail to decode before the file counts as broken.
constexpr int kMaxErrorsInRow = 64;

// Containers a movie may be; nothing else is probed, so a game file cannot make FFmpeg read
// playlists, other files or the network.
constexpr const char* kFormats = "avi,mpeg,mpegts,mpegvideo";

// FFmpeg's close and free functions that take the pointer's address also null it. Here that is
// only the parameter's copy, which is enough because unique_ptr drops its own pointer.
struct FormatCloser {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CodecCloser {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
struct SwrFree {
    void operator()(SwrContext* p) const { swr_free(&p); }
};
// Owns a dictionary whose pointer FFmpeg may replace during a call, so Dict is open to the callers
// and whatever it holds at the end is freed. Copying is barred because two owners would free the
// same entries.
struct DictFree {
    AVDictionary* Dict = nullptr;
    DictFree() = default;
    ~DictFree() { av_dict_free(&Dict); }
    DictFree(const DictFree&) = delete;
    DictFree& operator=(const DictFree&) = delete;
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;

// SDL's audio subsystem, taken for as long as the movie object lives.
class AudioSubsystem {
  public:
    // SDL counts subsystem starts, so only a successful start is paired with a quit; other users
    // of SDL audio keep theirs.
    AudioSubsystem() : ok_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
    ~AudioSubsystem() {
        if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioSubsystem(const AudioSubsystem&) = delete;
    AudioSubsystem& operator=(const AudioSubsystem&) = delete;
    bool Ok() const { return ok_; }

  private:
    bool ok_;
};

// One output device at a time, fed with SDL_QueueAudio. Id 0 means there is none, and the sound
// code tests for that before it queues anything.
class AudioDevice {
  public:
    AudioDevice() = default;
    ~AudioDevice() { Close(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool Open(int rate, int channels) {
        Close();
        // The callback stays null, which is what makes SDL accept queued sound for this device.
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = 1024;
        // SDL's own notes while opening (the disk driver's warnings) would only clutter stderr;
        // a movie without a device plays without sound.
        const SDL_LogPriority saved = SDL_LogGetPriority(SDL_LOG_CATEGORY_AUDIO);
        // This value lies above every real priority, so nothing in the category is printed until
        // the saved one is restored.
        SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
        // The device may choose another rate or channel count but not another sample format, so
        // the 16-bit output of the resampler always fits.
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, saved);
        // The sound code is written for mono or stereo, and a rate of zero would later be a
        // divisor; such a device is given up and the movie plays silently.
        if (id_ != 0 && (spec_.channels < 1 || spec_.channels > 2 || spec_.freq <= 0)) Close();
        return id_ != 0;
    }
    void Close() {
        if (id_ == 0) return;
        SDL_CloseAudioDevice(id_);
        id_ = 0;
    }
    SDL_AudioDeviceID Id() const { return id_; }
    const SDL_AudioSpec& Spec() const { return spec_; }

  private:
    SDL_AudioDeviceID id_ = 0;
    SDL_AudioSpec spec_{};
};

// For example 45000 ticks of 1/90000 second become 500 ms.
int64_t ToMs(int64_t ts, AVRational tb) {
    return av_rescale_q(ts, tb, AVRational{1, 1000});
}

// The demuxer for a file whose first bytes mark it as an AVI file or an MPEG program stream, so that
// FFmpeg need not probe every format it knows; null for anything else, which the probe decides
// among the allowed containers.
const AVInputFormat* KnownContainer(const std::string& path) {
    const int fd = Files::OpenRegularFile(path);
    if (fd < 0) return nullptr;
    uint8_t head[12];
    size_t got = 0;
    // A read may return fewer bytes than asked for or be interrupted by a signal, so it is
    // repeated until the header is full or the file ends.
    while (got < sizeof head) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Bytes 4 to 7 hold the RIFF size, which differs from file to file, so they are left out of
    // the comparison.
    if (got == sizeof head && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0)
        return av_find_input_format("avi");
    if (got >= 4 && std::memcmp(head, "\0\0\1\xBA", 4) == 0) return av_find_input_format("mpeg");
    return nullptr;
}

// Errors that concern the path or the access to it become NotFound in Open; the other errors of
// opening count as an unknown format.
bool FileMissing(int err) {
    return err == AVERROR(ENOENT) || err == AVERROR(EACCES) || err == AVERROR(EISDIR) ||
           err == AVERROR(ENOTDIR) || err == AVERROR(ELOOP) || err == AVERROR(ENAMETOOLONG) ||
           err == AVERROR(EPERM);
}

} // namespace

// All state behind one movie object. The device is declared after audioSystem, so it is destroyed
// first, while SDL's audio is still up.
struct FfmpegMovie::Impl {
    explicit Impl(bool sound) : soundOutput(sound) {}

    // A decoded picture and the movie time at which it is due. Times in the queue never decrease,
    // because VideoTime does not go back behind lastVideoMs.
    struct Queued {
        FramePtr Frame;
        int64_t Ms = 0;
    };

    bool soundOutput;
    std::unique_ptr<AudioSubsystem> audioSystem;
    AudioDevice device;

    FormatPtr format;
    PacketPtr packet;
    FramePtr decoded;
    int videoIndex = -1, audioIndex = -1;
    CodecPtr video, audio;
    AVRational videoTb{1, 1000}, audioTb{1, 1000};
    // The container's own start time, taken off every timestamp so that movie time begins at 0.
    int64_t startMs = 0;
    // The length of one picture, 40 ms (25 a second) unless the stream states a rate.
    int64_t frameMs = 40;
    int64_t durationMs = -1;
    int32_t width = 0, height = 0;

    // The streams count as ended until Open finds a decoder for them, so a movie without sound or
    // picture never waits for the one it lacks.
    bool demuxEnded = false, videoEnded = true, audioEnded = true;
    bool failed = false;
    int errorsInRow = 0;
    std::deque<Queued> frames;
    // -1 means that no picture has been decoded yet.
    int64_t lastVideoMs = -1;
    // The time at which the last decoded picture has been shown for its full length.
    int64_t videoEndMs = 0;
    int64_t position = 0;
    bool running = false;

    SwsPtr sws;
    std::vector<uint16_t> pixels;
    // The size of the converted picture, which comes from the frame itself and may differ from the
    // stream's width and height.
    int32_t shownW = 0, shownH = 0;
    int64_t frameNumber = 0;

    SwrPtr swr;
    // The input the resampler was built for; a sound frame that differs in any of these makes
    // SetUpResampler build a new one.
    int swrRate = 0, swrFormat = -1;
    AVChannelLayout swrLayout{};
    std::vector<uint8_t> soundBuffer;
    int64_t soundEndMs = 0; // end of the decoded sound, movie time
    // A running total, silence included; it does not fall as the device plays.
    int64_t soundQueuedBytes = 0;

    // Every field that Open or Advance changes must be put back here, or it leaks into the next
    // movie. Only soundOutput and audioSystem survive, so a second movie reuses the running audio
    // subsystem.
    void Reset() {
        device.Close();
        frames.clear();
        sws.reset();
        swr.reset();
        av_channel_layout_uninit(&swrLayout);
        swrRate = 0;
        swrFormat = -1;
        video.reset();
        audio.reset();
        decoded.reset();
        packet.reset();
        format.reset();
        videoIndex = audioIndex = -1;
        startMs = 0;
        frameMs = 40;
        durationMs = -1;
        width = height = 0;
        demuxEnded = false;
        videoEnded = audioEnded = true;
        failed = false;
        errorsInRow = 0;
        lastVideoMs = -1;
        videoEndMs = 0;
        position = 0;
        running = false;
        pixels.clear();
        shownW = shownH = 0;
        frameNumber = 0;
        soundEndMs = 0;
        soundQueuedBytes = 0;
    }

    // Tested on the stream header in Open and again on each picture in Convert, since a picture
    // can differ from the header.
    static bool SizeOk(int w, int h) {
        return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && av_image_check_size(w, h, 0, nullptr) == 0;
    }

    CodecPtr OpenDecoder(const AVStream* stream) {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec) return nullptr;
        CodecPtr ctx(avcodec_alloc_context3(codec));
        if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) return nullptr;
        // The decoder needs the unit of the packet timestamps to work out the times of its frames.
        ctx->pkt_timebase = stream->time_base;
        // This limit also holds for pictures that turn out larger than the header said.
        ctx->max_pixels = kMaxPixels;
        if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
        return ctx;
    }

    // An early return leaves the members half set; FfmpegMovie::Open calls Reset after any error.
    TMovieError Open(const std::string& path) {
        DictFree options;
        av_dict_set(&options.Dict, "protocol_whitelist", "file", 0);
        // The list also binds the container that KnownContainer names, so each name it returns
        // must be in kFormats.
        av_dict_set(&options.Dict, "format_whitelist", kFormats, 0);
        // A FIFO or a device would hold the open: only regular files are movies.
        if (!Files::FileExists(path)) return TMovieError::NotFound;
        // FFmpeg allocates the context itself and frees it again when opening fails, so raw needs
        // an owner only after success.
        AVFormatContext* raw = nullptr;
        // "file:" keeps a name such as "concat:..." or "http://..." a plain file name.
        const int err =
            avformat_open_input(&raw, ("file:" + path).c_str(), KnownContainer(path), &options.Dict);
        if (err < 0) return FileMissing(err) ? TMovieError::NotFound : TMovieError::UnknownFormat;
        format.reset(raw);
        // The decoders that look at the first frames allocate no picture beyond the limit either.
        std::vector<DictFree> probeOptions(format->nb_streams);
        // The call below wants a plain array with one dictionary pointer per stream, so the
        // pointers are lent from their owners in probeOptions.
        std::vector<AVDictionary*> probeDicts(format->nb_streams);
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            av_dict_set_int(&probeOptions[i].Dict, "max_pixels", kMaxPixels, 0);
            probeDicts[i] = probeOptions[i].Dict;
        }
        const int found =
            avformat_find_stream_info(format.get(), probeDicts.empty() ? nullptr : probeDicts.data());
        // FFmpeg may have replaced the dictionaries, so the owners take the current pointers back.
        // The probe can also find new streams and raise nb_streams, hence the second bound.
        for (unsigned i = 0; i < format->nb_streams && i < probeDicts.size(); ++i)
            probeOptions[i].Dict = probeDicts[i];
        if (found < 0) return TMovieError::BadFile;

        videoIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        audioIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (videoIndex < 0 && audioIndex < 0) return TMovieError::NoStream;
        if (videoIndex >= 0) {
            const AVStream* s = format->streams[videoIndex];
            // A bad picture size refuses the whole file, even one with playable sound, before a
            // video decoder is opened.
            if (!SizeOk(s->codecpar->width, s->codecpar->height)) return TMovieError::BadVideoSize;
            video = OpenDecoder(s);
            if (video) {
                videoTb = s->time_base;
                width = s->codecpar->width;
                height = s->codecpar->height;
                const AVRational rate = av_guess_frame_rate(format.get(), const_cast<AVStream*>(s), nullptr);
                // At 30000/1001 pictures a second this is 1000 * 1001 / 30000 = 33 ms. The lower
                // bound of 1 keeps time moving at extreme rates.
                if (rate.num > 0 && rate.den > 0)
                    frameMs = std::clamp<int64_t>(av_rescale(1000, rate.den, rate.num), 1, kMaxGapMs);
            } else {
                // A picture stream without a decoder is dropped, and the movie can still play as
                // sound alone with a size of 0 x 0.
                videoIndex = -1;
            }
        }
        if (audioIndex >= 0) {
            const AVStream* s = format->streams[audioIndex];
            const int channels = s->codecpar->ch_layout.nb_channels;
            const int rate = s->codecpar->sample_rate;
            // A sound stream that cannot be played leaves the picture alone, as a partial render.
            if (channels >= 1 && channels <= 8 && rate >= 1000 && rate <= 384000) audio = OpenDecoder(s);
            if (audio)
                audioTb = s->time_base;
            else
                audioIndex = -1;
        }
        if (!video && !audio) return TMovieError::NoDecoder;

        packet.reset(av_packet_alloc());
        decoded.reset(av_frame_alloc());
        if (!packet || !decoded) return TMovieError::BadFile;
        // The container's times are in microseconds, so 500000 becomes 500 ms.
        if (format->start_time != AV_NOPTS_VALUE) startMs = format->start_time / 1000;
        if (format->duration != AV_NOPTS_VALUE && format->duration > 0) durationMs = format->duration / 1000;
        videoEnded = !video;
        audioEnded = !audio;
        if (audio && soundOutput) OpenDevice();
        return TMovieError::None;
    }

    // Failing here is no error: without a device sound is still decoded and timed, just not
    // queued. The device starts paused, and Run lets it play.
    void OpenDevice() {
        if (!audioSystem) audioSystem = std::make_unique<AudioSubsystem>();
        if (!audioSystem->Ok()) return;
        // Mono stays mono; anything wider is asked for as stereo and mixed down by the resampler.
        const int channels = std::min(2, audio->ch_layout.nb_channels);
        if (device.Open(audio->sample_rate, channels)) SDL_PauseAudioDevice(device.Id(), 1);
    }

    // ---- video ----

    int64_t VideoTime(const AVFrame* f) {
        int64_t t = f->best_effort_timestamp;
        // The first picture is expected at 0, later ones a picture length after the last.
        const int64_t expected = lastVideoMs < 0 ? 0 : lastVideoMs + frameMs;
        if (t == AV_NOPTS_VALUE) return expected;
        t = ToMs(t, videoTb) - startMs;
        // With the last picture at 400 and 40 ms a picture, 440 is expected. A stamp of 5000 lies
        // beyond 1440 and gives 440, while one of 390 is believed but raised to 400 below.
        if (t < expected - kMaxGapMs || t > expected + kMaxGapMs) return expected;
        return std::max<int64_t>(t, lastVideoMs < 0 ? 0 : lastVideoMs);
    }

    // The decoder's next frame into `decoded`; false while it has none ready, and for good once it ends.
    bool ReceiveFrame(AVCodecContext* codec, bool& ended) {
        const int r = avcodec_receive_frame(codec, decoded.get());
        // Other negative results, such as the decoder wanting more input, leave the stream open
        // for the next packet.
        if (r == AVERROR_EOF) ended = true;
        if (r < 0) return false;
        // Any decoded frame, picture or sound, clears the count that both streams share.
        errorsInRow = 0;
        return true;
    }

    // Takes everything the decoder has ready, since one packet may give no picture or several, and
    // a decoder left full would refuse the next packet.
    void TakeVideoFrames() {
        while (ReceiveFrame(video.get(), videoEnded)) {
            const int64_t t = VideoTime(decoded.get());
            lastVideoMs = t;
            videoEndMs = t + frameMs;
            FramePtr copy(av_frame_alloc());
            // The picture is lost but its time has already been counted, so the following ones
            // keep their places.
            if (!copy) {
                av_frame_unref(decoded.get());
                continue;
            }
            // Hands over the buffers without copying pixels and leaves `decoded` empty for the
            // next frame.
            av_frame_move_ref(copy.get(), decoded.get());
            frames.push_back({std::move(copy), t});
        }
    }

    static constexpr size_t kScalePadding = 64;

    bool Convert(const AVFrame* f) {
        if (!SizeOk(f->width, f->height) || f->format < 0) return false;
        // The call either reuses the old context or frees it and makes a new one, so ownership is
        // released to it and the result taken back.
        sws.reset(sws_getCachedContext(sws.release(), f->width, f->height,
                                       static_cast<AVPixelFormat>(f->format), f->width, f->height,
                                       AV_PIX_FMT_RGB565, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!sws) return false;
        // swscale's vector code may write a little past the end of a row; keep that inside the buffer.
        pixels.resize(static_cast<size_t>(f->width) * f->height + kScalePadding);
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
        // Strides are in bytes, two for each RGB565 pixel: 640 for a picture 320 wide. Rows lie
        // without gaps, as the padding comes only after the last one.
        const int dstStride[4] = {f->width * 2, 0, 0, 0};
        if (sws_scale(sws.get(), f->data, f->linesize, 0, f->height, dst, dstStride) != f->height)
            return false;
        shownW = f->width;
        shownH = f->height;
        return true;
    }

    // ---- sound ----

    int OutRate() const { return device.Id() ? device.Spec().freq : audio->sample_rate; }
    // With a device, its granted rate and channels count, not those of the stream, because they
    // set what the queued bytes mean.
    int OutChannels() const { return device.Id() ? device.Spec().channels : 1; }

    // Movie time at which the next queued sample will sound.
    int64_t DeviceEndMs() const {
        // At 44100 Hz stereo this is 44100 * 2 * 2 = 176400, so 17640 queued bytes at position
        // 1000 end at 1100. The result leans on position, which Advance sets before it decodes.
        const int64_t bytesPerSecond = int64_t{OutRate()} * OutChannels() * 2;
        return position + int64_t{SDL_GetQueuedAudioSize(device.Id())} * 1000 / bytesPerSecond;
    }

    bool SetUpResampler(const AVFrame* f) {
        if (swr && swrRate == f->sample_rate && swrFormat == f->format &&
            av_channel_layout_compare(&swrLayout, &f->ch_layout) == 0)
            return true;
        // The old resampler goes first, so a failed rebuild leaves none and the next sound frame
        // tries again.
        swr.reset();
        AVChannelLayout out{};
        av_channel_layout_default(&out, OutChannels());
        SwrContext* raw = nullptr;
        const int r = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, OutRate(),
                                          const_cast<AVChannelLayout*>(&f->ch_layout),
                                          static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&out);
        swr.reset(raw);
        if (r < 0 || !swr || swr_init(swr.get()) < 0) {
            swr.reset();
            return false;
        }
        // The input is remembered only once the resampler works; otherwise the test at the top
        // could accept one that was never ready.
        av_channel_layout_uninit(&swrLayout);
        if (av_channel_layout_copy(&swrLayout, &f->ch_layout) < 0) {
            swr.reset();
            return false;
        }
        swrRate = f->sample_rate;
        swrFormat = f->format;
        return true;
    }

    void QueueSound(const AVFrame* f, int64_t t) {
        if (!device.Id() || !SetUpResampler(f)) return;
        const int channels = OutChannels();
        const int rate = OutRate();
        // An upper limit that includes samples the resampler still holds from earlier calls; the
        // real count is in `got`.
        const int maxOut = swr_get_out_samples(swr.get(), f->nb_samples);
        if (maxOut <= 0) return;
        soundBuffer.resize(static_cast<size_t>(maxOut) * channels * 2);
        uint8_t* out[1] = {soundBuffer.data()};
        const int got =
            swr_convert(swr.get(), out, maxOut, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (got <= 0) return;
        // One sample for every channel. Silence and skipped sound are cut in whole units of this,
        // so left and right never change places.
        const size_t frameBytes = static_cast<size_t>(channels) * 2;
        size_t skip = 0;
        // Keep the sound where the picture is: fill a gap with silence, drop what is already late.
        const int64_t end = DeviceEndMs();
        // Differences of up to 20 ms are left alone, so rounding in the timestamps does not cause
        // clicks. Sound for 1250 with the queue ending at 1000 gets 250 ms of silence, 11025
        // samples per channel at 44100 Hz.
        if (t > end + 20) {
            const int64_t gap = std::min(t - end, kMaxGapMs);
            std::vector<uint8_t> silence(static_cast<size_t>(gap * rate / 1000) * frameBytes, 0);
            if (!silence.empty() &&
                SDL_QueueAudio(device.Id(), silence.data(), static_cast<Uint32>(silence.size())) == 0)
                soundQueuedBytes += static_cast<int64_t>(silence.size());
        } else if (t < end - 20) {
            // Sound for 900 with the queue ending at 1000 loses its first 100 ms, 4410 samples per
            // channel at 44100 Hz, or the whole frame if it is shorter.
            skip = std::min<size_t>(static_cast<size_t>((end - t) * rate / 1000), static_cast<size_t>(got));
        }
        const size_t bytes = (static_cast<size_t>(got) - skip) * frameBytes;
        if (bytes > 0 && SDL_QueueAudio(device.Id(), soundBuffer.data() + skip * frameBytes,
                                        static_cast<Uint32>(bytes)) == 0)
            soundQueuedBytes += static_cast<int64_t>(bytes);
    }

    void TakeSoundFrames() {
        while (ReceiveFrame(audio.get(), audioEnded)) {
            const AVFrame* f = decoded.get();
            // Without a believable timestamp the frame follows straight on from the one before.
            int64_t t = soundEndMs;
            if (f->best_effort_timestamp != AV_NOPTS_VALUE) {
                const int64_t stamped = ToMs(f->best_effort_timestamp, audioTb) - startMs;
                if (stamped >= soundEndMs - kMaxGapMs && stamped <= soundEndMs + kMaxGapMs)
                    t = std::max<int64_t>(0, stamped);
            }
            if (f->sample_rate > 0 && f->nb_samples > 0) {
                QueueSound(f, t);
                // 1024 samples at 48000 Hz add 21 ms. This runs without a device too, so Advance
                // reads ahead and ends the movie in the same way.
                soundEndMs = std::max(soundEndMs, t + int64_t{f->nb_samples} * 1000 / f->sample_rate);
            }
            av_frame_unref(decoded.get());
        }
    }

    // ---- demuxing ----

    void Decode(AVCodecContext* ctx, const AVPacket* p, bool isVideo) {
        // A null packet tells the decoder to give out what it still holds. A full or already
        // drained decoder is no error; otherwise the 65th failure without a decoded frame between
        // fails the movie.
        const int r = avcodec_send_packet(ctx, p);
        if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_EOF && ++errorsInRow > kMaxErrorsInRow)
            failed = true;
        if (isVideo)
            TakeVideoFrames();
        else
            TakeSoundFrames();
    }

    void ReadPacket() {
        const int r = av_read_frame(format.get(), packet.get());
        if (r < 0) {
            // End of file, or a read that cannot go on: what was decoded still plays out.
            demuxEnded = true;
            // Decoders hold frames back, so the last ones come out only after this empty packet.
            if (video) Decode(video.get(), nullptr, true);
            if (audio) Decode(audio.get(), nullptr, false);
            // Set even if a decoder did not report its end, as no packet will follow and nothing
            // may wait for one.
            videoEnded = audioEnded = true;
            return;
        }
        if (packet->stream_index == videoIndex && video)
            Decode(video.get(), packet.get(), true);
        else if (packet->stream_index == audioIndex && audio)
            Decode(audio.get(), packet.get(), false);
        // Each packet read is ours to release, including those of streams that are not played.
        av_packet_unref(packet.get());
    }

    TMovieState Advance(int64_t pos) {
        if (!format) return TMovieState::Ended;
        // Must come before the reading below, because QueueSound measures the device's queue from
        // this position.
        position = std::max<int64_t>(pos, 0);
        for (int reads = 0; !demuxEnded && !failed && reads < kMaxReadsPerAdvance; ++reads) {
            // Reading goes on until a picture later than the position is queued; only then is it
            // certain that the newest due one is known.
            const bool needVideo = !videoEnded && (frames.empty() || frames.back().Ms <= position);
            const bool needSound = !audioEnded && soundEndMs < position + kSoundAheadMs;
            // A full picture queue stops the reading even when sound is short, which bounds the
            // memory held.
            if ((!needVideo && !needSound) || frames.size() >= kMaxQueuedFrames) break;
            ReadPacket();
        }
        if (failed) return TMovieState::Failed;
        FramePtr due;
        // Late pictures are skipped without being converted: with 0, 40 and 80 queued and position
        // 90, only 80 is shown and frameNumber rises by one.
        while (!frames.empty() && frames.front().Ms <= position) {
            due = std::move(frames.front().Frame);
            frames.pop_front();
        }
        if (due) {
            if (!Convert(due.get())) return TMovieState::Failed;
            ++frameNumber;
        }
        // The last picture keeps its full time: one at 960 with 40 ms a picture ends the movie at
        // 1000, or later if the sound is longer.
        if (demuxEnded && frames.empty() && position >= videoEndMs && position >= soundEndMs)
            return TMovieState::Ended;
        return TMovieState::Playing;
    }

    // Gives the earliest time at which Advance would have something to do, or -1 when there is
    // nothing to wait for.
    int64_t NextDue() const {
        if (!format) return -1;
        int64_t due = INT64_MAX;
        if (!frames.empty()) due = frames.front().Ms;
        // Asks for a call when half of the sound lead is used up: sound decoded to 1500 is due for
        // more at 1250.
        if (!audioEnded) due = std::min(due, soundEndMs - kSoundAheadMs / 2);
        // With no picture queued its time is unknown, so one picture length from now serves as the
        // guess.
        if (!videoEnded && frames.empty()) due = std::min(due, position + frameMs);
        if (demuxEnded && frames.empty()) due = std::min(due, std::max(videoEndMs, soundEndMs));
        return due == INT64_MAX ? -1 : due;
    }
};

// FFmpeg's log level belongs to the whole process, so this also quiets any other use of the
// library.
FfmpegMovie::FfmpegMovie(bool soundOutput) : impl_(std::make_unique<Impl>(soundOutput)) {
    // Broken files are reported through the result codes, not on the console.
    av_log_set_level(AV_LOG_FATAL);
}

FfmpegMovie::~FfmpegMovie() {
    // The smart pointers would free themselves, but swrLayout is a plain struct that may own
    // memory and is released only through Reset.
    if (impl_) impl_->Reset();
}

bool FfmpegMovie::Initialize() {
    return avformat_version() > 0 && avcodec_version() > 0;
}

TMovieError FfmpegMovie::Open(const std::string& path) {
    // Closes any earlier movie first. After a failure nothing of the new one stays, so Advance
    // answers Ended.
    impl_->Reset();
    const TMovieError e = impl_->Open(path);
    if (e != TMovieError::None) impl_->Reset();
    return e;
}

int32_t FfmpegMovie::Width() const {
    return impl_->width;
}
int32_t FfmpegMovie::Height() const {
    return impl_->height;
}
int64_t FfmpegMovie::DurationMs() const {
    return impl_->durationMs;
}

// Only the device starts here; the movie's time moves solely through the positions given to
// Advance, which decodes while paused as well.
void FfmpegMovie::Run() {
    impl_->running = true;
    if (impl_->device.Id()) SDL_PauseAudioDevice(impl_->device.Id(), 0);
}

void FfmpegMovie::Pause() {
    impl_->running = false;
    if (impl_->device.Id()) SDL_PauseAudioDevice(impl_->device.Id(), 1);
}

TMovieState FfmpegMovie::Advance(int64_t positionMs) {
    return impl_->Advance(positionMs);
}

TMovieFrame FfmpegMovie::Frame() const {
    // The pixels belong to the movie and hold until an Advance converts another picture, or until
    // Stop or Open.
    if (impl_->frameNumber == 0) return {};
    return {impl_->pixels.data(), impl_->shownW, impl_->shownH};
}

int64_t FfmpegMovie::FrameNumber() const {
    return impl_->frameNumber;
}

int64_t FfmpegMovie::NextDueMs() const {
    return impl_->NextDue();
}

void FfmpegMovie::Stop() {
    if (impl_->device.Id()) SDL_ClearQueuedAudio(impl_->device.Id());
    // The counters go too, so FrameNumber, SoundDecodedMs and SoundQueuedBytes must be read before
    // stopping.
    impl_->Reset();
}

bool FfmpegMovie::HasSound() const {
    return impl_->audio != nullptr;
}

int64_t FfmpegMovie::SoundDecodedMs() const {
    return impl_->soundEndMs;
}

int64_t FfmpegMovie::SoundQueuedBytes() const {
    return impl_->soundQueuedBytes;
}
