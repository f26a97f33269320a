#include "voro_bitmap.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include <cairo.h>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include "util.h"
#include "voro_font.h"

namespace {

// A canvas larger than this (256 MB) is treated as memory that cannot be had.
const long long MAX_PIXELS = 1LL << 26;

const uint32_t ALPHA_MASK = 0xFF000000u;

inline uint32_t pack_rgb(long long r, long long g, long long b) {
    return (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

// Bits 8..15 of an 8.8 fixed-point accumulator; the accumulators wrap like
// 32-bit ints would, which leaves exactly these bits intact.
inline uint32_t pack_fixed(uint64_t r, uint64_t g, uint64_t b) {
    return (uint32_t((r >> 8) & 0xFF) << 16) | (uint32_t((g >> 8) & 0xFF) << 8) |
           uint32_t((b >> 8) & 0xFF);
}

// An 8.8 fixed-point colour running from `from` towards `to` in steps of
// (to - from) * 256 / divisor, the division truncating toward zero.
struct colour_ramp {
    uint64_t r, g, b;
    long long sr, sg, sb;

    colour_ramp(const voro_color& from, const voro_color& to, long long divisor)
        : r(uint64_t((long long)from.red * 256)),
          g(uint64_t((long long)from.green * 256)),
          b(uint64_t((long long)from.blue * 256)),
          sr(((long long)to.red * 256 - (long long)from.red * 256) / divisor),
          sg(((long long)to.green * 256 - (long long)from.green * 256) / divisor),
          sb(((long long)to.blue * 256 - (long long)from.blue * 256) / divisor) {}

    void advance(long long steps = 1) {
        r += uint64_t(steps) * uint64_t(sr);
        g += uint64_t(steps) * uint64_t(sg);
        b += uint64_t(steps) * uint64_t(sb);
    }
    uint32_t rgb() const { return pack_fixed(r, g, b); }
};

inline bool in_byte_range(const voro_color& c) {
    return c.red >= 0 && c.red <= 255 && c.green >= 0 && c.green <= 255 && c.blue >= 0 &&
           c.blue <= 255;
}

// The glyph blend for components in 0..255: (k * fg + (255 - k) * dst) / 256
// per channel. Each channel sum stays below 65536, so red and blue share one
// 32-bit multiply.
struct blend_fast {
    uint32_t frb, fg_g;
    explicit blend_fast(const voro_color& fg)
        : frb((uint32_t(fg.red) << 16) | uint32_t(fg.blue)), fg_g(uint32_t(fg.green) << 8) {}
    uint32_t operator()(uint32_t k, uint32_t dst) const {
        uint32_t ik = 255 - k;
        uint32_t rb = (((dst & 0x00FF00FFu) * ik + frb * k) >> 8) & 0x00FF00FFu;
        uint32_t g = (((dst & 0x0000FF00u) * ik + fg_g * k) >> 8) & 0x0000FF00u;
        return rb | g;
    }
};

// The same formula for components outside 0..255: signed, with truncating
// division, then the low 8 bits.
struct blend_exact {
    long long fr, fgr, fb;
    explicit blend_exact(const voro_color& fg) : fr(fg.red), fgr(fg.green), fb(fg.blue) {}
    static long long channel(long long k, long long f, long long d) {
        return (k * f + (255 - k) * d) / 256;
    }
    uint32_t operator()(uint32_t k, uint32_t dst) const {
        return pack_rgb(channel(k, fr, (dst >> 16) & 0xFF), channel(k, fgr, (dst >> 8) & 0xFF),
                        channel(k, fb, dst & 0xFF));
    }
};

// Opaque cell: ((255 - k) * bg + k * fg) / 256, or bg exactly where k = 0.
template <class Blend>
struct cell_writer {
    Blend blend;
    uint32_t bg_pixel;  // bg, low 8 bits of each component
    uint32_t bg_operand;  // bg as a "destination" for the blend formula
    cell_writer(const voro_color& fg, const voro_color& bg)
        : blend(fg), bg_pixel(bg.pixel_rgb()), bg_operand(bg.pixel_rgb()) {}
    uint32_t operator()(uint32_t k) const { return k ? blend(k, bg_operand) : bg_pixel; }
};

// The exact opaque formula with an out-of-range bg needs bg's full value.
struct cell_exact {
    long long fr, fgr, fb, br, bgr, bb;
    uint32_t bg_pixel;
    cell_exact(const voro_color& fg, const voro_color& bg)
        : fr(fg.red), fgr(fg.green), fb(fg.blue), br(bg.red), bgr(bg.green), bb(bg.blue),
          bg_pixel(bg.pixel_rgb()) {}
    uint32_t operator()(uint32_t k) const {
        if (!k)
            return bg_pixel;
        return pack_rgb(blend_exact::channel(k, fr, br), blend_exact::channel(k, fgr, bgr),
                        blend_exact::channel(k, fb, bb));
    }
};

// Every cell colour for one fg/bg pair. Text is drawn in runs of one
// colour pair, so the last table is kept for the next run.
struct cell_table {
    uint32_t colour[256];
    uint32_t operator()(uint32_t k) const { return colour[k]; }

    static const cell_table& get(const voro_color& fg, const voro_color& bg) {
        thread_local cell_table table;
        thread_local voro_color last_fg, last_bg;
        thread_local bool valid = false;
        if (!valid || last_fg != fg || last_bg != bg) {
            if (in_byte_range(fg) && in_byte_range(bg))
                table.fill(cell_writer<blend_fast>(fg, bg));
            else
                table.fill(cell_exact(fg, bg));
            last_fg = fg;
            last_bg = bg;
            valid = true;
        }
        return table;
    }

private:
    template <class Cell>
    void fill(const Cell& cell) {
        for (uint32_t k = 0; k < 256; k++)
            colour[k] = cell(k);
    }
};

// Coverage of a glyph canvas: its green channel.
struct bitmap_coverage {
    const voro_bitmap& glyph;
    uint32_t at(int x, int y) const { return (glyph.row(y)[x] >> 8) & 0xFF; }
};

// Coverage bytes of a font glyph.
struct cover_coverage {
    const voro_glyph_cover& cover;
    uint32_t at(int x, int y) const { return cover.coverage[size_t(y) * cover.width + x]; }
};

}  // namespace

// ---------------------------------------------------------------------------
// Construction and pixel memory

voro_bitmap::voro_bitmap() { allocate(16, 16); }

voro_bitmap::voro_bitmap(int w, int h) { allocate(w, h); }

voro_bitmap::voro_bitmap(const wxImage& image) {
    if (!image.IsOk()) {
        allocate(1, 1);
        return;
    }
    wxImage img = image;
    if (img.HasMask() && !img.HasAlpha())
        img.InitAlpha();
    allocate(img.GetWidth(), img.GetHeight());
    if (!pixels || width != img.GetWidth() || height != img.GetHeight())
        return;
    const unsigned char* rgb = img.GetData();
    const unsigned char* alpha = img.HasAlpha() ? img.GetAlpha() : nullptr;
    for (int y = 0; y < height; y++) {
        uint32_t* out = row(y);
        for (int x = 0; x < width; x++) {
            size_t i = size_t(y) * width + x;
            uint32_t a = alpha ? alpha[i] : 255;
            out[x] = (a << 24) | pack_rgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
        }
    }
}

voro_bitmap::voro_bitmap(const voro_bitmap& other) {
    allocate(other.width, other.height);
    copy_pixels_from(other);
    granted = granted && other.granted;
}

void voro_bitmap::copy_pixels_from(const voro_bitmap& other) {
    if (!pixels || !other.pixels || width != other.width || height != other.height)
        return;
    for (int y = 0; y < height; y++)
        memcpy(row(y), other.row(y), size_t(width) * sizeof(uint32_t));
}

voro_bitmap& voro_bitmap::operator=(const voro_bitmap& other) {
    if (this == &other)
        return *this;
    if (!granted || width != other.width || height != other.height) {
        release();
        allocate(other.width, other.height);
    }
    copy_pixels_from(other);
    granted = granted && other.granted;
    return *this;
}

voro_bitmap::~voro_bitmap() { release(); }

namespace {
unsigned long long next_generation() {
    static std::atomic<unsigned long long> last{0};
    return ++last;
}
}  // namespace

void voro_bitmap::allocate(int w, int h) {
    width = std::max(w, 1);
    height = std::max(h, 1);
    long long count = (long long)width * height;
    pixels = count > MAX_PIXELS ? nullptr : new (std::nothrow) uint32_t[size_t(count)]();
    granted = pixels != nullptr;
    if (!granted) {
        width = height = 1;
        pixels = new (std::nothrow) uint32_t[1]();
    }
    stride = width;  // 4 * width bytes is a valid cairo stride for 32-bit pixels
    held_width = width;
    held_height = height;
    made = next_generation();
}

int voro_bitmap::reshape(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    long long wanted = (long long)w * h, held = (long long)held_width * held_height;
    // A much smaller size gives most of the memory back instead.
    if (!granted || w > held_width || h > held_height || wanted * 4 < held)
        return 0;
    width = w;
    height = h;
    if (shared_busy)
        settle();
    std::fill(pixels, pixels + size_t(stride) * height, 0u);
    made = next_generation();
    return 1;
}

void voro_bitmap::release() {
    if (shared)
        cairo_surface_destroy(shared);  // cairo waits for the server's last read
    else
        delete[] pixels;
    shared = nullptr;
    share_tried = false;
    pixels = nullptr;
}

// ---------------------------------------------------------------------------
// Single pixels and lines

void voro_bitmap::plot(long long x, long long y, uint32_t rgb) {
    if (!pixels || x < 0 || y < 0 || x >= width || y >= height)
        return;
    uint32_t& p = row(int(y))[x];
    p = (p & ALPHA_MASK) | rgb;
}

void voro_bitmap::DrawPixel(int x, int y, const voro_color& c) { plot(x, y, c.pixel_rgb()); }

void voro_bitmap::DrawPixel(int x, int y, int r, int g, int b) { plot(x, y, pack_rgb(r, g, b)); }

// First and last step k (0..steps) at which start + dir * k lies in
// 0..limit-1; false when none does. Lines skip their invisible steps with it,
// so a line with far-away ends costs no more than one across the canvas.
static bool visible_steps(long long start, int dir, long long steps, int limit, long long* first,
                          long long* last) {
    long long lo, hi;
    if (dir > 0) {
        lo = std::max(0LL, -start);
        hi = std::min(steps, limit - 1 - start);
    } else {
        lo = std::max(0LL, start - (limit - 1));
        hi = std::min(steps, start);
    }
    *first = lo;
    *last = hi;
    return lo <= hi;
}

void voro_bitmap::DrawLine(int x1, int y1, int x2, int y2, const voro_color& c) {
    uint32_t rgb = c.pixel_rgb();
    if (x1 == x2 && y1 == y2) {
        plot(x1, y1, rgb);
        return;
    }
    long long dx = std::llabs((long long)x1 - x2);
    long long dy = std::llabs((long long)y1 - y2);
    bool x_major = dx > dy;
    if (x_major ? x1 > x2 : y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    long long major = x_major ? dx : dy;
    long long minor = x_major ? dy : dx;
    long long major_start = x_major ? x1 : y1;
    long long minor_pos = x_major ? y1 : x1;
    int minor_step = x_major ? (y1 <= y2 ? 1 : -1) : (x1 <= x2 ? 1 : -1);
    long long first, last;
    if (!visible_steps(major_start, 1, major, x_major ? width : height, &first, &last))
        return;
    // Bresenham with err = major/2 keeps 0 <= err < major; after k steps the
    // minor axis has moved ceil((k * minor - major/2) / major) times.
    long long err0 = major / 2;
    __int128 t = (__int128)first * minor - err0;
    long long moves = t <= 0 ? 0 : (long long)((t + major - 1) / major);
    long long err = (long long)(err0 - (__int128)first * minor + (__int128)moves * major);
    minor_pos += minor_step * moves;
    for (long long k = first; k <= last; k++) {
        long long m = major_start + k;
        if (x_major)
            plot(m, minor_pos, rgb);
        else
            plot(minor_pos, m, rgb);
        err -= minor;
        if (err < 0) {
            minor_pos += minor_step;
            err += major;
        }
    }
}

void voro_bitmap::DrawGradientLine(int x1, int y1, int x2, int y2, const voro_color& from,
                                   const voro_color& to) {
    long long dx = std::llabs((long long)x2 - x1);
    long long dy = std::llabs((long long)y2 - y1);
    bool x_major = dx > dy;
    long long major = x_major ? dx : dy;
    long long minor = x_major ? dy : dx;
    colour_ramp colour(from, to, major + 1);
    long long major_start = x_major ? x1 : y1;
    long long major_end = x_major ? x2 : y2;
    long long minor_start = x_major ? y1 : x1;
    long long minor_end = x_major ? y2 : x2;
    int major_dir = major_end >= major_start ? 1 : -1;
    int minor_dir = minor_end > minor_start ? 1 : -1;

    long long first, last;
    if (!visible_steps(major_start, major_dir, major, x_major ? width : height, &first, &last))
        return;
    // err runs from -(major/2); a step moves the minor axis when err reaches 0.
    long long err0 = -(major / 2);
    long long moves;
    if (minor == 0)
        moves = 0;
    else if (minor == major)
        moves = first;
    else {
        __int128 s = err0 + (__int128)first * minor;
        moves = s >= 0 ? (long long)(s / major) + 1 : 0;
    }
    long long err = (long long)(err0 + (__int128)first * minor - (__int128)moves * major);
    long long minor_pos = minor_start + minor_dir * moves;
    colour.advance(first);
    for (long long k = first; k <= last; k++) {
        long long m = major_start + major_dir * k;
        if (x_major)
            plot(m, minor_pos, colour.rgb());
        else
            plot(minor_pos, m, colour.rgb());
        colour.advance();
        err += minor;
        if (err >= 0 && minor != 0) {
            err -= major;
            minor_pos += minor_dir;
        }
    }
}

// ---------------------------------------------------------------------------
// Polygon

namespace {

struct poly_edge {
    int top;
    int bottom;
    double x;
    double slope;
    bool seen;
};

// Stable by x: records with equal x keep their order.
void sort_edges(std::vector<poly_edge>& edges) {
    for (size_t i = 1; i < edges.size(); i++) {
        poly_edge e = edges[i];
        size_t j = i;
        while (j > 0 && edges[j - 1].x > e.x) {
            edges[j] = edges[j - 1];
            j--;
        }
        edges[j] = e;
    }
}

inline int truncate_x(double x) {
    if (x != x)
        return 0;
    if (x <= double(INT_MIN))
        return INT_MIN;
    if (x >= double(INT_MAX))
        return INT_MAX;
    return int(x);
}

// Rows further than this above the canvas are skipped in one jump instead of
// being stepped through (step_edge_x gives the edges' x on the row reached).
const int POLY_STEP_ROWS_ABOVE = 4096;

// Edges in outline order (last point to point 0, then i-1 to i), horizontal
// ones dropped, sorted by x; top and bottom of the fill's scan lines.
std::vector<poly_edge> collect_edges(const std::vector<wxPoint>& p, int* top, int* bottom) {
    const size_t count = p.size();
    std::vector<poly_edge> edges;
    edges.reserve(count);
    *top = *bottom = p[count - 1].y;
    for (size_t i = 0; i < count; i++) {
        const wxPoint& a = p[i == 0 ? count - 1 : i - 1];
        const wxPoint& b = p[i];
        if (a.y == b.y)
            continue;
        const wxPoint& upper = a.y < b.y ? a : b;
        const wxPoint& lower = a.y < b.y ? b : a;
        poly_edge e;
        e.top = upper.y;
        e.bottom = lower.y;
        e.x = upper.x;
        e.slope = (double(lower.x) - double(upper.x)) / (double(lower.y) - double(upper.y));
        e.seen = false;
        edges.push_back(e);
        *top = std::min(*top, e.top);
        *bottom = std::max(*bottom, e.bottom);
    }
    sort_edges(edges);
    return edges;
}

// Leaves each edge where stepping down to row target would have left it.
void skip_to_row(std::vector<poly_edge>& edges, int target) {
    size_t out = 0;
    for (poly_edge e : edges) {
        if (e.bottom < target)
            continue;
        if (e.top < target) {
            e.x = step_edge_x(e.x, e.slope, (long long)target - e.top);
            e.top = target;
            e.seen = true;
        }
        edges[out++] = e;
    }
    edges.resize(out);
    sort_edges(edges);
}

// After row y: edges that end there leave, the others step to row y + 1.
void advance_edges(std::vector<poly_edge>& edges, long long y) {
    size_t out = 0;
    for (poly_edge e : edges) {
        if (e.bottom < y + 1)
            continue;
        if (e.top < y + 1) {
            e.top = int(y + 1);
            e.x += e.slope;
        }
        edges[out++] = e;
    }
    edges.resize(out);
    sort_edges(edges);
}

// Even-odd spans of row y between pairs of crossing edges. An edge is passed
// over on the row of its top end, so that row gets no fill of its own.
void fill_scan_line(voro_bitmap& bmp, std::vector<poly_edge>& edges, int y,
                    const voro_color& fill) {
    const poly_edge* pending = nullptr;
    for (poly_edge& e : edges) {
        if (e.top > y)
            continue;
        if (!e.seen) {
            e.seen = true;
            continue;
        }
        if (!pending) {
            pending = &e;
        } else {
            bmp.DrawLine(truncate_x(pending->x), y, truncate_x(e.x), y, fill);
            pending = nullptr;
        }
    }
}

}  // namespace

// Within one binade [2^(e-1), 2^e) doubles are the multiples of u =
// 2^(e-53). While x + step stays inside it, each addition rounds to x plus
// the step rounded to a multiple of u, the same amount every time, so a
// whole run of additions is one integer multiply on the multiples of u.
// Near the binade's ends, near zero, and for a step that is large against
// x, single additions are made. A tie (the step half-way between two
// multiples) rounds to the even multiple: after one single addition from an
// odd one, the increment is constant too.
double step_edge_x(double x, double step, long long count) {
    const int64_t BINADE_LOW = int64_t(1) << 52;
    const int64_t BINADE_HIGH = int64_t(1) << 53;
    while (count > 0) {
        bool jumped = false;
        double ax = std::fabs(x);
        if (ax >= 0x1p-900 && std::isfinite(ax)) {
            int e;
            std::frexp(ax, &e);
            const double u = std::ldexp(1.0, e - 53);
            const double s = x < 0 ? -step : step;  // the step as |x| sees it
            const double q = s / u;  // exact: u is a power of two
            const int64_t a = int64_t(ax / u);  // exact, in [2^52, 2^53)
            const bool tie = q - std::floor(q) == 0.5;
            if (std::fabs(s) < std::ldexp(1.0, e - 4) && !(tie && (a & 1))) {
                const int64_t m = int64_t(std::nearbyint(q));  // ties to even
                // Every sum stays inside the binade, with room for the
                // step's own fraction.
                const int64_t margin = int64_t(std::ceil(std::fabs(q))) + 2;
                const int64_t lo = BINADE_LOW + margin, hi = BINADE_HIGH - margin;
                long long k = 0;
                if (a >= lo && a <= hi)
                    k = m > 0 ? (hi - a) / m : (m < 0 ? (a - lo) / -m : count);
                if (k > count)
                    k = count;
                if (k > 0) {
                    const double moved = std::ldexp(double(a + k * m), e - 53);
                    x = x < 0 ? -moved : moved;
                    count -= k;
                    jumped = true;
                }
            }
        }
        if (!jumped) {
            const double next = x + step;
            if (next == x)
                break;  // every further addition gives x again
            x = next;
            count--;
        }
    }
    return x;
}

void voro_bitmap::DrawPolygon(int count, wxPoint* points, int xoffset, int yoffset,
                              const voro_color& border, const voro_color& fill) {
    if (count < 3 || count > 999 || !points)
        return;
    std::vector<wxPoint> p(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
        p[i] = wxPoint(saturate_to_int((long long)points[i].x + xoffset),
                       saturate_to_int((long long)points[i].y + yoffset));

    int top, bottom;
    std::vector<poly_edge> edges = collect_edges(p, &top, &bottom);
    long long y = top;
    if (y < -POLY_STEP_ROWS_ABOVE && !edges.empty()) {
        y = std::min(bottom, -POLY_STEP_ROWS_ABOVE);
        skip_to_row(edges, int(y));
    }
    // Rows below the canvas cannot show anything.
    const long long last_row = std::min<long long>(bottom, height - 1);
    for (; y <= last_row; y++) {
        fill_scan_line(*this, edges, int(y), fill);
        advance_edges(edges, y);
    }

    DrawLine(p[0].x, p[0].y, p[count - 1].x, p[count - 1].y, border);
    for (int i = 1; i < count; i++)
        DrawLine(p[i].x, p[i].y, p[i - 1].x, p[i - 1].y, border);
}

// ---------------------------------------------------------------------------
// Areas

int voro_bitmap::clip_rect(int* x1, int* y1, int* x2, int* y2, int* left, int* top, int* right,
                           int* bottom) const {
    if (*x1 > *x2)
        std::swap(*x1, *x2);
    if (*y1 > *y2)
        std::swap(*y1, *y2);
    if (!pixels || *x2 < 0 || *y2 < 0 || *x1 >= width || *y1 >= height)
        return 0;
    *left = std::max(*x1, 0);
    *top = std::max(*y1, 0);
    *right = std::min(*x2, width - 1);
    *bottom = std::min(*y2, height - 1);
    return 1;
}

// Fills columns left..right of rows top..bottom; the input is already clipped.
void voro_bitmap::fill_span_rows(int left, int right, int top, int bottom, uint32_t rgb) {
    for (int y = top; y <= bottom; y++) {
        uint32_t* r = row(y);
        for (int x = left; x <= right; x++)
            r[x] = (r[x] & ALPHA_MASK) | rgb;
    }
}

void voro_bitmap::Clear(const voro_color& c) {
    if (!pixels)
        return;
    if (shared_busy)
        settle();
    std::fill(pixels, pixels + size_t(stride) * height, ALPHA_MASK | c.pixel_rgb());
}

void voro_bitmap::DrawFilledRectangle(int x1, int y1, int x2, int y2, const voro_color& c) {
    int left, top, right, bottom;
    if (clip_rect(&x1, &y1, &x2, &y2, &left, &top, &right, &bottom))
        fill_span_rows(left, right, top, bottom, c.pixel_rgb());
}

void voro_bitmap::DrawYGradientRectangle(int x1, int y1, int x2, int y2, const voro_color& from,
                                         const voro_color& to) {
    int left, top, right, bottom;
    if (!clip_rect(&x1, &y1, &x2, &y2, &left, &top, &right, &bottom))
        return;
    colour_ramp colour(from, to, (long long)y2 - y1 + 2);
    // The first visible row gets one step even when rows above are clipped.
    for (int y = top; y <= bottom; y++) {
        colour.advance();
        fill_span_rows(left, right, y, y, colour.rgb());
    }
}

void voro_bitmap::DrawXGradientRectangle(int x1, int y1, int x2, int y2, const voro_color& from,
                                         const voro_color& to) {
    int left, top, right, bottom;
    if (!clip_rect(&x1, &y1, &x2, &y2, &left, &top, &right, &bottom))
        return;
    colour_ramp colour(from, to, (long long)x2 - x1 + 2);
    std::vector<uint32_t> columns(size_t(right - left + 1));
    for (uint32_t& col : columns) {
        colour.advance();
        col = colour.rgb();
    }
    for (int y = top; y <= bottom; y++) {
        uint32_t* out = row(y) + left;
        for (size_t i = 0; i < columns.size(); i++)
            out[i] = (out[i] & ALPHA_MASK) | columns[i];
    }
}

void voro_bitmap::DrawFilledCircle(int cx, int cy, int radius, const voro_color& c) {
    if (!pixels)
        return;
    long long r = radius < 0 ? 0 : radius;
    if (cy - r >= height || cy + r < 0)
        return;
    uint32_t rgb = c.pixel_rgb();
    long long first = std::max<long long>(cy - r, 0);
    long long last = std::min<long long>(cy + r, height - 1);
    for (long long y = first; y <= last; y++) {
        long long d = y - cy;
        long long v = r * (r + 1) - d * d;
        if (v < 0)
            v = 0;
        long long half = (long long)std::sqrt(double(float(v)));
        long long left = cx - half, right = cx + half;
        if (left >= width || right < 0)
            continue;
        fill_span_rows(int(std::max(left, 0LL)), int(std::min<long long>(right, width - 1)),
                       int(y), int(y), rgb);
    }
}

// ---------------------------------------------------------------------------
// Picture and glyph copies

int voro_bitmap::clip_copy(int src_width, int src_height, int x, int y, copy_area* a) const {
    if (!pixels)
        return 0;
    long long sx = std::max(-(long long)x, 0LL), sy = std::max(-(long long)y, 0LL);
    long long dx = std::max(x, 0), dy = std::max(y, 0);
    long long w = std::min(src_width - sx, width - dx);
    long long h = std::min(src_height - sy, height - dy);
    if (w <= 0 || h <= 0)
        return 0;
    a->sx = int(sx);
    a->sy = int(sy);
    a->dx = int(dx);
    a->dy = int(dy);
    a->w = int(w);
    a->h = int(h);
    return 1;
}

// Copies the clipped area a of src into dst; op turns a source pixel into
// the colour written, the destination's alpha stays.
template <class Op>
static void copy_rows(voro_bitmap& dst, const voro_bitmap& src, const voro_bitmap::copy_area& a,
                      const Op& op) {
    for (int j = 0; j < a.h; j++) {
        const uint32_t* s = src.row(a.sy + j) + a.sx;
        uint32_t* d = dst.row(a.dy + j) + a.dx;
        for (int i = 0; i < a.w; i++)
            d[i] = (d[i] & ALPHA_MASK) | op(s[i]);
    }
}

void voro_bitmap::DrawBitmap(const voro_bitmap& src, int x, int y) {
    if (&src == this) {
        voro_bitmap copy(src);
        DrawBitmap(copy, x, y);
        return;
    }
    copy_area a;
    if (!src.pixels || !clip_copy(src.width, src.height, x, y, &a))
        return;
    copy_rows(*this, src, a, [](uint32_t p) { return p & ~ALPHA_MASK; });
}

void voro_bitmap::DrawBitmapNukeAlpha(const voro_bitmap& src, int x, int y) {
    if (&src == this) {
        voro_bitmap copy(src);
        DrawBitmapNukeAlpha(copy, x, y);
        return;
    }
    copy_area a;
    if (!src.pixels || !clip_copy(src.width, src.height, x, y, &a))
        return;
    copy_rows(*this, src, a, [](uint32_t p) {
        uint32_t k = p >> 24;
        return ((((p >> 16) & 0xFF) * k >> 8) << 16) | ((((p >> 8) & 0xFF) * k >> 8) << 8) |
               ((p & 0xFF) * k >> 8);
    });
}

// One glyph cell over the clipped area a: every pixel written.
template <class Coverage, class Cell>
static void write_cell(voro_bitmap& dst, const voro_bitmap::copy_area& a, const Coverage& cov,
                       const Cell& cell) {
    for (int j = 0; j < a.h; j++) {
        uint32_t* d = dst.row(a.dy + j) + a.dx;
        for (int i = 0; i < a.w; i++)
            d[i] = (d[i] & ALPHA_MASK) | cell(cov.at(a.sx + i, a.sy + j));
    }
}

// The same for a font glyph: outside its ink box every pixel is plain bg.
template <class Cell>
static void write_font_cell(voro_bitmap& dst, const voro_bitmap::copy_area& a,
                            const voro_glyph_cover& g, const Cell& cell) {
    const uint32_t bg = cell(0);
    const int ink_from = std::min(std::max(g.ink_left - a.sx, 0), a.w);
    const int ink_to = std::min(std::max(g.ink_right - a.sx, 0), a.w);
    for (int j = 0; j < a.h; j++) {
        const int sy = a.sy + j;
        uint32_t* d = dst.row(a.dy + j) + a.dx;
        int from = ink_from, to = ink_to;
        if (sy < g.ink_top || sy >= g.ink_bottom)
            from = to = a.w;
        for (int i = 0; i < from; i++)
            d[i] = (d[i] & ALPHA_MASK) | bg;
        const uint8_t* k = g.coverage.data() + size_t(sy) * g.width + a.sx;
        for (int i = from; i < to; i++)
            d[i] = (d[i] & ALPHA_MASK) | cell(k[i]);
        for (int i = std::max(to, from); i < a.w; i++)
            d[i] = (d[i] & ALPHA_MASK) | bg;
    }
}

// One glyph over the clipped area a: pixels without coverage left alone.
template <class Coverage, class Blend>
static void blend_cell(voro_bitmap& dst, const voro_bitmap::copy_area& a, const Coverage& cov,
                       const Blend& blend) {
    for (int j = 0; j < a.h; j++) {
        uint32_t* d = dst.row(a.dy + j) + a.dx;
        for (int i = 0; i < a.w; i++) {
            // Blended always, kept only where there is ink: no branch to
            // mispredict on antialiased edges.
            uint32_t k = cov.at(a.sx + i, a.sy + j);
            uint32_t v = d[i];
            uint32_t mixed = (v & ALPHA_MASK) | blend(k, v);
            d[i] = k ? mixed : v;
        }
    }
}

void voro_bitmap::DrawTextGlyph(const voro_bitmap& glyph, int x, int y, const voro_color& fg,
                                const voro_color& bg) {
    copy_area a;
    if (!glyph.pixels || !clip_copy(glyph.width, glyph.height, x, y, &a))
        return;
    if (&glyph == this) {
        voro_bitmap copy(glyph);
        DrawTextGlyph(copy, x, y, fg, bg);
        return;
    }
    bitmap_coverage cov{glyph};
    if (in_byte_range(fg) && in_byte_range(bg))
        write_cell(*this, a, cov, cell_writer<blend_fast>(fg, bg));
    else
        write_cell(*this, a, cov, cell_exact(fg, bg));
}

void voro_bitmap::DrawTextGlyphTransparent(const voro_bitmap& glyph, int x, int y,
                                           const voro_color& fg) {
    copy_area a;
    if (!glyph.pixels || !clip_copy(glyph.width, glyph.height, x, y, &a))
        return;
    if (&glyph == this) {
        voro_bitmap copy(glyph);
        DrawTextGlyphTransparent(copy, x, y, fg);
        return;
    }
    bitmap_coverage cov{glyph};
    if (in_byte_range(fg))
        blend_cell(*this, a, cov, blend_fast(fg));
    else
        blend_cell(*this, a, cov, blend_exact(fg));
}

// ---------------------------------------------------------------------------
// Text

namespace {

// Draws one string of glyphs; Painter writes one glyph whose cell is known
// to overlap the canvas. Returns the x after the last glyph.
template <class Painter>
long long walk_text(voro_font* font, const char* text, int length, long long x, bool draw,
                    int canvas_width, const Painter& paint) {
    for (int i = 0; i < length; i++) {
        unsigned char ch = (unsigned char)text[i];
        if (!ch)
            break;
        const voro_glyph_cover& g = font->cover(ch);
        if (!g.width)
            continue;
        if (draw && x < canvas_width && x + g.width > 0)
            paint(g, int(x));
        x += g.width;
    }
    return x;
}

}  // namespace

int voro_bitmap::render_text(voro_font* font, const char* text, int length, int x, int y,
                             const voro_color& fg, const voro_color* bg) {
    if (!text || !font)
        return x;
    bool draw = pixels && y <= height && x <= width;
    long long end;
    if (bg) {
        const cell_table& cells = cell_table::get(fg, *bg);
        end = walk_text(font, text, length, x, draw, width,
                        [&](const voro_glyph_cover& g, int gx) {
                            copy_area a;
                            if (!clip_copy(g.width, g.height, gx, y, &a))
                                return;
                            write_font_cell(*this, a, g, cells);
                        });
    } else {
        bool fast = in_byte_range(fg);
        blend_fast quick(fg);
        blend_exact exact(fg);
        end = walk_text(font, text, length, x, draw, width,
                        [&](const voro_glyph_cover& g, int gx) {
                            if (!g.has_ink())
                                return;
                            // Only the ink box can change anything.
                            copy_area a;
                            if (!clip_copy(g.ink_right - g.ink_left, g.ink_bottom - g.ink_top,
                                           gx + g.ink_left, y + g.ink_top, &a))
                                return;
                            a.sx += g.ink_left;
                            a.sy += g.ink_top;
                            cover_coverage cov{g};
                            if (fast)
                                blend_cell(*this, a, cov, quick);
                            else
                                blend_cell(*this, a, cov, exact);
                        });
    }
    return saturate_to_int(end);
}

void voro_bitmap::RenderText(voro_font* font, const char* text, int x, int y,
                             const voro_color& fg, const voro_color& bg) {
    render_text(font, text, INT_MAX, x, y, fg, &bg);
}

void voro_bitmap::RenderTextTransparent(voro_font* font, const char* text, int x, int y,
                                        const voro_color& fg) {
    render_text(font, text, INT_MAX, x, y, fg, nullptr);
}

int voro_bitmap::RenderText(voro_font* font, const char* text, int length, int x, int y,
                            const voro_color& fg, const voro_color& bg) {
    return render_text(font, text, length, x, y, fg, &bg);
}

int voro_bitmap::RenderTextTransparent(voro_font* font, const char* text, int length, int x,
                                       int y, const voro_color& fg) {
    return render_text(font, text, length, x, y, fg, nullptr);
}

void voro_bitmap::GetTextSize(voro_font* font, const char* text, int* w, int* h) {
    if (font)
        font->GetTextSize(text, w, h);
}

// ---------------------------------------------------------------------------
// Toolkit side

void voro_bitmap::blit(wxDC& dc, int x, int y) const { blit(dc, x, y, 0, 0, width, height); }

void voro_bitmap::blit(wxDC& dc, int x, int y, int left, int top, int w, int h) const {
    // Clip the part to the canvas.
    int right = std::min(left + w, width), bottom = std::min(top + h, height);
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (!pixels || left >= right || top >= bottom)
        return;
    wxDCImpl* impl = dc.GetImpl();
    cairo_t* cr = impl ? static_cast<cairo_t*>(impl->GetCairoContext()) : nullptr;
    if (cr) {
        cairo_surface_t* surface = source_for(cairo_get_target(cr));
        if (surface == shared)
            cairo_surface_mark_dirty(shared);  // drawn into behind cairo's back
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, surface, x, y);
            cairo_rectangle(cr, x + left, y + top, right - left, bottom - top);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        // The server reads shared pixels in place, after this returns.
        if (surface == shared)
            shared_busy = true;
        else
            cairo_surface_destroy(surface);
        return;
    }
    wxImage img = to_image().GetSubImage(wxRect(left, top, right - left, bottom - top));
    img.ClearAlpha();
    dc.DrawBitmap(wxBitmap(img), x + left, y + top, false);
}

cairo_surface_t* voro_bitmap::source_for(cairo_surface_t* target) const {
    if (!share_tried && granted)
        share_with(target);
    if (shared)
        return shared;
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                               CAIRO_FORMAT_RGB24, width, height,
                                               stride * int(sizeof(uint32_t)));
}

void voro_bitmap::settle() const {
    shared_busy = false;
    cairo_surface_flush(shared);
}

void voro_bitmap::share_with(cairo_surface_t* target) const {
    share_tried = true;
    // Made for the whole held size, so that a later reshape keeps it.
    cairo_surface_t* s =
        cairo_surface_create_similar_image(target, CAIRO_FORMAT_RGB24, held_width, held_height);
    unsigned char* data = nullptr;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_flush(s);
        data = cairo_image_surface_get_data(s);
    }
    int pitch = data ? cairo_image_surface_get_stride(s) : 0;
    if (!data || pitch < held_width * int(sizeof(uint32_t)) || pitch % int(sizeof(uint32_t)) ||
        cairo_image_surface_get_width(s) != held_width ||
        cairo_image_surface_get_height(s) != held_height) {
        cairo_surface_destroy(s);
        return;
    }
    uint32_t* moved = reinterpret_cast<uint32_t*>(data);
    int moved_stride = pitch / int(sizeof(uint32_t));
    for (int y = 0; y < height; y++)
        memcpy(moved + long(y) * moved_stride, row(y), size_t(width) * sizeof(uint32_t));
    cairo_surface_mark_dirty(s);
    delete[] pixels;
    pixels = moved;
    stride = moved_stride;
    shared = s;
}

wxImage voro_bitmap::to_image() const {
    if (!pixels)
        return wxImage();
    wxImage img(width, height, false);
    img.SetAlpha();
    unsigned char* rgb = img.GetData();
    unsigned char* alpha = img.GetAlpha();
    for (int y = 0; y < height; y++) {
        const uint32_t* in = row(y);
        for (int x = 0; x < width; x++) {
            size_t i = size_t(y) * width + x;
            uint32_t p = in[x];
            rgb[3 * i] = (unsigned char)(p >> 16);
            rgb[3 * i + 1] = (unsigned char)(p >> 8);
            rgb[3 * i + 2] = (unsigned char)p;
            alpha[i] = (unsigned char)(p >> 24);
        }
    }
    return img;
}
