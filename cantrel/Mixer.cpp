#include "cantrel/Mixer.h"

#include "cantrel/MidiScan.h"
#include "cantrel/WaveScan.h"

#include <SDL.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace cantrel {

namespace {

constexpr size_t MaxWaveFileBytes = size_t{256} << 20;
constexpr size_t MaxMidiFileBytes = size_t{16} << 20;
// Mixing works in blocks of a device buffer: the synthesizer renders a long block for about a tenth less
// than the same frames in short ones (its timing stays per 64 frames), and nothing else can act within one
// audio callback, which renders under the lock; fades act per frame.
constexpr int BlockFrames = 1024;
// Source frames handed to a resampler at a time; small, so a tempo change drops little.
constexpr size_t FeedFrames = 512;
constexpr int FrameBytes = TMixer::Channels * static_cast<int>(sizeof(float));
// Keeps a lone General MIDI piece well below full scale.
constexpr double SynthGain = 0.5;
constexpr int Polyphony = 64;

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The game hands over full paths; a name without a folder must not be opened relative to the
// current folder.
bool IsOpenablePath(const std::string& path) {
    return path.find('/') != std::string::npos;
}

bool ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
    out.clear();
    if (!IsOpenablePath(path)) return false;
    // O_NONBLOCK so that a FIFO does not hang the open; only regular files are read.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<uint64_t>(st.st_size) > limit) {
        close(fd);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = read(fd, out.data() + got, out.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

bool HasRiffHeader(const std::vector<uint8_t>& b) {
    return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0;
}

struct TWaveData {
    SDL_AudioFormat format = 0;
    uint8_t channels = 0;
    int freq = 0;
    size_t frameBytes = 0;
    std::vector<uint8_t> bytes;
};

using TWavePtr = std::shared_ptr<const TWaveData>;

TWavePtr DecodeWave(const std::vector<uint8_t>& file) {
    // The loader allocates what the chunk sizes claim before it reads.
    if (!HasRiffHeader(file) || file.size() > static_cast<size_t>(INT32_MAX) || !WaveChunksFit(file))
        return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    if (!rw) return nullptr;
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return nullptr;
    auto w = std::make_shared<TWaveData>();
    w->format = spec.format;
    w->channels = spec.channels;
    w->freq = spec.freq;
    w->frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (w->frameBytes > 0 && spec.freq > 0) w->bytes.assign(buf, buf + (len - len % w->frameBytes));
    SDL_FreeWAV(buf);
    if (w->bytes.empty()) return nullptr;
    return w;
}

TWavePtr LoadWave(const std::string& path) {
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, MaxWaveFileBytes, file)) return nullptr;
    return DecodeWave(file);
}

struct TStreamDeleter {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

// One wave playing through a resampler; the tempo scales the rate the source is taken to have.
struct TVoice {
    TWavePtr wave;
    std::unique_ptr<SDL_AudioStream, TStreamDeleter> stream;
    size_t pos = 0;
    bool loop = false;
    bool flushed = false;
    bool finished = false;
    bool wrapped = false;
    float gainL = 1, gainR = 1;

    bool Start(int tempo) {
        flushed = false;
        finished = false;
        int rate = static_cast<int>(static_cast<int64_t>(wave->freq) * tempo / 100);
        stream.reset(SDL_NewAudioStream(wave->format, wave->channels, std::max(rate, 1), AUDIO_F32SYS,
                                        TMixer::Channels, TMixer::SampleRate));
        return stream != nullptr;
    }

    // Fills frames of dst (interleaved stereo) and zero-fills what the wave cannot give.
    void Pull(float* dst, int frames) {
        const int want = frames * FrameBytes;
        int got = 0;
        if (stream && !finished) {
            const auto& b = wave->bytes;
            while (!flushed && SDL_AudioStreamAvailable(stream.get()) < want) {
                size_t chunk = std::min(b.size() - pos, FeedFrames * wave->frameBytes);
                if (SDL_AudioStreamPut(stream.get(), b.data() + pos, static_cast<int>(chunk)) != 0) {
                    finished = true;
                    break;
                }
                pos += chunk;
                if (pos >= b.size()) {
                    if (loop) {
                        pos = 0;
                        wrapped = true;
                    } else {
                        SDL_AudioStreamFlush(stream.get());
                        flushed = true;
                    }
                }
            }
            got = std::max(SDL_AudioStreamGet(stream.get(), dst, want), 0);
            if (got < want && flushed) finished = true;
        }
        std::memset(reinterpret_cast<uint8_t*>(dst) + got, 0, static_cast<size_t>(want - got));
    }
};

void SilenceFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

struct TSynth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;

