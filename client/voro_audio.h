// The sound sources: two synthesised effects and two playouts of decoded
// samples. Each hands itself to the mixer in its constructor.
#ifndef TOVIC_VORO_AUDIO_H
#define TOVIC_VORO_AUDIO_H

#include <cstdint>

#include "voro_audio_base.h"

// The click of an image button: filtered noise fading out over 352 samples,
// the same on every run.
class voro_audio_noise_tick : public voro_audio_object {
public:
    static const int32_t LENGTH = 352;

    voro_audio_noise_tick();
    ~voro_audio_noise_tick() override {}
    int fetch_data(short* left, short* right) override;

    int32_t remaining;
    int32_t total;
    int32_t filter;
    int32_t seed;
};

// The bump of a failed move: a triangle wave of about 100 Hz for 661
// samples.
class voro_audio_wall_bump : public voro_audio_object {
public:
    static const int32_t LENGTH = 661;

    voro_audio_wall_bump();
    ~voro_audio_wall_bump() override {}
    int fetch_data(short* left, short* right) override;

    int32_t remaining;
    int32_t total;
    int32_t amplitude;
    int32_t step;
    int16_t value;
};

// Plays 16-bit samples in the machine's byte order from memory it does not
// own; the memory stays valid while the playout reads it.
class voro_audio_playout_mono_memory : public voro_audio_object {
public:
    voro_audio_playout_mono_memory(const unsigned char* data, long size);
    ~voro_audio_playout_mono_memory() override {}
    int fetch_data(short* left, short* right) override;

    long position;
    const unsigned char* data;
    long size;
};

// As the mono playout, with the samples interleaved left, right.
class voro_audio_playout_stereo_memory : public voro_audio_object {
public:
    voro_audio_playout_stereo_memory(const unsigned char* data, long size);
    ~voro_audio_playout_stereo_memory() override {}
    int fetch_data(short* left, short* right) override;

    long position;
    const unsigned char* data;
    long size;
};

#endif
