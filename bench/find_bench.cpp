// Finding text in ten million lines of scrollback, without a window: bytes
// searched a second, the first match after a pattern is set, counting all
// matches, and the longest slice of an event-loop turn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "voro_find.h"
#include "voro_scrollback.h"

namespace {

const int TEN_MILLION = 10000000;
const int64_t TEXT_WIDTH = 1000;
const int LINES_AFTER_MATCH = 30;  // about a screenful
const voro_find_budget WHOLE = {UINT64_MAX, std::chrono::hours(1)};

// Lines as the main output stores them: 80 columns of words, a colour
// change about every 20 columns, a prompt every twentieth line; near the
// end one line that names "Kiri".
class big_store {
public:
    voro_scrollback store;

    static big_store& ten_million() {
        static big_store* instance = new big_store(TEN_MILLION);
        return *instance;
    }

private:
    explicit big_store(int lines) {
        int widths[256];
        for (int c = 0; c < 256; c++)
            widths[c] = (c >= 32 && c < 127) ? 8 : 0;
        store.set_char_widths(widths);
        for (int i = 0; i < lines; i++) {
            if (i == lines - LINES_AFTER_MATCH)
                add("Kiri tells you, 'meet me at the north gate'\n", 0xFFFF00);
            add_line();
            if (i % 20 == 19)
                add("<100hp 80m 90mv> ", 0x00FF00);
        }
    }

    void add(const std::string& text, uint32_t rgb) {
        voro_run_colour colour = voro_run_colour::replay(rgb, 0, 0);
        if (!store.append_printable(text.data(), text.size(), colour, 1, TEXT_WIDTH, 1)) {
            store.set_layout(TEXT_WIDTH, 1);
            store.append(text.data(), text.size(), colour,
                         voro_scrollback::REPLAYED | voro_scrollback::NEW_NODE |
                             voro_scrollback::PRINTABLE);
        }
    }

    void add_line() {
        static const char* const words[] = {"the",   "guard", "looks", "at",    "you",    "and",
                                            "nods",  "a",     "cold",  "wind",  "blows",  "from",
                                            "north", "gate",  "market", "square"};
        static const uint32_t colours[] = {0xC0C0C0, 0xFF5555, 0x00AA00, 0xFFFF55, 0x00AAAA};
        std::string piece;
        size_t column = 0;
        while (column < 80) {
            seed = seed * 1103515245u + 12345u;
            piece += words[(seed >> 16) % 16];
            piece += ' ';
            if (piece.size() >= 20 || column + piece.size() >= 80) {
                column += piece.size();
                if (column >= 80)
                    piece += '\n';
                add(piece, colours[(seed >> 8) % 5]);
                piece.clear();
            }
        }
    }

    unsigned seed = 7;
};

void set(voro_find& f, const char* pattern) { f.set_pattern(pattern, strlen(pattern), 0); }

// Counts every match in slices as a find bar runs them, one a turn from
// the end: the thread time of each slice goes into turns; returns the wall
// time of all.
double count_in_turns(voro_find& f, const voro_scrollback& s, std::vector<double>& turns) {
    double total = 0;
    for (int more = 1; more;) {
        double wall = wall_ms(), cpu = thread_ms();
        more = f.count(s.text_size(), voro_find::TURN);
        turns.push_back(thread_ms() - cpu);
        total += wall_ms() - wall;
    }
    return total;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_find_speed(benchmark::State& state) {
    const voro_scrollback& s = big_store::ten_million().store;
    voro_find f(s);
    set(f, "Dragon");
    double bytes = 0;
    for (auto _ : state) {
        uint64_t at = s.display_begin();
        if (f.newer(&at, WHOLE) != voro_find::NO_MORE)
            state.SkipWithError("found a pattern that is not there");
        bytes += double(s.text_size() - s.display_begin());
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["find_GBps"] = benchmark::Counter(bytes / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_find_speed)->Iterations(5)->Unit(benchmark::kMillisecond);

// From a new pattern to the newest match, slices as the find bar runs them.
void BM_find_first_match_10m_lines(benchmark::State& state) {
    const voro_scrollback& s = big_store::ten_million().store;
    voro_find f(s);
    double slowest = 0;
    for (auto _ : state) {
        double start = wall_ms();
        set(f, "kiri");
        uint64_t at = s.text_size();
        voro_find::result r;
        while ((r = f.older(&at)) == voro_find::NOT_YET) {
        }
        slowest = std::max(slowest, wall_ms() - start);
        if (r != voro_find::FOUND)
            state.SkipWithError("the last screenful's match was not found");
    }
    state.counters["find_first_match_ms_10m_lines"] = slowest;
}
BENCHMARK(BM_find_first_match_10m_lines)->Iterations(20)->Unit(benchmark::kMillisecond);

// Counting every match of a common word and of a common letter, and the
// slices of those counts and of a search that finds nothing.
void BM_find_count_10m_lines(benchmark::State& state) {
    const voro_scrollback& s = big_store::ten_million().store;
    voro_find f(s);
    std::vector<double> turns;
    double word = 0, letter = 0;
    for (auto _ : state) {
        set(f, "guard");
        word += count_in_turns(f, s, turns);
        state.counters["find_count_matches_guard"] = double(f.total());
        set(f, "e");
        letter += count_in_turns(f, s, turns);
        state.counters["find_count_matches_e"] = double(f.total());
        set(f, "Dragon");
        uint64_t at = s.text_size();
        for (voro_find::result r = voro_find::NOT_YET; r == voro_find::NOT_YET;) {
            double cpu = thread_ms();
            r = f.older(&at);
            turns.push_back(thread_ms() - cpu);
        }
    }
    state.counters["find_count_s_10m_lines"] = word / 1e3 / double(state.iterations());
    state.counters["find_count_e_s_10m_lines"] = letter / 1e3 / double(state.iterations());
    state.counters["find_max_turn_ms_10m_lines"] = *std::max_element(turns.begin(), turns.end());
    state.counters["find_median_turn_ms_10m_lines"] = median(turns);
}
BENCHMARK(BM_find_count_10m_lines)->Iterations(2)->Unit(benchmark::kMillisecond);

// Turns of the same length that only run memchr over the stored text, for
// as long as the counts above take: the longest shows what the machine
// itself adds to a turn (stalls of a virtual machine count as thread time).
void BM_find_turn_baseline(benchmark::State& state) {
    const voro_scrollback& s = big_store::ten_million().store;
    const double turn_ms = std::chrono::duration<double, std::milli>(voro_find::TURN.time).count();
    double longest = 0;
    uint64_t pos = 0;
    for (auto _ : state) {
        for (double start = wall_ms(); wall_ms() - start < 2000;) {
            double cpu = thread_ms();
            for (double turn = wall_ms(); wall_ms() - turn < turn_ms;) {
                size_t got;
                const char* text = s.span(pos, voro_find::BLOCK, &got);
                benchmark::DoNotOptimize(memchr(text, 1, got));
                pos = pos + got < s.text_size() ? pos + got : 0;
            }
            longest = std::max(longest, thread_ms() - cpu);
        }
    }
    state.counters["find_baseline_max_turn_ms"] = longest;
}
BENCHMARK(BM_find_turn_baseline)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
