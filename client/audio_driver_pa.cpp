#include "audio_driver_pa.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include "voro_audio_base.h"

namespace {

PaStream* audio_stream = nullptr;

// Without a sound card, ALSA and JACK print dozens of lines to standard
// error each time PortAudio looks for devices; nobody is shown failures of
// the sound output, so their messages go nowhere either.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
void quiet_jack(const char*) {}

void silence_host_apis() {
    static bool done = false;
    if (done)
        return;
    done = true;
    snd_lib_error_set_handler(quiet_alsa);
    jack_set_error_function(quiet_jack);
    jack_set_info_function(quiet_jack);
}

// The common failure exit. The texts name the failing step; nobody is shown
// them, the sound switch just goes off.
int audio_fail(const char* where, const char* what, int error) {
    (void)where;
    (void)what;
    (void)error;
    Pa_Terminate();
    return 0;
}

int start_audio_internal() {
    silence_host_apis();
    PaError error = Pa_Initialize();
    if (error != paNoError)
        return audio_fail("start_audio_internal", "unable to initialize", error);
    PaStreamParameters output;
    output.device = Pa_GetDefaultOutputDevice();
    if (output.device == paNoDevice)
        return audio_fail("start_audio_internal", "no device available", output.device);
    const PaDeviceInfo* info = Pa_GetDeviceInfo(output.device);
    if (!info)
        return audio_fail("start_audio_internal", "bad device index?", output.device);
    output.channelCount = AUDIO_CHANNELS;
    output.sampleFormat = paInt16;
    output.suggestedLatency = info->defaultLowOutputLatency;
    output.hostApiSpecificStreamInfo = nullptr;
    error = Pa_OpenStream(&audio_stream, nullptr, &output, double(AUDIO_SAMPLE_RATE), AUDIO_FRAMES_PER_BUFFER,
                          paClipOff, patestCallback, nullptr);
    if (error != paNoError)
        return audio_fail("start_audio_internal", "unable to open stream", error);
    error = Pa_StartStream(audio_stream);
    if (error != paNoError) {
        Pa_CloseStream(audio_stream);
        return audio_fail("start_audio_internal", "unable to start stream", error);
    }
    return 1;
}

}  // namespace

int start_audio() {
    if (voro_audio_object::global_audio_starting || voro_audio_object::global_audio_enabled)
        return 0;
    voro_audio_object::clear_queues();
    voro_audio_object::global_audio_enabled = 1;
    // Set before the stream starts: its first callback clears it.
    voro_audio_object::global_audio_starting = 1;
    if (start_audio_internal())
        return 1;
    voro_audio_object::global_audio_starting = 0;
    voro_audio_object::global_audio_enabled = 0;
    audio_stream = nullptr;
    return 0;
}

int stop_audio() {
    if (!voro_audio_object::global_audio_enabled)
        return 0;
    voro_audio_object::global_audio_enabled = 0;
    release_audio();
    voro_audio_object::clear_queues();
    return 1;
}

// Every successful start initialised PortAudio once; a clean close
// terminates it once too, so that starting and stopping keeps no host
// API (and its device connection) alive in between.
int release_audio() {
    if (!audio_stream)
        return audio_fail("release_audio", "stream not yet allocated?", 0);
    PaError error = Pa_StopStream(audio_stream);
    if (error != paNoError) {
        audio_stream = nullptr;
        return audio_fail("release_audio", "unable to stop stream", error);
    }
    error = Pa_CloseStream(audio_stream);
    audio_stream = nullptr;
    if (error != paNoError)
        return audio_fail("release_audio", "unable to close stream", error);
    Pa_Terminate();
    return 0;
}

int patestCallback(const void*, void* output, unsigned long frame_count, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags, void*) {
    short* out = static_cast<short*>(output);
    for (unsigned long i = 0; i < frame_count; i++) {
        voro_audio_object::fetch_channel_data(&out[0], &out[1]);
        out += AUDIO_CHANNELS;
    }
    voro_audio_object::global_audio_starting = 0;
    return voro_audio_object::global_audio_enabled ? paContinue : paComplete;
}
