// Throughput of the server stream decoder alone: the display stage is a
// sink that only counts what it is given.
#include <benchmark/benchmark.h>

#include <cstring>

#include "main.h"
#include "stream_sample.h"

namespace {

class counting_sink : public voro_stream_sink {
public:
    long text_bytes = 0;
    long tags = 0;
    void display_socket_data(const char*, int length) override { text_bytes += length; }
    void process_tagged_data(const char*, const char*, int) override { tags++; }
    void enable_local_echo() override {}
    void disable_local_echo() override {}
    void ring_bell() override {}
};

void BM_decoder(benchmark::State& state) {
    const std::string stream = make_server_stream(20000);
    voro_decoder decoder;
    counting_sink sink;
    for (auto _ : state) {
        // In pieces of at most 10000 bytes, as the poll tick hands them on.
        for (size_t pos = 0; pos < stream.size(); pos += SOCKET_PIECE_MAX) {
            size_t n = std::min<size_t>(SOCKET_PIECE_MAX, stream.size() - pos);
            decoder.decode(stream.data() + pos, static_cast<int>(n), sink);
        }
        benchmark::DoNotOptimize(sink.text_bytes);
    }
    double bytes = static_cast<double>(stream.size()) * state.iterations();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["decoder_MBps"] =
        benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_decoder)->Unit(benchmark::kMillisecond);

}  // namespace