    ~TSynth() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }

    bool Init(const std::string& soundFont) {
        SilenceFluidLog();
        settings = new_fluid_settings();
        if (!settings) return false;
        fluid_settings_setnum(settings, "synth.sample-rate", TMixer::SampleRate);
        fluid_settings_setnum(settings, "synth.gain", SynthGain);
        fluid_settings_setint(settings, "synth.cpu-cores", 1);
        // Game pieces rarely hold more than a few dozen notes; the cap bounds the audio thread's work.
        fluid_settings_setint(settings, "synth.polyphony", Polyphony);
        // The player runs on the synthesizer's own sample count, so it advances only as we render.
        fluid_settings_setstr(settings, "player.timing-source", "sample");
        synth = new_fluid_synth(settings);
        if (!synth) return false;
        // Linear interpolation: measurably cheaper than the fourth-order default.
        fluid_synth_set_interp_method(synth, -1, FLUID_INTERP_LINEAR);
        return fluid_synth_sfload(synth, soundFont.c_str(), 1) != FLUID_FAILED;
    }
};

struct TPlayerDeleter {
    void operator()(fluid_player_t* p) const {
        fluid_player_stop(p);
        delete_fluid_player(p);
    }
};

enum class EMusic { None, Midi, Wave };

} // namespace

struct TMixer::TState {
    mutable std::mutex lock;
    bool created = false;
    // Created without a device: rendered by hand.
    bool offline = false;
    bool sdlAudio = false;
    SDL_AudioDeviceID device = 0;

    // The SoundFont is loaded on the first MIDI piece, on a thread of its own; the piece waits.
    std::unique_ptr<TSynth> synth;
    bool midiOn = false;
    std::string soundFont;
    std::thread loader;
    bool loading = false;
    bool loadFailed = false;
    std::condition_variable loaded;
    bool waveOn = false;

    EMusic music = EMusic::None;
    std::unique_ptr<fluid_player_t, TPlayerDeleter> player;
    TVoice waveMusic;
    int volume = 100, tempo = 100, balance = 50;
    double fade = 1, fadeStep = 0;
    // Frames until the fade is done: it ends on its last frame however its steps round.
    int64_t fadeFrames = 0;
    bool fadingOut = false;
    bool looping = false;
    std::vector<uint8_t> midiBytes;
    int64_t midiFrames = 0;
    int lastTick = 0;
    bool midiMoved = false;

    std::vector<TVoice> voices;
    struct TReserved {
        TWavePtr wave;
        int count = 0;
    };
    std::unordered_map<std::string, TReserved> reserved;

    std::vector<float> scratch = std::vector<float>(BlockFrames * Channels);

    // The player loops by itself, at once at the piece's end. It must never be given a piece that
    // lasts no time: its loop would then never return.
    bool StartPlayer() {
        player.reset();
        midiFrames = 0;
        lastTick = 0;
        midiMoved = false;
        // The effect units run only for a piece that sends anything to them.
        const TMidiEffects effects = MidiEffectSends(midiBytes);
        fluid_synth_reverb_on(synth->synth, -1, effects.reverb);
        fluid_synth_chorus_on(synth->synth, -1, effects.chorus);
        player.reset(new_fluid_player(synth->synth));
        fluid_player_t* p = player.get();
        return p && fluid_player_set_loop(p, -1) == FLUID_OK &&
               fluid_player_add_mem(p, midiBytes.data(), midiBytes.size()) == FLUID_OK &&
               fluid_player_set_tempo(p, FLUID_PLAYER_TEMPO_INTERNAL, tempo / 100.0) == FLUID_OK &&
               fluid_player_play(p) == FLUID_OK;
    }

