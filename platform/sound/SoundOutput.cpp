#include "platform/sound/SoundOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
constexpr int kDeviceRate = 48000;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceBufferFrames = 1024;

SDL_AudioStream* converterOf(void* converter) { return static_cast<SDL_AudioStream*>(converter); }

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// SDL tries ALSA after the sound servers; on a machine without sound the
// ALSA library writes its own reasons to standard error, a dozen lines
// that SDL's one error says better. SDL loads the library itself at run
// time, so its handler is set the same way, when the library is there.
void quietAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (alsa == nullptr) alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&ignoreAlsaMessage);
    // The handle stays open: SDL's own opening and closing of the library
    // must not unload it while the handler is set.
}
}  // namespace

struct SoundOutput::Impl {
    SDL_AudioDeviceID device = 0;
    // Taken around a stream's opening and closing, outside `lock`, so
    // that the device runs only while it has streams (SDL takes its own
    // device lock to pause, and its callback holds that lock while it takes
    // `lock`: pausing under `lock` could deadlock).
    std::mutex control;
    std::mutex lock;
    std::vector<SoundStream*> streams;  // guarded by lock
    std::vector<float> scratch;         // the callback's, guarded by lock
    int startBytes = 0;
    int mostBytes = 0;

    static void callback(void* self, Uint8* out, int length) { static_cast<Impl*>(self)->mix(out, length); }
    void mix(Uint8* out, int length);
};

SoundStream::SoundStream(SoundOutput& output, int rate, int channels, void* converter)
    : output_(output), rate_(rate), channels_(channels), converter_(converter) {}

SoundStream::~SoundStream() { output_.removeStream(*this); }

void SoundStream::write(const float* samples, std::size_t frames) {
    if (samples == nullptr || frames == 0) return;
    const std::size_t bytes = frames * static_cast<std::size_t>(channels_) * sizeof(float);
    SoundOutput::Impl& impl = *output_.impl_;
    std::lock_guard guard(impl.lock);
    SDL_AudioStream* converter = converterOf(converter_);
    // Far more than the device has taken: the writer's clock runs ahead of
    // the device's, and what it queued goes rather than piling up.
    if (bytes > static_cast<std::size_t>(impl.mostBytes) || SDL_AudioStreamAvailable(converter) > impl.mostBytes) {
        SDL_AudioStreamClear(converter);
        playing_ = false;
        if (bytes > static_cast<std::size_t>(impl.mostBytes)) return;
    }
    SDL_AudioStreamPut(converter, samples, static_cast<int>(bytes));
}

void SoundOutput::Impl::mix(Uint8* out, int length) {
    std::memset(out, 0, static_cast<std::size_t>(length));
    float* sum = reinterpret_cast<float*>(out);
    const int count = length / static_cast<int>(sizeof(float));
    std::lock_guard guard(lock);
    scratch.resize(static_cast<std::size_t>(count));
    for (SoundStream* stream : streams) {
        SDL_AudioStream* converter = converterOf(stream->converter_);
        if (!stream->playing_) {
            if (SDL_AudioStreamAvailable(converter) < startBytes) continue;
            stream->playing_ = true;
        }
        const int got = SDL_AudioStreamGet(converter, scratch.data(), length);
        const int samples = std::max(got, 0) / static_cast<int>(sizeof(float));
        for (int i = 0; i < samples; ++i) sum[i] += scratch[static_cast<std::size_t>(i)];
        if (got < length) stream->playing_ = false;  // ran dry: wait to fill again
    }
    for (int i = 0; i < count; ++i) sum[i] = std::clamp(sum[i], -1.0f, 1.0f);
}

SoundOutput::SoundOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<SoundOutput> SoundOutput::open(std::string* error) {
    // As for the window: without a session bus SDL would start one by
    // forking this many-threaded process; sound needs none.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_F32SYS;
    want.channels = kDeviceChannels;
    want.samples = kDeviceBufferFrames;
    want.callback = &Impl::callback;
    want.userdata = impl.get();
    SDL_AudioSpec have{};
    impl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (impl->device == 0) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const int frameBytes = have.channels * static_cast<int>(sizeof(float));
    impl->startBytes = static_cast<int>(have.freq * kStreamStartSeconds) * frameBytes;
    impl->mostBytes = static_cast<int>(have.freq * kStreamMostSeconds) * frameBytes;
    std::unique_ptr<SoundOutput> output(new SoundOutput(std::move(impl)));
    output->rate_ = have.freq;
    output->channels_ = have.channels;
    const char* driver = SDL_GetCurrentAudioDriver();
    output->driver_ = driver ? driver : "";
    return output;  // paused until a stream opens
}

SoundOutput::~SoundOutput() {
    // Closing waits for a callback under way; the lock is not held here.
    SDL_CloseAudioDevice(impl_->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundOutput::running() const { return SDL_GetAudioDeviceStatus(impl_->device) == SDL_AUDIO_PLAYING; }

std::unique_ptr<SoundStream> SoundOutput::openStream(int rate, int channels, std::string* error) {
    SDL_AudioStream* converter = rate > 0 && channels > 0 && channels <= 8
                                     ? SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(channels), rate,
                                                          AUDIO_F32SYS, static_cast<Uint8>(channels_), rate_)
                                     : nullptr;
    if (converter == nullptr) {
        if (error) *error = rate > 0 && channels > 0 && channels <= 8 ? SDL_GetError() : "unsupported stream format";
        return nullptr;
    }
    std::unique_ptr<SoundStream> stream(new SoundStream(*this, rate, channels, converter));
    std::lock_guard control(impl_->control);
    {
        std::lock_guard guard(impl_->lock);
        impl_->streams.push_back(stream.get());
    }
    SDL_PauseAudioDevice(impl_->device, 0);
    return stream;
}

void SoundOutput::removeStream(SoundStream& stream) {
    std::lock_guard control(impl_->control);
    bool none = false;
    {
        std::lock_guard guard(impl_->lock);
        impl_->streams.erase(std::remove(impl_->streams.begin(), impl_->streams.end(), &stream), impl_->streams.end());
        SDL_FreeAudioStream(converterOf(stream.converter_));
        none = impl_->streams.empty();
    }
    // Nothing to play: the device stops calling back (no idle cost, and a
    // sound server is not kept busy with silence).
    if (none) SDL_PauseAudioDevice(impl_->device, 1);
}
