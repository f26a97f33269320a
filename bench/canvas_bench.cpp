// Canvas throughput: area fills, text drawing and glyph rebuilds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <wx/gdicmn.h>

#include "main.h"
#include "voro_bitmap.h"
#include "voro_font.h"

namespace {

// Measures drawing into a 1000 x 700 bitmap in memory, and the rebuilding of a font's glyphs. The
// fill and polygon benchmarks read the steady clock themselves, while the text and font ones let
// the library turn an iteration count into milliseconds. Both text benchmarks share text_screen,
// which differs between them only in the render call and the figure name.
const int CANVAS_W = 1000;
const int CANVAS_H = 700;

// One figure for the pair: the mean of the full-canvas rectangle fill rate
// and the Clear rate, in millions of pixels per second.
void BM_CanvasFill(benchmark::State& state) {
    voro_bitmap bmp(CANVAS_W, CANVAS_H);
    const double pixels = double(CANVAS_W) * CANVAS_H;
    double fill_seconds = 0, clear_seconds = 0;
    long rounds = 0;
    int shade = 0;
    for (auto _ : state) {
        // The mask wraps the red part from 255 back to 0, so each round fills with another colour
        // than the last.
        voro_color c(shade & 0xFF, 40, 90);
        shade++;
        auto t0 = std::chrono::steady_clock::now();
        bmp.DrawFilledRectangle(0, 0, CANVAS_W - 1, CANVAS_H - 1, c);
        // Forces the pixel writes to count as used before the clock is read, so the compiler
        // cannot drop them or move them out of this half.
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        bmp.Clear(c);
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        fill_seconds += std::chrono::duration<double>(t1 - t0).count();
        clear_seconds += std::chrono::duration<double>(t2 - t1).count();
        rounds++;
    }
    double fill_rate = pixels * rounds / fill_seconds / 1e6;
    double clear_rate = pixels * rounds / clear_seconds / 1e6;
    state.counters["canvas_rect_fill_Mpix_per_s"] = fill_rate;
    state.counters["canvas_clear_Mpix_per_s"] = clear_rate;
    // The mean of the two rates, not pixels over total time: 6000 and 2000 give 4000, where the
    // total time would give 3000.
    state.counters["canvas_fill_Mpix_per_s"] = (fill_rate + clear_rate) / 2;
}
BENCHMARK(BM_CanvasFill)->Unit(benchmark::kMicrosecond);

// A 1000 x 700 text area full of glyphs, as the output display draws it.
void text_screen(benchmark::State& state, bool transparent) {
    create_global_fonts();
    voro_font* font = global_font;
    int line = font->glyph('A')->GetHeight();
    // One column more than fits, so the text runs past the right edge: an advance of 8 gives 126
    // columns, 1008 pixels.
    int cols = CANVAS_W / font->advance('A') + 1;
    std::string text;
    // Steps through the characters 33 to 126, never a space; 7 and 94 share no factor, so all 94
    // come up before one repeats.
    for (int i = 0; i < cols; i++)
        text += char(33 + (i * 7) % 94);
    voro_bitmap bmp(CANVAS_W, CANVAS_H);
    const voro_color fg(192, 192, 192), bg(0, 0, 0);
    for (auto _ : state) {
        bmp.Clear(bg);
        // The last row may cross the bottom edge: with 16-pixel lines there are 44 rows, the last
        // from y 688 to 703.
        for (int y = 0; y < CANVAS_H; y += line) {
            if (transparent)
                bmp.RenderTextTransparent(font, text.c_str(), int(text.size()), 0, y, fg);
            else
                bmp.RenderText(font, text.c_str(), int(text.size()), 0, y, fg, bg);
        }
        benchmark::ClobberMemory();
    }
    state.counters[transparent ? "canvas_text_transparent_screen_ms"
                               : "canvas_text_opaque_screen_ms"] = benchmark::Counter(
        double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TextScreenTransparent(benchmark::State& state) { text_screen(state, true); }
void BM_TextScreenOpaque(benchmark::State& state) { text_screen(state, false); }
BENCHMARK(BM_TextScreenTransparent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextScreenOpaque)->Unit(benchmark::kMicrosecond);

void BM_FontRebuild(benchmark::State& state) {
    // Constructed outside the loop, so only the rebuilds are timed.
    voro_font font(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "",
                   wxFONTENCODING_DEFAULT);
    for (auto _ : state)
        font.rebuild_font_glyphs();
    state.counters["font_rebuild_ms"] = benchmark::Counter(
        double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FontRebuild)->Unit(benchmark::kMillisecond);

// A 64-point star whose outer points lie far above the canvas (y about
// -2,000,000,000): the rows up there are skipped in one jump per edge, which
// must stay cheap however far the jump. Microseconds per polygon.
void BM_PolygonFarAbove(benchmark::State& state) {
    voro_bitmap bmp(CANVAS_W, CANVAS_H);
    std::vector<wxPoint> star;
    // Even points lie on the canvas at y 350 to 412, odd ones far above it and from x -955 to
    // 1952, so every edge crosses the top. The longest spans 1,999,992,493 rows, which still fits
    // a 32-bit int.
    for (int i = 0; i < 64; i++) {
        int x = CANVAS_W * i / 64;
        star.push_back(i % 2 ? wxPoint(x * 3 - CANVAS_W, -2000000000 + i * 7919)
                             : wxPoint(x, CANVAS_H / 2 + i));
    }
    const voro_color border(255, 255, 0), fill(0, 0, 128);
    long rounds = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bmp.DrawPolygon(int(star.size()), star.data(), 0, 0, border, fill);
        benchmark::ClobberMemory();
        rounds++;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["canvas_polygon_far_above_us"] = seconds * 1e6 / double(rounds);
}
BENCHMARK(BM_PolygonFarAbove)->Unit(benchmark::kMicrosecond);

}  // namespace