    // A MIDI piece can be played, now or once the SoundFont is in.
    bool MidiPossible() const {
        return synth || (midiOn && !loadFailed && !soundFont.empty() && (offline || device != 0));
    }

    void StartLoaderLocked() {
        if (synth || loading) return;
        // A finished loader has left the lock for good: joining it here cannot wait on us.
        if (loader.joinable()) loader.join();
        loading = true;
        loader = std::thread([this, font = soundFont] { LoadSynth(font); });
    }

    void LoadSynth(const std::string& font) {
        auto fresh = std::make_unique<TSynth>();
        const bool ok = fresh->Init(font);
        std::unique_lock g(lock);
        loading = false;
        if (ok && midiOn && created) {
            synth = std::move(fresh);
            // The piece asked for meanwhile starts now.
            if (music == EMusic::Midi && !player && !StartPlayer()) StopMusicLocked();
        } else {
            if (!ok) loadFailed = true;
            if (music == EMusic::Midi && !player) StopMusicLocked();
        }
        loaded.notify_all();
        g.unlock();
        // The unused synthesizer goes outside the lock.
        fresh.reset();
    }

    // Waits for a load under way to end; never called with the lock held.
    void JoinLoader() {
        std::thread t;
        {
            std::lock_guard g(lock);
            t = std::move(loader);
        }
        if (t.joinable()) t.join();
    }

    void StopMusicLocked() {
        player.reset();
        midiBytes.clear();
        if (synth && music == EMusic::Midi) fluid_synth_all_sounds_off(synth->synth, -1);
        waveMusic = TVoice{};
        music = EMusic::None;
        fadingOut = false;
        fade = 1;
        fadeStep = 0;
        fadeFrames = 0;
    }

    void RenderBlock(float* out, int frames);
};

TMixer::TMixer() : s_(std::make_unique<TState>()) {}

TMixer::~TMixer() {
    Release();
}

namespace {

void AudioCallback(void* user, Uint8* stream, int len) {
    // Nothing may escape into SDL's thread; a failure plays silence.
    try {
        static_cast<TMixer*>(user)->Render(reinterpret_cast<float*>(stream), len / FrameBytes);
    } catch (...) {
        std::memset(stream, 0, static_cast<size_t>(len));
    }
}

} // namespace

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its own complaints to stderr when there is no sound card; SDL tries it quietly
// otherwise. The handle stays open so that the setting lasts while SDL has the library.
void QuietAlsa() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa) return;
        using THandler = void (*)(const char*, int, const char*, int, const char*, ...);
        using TSetHandler = int (*)(THandler);
        auto set = reinterpret_cast<TSetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set) set(&IgnoreAlsaError);
    });
}

// The one line a player without an audio device shows.
void SoundOff(const char* why) {
    std::fprintf(stderr, "cantrel: no audio device (%s); sound is off\n", why && *why ? why : "unknown");
    std::fflush(stderr);
}

// SDL logs its own notes while audio starts (the disk driver's warnings among them); the result
// tells what matters.
struct TQuietAudioLog {
    SDL_LogPriority saved = SDL_LogGetPriority(SDL_LOG_CATEGORY_AUDIO);
    TQuietAudioLog() { SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES); }
    ~TQuietAudioLog() { SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, saved); }
};

} // namespace

bool TMixer::Create(bool openDevice) {
    std::unique_lock g(s_->lock);
    if (s_->created) return !openDevice || s_->device != 0;
    s_->created = true;
    s_->offline = !openDevice;
    if (!openDevice) return true;
    QuietAlsa();
    const TQuietAudioLog quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SoundOff(SDL_GetError());
        return false;
    }
    s_->sdlAudio = true;
    SDL_AudioSpec want{}, have{};
    want.freq = SampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = Channels;
    want.samples = 1024;
    want.callback = &AudioCallback;
    want.userdata = this;
    g.unlock();
    // SDL converts to whatever the device really takes.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        SoundOff(SDL_GetError());
        return false;
    }
    g.lock();
    s_->device = dev;
    g.unlock();
    SDL_PauseAudioDevice(dev, 0);
    return true;
}

