// Channel traffic through a real main window: every line a channel message,
// diverted to its tab, to "(all)" and duplicated to the main output.
#include <benchmark/benchmark.h>
#include <wx/wx.h>

#include <algorithm>
#include <string>

#include "../tests/test_support.h"
#include "main.h"
#include "stream_sample.h"
#include "voro_channel_window.h"
#include "voro_main_window.h"

namespace {

// Sends generated server text through a complete main window and reports megabytes per second,
// once with every line diverted to a channel and once plain. run_stream builds one window per run,
// then for each iteration empties the scrollbacks with the timer paused and feeds the whole
// stream. Both benchmarks use the same window settings, so they differ only in the stream.
struct channel_window_setup {
    scoped_home home{true};
    voro_mw* mw = nullptr;

    channel_window_setup() {
        reset_preferences();
        create_global_fonts();
        load_system_config();
        mw = new voro_mw("Morvane", wxDefaultPosition, wxSize(1200, 900));
        // With the timers stopped, polling, pings and saving do not add work to the measurement.
        mw->poll_timer.Stop();
        mw->ping_timer.Stop();
        mw->save_timer.Stop();
        mw->started = 1;
        mw->Show();
        mw->process_tagged_data("login", "Alda", 4);
        // Set before resize(), so that the layout is made with the channel window on.
        TvConfig::SetChannelWindow(1);
        TvConfig::SetChannelDupe(1);
        mw->resize();
        for (int i = 0; i < 20; i++)
            wxTheApp->Yield(true);
    }
    ~channel_window_setup() {
        mw->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        reset_preferences();
    }

    // Without this, every iteration would add to the text left by the one before.
    void clear_scrollbacks() {
        mw->main_display->clear_scrollback();
        for (channel_entry* c = mw->channel_window->channels; c; c = c->next)
            c->display->clear_scrollback();
    }
    // Cuts by byte count alone, so a piece may end inside a tag or a line; the last piece holds
    // what remains.
    void feed(const std::string& stream) {
        for (size_t pos = 0; pos < stream.size(); pos += SOCKET_PIECE_MAX) {
            size_t n = std::min<size_t>(SOCKET_PIECE_MAX, stream.size() - pos);
            mw->process_socket_data(stream.data() + pos, int(n));
        }
    }
};

// The benchmark mix, each line wrapped in a divert to one of three channels.
std::string diverted_stream(const std::string& lines) {
    static const char* const channels[] = {"gossip", "ooc", "auction"};
    std::string out;
    out.reserve(lines.size() * 2);
    size_t start = 0;
    for (int i = 0; start < lines.size(); i++) {
        size_t end = lines.find('\n', start);
        // Keeps the newline inside the divert; a last line without one runs to the end of the
        // text. "a\nb" becomes ";schdiv;gossip;echdiv;a\n;tchudiv;" and then
        // ";schdiv;ooc;echdiv;b;tchudiv;".
        end = end == std::string::npos ? lines.size() : end + 1;
        out += ";schdiv;";
        out += channels[i % 3];
        out += ";echdiv;";
        out.append(lines, start, end - start);
        out += ";tchudiv;";
        start = end;
    }
    return out;
}

void run_stream(benchmark::State& state, const std::string& stream, const char* figure) {
    channel_window_setup setup;
    for (auto _ : state) {
        state.PauseTiming();
        setup.clear_scrollbacks();
        state.ResumeTiming();
        setup.feed(stream);
        benchmark::DoNotOptimize(setup.mw->main_display->textctrl.last_line);
    }
    // Counts the divert markup too, 28 to 32 bytes a line, so equal figures for the two benchmarks
    // do not mean equal lines per second.
    double bytes = double(stream.size()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters[figure] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_divert(benchmark::State& state) {
    run_stream(state, diverted_stream(make_server_stream(20000)), "divert_MBps");
}
BENCHMARK(BM_divert)->Unit(benchmark::kMillisecond);

// The same lines without diverts through the same window, for comparison.
void BM_divert_baseline(benchmark::State& state) {
    run_stream(state, make_server_stream(20000), "divert_baseline_MBps");
}
BENCHMARK(BM_divert_baseline)->Unit(benchmark::kMillisecond);

}  // namespace
