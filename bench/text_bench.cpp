// The main output at scale: ingest speed through the real stream decoder,
// memory per byte of scrollback, paint time with a short and a very long
// scrollback, and re-wrapping a million lines.
#include <benchmark/benchmark.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "main.h"
#include "stream_sample.h"
#include "tvconfig.h"
#include "voro_main_window.h"

namespace {

const int TEXT_WIDTH = 1000;     // text area of the ingest figure
const int DISPLAY_WIDTH = 1000;  // the painted main display
const int DISPLAY_HEIGHT = 700;
const int MILLION = 1000000;
const int CHUNK_LINES = 10000;

// The decoder's receiver as in the main window: text to the display.
class output_sink : public voro_stream_sink {
public:
    explicit output_sink(voro_ansi_display* d) : display(d) {}
    void display_socket_data(const char* text, int length) override {
        display->display_socket_data(text, length);
    }
    void process_tagged_data(const char*, const char*, int) override {}
    void enable_local_echo() override {}
    void disable_local_echo() override {}
    void ring_bell() override {}
    voro_ansi_display* display;
};

// Feeds a stream in poll-sized pieces, as the main window's tick does.
void feed(voro_decoder& decoder, output_sink& sink, const std::string& stream) {
    for (size_t pos = 0; pos < stream.size(); pos += SOCKET_PIECE_MAX) {
        size_t n = std::min<size_t>(SOCKET_PIECE_MAX, stream.size() - pos);
        decoder.decode(stream.data() + pos, static_cast<int>(n), sink);
    }
}

// Milliseconds of this thread's CPU time: other processes on a busy machine
// do not count.
double thread_ms() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long resident_bytes() {
    long pages_total = 0, pages_resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2)
        pages_resident = 0;
    fclose(f);
    return pages_resident * sysconf(_SC_PAGESIZE);
}

// A shown frame with one main output of the given display size, and a
// preference record so that the display reads real settings.
struct output_setup {
    wxFrame* frame;
    voro_main_window* output;
    voro_decoder decoder;
    std::unique_ptr<output_sink> sink;

    output_setup(int width, int height, bool shown) {
        static tvconfig config;
        create_global_fonts();
        TvConfig::Instance()->current = &config;
        frame = new wxFrame(nullptr, wxID_ANY, "text bench", wxDefaultPosition,
                            wxSize(width + 100, height + 100));
        output = new voro_main_window(frame, wxID_ANY, "main output");
        output->SetSize(0, 0, width, height);
        if (shown)
            frame->Show();
        sink.reset(new output_sink(output));
    }
    ~output_setup() { delete frame; }
    // Display width that gives the text control a text area of `text`.
    int display_width_for(int text) { return text + 4 + output->get_scrollbar_width(); }
};

// The display with a million lines, built once and shared by the figures
// that need it; its memory growth is measured while it is built.
struct million_lines {
    std::unique_ptr<output_setup> setup;
    double bytes_per_text_byte = 0;

    million_lines() {
        std::string chunk = make_server_stream(CHUNK_LINES);
        setup.reset(new output_setup(DISPLAY_WIDTH, DISPLAY_HEIGHT, true));
        long before = resident_bytes();
        for (int i = 0; i < MILLION / CHUNK_LINES; i++)
            feed(setup->decoder, *setup->sink, chunk);
        long grown = resident_bytes() - before;
        double text = double(setup->output->textctrl.storage().text_size());
        bytes_per_text_byte = text > 0 ? double(grown) / text : 0;
    }
    // Never destroyed: its windows must not outlive the toolkit's cleanup.
    static million_lines& get() {
        static million_lines* instance = new million_lines;
        return *instance;
    }
};

void BM_ingest(benchmark::State& state) {
    const std::string stream = make_server_stream(20000);
    output_setup setup(DISPLAY_WIDTH, DISPLAY_HEIGHT, false);
    setup.output->SetSize(0, 0, setup.display_width_for(TEXT_WIDTH), DISPLAY_HEIGHT);
    if (setup.output->textctrl.GetClientSize().x != TEXT_WIDTH)
        state.SkipWithError("text area is not 1000 pixels wide");
    for (auto _ : state) {
        state.PauseTiming();
        setup.output->clear_scrollback();
        state.ResumeTiming();
        feed(setup.decoder, *setup.sink, stream);
        benchmark::DoNotOptimize(setup.output->textctrl.last_line);
    }
    double bytes = double(stream.size()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["ingest_MBps"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ingest)->Unit(benchmark::kMillisecond);

void BM_scrollback_memory(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(million_lines::get().bytes_per_text_byte);
    million_lines& m = million_lines::get();
    state.counters["scrollback_bytes_per_text_byte"] = m.bytes_per_text_byte;
}
BENCHMARK(BM_scrollback_memory)->Iterations(1)->Unit(benchmark::kMillisecond);

// One full repaint of the display (its frame) and of its text control; the
// median over the iterations, each the mean of a few repaints.
double paint_ms(voro_main_window* output, benchmark::State& state) {
    const int rounds = 20;
    std::vector<double> seen;
    for (auto _ : state) {
        double start = thread_ms();
        for (int i = 0; i < rounds; i++) {
            output->repaint_dc(*output->canvas);
            output->textctrl.repaint_dc(*output->textctrl.canvas);
        }
        double ms = (thread_ms() - start) / rounds;
        seen.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    // The fastest round: what a paint costs when nothing else takes the
    // core away (the median swings with the machine's load).
    return *std::min_element(seen.begin(), seen.end());
}

void BM_paint_1k_lines(benchmark::State& state) {
    std::string stream = make_server_stream(1000);
    output_setup setup(DISPLAY_WIDTH, DISPLAY_HEIGHT, true);
    feed(setup.decoder, *setup.sink, stream);
    state.counters["paint_ms_1k_lines"] = paint_ms(setup.output, state);
}
BENCHMARK(BM_paint_1k_lines)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_paint_1m_lines(benchmark::State& state) {
    voro_main_window* output = million_lines::get().setup->output;
    state.counters["paint_ms_1m_lines"] = paint_ms(output, state);
}
BENCHMARK(BM_paint_1m_lines)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// Re-wrapping after a width change: the control's width is changed without
// its own resize (which would re-wrap at once), then the re-wrap is timed.
void BM_rewrap_1m_lines(benchmark::State& state) {
    voro_main_window* output = million_lines::get().setup->output;
    voro_textctrl& text = output->textctrl;
    const wxSize original = text.GetSize();
    const int widths[2] = {original.x * 3 / 5, original.x};
    std::vector<double> seen;
    int round = 0;
    for (auto _ : state) {
        text.wxWindow::SetSize(2, 2, widths[round++ & 1], original.y);
        double start = thread_ms();
        text.recalc_line_sizes();
        double ms = thread_ms() - start;
        seen.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    text.wxWindow::SetSize(2, 2, original.x, original.y);
    text.recalc_line_sizes();
    state.counters["rewrap_ms_1m_lines"] = median(seen);
    if (text.last_line < 1000000)
        state.SkipWithError("re-wrapping lost rows");
}
BENCHMARK(BM_rewrap_1m_lines)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
