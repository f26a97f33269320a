// Painting the window background: each style on a 1280 x 1024 canvas.
#include <benchmark/benchmark.h>

#include "main.h"
#include "voro_bitmap.h"
#include "voro_theme.h"

namespace {

// Times the background painters one at a time on a bitmap in memory. Each benchmark hands
// paint_style a painter function and a figure name; paint_style selects the cyan theme, paints the
// same canvas in every iteration and reports milliseconds per paint.
const int CANVAS_W = 1280;
const int CANVAS_H = 1024;

void paint_style(benchmark::State& state, void (*painter)(voro_bitmap*, int, int), const char* figure) {
    initialize_themes();
    // The painter's parameters carry no theme, so it is chosen through this global before the
    // loop, once initialize_themes() has run.
    current_background_theme = background_theme_for_code(THEME_CODE_CYAN);
    voro_bitmap canvas(CANVAS_W, CANVAS_H);
    for (auto _ : state) {
        painter(&canvas, CANVAS_W, CANVAS_H);
        benchmark::ClobberMemory();
    }
    // An inverted rate: 500 paints in 2 s give 0.5 / 2 = 0.25, inverted 4, the milliseconds for
    // one paint.
    state.counters[figure] = benchmark::Counter(double(state.iterations()) / 1000.0,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BackgroundBlack(benchmark::State& state) {
    paint_style(state, voro_mw::paint_black_background, "background_paint_ms_black");
}
void BM_BackgroundSolid(benchmark::State& state) {
    paint_style(state, voro_mw::paint_solid_background, "background_paint_ms_solid");
}
void BM_BackgroundMaze1(benchmark::State& state) {
    paint_style(state, voro_mw::paint_maze1_background, "background_paint_ms_maze1");
}
void BM_BackgroundMaze2(benchmark::State& state) {
    paint_style(state, voro_mw::paint_maze2_background, "background_paint_ms_maze2");
}
void BM_BackgroundCircles(benchmark::State& state) {
    paint_style(state, voro_mw::paint_circles_background, "background_paint_ms_circles");
}
BENCHMARK(BM_BackgroundBlack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundMaze1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundMaze2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundCircles)->Unit(benchmark::kMillisecond);

}  // namespace
