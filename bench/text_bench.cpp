// The main output at scale: ingest speed through the real stream decoder,
// memory per byte of scrollback (a light and a colour-heavy mix) and of an
// empty display, paint time with a short and a very long scrollback and
// with the copy to the window, re-wrapping a million lines, and the longest
// event-loop turn of a resize and a rerender at ten million lines, and
// saving a million lines as a log file.
#include <benchmark/benchmark.h>
#include <wx/wx.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "main.h"
#include "stream_sample.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_main_window.h"

namespace {

const int TEXT_WIDTH = 1000;     // text area of the ingest figure
const int DISPLAY_WIDTH = 1000;  // the painted main display
const int DISPLAY_HEIGHT = 700;
const int MILLION = 1000000;
const int CHUNK_LINES = 10000;
const int HEAVY_LINES = 200000;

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

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Bytes the process holds from malloc (heap and mapped blocks).
double heap_bytes() {
    struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

// 80-column lines with nine colour changes each.
std::string colour_heavy_stream(int lines) {
    static const char* const colours[] = {"\x1b[0m", "\x1b[1m\x1b[31m", "\x1b[32m",
                                          "\x1b[1m\x1b[33m", "\x1b[36m", "\x1b[2m\x1b[37m"};
    static const char* const words[] = {"the", "guard", "looks", "at", "you", "and",
                                        "nods", "cold", "wind", "blows"};
    std::string out;
    unsigned seed = 3;
    for (int i = 0; i < lines; i++) {
        for (int k = 0; k < 10; k++) {
            if (k)
                out += colours[k % 6];
            seed = seed * 1103515245u + 12345u;
            out += words[(seed >> 16) % 10];
            out += ' ';
        }
        out += "\x1b[0m\n";
    }
    return out;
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

// A display fed `count` chunks of the sample stream, built once and shared
// by the figures that need it; its heap growth is measured while it is
// built. Never destroyed: its windows must not outlive the toolkit.
struct big_output {
    std::unique_ptr<output_setup> setup;
    double bytes_per_text_byte = 0;

    explicit big_output(int lines) {
        std::string chunk = make_server_stream(CHUNK_LINES);
        setup.reset(new output_setup(DISPLAY_WIDTH, DISPLAY_HEIGHT, true));
        double before = heap_bytes();
        for (int i = 0; i < lines / CHUNK_LINES; i++)
            feed(setup->decoder, *setup->sink, chunk);
        double text = double(setup->output->textctrl.storage().text_size());
        bytes_per_text_byte = text > 0 ? (heap_bytes() - before) / text : 0;
    }
    static big_output& million() {
        static big_output* instance = new big_output(MILLION);
        return *instance;
    }
    static big_output& ten_million() {
        static big_output* instance = new big_output(10 * MILLION);
        return *instance;
    }
};

// Twenty highlight rules as a player might keep: names, phrases and words
// that do not occur in the sample, and one pair of words that does, in
// about one line of twenty.
voro_highlights twenty_rules() {
    static const char* const texts[] = {
        "Gandalf", "Kiri",   "Borin",  "Maelis",    "Tavi",   "tells you", "dragon",
        "wolf",    "shrine", "Hiro",   "level",     "dies",   "quest",     "treasure",
        "ambush",  "help me", "attacks you", "healing potion", "auction", "north gate"};
    voro_highlights rules;
    for (const char* text : texts) {
        voro_highlight_rule r;
        r.text = text;
        r.whole_words = 1;
        rules.add(r);
    }
    return rules;
}

void ingest(benchmark::State& state, const voro_highlights& rules, const char* figure) {
    const std::string stream = make_server_stream(20000);
    output_setup setup(DISPLAY_WIDTH, DISPLAY_HEIGHT, false);
    TvConfig::Instance()->current->highlights = rules;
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
    TvConfig::Instance()->current->highlights.clear();
    double bytes = double(stream.size()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters[figure] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_ingest(benchmark::State& state) { ingest(state, voro_highlights(), "ingest_MBps"); }
BENCHMARK(BM_ingest)->Unit(benchmark::kMillisecond);

void BM_ingest_20_highlights(benchmark::State& state) {
    ingest(state, twenty_rules(), "ingest_MBps_20_highlights");
}
BENCHMARK(BM_ingest_20_highlights)->Unit(benchmark::kMillisecond);

void BM_scrollback_memory(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(big_output::million().bytes_per_text_byte);
    state.counters["scrollback_bytes_per_text_byte"] = big_output::million().bytes_per_text_byte;
}
BENCHMARK(BM_scrollback_memory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_scrollback_memory_colour_heavy(benchmark::State& state) {
    double per_byte = 0;
    for (auto _ : state) {
        std::string stream = colour_heavy_stream(HEAVY_LINES);
        output_setup setup(DISPLAY_WIDTH, DISPLAY_HEIGHT, false);
        double before = heap_bytes();
        feed(setup.decoder, *setup.sink, stream);
        double text = double(setup.output->textctrl.storage().text_size());
        per_byte = text > 0 ? (heap_bytes() - before) / text : 0;
    }
    state.counters["scrollback_bytes_per_text_byte_colour_heavy"] = per_byte;
}
BENCHMARK(BM_scrollback_memory_colour_heavy)->Iterations(1)->Unit(benchmark::kMillisecond);

// What a display costs before its first line (at the size it is created
// with, as a popup window or channel tab starts): the mean of a few.
void BM_empty_display(benchmark::State& state) {
    const int count = 20;
    double kb = 0;
    for (auto _ : state) {
        output_setup setup(DISPLAY_WIDTH, DISPLAY_HEIGHT, true);
        double before = heap_bytes();
        for (int i = 0; i < count; i++)
            new voro_ansi_display(setup.frame, wxID_ANY, "empty");
        kb = (heap_bytes() - before) / count / 1024;
    }
    state.counters["empty_display_kB"] = kb;
}
BENCHMARK(BM_empty_display)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    return median(seen);
}

void BM_paint_1k_lines(benchmark::State& state) {
    std::string stream = make_server_stream(1000);
    output_setup setup(DISPLAY_WIDTH, DISPLAY_HEIGHT, true);
    feed(setup.decoder, *setup.sink, stream);
    state.counters["paint_ms_1k_lines"] = paint_ms(setup.output, state);
}
BENCHMARK(BM_paint_1k_lines)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_paint_1m_lines(benchmark::State& state) {
    voro_main_window* output = big_output::million().setup->output;
    state.counters["paint_ms_1m_lines"] = paint_ms(output, state);
}
BENCHMARK(BM_paint_1m_lines)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// A screen of rows that all changed (the view jumps between two pages far
// apart), painted and copied to the window as a tick does it, then a round
// trip to the X server so that the copy is done: wall time, median.
void BM_paint_to_window(benchmark::State& state) {
    std::string stream = make_server_stream(1000);
    output_setup setup(DISPLAY_WIDTH, DISPLAY_HEIGHT, true);
    feed(setup.decoder, *setup.sink, stream);
    voro_textctrl& text = setup.output->textctrl;
    for (int i = 0; i < 200 && !text.IsShownOnScreen(); i++)
        wxYield();
    text.repaint();
    std::vector<double> seen;
    int page = 0;
    for (auto _ : state) {
        text.ShowPosition(page++ & 1 ? text.last_line : text.last_line / 2);
        double start = wall_ms();
        text.repaint();
        wxGetMousePosition();
        double ms = wall_ms() - start;
        seen.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["paint_to_window_ms"] = median(seen);
}
BENCHMARK(BM_paint_to_window)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// Re-wrapping all of a million lines after a width change (at once here;
// the control itself spreads it over ticks).
void BM_rewrap_1m_lines(benchmark::State& state) {
    voro_main_window* output = big_output::million().setup->output;
    voro_textctrl& text = output->textctrl;
    const wxSize original = text.GetSize();
    const int widths[2] = {original.x * 3 / 5, original.x};
    std::vector<double> seen;
    int round = 0;
    for (auto _ : state) {
        text.wxWindow::SetSize(2, 2, widths[round++ & 1], original.y);
        double start = thread_ms();
        text.recalc_line_sizes();
        text.finish_layout();
        double ms = thread_ms() - start;
        seen.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    text.wxWindow::SetSize(2, 2, original.x, original.y);
    text.recalc_line_sizes();
    text.finish_layout();
    state.counters["rewrap_ms_1m_lines"] = median(seen);
    if (text.last_line < MILLION)
        state.SkipWithError("re-wrapping lost rows");
}
BENCHMARK(BM_rewrap_1m_lines)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// The longest event-loop turn (CPU time of this thread) from a change until
// the rows have caught up: the change itself, then one animation tick per
// turn as the main window's timer drives them.
double longest_turn(voro_textctrl& text, const std::function<void()>& change) {
    double start = thread_ms();
    change();
    double longest = thread_ms() - start;
    for (int ticks = 0; text.layout_pending() && ticks < 100000; ticks++) {
        start = thread_ms();
        voro_embedded_window::animation_update(20);
        longest = std::max(longest, thread_ms() - start);
    }
    return longest;
}

// Narrows the display to 600 pixels and widens it back to 1,000 in turn, once
// per iteration; the longest turn of all.
double narrow_and_widen(benchmark::State& state, voro_main_window* output) {
    double longest = 0;
    int round = 0;
    for (auto _ : state) {
        int width = round++ & 1 ? DISPLAY_WIDTH : DISPLAY_WIDTH * 3 / 5;
        longest = std::max(longest, longest_turn(output->textctrl, [&]() {
                               output->SetSize(0, 0, width, DISPLAY_HEIGHT);
                           }));
    }
    return longest;
}

void BM_resize_10m_lines(benchmark::State& state) {
    voro_main_window* output = big_output::ten_million().setup->output;
    voro_textctrl& text = output->textctrl;
    text.repaint();  // painted at its widest before, as a player's window is
    state.counters["resize_max_turn_ms_10m_lines"] = narrow_and_widen(state, output);
    output->SetSize(0, 0, DISPLAY_WIDTH, DISPLAY_HEIGHT);
    text.finish_layout();
    if (text.last_line < 10 * MILLION)
        state.SkipWithError("re-wrapping lost rows");
}
BENCHMARK(BM_resize_10m_lines)->Iterations(2)->Unit(benchmark::kMillisecond);

// The same at 1,000 lines: the display's own size change is most of it.
void BM_resize_1k_lines(benchmark::State& state) {
    output_setup setup(DISPLAY_WIDTH, DISPLAY_HEIGHT, true);
    feed(setup.decoder, *setup.sink, make_server_stream(1000));
    voro_main_window* output = setup.output;
    voro_textctrl& text = output->textctrl;
    for (int i = 0; i < 200 && !text.IsShownOnScreen(); i++)
        wxYield();
    text.repaint();
    // Wider than ever before: the canvases are made anew.
    state.counters["resize_first_widening_ms_1k_lines"] = longest_turn(text, [&]() {
        output->SetSize(0, 0, DISPLAY_WIDTH * 5 / 4, DISPLAY_HEIGHT);
    });
    state.counters["resize_max_turn_ms_1k_lines"] = narrow_and_widen(state, output);
}
BENCHMARK(BM_resize_1k_lines)->Iterations(20)->Unit(benchmark::kMillisecond);

// The same for a rerender (the wrap switch), both ways.
void BM_rerender_10m_lines(benchmark::State& state) {
    voro_main_window* output = big_output::ten_million().setup->output;
    voro_textctrl& text = output->textctrl;
    double longest = 0;
    for (auto _ : state) {
        for (int on = 0; on < 2; on++)
            longest = std::max(longest, longest_turn(text, [&]() { output->set_line_wrap_enable(on); }));
    }
    state.counters["rerender_max_turn_ms_10m_lines"] = longest;
}
BENCHMARK(BM_rerender_10m_lines)->Iterations(1)->Unit(benchmark::kMillisecond);

// Saving the whole of a million lines as the log save writes it: the
// replay into the file with a progress that reads the clock after every
// chunk as the save's does, then the close. Wall time, as the player waits
// for the disk too; the file is in memory where the system has a memory
// file system.
class clock_progress : public voro_log_progress {
public:
    int update(uint64_t, uint64_t) override {
        last = wall_ms();
        return 1;
    }
    double last = 0;
};

double log_save_s(benchmark::State& state, int html) {
    voro_main_window* output = big_output::million().setup->output;
    std::string path = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path += "/tovic-log-bench-" + std::to_string(getpid()) + (html ? ".html" : ".txt");
    std::vector<double> seen;
    for (auto _ : state) {
        double start = wall_ms();
        FILE* f = fopen(path.c_str(), "wb");
        clock_progress progress;
        int complete = f && (html ? output->render_html_to_file(f, time(nullptr), progress)
                                  : output->render_text_to_file(f, progress));
        if (!f || fclose(f) != 0 || !complete)
            state.SkipWithError("the log was not written");
        double ms = wall_ms() - start;
        seen.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    unlink(path.c_str());
    return median(seen) / 1000.0;
}

void BM_log_save_1m_lines_plain(benchmark::State& state) {
    state.counters["log_save_s_1m_lines_plain"] = log_save_s(state, 0);
}
BENCHMARK(BM_log_save_1m_lines_plain)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_log_save_1m_lines_html(benchmark::State& state) {
    state.counters["log_save_s_1m_lines_html"] = log_save_s(state, 1);
}
BENCHMARK(BM_log_save_1m_lines_html)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
