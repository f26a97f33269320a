// The window layout: one full resize() of the main window at 1280 x 1024,
// the client size changing each round (so every panel really moves and its
// canvas is replaced), with a screenful of text in the output.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "main.h"
#include "tvconfig.h"
#include "voro_main_window.h"

namespace {

void BM_Resize(benchmark::State& state) {
    char home[] = "/tmp/tovic-bench-home-XXXXXX";
    if (!mkdtemp(home)) {
        state.SkipWithError("no temporary HOME");
        return;
    }
    const char* old_home = getenv("HOME");
    std::string saved = old_home ? old_home : "";
    setenv("HOME", home, 1);
    create_global_fonts();
    load_system_config();

    voro_mw* mw = new voro_mw("Morvane", wxDefaultPosition, wxSize(1280, 1024));
    mw->poll_timer.Stop();
    mw->ping_timer.Stop();
    mw->save_timer.Stop();
    for (int i = 0; i < 60; i++)
        mw->main_display->write("A line of output as the game sends it, long enough to wrap once or twice "
                                "when the window is narrow, with a few more words at its end.\n");
    std::vector<double> times;
    int round = 0;
    for (auto _ : state) {
        // Two sizes in turn; the size event must not lay out first.
        state.PauseTiming();
        mw_constructor_finished = 0;
        mw->SetClientSize((round & 1) ? 1270 : 1280, (round & 1) ? 1014 : 1024);
        mw_constructor_finished = 1;
        round++;
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        mw->resize();
        auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
        state.counters["resize_us"] = times[times.size() / 2];

    mw->Destroy();
    wxTheApp->ProcessPendingEvents();
    if (old_home)
        setenv("HOME", saved.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}
BENCHMARK(BM_Resize)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace
