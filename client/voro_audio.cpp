/*
 * Generates the samples of two synthesised effects and reads those of two memory playouts. Each
 * constructor links its object into the mixer as its last step, once the fields are set, because
 * the audio thread may call fetch_data from that moment on. After that fetch_data alone advances
 * the counters or the position.
 */
#include "voro_audio.h"

#include <cstring>

namespace {

const int32_t TICK_FULL_GAIN = 2048;
const uint32_t TICK_SEED = 689052;
const int32_t BUMP_AMPLITUDE = 8192;
const int32_t BUMP_STEP = 74;

// One sample at a byte offset; memcpy because the offset need not be
// aligned.
inline short sample_at(const unsigned char* data, long position) {
    short s;
    memcpy(&s, data + position, sizeof s);
    return s;
}

}  // namespace

voro_audio_noise_tick::voro_audio_noise_tick()
    : remaining(LENGTH), total(LENGTH), filter(0), seed(int32_t(TICK_SEED)) {
    add_global(this);
}

int voro_audio_noise_tick::fetch_data(short* left, short* right) {
    // The gain falls in a straight line: 2048 with 352 samples left, 1024 with 176, 5 for the last
    // one.
    int32_t gain = remaining * TICK_FULL_GAIN / total;
    // The generator wraps at 32 bits: computed unsigned, where that is defined.
    seed = int32_t(uint32_t(seed) * 1103515245u + 12345u);
    int32_t noise = (seed & 4095) - 2048;
    // A leaky sum that loses a sixteenth of itself per sample. An input of at most 2048 * 2048
    // holds it near 67108864, so it fits 32 bits and the division by 4096 stays within 16384.
    filter = filter - (filter >> 4) + noise * gain;
    short out = short(filter / 4096);
    *left = out;
    *right = out;
    remaining--;
    return remaining > 0;
}

voro_audio_wall_bump::voro_audio_wall_bump()
    : remaining(LENGTH), total(LENGTH), amplitude(BUMP_AMPLITUDE), step(BUMP_STEP), value(0) {
    add_global(this);
}

int voro_audio_wall_bump::fetch_data(short* left, short* right) {
    // The turn comes after the limit is crossed: 111 steps of 74 reach 8214, and the next sample
    // is 8140.
    value = int16_t(value + step);
    if (value >= amplitude)
        step = -step;
    if (value <= -amplitude)
        step = -step;
    *left = value;
    *right = value;
    remaining--;
    return remaining > 0;
}

voro_audio_playout_mono_memory::voro_audio_playout_mono_memory(const unsigned char* data, long size)
    : position(0), data(data), size(size) {
    add_global(this);
}

int voro_audio_playout_mono_memory::fetch_data(short* left, short* right) {
    // A sample needs two whole bytes: of 5 bytes, those at 0 and 2 play and the odd last one is
    // left out.
    if (!data || position + 1 >= size)
        return 0;
    short s = sample_at(data, position);
    *left = s;
    *right = s;
    position += 2;
    return 1;
}

voro_audio_playout_stereo_memory::voro_audio_playout_stereo_memory(const unsigned char* data, long size)
    : position(0), data(data), size(size) {
    add_global(this);
}

int voro_audio_playout_stereo_memory::fetch_data(short* left, short* right) {
    // An incomplete frame of fewer than four bytes at the end is not played.
    if (!data || position + 3 >= size)
        return 0;
    *left = sample_at(data, position);
    *right = sample_at(data, position + 2);
    position += 4;
    return 1;
}
