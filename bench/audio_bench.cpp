// The mixer with 32 sources playing, and the decoder on a 5-second effect.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "audio_driver_pa.h"
#include "voro_audio.h"
#include "voro_audio_base.h"
#include "voro_soundpack.h"

namespace {

const int ACTIVE_SOURCES = 32;

int playing() {
    int n = 0;
    for (voro_audio_object* s = voro_audio_object::global_audio_play_list; s; s = s->next)
        n++;
    return n;
}

// One callback's worth of frames per iteration, as the audio thread mixes
// them; the sources are replaced before they run out.
void BM_mix(benchmark::State& state) {
    // 60 s of a ramp, so that the sums are not constant.
    std::vector<short> samples(60 * AUDIO_SAMPLE_RATE);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = short((i * 37) % 2000 - 1000);
    const unsigned char* data = reinterpret_cast<const unsigned char*>(samples.data());
    long size = long(samples.size() * sizeof(short));
    voro_audio_object::global_audio_enabled = 1;
    short out[AUDIO_FRAMES_PER_BUFFER * AUDIO_CHANNELS];
    for (auto _ : state) {
        if (playing() < ACTIVE_SOURCES) {
            state.PauseTiming();
            voro_audio_object::global_audio_enabled = 0;
            voro_audio_object::clear_queues();
            voro_audio_object::global_audio_enabled = 1;
            for (int i = 0; i < ACTIVE_SOURCES / 2; i++) {
                new voro_audio_playout_mono_memory(data, size);
                new voro_audio_playout_stereo_memory(data, size);
            }
            state.ResumeTiming();
        }
        patestCallback(nullptr, out, AUDIO_FRAMES_PER_BUFFER, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(out);
    }
    voro_audio_object::global_audio_enabled = 0;
    voro_audio_object::clear_queues();
    voro_audio_object::global_audio_starting = 0;
    double frames = double(AUDIO_FRAMES_PER_BUFFER) * double(state.iterations());
    state.counters["mix_frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_mix)->Unit(benchmark::kMicrosecond);

// Seconds of sound decoded per second.
void BM_decode(benchmark::State& state) {
    const char* path = TOVIC_TEST_DATA_DIR "/sound/long5s.ogg";
    long decoded = 0;
    for (auto _ : state) {
        FILE* f = fopen(path, "rb");
        unsigned char* samples = nullptr;
        long size = 0;
        if (!f || !decode_sound_file(f, &samples, &size)) {
            state.SkipWithError("cannot decode the 5 s sample");
            break;
        }
        decoded = size;
        delete[] samples;
    }
    double seconds = double(decoded) / 2.0 / AUDIO_SAMPLE_RATE;
    state.counters["decode_x_realtime"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_decode)->Unit(benchmark::kMillisecond);

}  // namespace