bool TMixer::IsCreated() const {
    std::lock_guard g(s_->lock);
    return s_->created;
}

void TMixer::Release() {
    {
        std::lock_guard g(s_->lock);
        s_->midiOn = false;
    }
    s_->JoinLoader();
    SDL_AudioDeviceID dev;
    bool sdlAudio;
    {
        std::lock_guard g(s_->lock);
        dev = std::exchange(s_->device, 0);
        sdlAudio = std::exchange(s_->sdlAudio, false);
    }
    // Closing waits for the callback, which takes the lock: never close while holding it.
    if (dev) SDL_CloseAudioDevice(dev);
    if (sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::unique_ptr<TSynth> synth;
    {
        std::lock_guard g(s_->lock);
        s_->StopMusicLocked();
        s_->voices.clear();
        s_->reserved.clear();
        s_->waveOn = false;
        s_->looping = false;
        s_->created = false;
        s_->offline = false;
        s_->loadFailed = false;
        synth = std::move(s_->synth);
    }
}

std::string TMixer::FindSoundFont() {
    if (const char* env = std::getenv("CANTREL_SOUNDFONT"); env && *env) return env;
    static const char* const Known[] = {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/soundfonts/default.sf2",
        "/usr/share/soundfonts/FluidR3_GM.sf2",
    };
    for (const char* p : Known)
        if (access(p, R_OK) == 0) return p;
    return {};
}

bool TMixer::InitMidi() {
    std::string font = FindSoundFont();
    std::lock_guard g(s_->lock);
    if (s_->synth) return true;
    if (font.empty()) return false;
    // Nothing is loaded yet: a game without MIDI never pays for the SoundFont.
    s_->midiOn = true;
    s_->soundFont = std::move(font);
    s_->loadFailed = false;
    return true;
}

void TMixer::TermMidi() {
    {
        std::lock_guard g(s_->lock);
        s_->midiOn = false;
    }
    s_->JoinLoader();
    std::unique_ptr<TSynth> old;
    std::lock_guard g(s_->lock);
    if (s_->music == EMusic::Midi) s_->StopMusicLocked();
    old = std::move(s_->synth);
}

bool TMixer::WaitForSoundFont() {
    std::unique_lock g(s_->lock);
    s_->loaded.wait(g, [this] { return !s_->loading; });
    return s_->synth != nullptr;
}

bool TMixer::SoundFontLoaded() const {
    std::lock_guard g(s_->lock);
    return s_->synth != nullptr;
}

bool TMixer::InitWave() {
    std::lock_guard g(s_->lock);
    s_->waveOn = true;
    return true;
}

void TMixer::TermWave() {
    std::lock_guard g(s_->lock);
    if (s_->music == EMusic::Wave) s_->StopMusicLocked();
    s_->voices.clear();
    s_->reserved.clear();
    s_->waveOn = false;
}

bool TMixer::PlayMusic(const std::string& path) {
    std::vector<uint8_t> file;
    bool read = ReadWholeFile(path, MaxWaveFileBytes, file);
    TWavePtr wave;
    // A piece that lasts no time cannot loop and is not played.
    bool midi = read && file.size() <= MaxMidiFileBytes && MidiLengthInTicks(file) > 0;
    if (read && !midi) wave = DecodeWave(file);

    std::lock_guard g(s_->lock);
    auto& s = *s_;
    s.StopMusicLocked();
    s.looping = false;
    if (midi && s.MidiPossible()) {
        s.midiBytes = std::move(file);
        s.music = EMusic::Midi;
        if (!s.synth) {
            s.StartLoaderLocked();
            return true;
        }
        if (!s.StartPlayer()) {
            s.StopMusicLocked();
            return false;
        }
        return true;
    }
    if (wave && s.waveOn) {
        s.waveMusic.wave = wave;
        s.waveMusic.loop = true;
        if (!s.waveMusic.Start(s.tempo)) {
            s.StopMusicLocked();
            return false;
        }
        s.music = EMusic::Wave;
        return true;
    }
    return false;
}

void TMixer::StopMusic() {
    std::lock_guard g(s_->lock);
    s_->StopMusicLocked();
}

namespace {
int64_t FadeFrames(int32_t milliseconds) {
    return std::max<int64_t>(1, int64_t{milliseconds} * TMixer::SampleRate / 1000);
}
} // namespace

void TMixer::FadeInMusic(int32_t milliseconds) {
    std::lock_guard g(s_->lock);
    auto& s = *s_;
    if (s.music == EMusic::None || s.fadingOut) return;
    if (milliseconds <= 0) {
        s.fade = 1;
        s.fadeStep = 0;
        return;
    }
    s.fade = 0;
    s.fadeStep = 1000.0 / (static_cast<double>(milliseconds) * SampleRate);
    s.fadeFrames = FadeFrames(milliseconds);
}

void TMixer::FadeOutMusic(int32_t milliseconds) {
    std::lock_guard g(s_->lock);
    auto& s = *s_;
    if (s.music == EMusic::None) return;
    if (milliseconds <= 0) {
        s.StopMusicLocked();
        return;
    }
    s.fadingOut = true;
    s.fadeStep = -s.fade * 1000.0 / (static_cast<double>(milliseconds) * SampleRate);
    s.fadeFrames = FadeFrames(milliseconds);
    if (s.fadeStep == 0) s.StopMusicLocked();
}

void TMixer::SetMusicVolume(int32_t percent) {
    std::lock_guard g(s_->lock);
    s_->volume = Clamp(percent, 0, 100);
}

void TMixer::SetMusicSpeed(int32_t percent) {
    std::lock_guard g(s_->lock);
    auto& s = *s_;
    int tempo = Clamp(percent, 10, 1000);
    if (tempo == s.tempo) return;
    s.tempo = tempo;
    if (s.player) fluid_player_set_tempo(s.player.get(), FLUID_PLAYER_TEMPO_INTERNAL, tempo / 100.0);
    // A resampler has a fixed rate; the wave goes on from where it was fed to.
    if (s.music == EMusic::Wave && !s.waveMusic.Start(tempo)) s.StopMusicLocked();
}

void TMixer::SetMusicPanpot(int32_t balance) {
    std::lock_guard g(s_->lock);
    s_->balance = Clamp(balance, 0, 100);
}

bool TMixer::MusicPlaying() const {
    std::lock_guard g(s_->lock);
    return s_->music != EMusic::None;
}

bool TMixer::MusicLooping() const {
    std::lock_guard g(s_->lock);
    return s_->looping;
}

int32_t TMixer::MidiTick() const {
    std::lock_guard g(s_->lock);
    return s_->player ? fluid_player_get_current_tick(s_->player.get()) : 0;
}

bool TMixer::PlaySound(const std::string& path, int32_t volume, int32_t tempo, int32_t balance) {
    TWavePtr wave;
    {
        std::lock_guard g(s_->lock);
        if (!s_->waveOn) return false;
        auto it = s_->reserved.find(path);
        if (it != s_->reserved.end()) wave = it->second.wave;
    }
    if (!wave) wave = LoadWave(path);
    if (!wave) return false;
    TVoice v;
    v.wave = std::move(wave);
    float l, r;
    BalanceGains(balance, l, r);
    float gain = static_cast<float>(Clamp(volume, 0, 100)) / 100.0f;
    v.gainL = gain * l;
    v.gainR = gain * r;
    if (!v.Start(Clamp(tempo, 10, 1000))) return false;
    std::lock_guard g(s_->lock);
    if (!s_->waveOn) return false;
    if (static_cast<int>(s_->voices.size()) >= MaxVoices) s_->voices.erase(s_->voices.begin());
    s_->voices.push_back(std::move(v));
    return true;
}

void TMixer::StopSound() {
    std::lock_guard g(s_->lock);
    s_->voices.clear();
}

int TMixer::ActiveVoices() const {
    std::lock_guard g(s_->lock);
    return static_cast<int>(s_->voices.size());
}

bool TMixer::ReserveSound(const std::string& path) {
    {
        std::lock_guard g(s_->lock);
        auto it = s_->reserved.find(path);
        if (it != s_->reserved.end()) {
            ++it->second.count;
            return true;
        }
    }
    TWavePtr wave = LoadWave(path);
    if (!wave) return false;
    std::lock_guard g(s_->lock);
    auto& entry = s_->reserved[path];
    if (!entry.wave) entry.wave = std::move(wave);
    ++entry.count;
    return true;
}

void TMixer::CancelSound(const std::string& path) {
    std::lock_guard g(s_->lock);
    auto it = s_->reserved.find(path);
    if (it != s_->reserved.end() && --it->second.count <= 0) s_->reserved.erase(it);
}

bool TMixer::IsReserved(const std::string& path) const {
    std::lock_guard g(s_->lock);
    return s_->reserved.count(path) != 0;
}

void TMixer::Render(float* out, int frames) {
    std::lock_guard g(s_->lock);
    while (frames > 0) {
        int n = std::min(frames, BlockFrames);
        s_->RenderBlock(out, n);
        out += n * Channels;
        frames -= n;
    }
}

void TMixer::TState::RenderBlock(float* out, int frames) {
    const size_t samples = static_cast<size_t>(frames) * Channels;
    std::fill(out, out + samples, 0.0f);
    float* tmp = scratch.data();

    if (music != EMusic::None) {
        bool have = false;
        if (music == EMusic::Midi && player && synth) {
            fluid_synth_write_float(synth->synth, frames, tmp, 0, 2, tmp, 1, 2);
            have = true;
            midiFrames += frames;
            const int tick = fluid_player_get_current_tick(player.get());
            // The tick falls back when the player has started the piece over.
            if (tick < lastTick) looping = true;
            lastTick = tick;
            if (tick > 0) midiMoved = true;
            // A file the player could not read either ends or never moves on.
            if (fluid_player_get_status(player.get()) == FLUID_PLAYER_DONE ||
                (!midiMoved && midiFrames > 2 * SampleRate))
                StopMusicLocked();
        } else if (music == EMusic::Wave) {
            waveMusic.Pull(tmp, frames);
            if (waveMusic.wrapped) looping = true;
            have = true;
            if (waveMusic.finished) StopMusicLocked();
        }
        if (have) {
            float l, r;
            BalanceGains(balance, l, r);
            const float vol = static_cast<float>(volume) / 100.0f;
            for (int i = 0; i < frames; ++i) {
                if (fadeStep != 0) {
                    fade = --fadeFrames <= 0 ? (fadeStep > 0 ? 1.0 : 0.0)
                                             : std::clamp(fade + fadeStep, 0.0, 1.0);
                    if (fade == 0.0 || fade == 1.0) fadeStep = 0;
                }
                const float gv = vol * static_cast<float>(fade);
                out[2 * i] += tmp[2 * i] * gv * l;
                out[2 * i + 1] += tmp[2 * i + 1] * gv * r;
            }
            if (fadingOut && fade <= 0.0) StopMusicLocked();
        }
    }

    for (auto& v : voices) {
        v.Pull(tmp, frames);
        for (int i = 0; i < frames; ++i) {
            out[2 * i] += tmp[2 * i] * v.gainL;
            out[2 * i + 1] += tmp[2 * i + 1] * v.gainR;
        }
    }
    voices.erase(std::remove_if(voices.begin(), voices.end(), [](const TVoice& v) { return v.finished; }),
                 voices.end());

    for (size_t i = 0; i < samples; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

bool TMixer::IsValidMidi(const std::string& path) {
    std::vector<uint8_t> file;
    return ReadWholeFile(path, MaxMidiFileBytes, file) && MidiLengthInTicks(file) > 0;
}

bool TMixer::IsValidWave(const std::string& path) {
    return LoadWave(path) != nullptr;
}

void BalanceGains(int32_t balance, float& left, float& right) {
    // A balance law: the centre keeps both sides at full gain and a side fades out toward the other.
    int b = Clamp(balance, 0, 100);
    left = b <= 50 ? 1.0f : static_cast<float>(100 - b) / 50.0f;
    right = b >= 50 ? 1.0f : static_cast<float>(b) / 50.0f;
}

} // namespace cantrel
