// AudioOutput on the desktop: an SDL2 audio device.
#include "platform/audio_output.h"

#include <SDL.h>

namespace player {

struct AudioOutput::Native {
    SDL_AudioDeviceID device = 0;  // 0 = closed
    bool audioStarted = false;     // SDL's audio system was started by open()
    int bufferFrames = 0;
    Fill fill = nullptr;
    void* user = nullptr;

    static void callback(void* self, Uint8* stream, int length) {
        Native* native = static_cast<Native*>(self);
        // SDL's buffer is allocated for the device's sample format, int16 stereo here.
        native->fill(native->user, reinterpret_cast<int16_t*>(stream), length / 4);
    }
};

AudioOutput::AudioOutput() : native_(std::make_unique<Native>()) {}

AudioOutput::~AudioOutput() { close(); }

bool AudioOutput::open(int rate, int bufferFrames, Fill fill, void* user, std::string* error) {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error != nullptr) *error = SDL_GetError();
        return false;
    }
    native_->audioStarted = true;
    native_->fill = fill;
    native_->user = user;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames);
    want.callback = &Native::callback;
    want.userdata = native_.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the rate and the
    // buffer size hold.
    native_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (native_->device == 0) {
        if (error != nullptr) *error = SDL_GetError();
        close();
        return false;
    }
    native_->bufferFrames = have.samples;
    return true;
}

void AudioOutput::close() {
    if (native_->device != 0) SDL_CloseAudioDevice(native_->device);  // waits for a callback under way
    native_->device = 0;
    native_->bufferFrames = 0;
    if (native_->audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    native_->audioStarted = false;
}

bool AudioOutput::isOpen() const { return native_->device != 0; }

int AudioOutput::bufferFrames() const { return native_->bufferFrames; }

void AudioOutput::setPaused(bool paused) {
    if (native_->device != 0) SDL_PauseAudioDevice(native_->device, paused ? 1 : 0);
}

void AudioOutput::lock() {
    if (native_->device != 0) SDL_LockAudioDevice(native_->device);
}

void AudioOutput::unlock() {
    if (native_->device != 0) SDL_UnlockAudioDevice(native_->device);
}

}  // namespace player
