// The audio output: one PortAudio stream (default output, stereo, 16 bit,
// 44100 Hz) whose callback pulls mixed frames from the mixer.
#ifndef TOVIC_AUDIO_DRIVER_PA_H
#define TOVIC_AUDIO_DRIVER_PA_H

#include <portaudio.h>

const int AUDIO_SAMPLE_RATE = 44100;
const int AUDIO_CHANNELS = 2;
const unsigned long AUDIO_FRAMES_PER_BUFFER = 1024;

// Opens and starts the output; 1 on success, 0 otherwise (also while a
// start is pending or the output already runs).
int start_audio();
// Stops and closes the output and frees every source; 0 when it was off.
int stop_audio();
// Stops and closes the stream; 0 when both succeeded.
int release_audio();

int patestCallback(const void* input, void* output, unsigned long frame_count,
                   const PaStreamCallbackTimeInfo* time_info, PaStreamCallbackFlags status_flags,
                   void* user_data);

#endif
