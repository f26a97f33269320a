// Bounded cost of server input through the real main window: the slowest
// 4 KB among the fuzz corpus and known costly inputs, and the heap that
// 1 MB of each kind of input costs next to 1 MB of plain text.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/test_support.h"
#include "main.h"
#include "stream_sample.h"
#include "voro_main_window.h"

namespace fs = std::filesystem;

namespace {

const size_t WINDOW = 4096;
const size_t MEGABYTE = 1 << 20;
const int RUNS = 5;
// Scrollback the window holds while 4 KB inputs are timed, and the most
// it may grow to before it is emptied and filled again.
const int FILL_LINES = 20000;
const int MAX_ROWS = 400000;

// The real main window in a HOME of its own, timers stopped, never
// connecting.
struct main_window_setup {
    scoped_home home{true};
    voro_mw* mw = nullptr;

    main_window_setup() {
        reset_preferences();
        create_global_fonts();
        load_system_config();
        mw = new voro_mw("Morvane", wxDefaultPosition, wxSize(984, 728));
        mw->poll_timer.Stop();
        mw->ping_timer.Stop();
        mw->save_timer.Stop();
        mw->started = 1;
        mw->Show();
        wxTheApp->ProcessPendingEvents();
    }
    ~main_window_setup() {
        mw->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        reset_preferences();
    }
    // In poll-sized pieces; between them the toolkit's events are handled
    // as the event loop does between ticks (title changes queue some).
    void feed(const std::string& stream) {
        for (size_t pos = 0; pos < stream.size(); pos += SOCKET_PIECE_MAX) {
            size_t n = std::min<size_t>(SOCKET_PIECE_MAX, stream.size() - pos);
            mw->process_socket_data(stream.data() + pos, int(n));
            wxTheApp->Yield(true);
        }
    }
};

std::string repeat_to(const std::string& unit, size_t size) {
    std::string out;
    while (out.size() + unit.size() <= size)
        out += unit;
    return out;
}

// A login tag per name, each name new.
std::string many_names(size_t size) {
    std::string out;
    char tag[64];
    for (int i = 0;; i++) {
        snprintf(tag, sizeof tag, ";slogin;N%06d;elogin;", i);
        if (out.size() + strlen(tag) > size)
            return out;
        out += tag;
    }
}

std::string plain_text(size_t size) {
    std::string line = std::string("the guard looks at you and nods while a cold wind blows from the north gate") +
                       "\n";
    return repeat_to(line, size);
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct named_input {
    std::string name;
    std::string bytes;
};

// The 4 KB inputs: the two that were slow once, new names, and every 4 KB
// window of the decoder's corpus (the repository's seeds and, when a fuzz
// run left them, the inputs it found). A decoder input's first byte only
// seeds its cut points.
std::vector<named_input> four_kilobyte_inputs() {
    std::vector<named_input> inputs = {
        {"repeated_login", repeat_to(";slogin;Eve;elogin;", WINDOW)},
        {"repeated_reset", repeat_to("\x1b" "c", WINDOW)},
        {"many_names", many_names(WINDOW)},
    };
    for (const char* dir : {TOVIC_FUZZ_CORPUS_DIR "/decoder", TOVIC_FUZZ_WORK_DIR "/corpus/decoder"}) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec))
            continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir, ec))
            files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            std::string bytes = read_file(f);
            for (size_t pos = 1; pos < bytes.size(); pos += WINDOW)
                inputs.push_back({f.filename().string(), bytes.substr(pos, WINDOW)});
        }
    }
    return inputs;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Median of RUNS timings of one input: decoding, dispatching, the display
// and a synchronous repaint of the text.
double time_input(main_window_setup& setup, const std::string& bytes, const std::string& fill) {
    std::vector<double> runs;
    for (int i = 0; i < RUNS; i++) {
        if (setup.mw->main_display->textctrl.last_line > MAX_ROWS) {
            setup.mw->main_display->clear_scrollback();
            setup.feed(fill);
        }
        auto start = std::chrono::steady_clock::now();
        setup.mw->process_socket_data(bytes.data(), int(bytes.size()));
        setup.mw->main_display->textctrl.repaint();
        runs.push_back(milliseconds_since(start));
        wxTheApp->Yield(true);  // the event loop's turn between two ticks
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void BM_worst_4k_input(benchmark::State& state) {
    const std::vector<named_input> inputs = four_kilobyte_inputs();
    const std::string fill = make_server_stream(FILL_LINES);
    main_window_setup setup;
    setup.feed(fill);
    double worst = 0, login = 0, reset = 0, names = 0;
    std::string worst_name;
    for (auto _ : state) {
        for (const named_input& input : inputs) {
            double ms = time_input(setup, input.bytes, fill);
            if (input.name == "repeated_login")
                login = ms;
            if (input.name == "repeated_reset")
                reset = ms;
            if (input.name == "many_names")
                names = ms;
            if (ms > worst) {
                worst = ms;
                worst_name = input.name;
            }
        }
    }
    state.SetLabel("slowest: " + worst_name + ", " + std::to_string(inputs.size()) + " inputs");
    state.counters["worst_4k_input_ms"] = worst;
    state.counters["repeated_login_4k_ms"] = login;
    state.counters["repeated_reset_4k_ms"] = reset;
    state.counters["many_names_4k_ms"] = names;
}
BENCHMARK(BM_worst_4k_input)->Iterations(1)->Unit(benchmark::kMillisecond);

long heap_bytes() {
    struct mallinfo2 m = mallinfo2();
    return long(m.uordblks + m.hblkhd);
}

// Heap growth of a main window that takes `stream`. The window holds some
// plain text first: the scrollback allocates in large blocks, and the first
// ones come with a fresh window, so 1 MB would otherwise look free.
long heap_growth(const std::string& stream) {
    main_window_setup setup;
    setup.feed(plain_text(MEGABYTE + MEGABYTE / 2));
    long before = heap_bytes();
    setup.feed(stream);
    return heap_bytes() - before;
}

void BM_memory_per_megabyte(benchmark::State& state) {
    std::string session = read_file(fs::path(TOVIC_TEST_DATA_DIR) / "practice-session.bin");
    std::string big_tag = ";sgroup;" + std::string(TAG_DATA_MAX, 'x') + ";egroup;";
    const std::vector<named_input> inputs = {
        {"repeated_login", repeat_to(";slogin;Eve;elogin;", MEGABYTE)},
        {"many_names", many_names(MEGABYTE)},
        {"repeated_reset", repeat_to("\x1b" "c", MEGABYTE)},
        {"practice_session", repeat_to(session, MEGABYTE)},
        {"largest_tags", repeat_to(big_tag, MEGABYTE)},
        {"colour_every_byte", repeat_to("\x1b[1m\x1b[31ma", MEGABYTE)},
        {"newlines", std::string(MEGABYTE, '\n')},
        {"short_lines", repeat_to("a\n", MEGABYTE)},
    };
    double worst = 0;
    std::string worst_name;
    for (auto _ : state) {
        double plain = double(heap_growth(plain_text(MEGABYTE)));
        state.counters["memory_plain_text_1mb_mb"] = plain / 1e6;
        for (const named_input& input : inputs) {
            double ratio = plain > 0 ? double(heap_growth(input.bytes)) / plain : 0;
            state.counters["memory_ratio_" + input.name] = ratio;
            if (ratio > worst) {
                worst = ratio;
                worst_name = input.name;
            }
        }
    }
    state.SetLabel("worst: " + worst_name);
    state.counters["memory_ratio_worst_1mb"] = worst;
}
BENCHMARK(BM_memory_per_megabyte)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
