// The automap: one full redraw of the map picture, one frame of a slide,
// and slide frames per second while the output takes a flood.
#include <benchmark/benchmark.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "../tests/test_support.h"
#include "main.h"
#include "stream_sample.h"
#include "voro_automap.h"
#include "voro_automap_renderer.h"

namespace {

// A busy map: every room there, varied terrain, roads and paths, doors,
// walls, open diagonals and markers.
automap_grid busy_grid() {
    automap_grid g;
    g.clear();
    for (int x = 1; x < MAP_GRID; x += 2)
        for (int y = 1; y < MAP_GRID; y += 2) {
            g.cell[x][y][MAP_TERRAIN] = (x * 7 + y * 3) % 33;
            g.cell[x][y][MAP_FLAGS] = ((x + y) % 4 == 0 ? ROOM_ROAD : ROOM_PATH) | ((x * y) % 9 == 0 ? ROOM_STAR : 0) |
                                      ((x + 2 * y) % 11 == 0 ? ROOM_UP | ROOM_DOWN : 0);
            g.cell[x][y][MAP_ROOM_ID] = x * 31 + y;
        }
    for (int x = 0; x < MAP_GRID; x++)
        for (int y = 0; y < MAP_GRID; y++)
            if ((x + y) % 2 == 1)
                g.cell[x][y][MAP_CONNECTION] = (x * 5 + y) % 7 == 0 ? CONN_WALL : (x + y) % 13 == 0 ? CONN_GREEN_DOOR : 0;
            else if (x % 2 == 0)
                g.cell[x][y][MAP_CONNECTION] = (x + y) % 8 == 0 ? 0 : CONN_WALL | (CONN_WALL << 16);
    return g;
}

void redraw_at(benchmark::State& state, int unit, const char* figure) {
    automap_grid g = busy_grid();
    voro_bitmap picture(23 * unit + 1, 23 * unit + 1);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        draw_automap_picture(g, unit, picture);
        benchmark::ClobberMemory();
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.counters[figure] = ms / double(state.iterations());
}

void BM_MapRedraw11(benchmark::State& state) { redraw_at(state, 11, "map_redraw_ms_11"); }
void BM_MapRedraw15(benchmark::State& state) { redraw_at(state, 15, "map_redraw_ms"); }
BENCHMARK(BM_MapRedraw11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapRedraw15)->Unit(benchmark::kMillisecond);

// The automap of a real main window, logged in, in the left column.
struct map_window_setup {
    scoped_home home{true};
    voro_mw* mw = nullptr;

    map_window_setup() {
        reset_preferences();
        create_global_fonts();
        load_system_config();
        TvConfig::SetLayout(1);
        mw = new voro_mw("Morvane", wxDefaultPosition, wxSize(984, 728));
        mw->poll_timer.Stop();
        mw->ping_timer.Stop();
        mw->save_timer.Stop();
        mw->started = 1;
        mw->Show();
        mw->process_tagged_data("login", "Alda", 4);
        mw->automap_display->set_size(11);
        mw->resize();
        for (int i = 0; i < 20; i++)
            wxTheApp->Yield(true);
    }
    ~map_window_setup() {
        mw->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        reset_preferences();
    }
};

std::string map_text(char direction) {
    automap_grid g = busy_grid();
    std::string t(1, direction);
    auto ch = [](int v) { return char(64 + v); };
    for (int y = 0; y < MAP_GRID; y += 2, t += '\n')
        for (int x = 1; x < MAP_GRID; x += 2)
            t += ch(g.cell[x][y][MAP_CONNECTION]);
    for (int y = 1; y < MAP_GRID; y += 2, t += '\n')
        for (int x = 0; x < MAP_GRID; x += 2)
            t += ch(g.cell[x][y][MAP_CONNECTION]);
    for (int shift : {0, 16})
        for (int y = 0; y < MAP_GRID; y += 2, t += '\n')
            for (int x = 0; x < MAP_GRID; x += 2)
                t += ch((g.cell[x][y][MAP_CONNECTION] >> shift) & 63);
    for (int y = 1; y < MAP_GRID; y += 2, t += '\n')
        for (int x = 1; x < MAP_GRID; x += 2)
            for (int k = 0; k < 4; k++)
                t += ch(g.cell[x][y][k] & 63);
    return t;
}

// One animation step of a slide on screen: the view copied at its offset,
// the marker and the ten arrows (the mouse inside), copied to the window.
void BM_MapFrame(benchmark::State& state) {
    map_window_setup s;
    voro_automap_display* d = s.mw->automap_display;
    d->map_data(map_text('A').c_str(), 0);
    voro_automap_renderer& r = d->renderer;
    r.mouse_inside = 1;
    r.exits = 0x3FF;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        r.offset_y = 2 * r.unit_size;  // keep the slide going
        r.periodic_update();
    }
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    state.counters["map_frame_us"] = us / double(state.iterations());
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMicrosecond);

// Ticks of the main window while a flood arrives: each takes one tick's
// share of the flood into the output and moves the slide one step; a new
// map starts a slide whenever the last one ended. A slide keeps its 50
// frames per second while a tick stays within 20 ms. The share per tick is
// the argument in KB: 64 (about 3 MB/s) and 512 (about 25 MB/s, near what
// the client takes in at most).
void BM_MapSlideUnderFlood(benchmark::State& state) {
    map_window_setup s;
    const std::string flood = make_server_stream(4000);
    const size_t per_tick = size_t(state.range(0)) * 1024;
    const std::string suffix = state.range(0) > 64 ? "_max" : "";
    const std::string maps[2] = {map_text('A'), map_text('C')};
    size_t pos = 0;
    long ticks = 0, frames = 0, turn = 0;
    double worst_ms = 0;
    voro_automap_display* d = s.mw->automap_display;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!d->renderer.map_in_transition())
            d->map_data(maps[turn++ & 1].c_str(), 0);
        for (size_t taken = 0; taken < per_tick;) {
            size_t n = std::min<size_t>(SOCKET_PIECE_MAX, flood.size() - pos);
            s.mw->process_socket_data(flood.data() + pos, int(n));
            taken += n;
            pos = (pos + n) % flood.size();
        }
        const int moving = d->renderer.map_in_transition();
        voro_embedded_window::animation_update(20);
        frames += moving;
        wxTheApp->Yield(true);
        ticks++;
        worst_ms = std::max(worst_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double tick_ms = seconds * 1000.0 / double(ticks);
    state.counters["map_slide_tick_ms_flood" + suffix] = tick_ms;
    state.counters["map_slide_worst_tick_ms_flood" + suffix] = worst_ms;
    // Ticks come every 20 ms unless a tick takes longer.
    state.counters["map_slide_fps_flood" + suffix] = 1000.0 / std::max(20.0, tick_ms);
    // Share of the ticks that moved a slide: the slides never stopped.
    state.counters["map_slide_moving_share" + suffix] = double(frames) / double(ticks);
}
BENCHMARK(BM_MapSlideUnderFlood)->Unit(benchmark::kMillisecond)->Iterations(300)->Arg(64)->Arg(512);

}  // namespace
