// The three button bars redrawn after a button theme change: 8 defined
// function keys, 12 defined hint buttons and the 11-button keypad, the
// theme alternating between two each round.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include "main.h"
#include "voro_direction_buttons.h"
#include "voro_fkey_manager.h"
#include "voro_hint_buttons.h"
#include "voro_theme.h"

namespace {

// Builds the bars in a shown frame, fills the key and hint bars through tagged payloads, then
// switches the global button theme each round and times the three change_theme() calls. The figure
// is the median round in microseconds. The theme that was current before is put back at the end.
void BM_ButtonBarRedraw(benchmark::State& state) {
    create_global_fonts();
    initialize_themes();
    voro_button_theme* saved = current_button_theme;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bars", wxPoint(0, 0), wxSize(1280, 1024));
    frame->Show();
    {
        // The bars are locals of this inner block, so they are destroyed before frame->Destroy();
        // a wxWidgets parent deletes the children it still has, which must not happen to stack
        // objects.
        voro_fkey_manager keys(frame);
        voro_hint_buttons hints(frame);
        voro_direction_buttons pad(frame);
        pad.initial_setup();
        pad.enable();
        pad.enable(0x155);
        keys.SetSize(0, 978, voro_fkey_manager::calc_min_xsize(46), 46);
        pad.SetSize(1181, 2, 97, 130);
        hints.SetSize(1181, 134, 97, 890);
        char tag[8], payload[64];
        for (int i = 1; i <= voro_fkey_manager::KEY_COUNT; i++) {
            snprintf(tag, sizeof tag, "bf%d", i);
            snprintf(payload, sizeof payload, "cast spell number %d at the enemy", i);
            keys.setup_button(tag, payload);
        }
        keys.enable_buttons(true);
        for (int i = 1; i <= voro_hint_buttons::BUTTON_COUNT; i++) {
            snprintf(tag, sizeof tag, "b%d", i);
            snprintf(payload, sizeof payload, "Hint %d\nhint %d", i, i);
            hints.setup_button(tag, payload);
        }
        // Handles events queued by the setup now, so that they do not fall into the timed rounds.
        wxTheApp->ProcessPendingEvents();

        std::vector<double> times;
        int round = 0;
        for (auto _ : state) {
            // Round 0 is blue, round 1 red, and so on, so each round differs from the one before.
            current_button_theme = (round++ & 1) ? button_theme_red : button_theme_blue;
            auto t0 = std::chrono::steady_clock::now();
            keys.change_theme();
            hints.change_theme();
            pad.change_theme();
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        // The median keeps a few slow rounds from shifting the figure; with 4 times it is the
        // third smallest.
        std::sort(times.begin(), times.end());
        if (!times.empty())
            state.counters["button_bar_redraw_us"] = times[times.size() / 2];
    }
    current_button_theme = saved;
    // A frame's Destroy() only schedules the deletion; the idle processing below carries it out.
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}
BENCHMARK(BM_ButtonBarRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
