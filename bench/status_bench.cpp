// The status panels: the vital statistics strip and the status bar redrawn
// after one "hp" change, and one frame of the sky, at the sizes a 1280-wide
// window gives them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "main.h"
#include "tvconfig.h"
#include "voro_sky_bar.h"
#include "voro_status_bar.h"
#include "voro_status_display.h"

namespace {

// A temporary HOME with the preferences loaded, for the panels' switches.
class bench_home {
public:
    // mkdtemp fills in the X's of path itself, so path is a writable array; an emptied first
    // character marks failure for ok().
    bench_home() {
        if (!mkdtemp(path))
            path[0] = 0;
        const char* old = getenv("HOME");
        // Copied before setenv, which may invalidate the pointer getenv returned; had tells an
        // unset HOME from an empty one.
        saved = old ? old : "";
        had = old != nullptr;
        setenv("HOME", path, 1);
        create_global_fonts();
        load_system_config();
    }
    ~bench_home() {
        if (had)
            setenv("HOME", saved.c_str(), 1);
        // With an error_code, file system errors are not thrown out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    bool ok() const { return path[0] != 0; }

private:
    char path[40] = "/tmp/tovic-bench-home-XXXXXX";
    std::string saved;
    bool had = false;
};

// Sorts the caller's vector in place. For an even count it takes the upper of the two middle
// values: 2000 times give index 1000.
double median(std::vector<double>& times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

void BM_StatusRepaint(benchmark::State& state) {
    bench_home home;
    if (!home.ok()) {
        state.SkipWithError("no temporary HOME");
        return;
    }
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "status", wxPoint(0, 0), wxSize(1100, 120));
    frame->Show();
    auto* strip = new voro_status_display(frame, wxID_ANY, "status display");
    auto* bar = new voro_status_bar(frame, wxID_ANY, "status bar");
    strip->set_border_sides(15);
    strip->set_switches(1, 1, 1);
    strip->Show();
    bar->Show();
    strip->SetSize(0, 0, 1000, 42);
    bar->SetSize(0, 50, 1000, 21);
    // Set once before the loop, so that only the hp payload varies between rounds.
    strip->display_enemy_hp("64 a scruffy wolf");
    strip->display_xp_percentages("640 120");
    bar->update_sky_display("110 0 750 12:30 pm");
    bar->record_ping_time(42);
    // The window appears through events, so up to 50 yields let it do so; the loop ends early once
    // the strip is on screen.
    for (int i = 0; i < 50 && !strip->IsShownOnScreen(); i++)
        wxYield();
    std::vector<double> times;
    int round = 0;
    for (auto _ : state) {
        char payload[64];
        // The first number runs from 600 to 855 and starts over after 256 rounds, so successive
        // payloads differ. Formatting stays outside t0 to t1 and so out of status_repaint_us.
        snprintf(payload, sizeof(payload), "%d 1250 310 400 180 200", 600 + (round++ & 255));
        auto t0 = std::chrono::steady_clock::now();
        strip->display_hp(payload);
        bar->repaint();
        auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    if (!strip->IsShownOnScreen())
        state.SkipWithError("the strip never reached the screen");
    state.counters["status_repaint_us"] = median(times);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}
BENCHMARK(BM_StatusRepaint)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Gives the inherited update_canvas() a public name, so that BM_SkyFrame can time one frame as a
// direct call, with no paint event and no shown window.
struct timed_sky : voro_sky_bar {
    using voro_sky_bar::voro_sky_bar;
    void draw() { update_canvas(); }
};

void BM_SkyFrame(benchmark::State& state) {
    bench_home home;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "sky", wxPoint(0, 0), wxSize(1100, 60));
    auto* sky = new timed_sky(frame, wxID_ANY, "sky");
    sky->SetSize(0, 0, 1000, 19);
    std::vector<double> times;
    int minute = 0;
    for (auto _ : state) {
        // Through a whole day: night, dawn with its glow, day, dusk.
        sky->update_time(1, 1, 0, 0, minute);
        // 7 and 1440 share no factor, so each minute comes up once before one repeats: 1435 is
        // followed by 1442 % 1440 = 2. The 2000 iterations make one full cycle and 560 steps more.
        minute = (minute + 7) % 1440;
        auto t0 = std::chrono::steady_clock::now();
        sky->draw();
        auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    state.counters["sky_frame_us"] = median(times);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}
BENCHMARK(BM_SkyFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
