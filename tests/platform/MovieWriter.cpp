/*
 * Encodes a short test movie in one pass: it opens the encoders and the container, writes the
 * header, then alternates pictures with the sound that belongs to them, flushes both encoders and
 * writes the trailer. Write does the work and reports trouble by throwing through Check;
 * WriteMovie turns the exception into the returned text. The libav objects sit in smart pointers,
 * so an exception at any step still releases them. Streams must be added before the header, and
 * the encoders flushed before the trailer.
 */
#include "tests/platform/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// Here `what` names the step that failed, and it becomes the text that WriteMovie returns.
void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

AVCodecID VideoCodec(TMovieVideoCodec c) {
    return c == TMovieVideoCodec::Mpeg1 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MJPEG;
}
// The motion JPEG encoder takes only the full-range planes.
AVPixelFormat PixelFormat(TMovieVideoCodec c) {
    return c == TMovieVideoCodec::Mpeg1 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUVJ420P;
}
// None leaves the switch and yields AV_CODEC_ID_NONE, though Write tests for None first and does
// not ask for an encoder then.
AVCodecID AudioCodec(TMovieAudioCodec c) {
    switch (c) {
    case TMovieAudioCodec::Mp2:
        return AV_CODEC_ID_MP2;
    case TMovieAudioCodec::Pcm16:
        return AV_CODEC_ID_PCM_S16LE;
    case TMovieAudioCodec::None:
        break;
    }
    return AV_CODEC_ID_NONE;
}

void Write(const std::string& path, const MovieSpec& s) {
    av_log_set_level(AV_LOG_FATAL);
    const AVPixelFormat pixelFormat = PixelFormat(s.video);
    const AVSampleFormat sampleFormat = AV_SAMPLE_FMT_S16;
    AVFormatContext* oc = nullptr;
    Check(avformat_alloc_output_context2(&oc, nullptr, s.container, path.c_str()) >= 0, "output context");
    // The deleter closes the output file before freeing the context that points to it. As this
    // pointer is declared first, it is destroyed after the encoders, frames and packet.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> out(oc, [](AVFormatContext* p) {
        if (p->pb) avio_closep(&p->pb);
        avformat_free_context(p);
    });
    auto freeCodec = [](AVCodecContext* c) { avcodec_free_context(&c); };
    auto freeFrame = [](AVFrame* f) { av_frame_free(&f); };
    auto freePacket = [](AVPacket* p) { av_packet_free(&p); };

    const AVCodec* vcodec = avcodec_find_encoder(VideoCodec(s.video));
    Check(vcodec != nullptr, "video encoder");
    std::unique_ptr<AVCodecContext, decltype(freeCodec)> vc(avcodec_alloc_context3(vcodec), freeCodec);
    vc->width = s.width;
    vc->height = s.height;
    // One tick is one picture, so the frame number serves directly as the timestamp below.
    vc->time_base = AVRational{1, s.fps};
    vc->framerate = AVRational{s.fps, 1};
    vc->pix_fmt = pixelFormat;
    vc->gop_size = 5;
    vc->bit_rate = 400000;
    vc->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    // Some containers keep the codec headers once in the file header instead of in the stream. The
    // encoder has to know this before it is opened.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) vc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(vc.get(), vcodec, nullptr) >= 0, "video encoder open");
    AVStream* vs = avformat_new_stream(out.get(), nullptr);
    Check(vs != nullptr, "video stream");
    // This is a request: avformat_write_header may choose another time base for the stream, which
    // is why drain rescales each packet.
    vs->time_base = vc->time_base;
    Check(avcodec_parameters_from_context(vs->codecpar, vc.get()) >= 0, "video parameters");

    // Stays null for a silent movie, and the code below tests it to decide whether there is sound
    // to write.
    std::unique_ptr<AVCodecContext, decltype(freeCodec)> ac(nullptr, freeCodec);
    AVStream* as = nullptr;
    if (s.audio != TMovieAudioCodec::None) {
        const AVCodec* acodec = avcodec_find_encoder(AudioCodec(s.audio));
        Check(acodec != nullptr, "audio encoder");
        ac.reset(avcodec_alloc_context3(acodec));
        ac->sample_fmt = sampleFormat;
        ac->sample_rate = s.rate;
        av_channel_layout_default(&ac->ch_layout, s.channels);
        ac->bit_rate = 128000;
        ac->time_base = AVRational{1, s.rate};
        Check(avcodec_open2(ac.get(), acodec, nullptr) >= 0, "audio encoder open");
        as = avformat_new_stream(out.get(), nullptr);
        Check(as != nullptr, "audio stream");
        as->time_base = ac->time_base;
        Check(avcodec_parameters_from_context(as->codecpar, ac.get()) >= 0, "audio parameters");
    }

    Check(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0, "file open");
    Check(avformat_write_header(out.get(), nullptr) >= 0, "header");

    std::unique_ptr<AVPacket, decltype(freePacket)> pkt(av_packet_alloc(), freePacket);
    auto drain = [&](AVCodecContext* c, AVStream* st) {
        // Ends when the encoder wants more input or, after a flush, has nothing left. One picture
        // sent may yield no packet yet, or several later.
        while (avcodec_receive_packet(c, pkt.get()) == 0) {
            av_packet_rescale_ts(pkt.get(), c->time_base, st->time_base);
            pkt->stream_index = st->index;
            // Takes over the packet's data and leaves it blank, so the same packet can receive the
            // next output.
            Check(av_interleaved_write_frame(out.get(), pkt.get()) >= 0, "packet");
        }
    };

    std::unique_ptr<AVFrame, decltype(freeFrame)> vf(av_frame_alloc(), freeFrame);
    vf->format = pixelFormat;
    vf->width = s.width;
    vf->height = s.height;
    Check(av_frame_get_buffer(vf.get(), 0) >= 0, "picture buffer");
    std::unique_ptr<AVFrame, decltype(freeFrame)> af(av_frame_alloc(), freeFrame);
    // PCM has no fixed frame size and reports 0, so 1024 samples are used; MP2 states its own
    // size.
    const int samplesPerFrame = ac ? (ac->frame_size > 0 ? ac->frame_size : 1024) : 0;
    if (ac) {
        af->format = sampleFormat;
        af->sample_rate = s.rate;
        af->nb_samples = samplesPerFrame;
        Check(av_channel_layout_copy(&af->ch_layout, &ac->ch_layout) >= 0, "channel layout");
        Check(av_frame_get_buffer(af.get(), 0) >= 0, "sound buffer");
    }
    // Computed in 64 bits and multiplied before dividing: 22050 Hz, 10 pictures at 5 per second
    // give 44100 samples. Sound is sent in whole frames, so with 1152 samples each, 38 frames or
    // 43776 samples are written and the tone ends slightly before the picture.
    const int64_t totalSamples = int64_t{s.rate} * s.frames / s.fps;
    int64_t samples = 0;
    for (int k = 0; k < s.frames; ++k) {
        // The encoder may still hold a reference to the previous picture; in that case this gives
        // the frame its own copy before it is overwritten.
        Check(av_frame_make_writable(vf.get()) >= 0, "picture writable");
        for (int y = 0; y < s.height; ++y)
            std::memset(vf->data[0] + y * vf->linesize[0], Grey(k), s.width);
        for (int y = 0; y < (s.height + 1) / 2; ++y) {
            // Each colour plane has half the width and height, rounded up, so a width of 321 needs
            // 161 bytes. The value 128 means no colour.
            std::memset(vf->data[1] + y * vf->linesize[1], 128, (s.width + 1) / 2);
            std::memset(vf->data[2] + y * vf->linesize[2], 128, (s.width + 1) / 2);
        }
        vf->pts = k;
        Check(avcodec_send_frame(vc.get(), vf.get()) >= 0, "picture");
        drain(vc.get(), vs);
        // The sound up to the end of this picture.
        while (ac && samples + samplesPerFrame <= totalSamples * (k + 1) / s.frames) {
            Check(av_frame_make_writable(af.get()) >= 0, "sound writable");
            // Samples of all channels are interleaved in the first plane, hence the index i *
            // channels + c.
            auto* d = reinterpret_cast<int16_t*>(af->data[0]);
            for (int i = 0; i < samplesPerFrame; ++i)
                for (int c = 0; c < s.channels; ++c)
                    d[i * s.channels + c] =
                        static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * (samples + i) / s.rate));
            // Counted in samples, matching the audio time base of 1/rate.
            af->pts = samples;
            samples += samplesPerFrame;
            Check(avcodec_send_frame(ac.get(), af.get()) >= 0, "sound");
            drain(ac.get(), as);
        }
    }
    // A null frame tells the encoder that no more input comes, which releases the pictures it was
    // still holding back.
    Check(avcodec_send_frame(vc.get(), nullptr) >= 0, "picture flush");
    drain(vc.get(), vs);
    if (ac) {
        Check(avcodec_send_frame(ac.get(), nullptr) >= 0, "sound flush");
        drain(ac.get(), as);
    }
    Check(av_write_trailer(out.get()) >= 0, "trailer");
}

} // namespace

int Grey(int k) {
    // Rises by 8 per frame from 16. Frame 29 gives 248, the last value that fits the byte written
    // for each pixel, so a movie should have at most 30 frames.
    return 16 + 8 * k;
}

// A failure after the file was opened can leave a partly written file at the path.
std::string WriteMovie(const std::string& path, const MovieSpec& s) {
    try {
        Write(path, s);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}
