// Canvas primitives drawn into small canvases and compared pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <cairo.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/utils.h>

#include "util.h"
#include "pixel_compare.h"
#include "voro_bitmap.h"

namespace {

// INK and FILL differ in all three channels, so exchanged channels would give a colour that
// picture() shows as '?'.
const voro_color INK(200, 10, 20);
const voro_color FILL(30, 140, 250);
const voro_color PAPER(0, 0, 90);

// One character per pixel: '.' black, '#' INK, 'F' FILL, 'b' PAPER, 'W'
// white, 'G' grey, '?' anything else.
std::vector<std::string> picture(const voro_bitmap& bmp) {
    // The lookup ignores alpha, so an untouched transparent pixel and an opaque black one both
    // appear as '.'. Tests that care about the difference use alpha().
    const std::map<uint32_t, char> names = {
        {0x000000, '.'},          {INK.pixel_rgb(), '#'},    {FILL.pixel_rgb(), 'F'},
        {PAPER.pixel_rgb(), 'b'}, {voro_WHITE.pixel_rgb(), 'W'}, {voro_GREY.pixel_rgb(), 'G'}};
    std::vector<std::string> rows;
    for (int y = 0; y < bmp.GetHeight(); y++) {
        std::string r;
        for (int x = 0; x < bmp.GetWidth(); x++) {
            auto it = names.find(bmp.row(y)[x] & 0xFFFFFF);
            r += it == names.end() ? '?' : it->second;
        }
        rows.push_back(r);
    }
    return rows;
}

voro_color pixel(const voro_bitmap& bmp, int x, int y) {
    return voro_color::from_rgb(int(bmp.row(y)[x] & 0xFFFFFF));
}

// The top byte is 0 on a new canvas and 255 after Clear.
uint32_t alpha(const voro_bitmap& bmp, int x, int y) { return bmp.row(y)[x] >> 24; }

const std::vector<std::string> EMPTY10(10, "..........");

// The line algorithms exactly as written, step by step, for comparison with
// the canvas's versions that skip invisible steps.
void reference_line(voro_bitmap& bmp, int x1, int y1, int x2, int y2, const voro_color& c) {
    if (x1 == x2 && y1 == y2) {
        bmp.DrawPixel(x1, y1, c);
        return;
    }
    int dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    if (dx > dy) {
        // The walk always runs from left to right, so a line gives the same pixels whichever end
        // is named first. Without the swap, rounding could favour the other side.
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        int err = dx / 2, step = y1 <= y2 ? 1 : -1, y = y1;
        for (int x = x1; x <= x2; x++) {
            bmp.DrawPixel(x, y, c);
            err -= dy;
            if (err < 0) {
                y += step;
                err += dx;
            }
        }
    } else {
        // Exact diagonals come here too, because dx is not greater than dy; the walk runs from top
        // to bottom.
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        int err = dy / 2, step = x1 <= x2 ? 1 : -1, x = x1;
        for (int y = y1; y <= y2; y++) {
            bmp.DrawPixel(x, y, c);
            err -= dx;
            if (err < 0) {
                x += step;
                err += dy;
            }
        }
    }
}

// Unlike reference_line, this one does not swap its ends, because the colour has to start at the
// first point. Colours are kept in 1/256 steps, so the small change per pixel is not lost.
void reference_gradient_line(voro_bitmap& bmp, int x1, int y1, int x2, int y2,
                             const voro_color& from, const voro_color& to) {
    int r = from.red * 256, g = from.green * 256, b = from.blue * 256;
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    bool xmajor = dx > dy;
    // Dividing by the number of pixels, one more than the number of steps, means that the end
    // colour is not quite reached and that a single point does not divide by zero.
    int major = xmajor ? dx : dy, minor = xmajor ? dy : dx, n = major + 1;
    int sr = (to.red * 256 - from.red * 256) / n;
    int sg = (to.green * 256 - from.green * 256) / n;
    int sb = (to.blue * 256 - from.blue * 256) / n;
    int mj = xmajor ? x1 : y1, mj_end = xmajor ? x2 : y2;
    int mn = xmajor ? y1 : x1, mn_end = xmajor ? y2 : x2;
    int mj_step = mj_end >= mj ? 1 : -1, mn_step = mn_end > mn ? 1 : -1;
    int err = -(major / 2);
    for (int i = 0; i <= major; i++, mj += mj_step) {
        if (xmajor)
            bmp.DrawPixel(mj, mn, r >> 8, g >> 8, b >> 8);
        else
            bmp.DrawPixel(mn, mj, r >> 8, g >> 8, b >> 8);
        r += sr;
        g += sg;
        b += sb;
        err += minor;
        // The test of minor matters for a two-pixel straight line: major is 1, err starts at 0 and
        // stays 0, and without the test the second pixel would land in the next row.
        if (err >= 0 && minor != 0) {
            err -= major;
            mn += mn_step;
        }
    }
}

// The polygon fill exactly as written: every scan line from the top, each
// edge's x advanced by one addition of its slope per row.
void reference_polygon(voro_bitmap& bmp, const std::vector<wxPoint>& p, const voro_color& border,
                       const voro_color& fill) {
    // An edge runs downwards from top to bottom, and x is its position on the current row. seen
    // turns true on the first row where the edge is met.
    struct edge {
        int top, bottom;
        double x, slope;
        bool seen;
    };
    const size_t n = p.size();
    std::vector<edge> edges;
    int top = p[n - 1].y, bottom = p[n - 1].y;
    for (size_t i = 0; i < n; i++) {
        // The first edge joins the last point to the first, which closes the outline.
        const wxPoint& a = p[i == 0 ? n - 1 : i - 1];
        const wxPoint& b = p[i];
        // A level edge has no slope, since the division would be by zero. The outline drawn at the
        // end covers it.
        if (a.y == b.y)
            continue;
        const wxPoint& hi = a.y < b.y ? a : b;
        const wxPoint& lo = a.y < b.y ? b : a;
        edges.push_back({hi.y, lo.y, double(hi.x),
                         (double(lo.x) - double(hi.x)) / (double(lo.y) - double(hi.y)), false});
        top = std::min(top, hi.y);
        bottom = std::max(bottom, lo.y);
    }
    // Stable by x, without allocating (this runs once per row).
    auto sort_by_x = [&edges] {
        // Insertion sort leaves edges with equal x in their order, which decides how they pair up
        // on a shared vertex.
        for (size_t i = 1; i < edges.size(); i++) {
            edge e = edges[i];
            size_t j = i;
            for (; j > 0 && edges[j - 1].x > e.x; j--)
                edges[j] = edges[j - 1];
            edges[j] = e;
        }
    };
    sort_by_x();
    // Rows below the canvas cannot change a pixel.
    for (int y = top; y <= bottom && y < bmp.GetHeight(); y++) {
        const edge* first = nullptr;
        for (edge& e : edges) {
            if (e.top > y)
                continue;
            // On its first row an edge is only marked and does not take part in a pair. Where one
            // edge ends and the next begins at a vertex, just the ending one counts, so the pairs
            // stay in step. A triangle with its tip on row 1 gets its first fill on row 2.
            if (!e.seen) {
                e.seen = true;
            } else if (!first) {
                first = &e;
            } else {
                // Edges sorted by x bound the fill in pairs, and both positions are cut to whole
                // pixels: 3.5 and 6.5 fill columns 3 to 6.
                if (y >= 0)
                    reference_line(bmp, int(first->x), y, int(e.x), y, fill);
                first = nullptr;
            }
        }
        // Edges that end on this row are dropped and the others move up in place. This is sound
        // because each edge is copied before a slot at or before its own is written.
        size_t kept = 0;
        for (edge e : edges) {
            if (e.bottom < y + 1)
                continue;
            // Only edges that have started advance. One that begins further down keeps its top and
            // its starting x.
            if (e.top < y + 1) {
                e.top = y + 1;
                e.x += e.slope;
            }
            edges[kept++] = e;
        }
        edges.resize(kept);
        sort_by_x();
    }
    // The outline comes after the fill, so the border colour wins wherever the two overlap.
    reference_line(bmp, p[0].x, p[0].y, p[n - 1].x, p[n - 1].y, border);
    for (size_t i = 1; i < n; i++)
        reference_line(bmp, p[i].x, p[i].y, p[i - 1].x, p[i - 1].y, border);
}

}  // namespace

// ---- construction ----

TEST(Canvas, SizesBelowOneBecomeOneAndStartBlackTransparent) {
    struct Case {
        int w, h, want_w, want_h;
    } cases[] = {{10, 10, 10, 10}, {0, 0, 1, 1}, {-5, 3, 1, 3}, {4, -1, 4, 1}};
    for (const Case& c : cases) {
        voro_bitmap bmp(c.w, c.h);
        EXPECT_EQ(bmp.GetWidth(), c.want_w);
        EXPECT_EQ(bmp.GetHeight(), c.want_h);
        EXPECT_EQ(bmp.row(bmp.GetHeight() - 1)[bmp.GetWidth() - 1], 0u);
    }
    voro_bitmap dflt;
    EXPECT_EQ(dflt.GetWidth(), 16);
    EXPECT_EQ(dflt.GetHeight(), 16);
}

TEST(Canvas, CopiesAreIndependent) {
    voro_bitmap a(4, 3);
    a.Clear(INK);
    voro_bitmap b(a);
    voro_bitmap c(9, 9);
    c = a;
    // The source changes after both copies were made, so a copy that shared its pixels would show
    // FILL.
    a.DrawPixel(1, 1, FILL);
    EXPECT_EQ(pixel(b, 1, 1), INK);
    EXPECT_EQ(pixel(c, 1, 1), INK);
    EXPECT_EQ(c.GetWidth(), 4);
    EXPECT_EQ(c.GetHeight(), 3);
    // Assigning a canvas to itself must not free or clear the pixels it is about to copy.
    c = c;
    EXPECT_EQ(pixel(c, 3, 2), INK);
}

// What a window shows, read back from the X server through the drawing
// context's own surface.
voro_bitmap window_picture(wxDC& dc, int w, int h) {
    voro_bitmap out(w, h);
    cairo_t* cr = static_cast<cairo_t*>(dc.GetImpl()->GetCairoContext());
    if (!cr)
        return out;
    double x = 0, y = 0;
    // The context may draw at an offset within a larger surface, so the position of its origin is
    // looked up and subtracted when the surface is used as the source.
    cairo_user_to_device(cr, &x, &y);
    cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* c = cairo_create(shot);
    // SOURCE replaces the pixels outright, so the result does not depend on what the new image
    // held.
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(c, cairo_get_target(cr), -x, -y);
    cairo_paint(c);
    cairo_destroy(c);
    // Cairo asks for a flush before the pixel data is read directly.
    cairo_surface_flush(shot);
    const unsigned char* data = cairo_image_surface_get_data(shot);
    // A row can take more bytes than its visible pixels, so rows are found by the stride and not
    // by the width. The data pointer is null if the image could not be made, and the loop then
    // copies nothing.
    int pitch = cairo_image_surface_get_stride(shot);
    for (int r = 0; r < h && data; r++)
        for (int k = 0; k < w; k++)
            out.row(r)[k] = reinterpret_cast<const uint32_t*>(data + long(r) * pitch)[k] & 0xFFFFFF;
    cairo_surface_destroy(shot);
    return out;
}

// A shown frame with a panel of w x h at its corner, for copies to a window.
class CanvasOnWindow : public ::testing::Test {
protected:
    static constexpr int w = 333, h = 77;  // an odd width: shared rows may be padded
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "canvas", wxDefaultPosition, wxSize(420, 200));
        panel = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(w, h));
        frame->Show();
        // Showing a window takes several rounds of events, so up to 200 are run until the panel is
        // on screen. The limit keeps a display that never shows it from hanging the test.
        for (int i = 0; i < 200 && !panel->IsShownOnScreen(); i++)
            wxYield();
        wxYield();
    }
    void TearDown() override {
        frame->Destroy();
        // A top-level window is only scheduled for deletion by Destroy; running events lets that
        // happen before the next test.
        wxYield();
    }
    wxFrame* frame = nullptr;
    wxWindow* panel = nullptr;
};

// After its first copy to a window a canvas keeps its pixels in memory the X
// server reads in place: every later copy must show what was drawn since,
// and the canvas and its copies keep their own pictures.
TEST_F(CanvasOnWindow, EveryCopyShowsWhatWasDrawnSince) {
    {
        wxClientDC dc(panel);
        voro_bitmap canvas(w, h);
        canvas.Clear(PAPER);
        canvas.DrawFilledRectangle(5, 5, 40, 30, INK);
        // Taken before the first copy, because that copy moves the pixels to other memory and the
        // canvas must look the same afterwards.
        const std::vector<std::string> drawn = picture(canvas);
        canvas.blit(dc, 0, 0);
        EXPECT_EQ(picture(canvas), drawn) << "the canvas keeps its picture";
        EXPECT_EQ(picture(window_picture(dc, w, h)), drawn) << "first copy";

        canvas.DrawFilledRectangle(100, 20, 140, 34, FILL);
        // The new rectangle covers rows 20 to 34, exactly the 15 rows copied here. The window must
        // match the whole canvas although only that band was sent.
        canvas.blit(dc, 0, 0, 0, 20, w, 15);
        EXPECT_EQ(picture(window_picture(dc, w, h)), picture(canvas)) << "a band copied again";

        // Copied once the canvas already uses shared memory, so a copy that only took over the
        // reference would change in the rounds below.
        voro_bitmap kept(canvas);
        for (int round = 0; round < 3; round++) {
            canvas.Clear(round & 1 ? INK : FILL);
            // The last pixel of the last row shows whether the copy reaches the far corner, where
            // a wrong row length would be noticed first.
            canvas.DrawPixel(w - 1, h - 1, PAPER);
            canvas.blit(dc, 0, 0);
            EXPECT_EQ(picture(window_picture(dc, w, h)), picture(canvas)) << "round " << round;
        }
        EXPECT_EQ(pixel(kept, 120, 25), FILL) << "a copy of the canvas is its own";
        // The canvas ends filled with FILL, so INK at (10, 10) can only come from pixels that the
        // copy owns.
        EXPECT_EQ(pixel(kept, 10, 10), INK);
    }
}

// A resized window keeps its canvas memory while the new size fits in it;
// every reshape starts the pixels over, as a new canvas would.
TEST(Canvas, ReshapeInsideTheHeldPixels) {
    // The canvas holds 100 by 50 pixels. A size is accepted when both sides fit and it is not far
    // smaller: 101 by 50 and 100 by 51 are one pixel too large, while 20 by 10 needs only 200 of
    // the 5000 pixels.
    struct step {
        int w, h;
        int reshaped;
    } steps[] = {
        {60, 50, 1},   {100, 50, 1},  {100, 40, 1}, {101, 50, 0}, {100, 51, 0},
        {20, 10, 0},   // far smaller: the memory goes back instead
        {0, -3, 0},    // 1 x 1 is far smaller too
    };
    for (const step& s : steps) {
        voro_bitmap canvas(100, 50);
        canvas.Clear(INK);
        const unsigned long long made = canvas.generation();
        EXPECT_EQ(canvas.reshape(s.w, s.h), s.reshaped) << s.w << "x" << s.h;
        // A refusal must leave size, generation and pixels alone, because the caller still has the
        // old canvas and has to make a new one itself.
        if (!s.reshaped) {
            EXPECT_EQ(canvas.GetWidth(), 100);
            EXPECT_EQ(canvas.GetHeight(), 50);
            EXPECT_EQ(canvas.generation(), made);
            EXPECT_EQ(pixel(canvas, 99, 49), INK) << "nothing changed";
            continue;
        }
        EXPECT_EQ(canvas.GetWidth(), s.w);
        EXPECT_EQ(canvas.GetHeight(), s.h);
        // A new generation number tells users of the canvas that its earlier content is gone.
        EXPECT_NE(canvas.generation(), made);
        // The canvas was filled with INK, so zero everywhere, alpha included, proves that the
        // pixels were reset and not merely given a new size.
        for (int y = 0; y < s.h; y++)
            for (int x = 0; x < s.w; x++)
                ASSERT_EQ(canvas.row(y)[x], 0u) << x << ", " << y;
    }
}

TEST_F(CanvasOnWindow, ReshapedSharedCanvasShowsItsNewPicture) {
    {
        wxClientDC dc(panel);
        voro_bitmap canvas(w, h);
        canvas.Clear(PAPER);
        canvas.blit(dc, 0, 0);  // the pixels move to the shared surface here
        // The widths go down to 200, back up to 333 and down to 150 on the same canvas. The middle
        // step works only if the room held is remembered from the original size and not from the
        // last reshape.
        for (int width : {200, w, 150}) {
            ASSERT_EQ(canvas.reshape(width, h - 7), 1);
            canvas.Clear(FILL);
            canvas.DrawFilledRectangle(3, 3, width - 4, 20, INK);
            canvas.blit(dc, 0, 0);
            EXPECT_EQ(picture(window_picture(dc, width, h - 7)), picture(canvas)) << width;
        }
    }
}

TEST(Canvas, ImageRoundTripKeepsColourAndAlpha) {
    wxImage img(3, 2);
    img.SetAlpha();
    img.SetRGB(0, 0, 1, 2, 3);
    img.SetAlpha(0, 0, 77);
    img.SetRGB(2, 1, 250, 128, 9);
    img.SetAlpha(2, 1, 255);
    voro_bitmap bmp(img);
    // A pixel is alpha, red, green and blue from the top byte down: alpha 77 is 0x4D, so the value
    // is 0x4D010203.
    EXPECT_EQ(bmp.row(0)[0], 0x4D010203u);
    EXPECT_EQ(bmp.row(1)[2], 0xFFFA8009u);
    wxImage back = bmp.to_image();
    EXPECT_EQ(back.GetRed(2, 1), 250);
    EXPECT_EQ(back.GetAlpha(0, 0), 77);

    wxImage opaque(2, 2);
    opaque.SetRGB(1, 1, 5, 6, 7);
    // An image without an alpha channel counts as fully opaque.
    EXPECT_EQ(voro_bitmap(opaque).row(1)[1], 0xFF050607u);
}

// 200000 by 200000 is 40 billion pixels. The canvas falls back to a single pixel and reports the
// failure through IsOk, so callers can go on drawing without a check.
TEST(Canvas, AbsurdSizeGivesOnePixelThatCallersCanStillDrawInto) {
    voro_bitmap huge(200000, 200000);
    EXPECT_FALSE(huge.IsOk());
    EXPECT_EQ(huge.GetWidth(), 1);
    EXPECT_EQ(huge.GetHeight(), 1);
    huge.Clear(INK);
    huge.DrawFilledRectangle(0, 0, 100000, 100000, FILL);
    huge.DrawLine(0, 0, 100000, 100000, INK);
    huge.DrawFilledCircle(5, 5, 3, FILL);
    // The line passes through (0, 0) and leaves INK there. The circle around (5, 5) with radius 3
    // does not reach that pixel, so INK stays.
    EXPECT_EQ(huge.row(0)[0], 0xFF000000u | INK.pixel_rgb());
    // The failure mark travels with copies and assignments, and assigning a good canvas removes it
    // again.
    voro_bitmap copy(huge);
    EXPECT_FALSE(copy.IsOk());
    voro_bitmap fine(1, 1);
    EXPECT_TRUE(fine.IsOk());
    fine = huge;
    EXPECT_FALSE(fine.IsOk());
    fine = voro_bitmap(1, 1);
    EXPECT_TRUE(fine.IsOk());
}

// ---- pixels and Clear ----

TEST(Canvas, ClearSetsAlphaAndDrawingKeepsIt) {
    voro_bitmap bmp(10, 10);
    bmp.DrawPixel(3, 3, INK);
    bmp.DrawFilledRectangle(5, 5, 6, 6, INK);
    EXPECT_EQ(alpha(bmp, 3, 3), 0u);
    EXPECT_EQ(alpha(bmp, 5, 5), 0u);
    bmp.Clear(PAPER);
    for (int y = 0; y < 10; y++) {
        for (int x = 0; x < 10; x++)
            ASSERT_EQ(bmp.row(y)[x], 0xFF000000u | PAPER.pixel_rgb());
    }
    bmp.DrawPixel(3, 3, INK);
    bmp.DrawFilledRectangle(0, 0, 9, 9, FILL);
    bmp.DrawYGradientRectangle(0, 0, 9, 4, INK, FILL);
    bmp.DrawLine(0, 0, 9, 9, INK);
    EXPECT_EQ(alpha(bmp, 3, 3), 255u);
    EXPECT_EQ(alpha(bmp, 9, 9), 255u);
}

TEST(Canvas, DrawPixelClipsAndKeepsLowBits) {
    voro_bitmap bmp(10, 10);
    // Four points lie one pixel outside each side. In the last one x is 2^30, where a pixel offset
    // computed before the range check could overflow.
    for (auto p : {std::make_pair(-1, 0), {0, -1}, {10, 0}, {0, 10}, {1 << 30, 3}})
        bmp.DrawPixel(p.first, p.second, INK);
    EXPECT_EQ(picture(bmp), EMPTY10);
    // Components are cut to their low 8 bits and not limited to the range: 257 gives 1, -1 gives
    // 255 and 0x1234 gives 0x34.
    bmp.DrawPixel(9, 9, 256 + 1, -1, 0x1234);
    EXPECT_EQ(pixel(bmp, 9, 9), voro_color(1, 255, 0x34));
    bmp.DrawPixel(0, 0, voro_color(511, 0, 0));
    EXPECT_EQ(pixel(bmp, 0, 0), voro_color(255, 0, 0));
}

// ---- lines ----

TEST(Canvas, LinesTable) {
    struct Case {
        int x1, y1, x2, y2;
        std::vector<std::string> want;
    } cases[] = {
        {4, 4, 4, 4,
         {"..........", "..........", "..........", "..........", "....#.....", "..........",
          "..........", "..........", "..........", ".........."}},
        {0, 0, 9, 3,
         {"##........", "..###.....", ".....###..", "........##", "..........", "..........",
          "..........", "..........", "..........", ".........."}},
        {9, 3, 0, 0,  // the same pixels from the other end
         {"##........", "..###.....", ".....###..", "........##", "..........", "..........",
          "..........", "..........", "..........", ".........."}},
        {2, 9, 4, 0,
         {"....#.....", "....#.....", "....#.....", "...#......", "...#......", "...#......",
          "...#......", "..#.......", "..#.......", "..#......."}},
        {-5, -5, 14, 14,  // a diagonal through the whole canvas
         {"#.........", ".#........", "..#.......", "...#......", "....#.....", ".....#....",
          "......#...", ".......#..", "........#.", ".........#"}},
        {-2000000000, 5, 2000000000, 5,
         {"..........", "..........", "..........", "..........", "..........", "##########",
          "..........", "..........", "..........", ".........."}},
        {-20, -3, 30, -1, EMPTY10},
        {10, 0, 10, 9, EMPTY10},
    };
    // For the line from (-2000000000, 5) to (2000000000, 5) the distance is 4000000000, which does
    // not fit in an int, so the canvas has to compute it in a wider type. The empty cases lie
    // wholly above the canvas and one column to its right.
    for (const Case& c : cases) {
        voro_bitmap bmp(10, 10);
        bmp.DrawLine(c.x1, c.y1, c.x2, c.y2, INK);
        EXPECT_EQ(picture(bmp), c.want) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(Canvas, LineOfElevenColumnsPlotsOnePixelPerColumn) {
    voro_bitmap bmp(12, 5);
    bmp.DrawLine(0, 0, 10, 3, INK);
    // Counts per column, so a gap and a doubled pixel cannot cancel out: columns 0 to 10 hold one
    // pixel each, both ends included.
    int count = 0;
    for (int x = 0; x < 12; x++) {
        int in_column = 0;
        for (int y = 0; y < 5; y++)
            in_column += pixel(bmp, x, y) == INK;
        EXPECT_EQ(in_column, x <= 10 ? 1 : 0) << "column " << x;
        count += in_column;
    }
    EXPECT_EQ(count, 11);
}

TEST(Canvas, LinesMatchStepByStepBresenham) {
    // The fixed seed repeats the same lines on each run, so a reported failure can be reproduced.
    srand(7);
    // Coordinates run from -25 to 35 around a 10 by 10 canvas, so the lines fall inside, cross an
    // edge or miss it.
    auto coord = [] { return rand() % 61 - 25; };
    for (int i = 0; i < 3000; i++) {
        int x1 = coord(), y1 = coord(), x2 = coord(), y2 = coord();
        voro_bitmap fast(10, 10), slow(10, 10);
        fast.DrawLine(x1, y1, x2, y2, INK);
        reference_line(slow, x1, y1, x2, y2, INK);
        ASSERT_TRUE(same_pixels(fast, slow)) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
    // Far ends: the canvas skips the invisible steps.
    int far[][4] = {{-100000, 3, 100000, 7}, {4, -99999, 6, 88888}, {-70001, -50000, 60000, 41234}};
    for (auto& f : far) {
        voro_bitmap fast(10, 10), slow(10, 10);
        fast.DrawLine(f[0], f[1], f[2], f[3], INK);
        reference_line(slow, f[0], f[1], f[2], f[3], INK);
        EXPECT_TRUE(same_pixels(fast, slow)) << f[0] << "," << f[1];
    }
}

TEST(Canvas, GradientLinesMatchStepByStepWalk) {
    srand(11);
    auto coord = [] { return rand() % 61 - 25; };
    // Red and blue rise while green falls, so rounding is checked for steps of both signs.
    const voro_color from(10, 250, 0), to(250, 0, 128);
    for (int i = 0; i < 3000; i++) {
        int x1 = coord(), y1 = coord(), x2 = coord(), y2 = coord();
        voro_bitmap fast(10, 10), slow(10, 10);
        fast.DrawGradientLine(x1, y1, x2, y2, from, to);
        reference_gradient_line(slow, x1, y1, x2, y2, from, to);
        ASSERT_TRUE(same_pixels(fast, slow)) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
    // One line is mainly horizontal, one runs upwards, and the last is almost diagonal with 10003
    // columns against 10001 rows.
    int far[][4] = {{-30000, 2, 30000, 8}, {7, 40000, 1, -40000}, {-5000, -5001, 5003, 5000}};
    for (auto& f : far) {
        voro_bitmap fast(10, 10), slow(10, 10);
        fast.DrawGradientLine(f[0], f[1], f[2], f[3], from, to);
        reference_gradient_line(slow, f[0], f[1], f[2], f[3], from, to);
        EXPECT_TRUE(same_pixels(fast, slow)) << f[0] << "," << f[1];
    }
}

TEST(Canvas, GradientLineRunsFromTheFirstEndpoint) {
    struct Case {
        int x1, x2;
        int at0, at1;  // grey level at x = 0 and x = 1
    } cases[] = {{0, 1, 0, 127}, {1, 0, 127, 0}};
    // Two pixels divide the way to white into halves: 255 * 256 / 2 = 32640, and 32640 / 256 gives
    // 127. Exchanging the ends exchanges the colours, so the start colour belongs to the first
    // point and not to the left one.
    for (const Case& c : cases) {
        voro_bitmap bmp(10, 10);
        bmp.DrawGradientLine(c.x1, 5, c.x2, 5, voro_BLACK, voro_WHITE);
        EXPECT_EQ(pixel(bmp, 0, 5), voro_color(c.at0, c.at0, c.at0));
        EXPECT_EQ(pixel(bmp, 1, 5), voro_color(c.at1, c.at1, c.at1));
        int drawn = 0;
        for (int y = 0; y < 10; y++) {
            for (int x = 0; x < 10; x++)
                drawn += (bmp.row(y)[x] & 0xFFFFFF) != 0;
        }
        EXPECT_EQ(drawn, 1) << "only x = 1 is not black";
    }
    // Ten steps of 25.6: the last pixel is close to, not at, the end colour.
    voro_bitmap bmp(10, 10);
    bmp.DrawGradientLine(0, 0, 0, 9, voro_BLACK, voro_WHITE);
    // The step is 65280 / 10 = 6528. After nine steps the value is 58752, which gives 229 and not
    // 255.
    EXPECT_EQ(pixel(bmp, 0, 9).red, 9 * 6528 / 256);
}

// ---- polygons ----

TEST(Canvas, PolygonsTable) {
    struct Case {
        std::vector<wxPoint> points;
        int xoff, yoff;
        std::vector<std::string> want;
    } cases[] = {
        // Fill rows run from the truncated edge positions, so on row 4 the
        // fill shows left of the outline; the outline is drawn last.
        {{{5, 1}, {8, 7}, {2, 7}}, 0, 0,
         {"..........", ".....#....", "....F#....", "....#F#...", "...F#F#...", "...#FFF#..",
          "..F#FFF#..", "..#######.", "..........", ".........."}},
        {{{0, 0}, {7, 0}, {0, 7}}, 1, 1,
         {"..........", ".########.", ".#FFFFF#..", ".#FFFF#...", ".#FFF#....", ".#FF#.....",
          ".#F#......", ".##.......", ".#........", ".........."}},
        {{{2, 2}, {7, 2}, {7, 7}, {2, 7}}, 0, 0,
         {"..........", "..........", "..######..", "..#FFFF#..", "..#FFFF#..", "..#FFFF#..",
          "..#FFFF#..", "..######..", "..........", ".........."}},
        // Clipped on every side.
        {{{-5, -5}, {14, -5}, {14, 14}, {-5, 14}}, 0, 0,
         {"FFFFFFFFFF", "FFFFFFFFFF", "FFFFFFFFFF", "FFFFFFFFFF", "FFFFFFFFFF", "FFFFFFFFFF",
          "FFFFFFFFFF", "FFFFFFFFFF", "FFFFFFFFFF", "FFFFFFFFFF"}},
        {{{2, 2}, {7, 7}}, 0, 0, EMPTY10},
        {{{2, 2}, {7, 7}, {2, 7}}, 100, 0, EMPTY10},
    };
    // The square from -5 to 14 has its outline off the canvas on all sides, so only fill is seen.
    // Two points enclose nothing and draw nothing, not even a line. The offset of 100 moves the
    // last triangle past the right edge.
    for (const Case& c : cases) {
        voro_bitmap bmp(10, 10);
        std::vector<wxPoint> pts = c.points;
        bmp.DrawPolygon(int(pts.size()), pts.data(), c.xoff, c.yoff, INK, FILL);
        EXPECT_EQ(picture(bmp), c.want) << pts.size() << " points, first " << pts[0].x << ","
                                        << pts[0].y;
    }
}

TEST(Canvas, PolygonWithTooManyPointsDrawsNothing) {
    std::vector<wxPoint> pts;
    for (int i = 0; i < 1000; i++)
        pts.push_back(wxPoint(i % 2 ? 9 : 0, i % 10));
    voro_bitmap bmp(10, 10);
    // 1000 points are refused and 999 are accepted, which fixes the limit exactly. The last call
    // checks that a null point array is tolerated; it has no picture to compare.
    bmp.DrawPolygon(1000, pts.data(), 0, 0, INK, FILL);
    EXPECT_EQ(picture(bmp), EMPTY10);
    bmp.DrawPolygon(999, pts.data(), 0, 0, INK, FILL);
    EXPECT_NE(picture(bmp), EMPTY10);
    bmp.DrawPolygon(5, nullptr, 0, 0, INK, FILL);
}

// The edges span 4 billion rows, of which ten are visible, so stepping through them one at a time
// would make the test run very long.
TEST(Canvas, HugePolygonFillsTheCanvasQuickly) {
    // Rows far outside the canvas are not stepped through one by one.
    wxPoint pts[] = {{-2000000000, -2000000000}, {2000000000, -2000000000},
                     {2000000000, 2000000000}, {-2000000000, 2000000000}};
    voro_bitmap bmp(10, 10);
    bmp.DrawPolygon(4, pts, 0, 0, INK, FILL);
    EXPECT_EQ(picture(bmp), std::vector<std::string>(10, "FFFFFFFFFF"));
    // Offsets that would overflow int are clamped rather than wrapped.
    bmp.DrawPolygon(4, pts, 2000000000, 2000000000, INK, INK);
}

TEST(Canvas, PolygonRowsSkippedInOneJumpRoundLikeTheStepByStepFill) {
    // Rows far above the canvas are skipped in one jump; the edges must
    // arrive exactly where the additions row by row would have left them,
    // or a span ends one pixel off. Vertices around y = -9000 showed it.
    srand(20240607);
    // Both bounds are included, so pick(0, 1) is an even choice between the two ranges below.
    auto pick = [](int lo, int hi) { return lo + rand() % (hi - lo + 1); };
    int compared = 0, differing = 0;
    for (int round = 0; round < 1600; round++) {
        // One round in 16, 100 in all, uses the wide range, because the reference has to walk
        // every row of such a polygon.
        const bool far = round % 16 == 15;  // some spread over +/-100,000
        std::vector<wxPoint> pts(size_t(pick(3, 7)));
        for (wxPoint& pt : pts) {
            if (far) {
                pt.x = pick(0, 1) ? pick(-100000, 100000) : pick(-60, 110);
                pt.y = pick(0, 1) ? pick(-100000, 100000) : pick(-5, 52);
            } else {
                pt.x = pick(-60, 110);
                // About half the points lie near y = -9000 and the others near the canvas, so many
                // edges cross some 9000 hidden rows before they become visible.
                pt.y = pick(0, 1) ? pick(-9100, -8900) : pick(-5, 52);
            }
        }
        voro_bitmap got(48, 48), want(48, 48);
        got.DrawPolygon(int(pts.size()), pts.data(), 0, 0, INK, FILL);
        reference_polygon(want, pts, INK, FILL);
        compared++;
        // The counter goes up for each polygon that differs, but only the first three are printed,
        // so a broken fill does not flood the log.
        if (!same_pixels(got, want) && ++differing <= 3) {
            std::string text;
            for (const wxPoint& pt : pts)
                text += " (" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ")";
            ADD_FAILURE() << "polygon" << text << " differs from the step-by-step fill";
        }
    }
    EXPECT_EQ(differing, 0) << "of " << compared << " polygons";
}

// The function must return what count separate additions give, rounding included, and not x + step
// * count. Ten additions of 0.1, for instance, end at 0.9999999999999999 and not at 1. That is why
// the results are compared for exact equality.
TEST(Canvas, StepEdgeXMatchesAdditionsOneByOne) {
    struct Case {
        double x, step;
        long long count;
    };
    // At 2^52 neighbouring doubles are 1 apart, so adding 0.5 is a tie that goes to the even
    // number: 2^52 + 1 moves to 2^52 + 2 and then stays there. At 2^40 a step of 1e-9 is less than
    // half the spacing, so x does not move at all.
    std::vector<Case> cases = {
        {0, 0.1, 100000},
        {1000, -0.3, 20000},            // runs through zero
        {-3, 1.0 / 3.0, 90000},
        {4503599627370497.0, 0.5, 50},  // 2^52 + 1: ties from an odd multiple
        {4503599627370496.0, 1.5, 50},
        {1099511627776.0, 1e-9, 1000},  // too small to move x at all
        {-2147483648.0, 2147483647.0 / 3.0, 5000},
        {7, -7.0 / 65536.0, 200000},
    };
    srand(77);
    for (int i = 0; i < 400; i++) {
        double x = double(rand() % 400001 - 200000);
        // dy is at least 1, so the division is defined, and dx / dy gives slopes like those of
        // polygon edges. A count of 0 can occur and must return x unchanged.
        double dx = double(rand() % 400001 - 200000), dy = double(rand() % 200000 + 1);
        cases.push_back({x, dx / dy, (long long)(rand() % 30000)});
    }
    for (const Case& c : cases) {
        double walked = c.x;
        for (long long k = 0; k < c.count; k++)
            walked += c.step;
        // Equality on doubles is meant literally: a difference in the last bit can move a span's
        // end once x is cut to a whole pixel.
        EXPECT_EQ(step_edge_x(c.x, c.step, c.count), walked)
            << c.x << " + " << c.count << " x " << c.step;
    }
    // A long run ends at once when the step cannot move x any more.
    EXPECT_EQ(step_edge_x(1099511627776.0, 1e-9, 1LL << 40), 1099511627776.0);
}

// ---- rectangles ----

TEST(Canvas, FilledRectanglesTable) {
    const std::vector<std::string> corner3 = {
        "###.......", "###.......", "###.......", "..........", "..........",
        "..........", "..........", "..........", "..........", ".........."};
    const std::vector<std::string> block = {
        "..........", "..........", "..........", ".####.....", ".####.....",
        "..........", "..........", "..........", "..........", ".........."};
    struct Case {
        int x1, y1, x2, y2;
        const std::vector<std::string>& want;
    } cases[] = {
        {1, 3, 4, 4, block},   {4, 4, 1, 3, block},   {1, 4, 4, 3, block},
        {4, 3, 1, 4, block},   {-5, -5, 2, 2, corner3}, {2, 2, -5, -5, corner3},
    };
    // Both corners belong to the rectangle and may come in any order: (1,3) to (4,4) fills four
    // columns and two rows. From (-5,-5) to (2,2) only 3 by 3 pixels are visible.
    for (const Case& c : cases) {
        voro_bitmap bmp(10, 10);
        bmp.DrawFilledRectangle(c.x1, c.y1, c.x2, c.y2, INK);
        EXPECT_EQ(picture(bmp), c.want) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    // Most of these stop or start one pixel outside a side, so a clip that is off by one would
    // paint a row or column along the edge.
    int nothing[][4] = {{-3, 0, -1, 9}, {0, 10, 9, 12}, {10, 0, 20, 9}, {0, -8, 9, -1},
                        {-2000000000, -2000000000, -1, 2000000000}};
    for (auto& r : nothing) {
        voro_bitmap bmp(10, 10);
        bmp.DrawFilledRectangle(r[0], r[1], r[2], r[3], INK);
        EXPECT_EQ(picture(bmp), EMPTY10) << r[0] << "," << r[1] << " " << r[2] << "," << r[3];
    }
    voro_bitmap whole(10, 10);
    whole.DrawFilledRectangle(-2000000000, -2000000000, 2000000000, 2000000000, INK);
    EXPECT_EQ(picture(whole), std::vector<std::string>(10, "##########"));
}

// The divisor is the row count plus one: 254 rows give 255 * 256 / 255 = 256, exactly one level
// per row. The step is added before drawing, so row 0 has level 1 and row 253 has 254, and the two
// given colours do not appear.
TEST(Canvas, YGradientStepsBeforeEachRowAndNeverReachesTheEnds) {
    voro_bitmap bmp(2, 254);
    bmp.DrawYGradientRectangle(0, 0, 1, 253, voro_BLACK, voro_WHITE);
    for (int y = 0; y < 254; y++) {
        ASSERT_EQ(pixel(bmp, 0, y), voro_color(y + 1, y + 1, y + 1)) << "row " << y;
        ASSERT_EQ(pixel(bmp, 1, y), voro_color(y + 1, y + 1, y + 1)) << "row " << y;
    }
}

TEST(Canvas, GradientsClippedAtTheStartBeginWithOneStep) {
    // Rows -10..9 of 0..210: divisor 21, step 10 per row; the first visible
    // row gets 10, not the 110 it would have had unclipped.
    voro_bitmap bmp(10, 10);
    bmp.DrawYGradientRectangle(2, -10, 3, 9, voro_BLACK, voro_color(210, 0, 0));
    for (int y = 0; y < 10; y++)
        EXPECT_EQ(pixel(bmp, 2, y), voro_color(10 * (y + 1), 0, 0)) << "row " << y;
    // Columns 1 and 4 are the neighbours of the filled columns 2 and 3, and must stay untouched.
    EXPECT_EQ(pixel(bmp, 1, 0), voro_BLACK);
    EXPECT_EQ(pixel(bmp, 4, 0), voro_BLACK);

    voro_bitmap xg(10, 10);
    // The x ends are given in reverse, yet the first colour still belongs to the left side: column
    // 0 gets 10 and column 9 gets 100. This differs from gradient lines, which start at their
    // first point.
    xg.DrawXGradientRectangle(9, 8, -10, 9, voro_BLACK, voro_color(0, 0, 210));
    for (int x = 0; x < 10; x++) {
        EXPECT_EQ(pixel(xg, x, 8), voro_color(0, 0, 10 * (x + 1))) << "column " << x;
        EXPECT_EQ(pixel(xg, x, 9), voro_color(0, 0, 10 * (x + 1))) << "column " << x;
        EXPECT_EQ(pixel(xg, x, 7), voro_BLACK);
    }
    voro_bitmap none(10, 10);
    // Rectangles entirely to the right of or above the canvas draw nothing in either direction.
    none.DrawXGradientRectangle(10, 0, 12, 9, voro_WHITE, voro_WHITE);
    none.DrawYGradientRectangle(0, -5, 9, -1, voro_WHITE, voro_WHITE);
    EXPECT_EQ(picture(none), EMPTY10);
}

// ---- discs ----

TEST(Canvas, DiscsTable) {
    const std::vector<std::string> dot = {"..........", "..........", "..........", "..........",
                                          "....#.....", "..........", "..........", "..........",
                                          "..........", ".........."};
    struct Case {
        int cx, cy, r;
        std::vector<std::string> want;
    } cases[] = {
        {4, 4, 0, dot},
        {4, 4, -3, dot},
        {4, 4, 2,
         {"..........", "..........", "...###....", "..#####...", "..#####...", "..#####...",
          "...###....", "..........", "..........", ".........."}},
        {0, 0, 2,
         {"###.......", "###.......", "##........", "..........", "..........", "..........",
          "..........", "..........", "..........", ".........."}},
        {9, 9, 1,
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", "........##", "........##"}},
        {4, 12, 2, EMPTY10},
        {4, -3, 2, EMPTY10},
        {-3, 4, 2, EMPTY10},
        {13, 4, 3, EMPTY10},
        {4, 4, 2000000000, std::vector<std::string>(10, "##########")},
    };
    // A radius of 0 or less still draws the centre. The disc is slightly fuller than x*x + y*y <=
    // r*r: with radius 2 the pixel at distance (1, 2) is filled although 1 + 4 is more than 4,
    // while (2, 2) is not. The empty cases end one pixel short of the canvas, and the square of
    // the huge radius does not fit in 32 bits.
    for (const Case& c : cases) {
        voro_bitmap bmp(10, 10);
        bmp.DrawFilledCircle(c.cx, c.cy, c.r, INK);
        EXPECT_EQ(picture(bmp), c.want) << c.cx << "," << c.cy << " r" << c.r;
    }
}

// ---- picture copies ----

TEST(Canvas, DrawBitmapCopiesTheOverlapOnly) {
    voro_bitmap src(3, 3);
    src.Clear(INK);
    // The odd pixel in the lower right corner shows which part of the source was copied. At (-1,
    // -1) it lands on (1, 1), and at (8, 7) it is cut off.
    src.DrawPixel(2, 2, FILL);
    struct Case {
        int x, y;
        std::vector<std::string> want;
    } cases[] = {
        {-1, -1,
         {"##........", "#F........", "..........", "..........", "..........", "..........",
          "..........", "..........", "..........", ".........."}},
        {8, 7,
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "........##", "........##", "........##"}},
        {10, 0, EMPTY10},
        {0, -3, EMPTY10},
        {-2000000000, 2000000000, EMPTY10},
    };
    for (const Case& c : cases) {
        voro_bitmap bmp(10, 10);
        bmp.DrawBitmap(src, c.x, c.y);
        EXPECT_EQ(picture(bmp), c.want) << c.x << "," << c.y;
        EXPECT_EQ(alpha(bmp, 0, 0), 0u) << "the source alpha is not copied";
    }
}

TEST(Canvas, DrawBitmapOntoItselfActsAsFromACopy) {
    voro_bitmap bmp(4, 1);
    bmp.DrawPixel(0, 0, INK);
    // Copying in place from left to right would read pixels already written and smear the first
    // one into "####". Acting as from a copy gives "##..", and the next call, two pixels on, fills
    // the rest.
    bmp.DrawBitmap(bmp, 1, 0);
    EXPECT_EQ(picture(bmp), std::vector<std::string>{"##.."});
    bmp.DrawBitmap(bmp, 2, 0);
    EXPECT_EQ(picture(bmp), std::vector<std::string>{"####"});
}

TEST(Canvas, NukeAlphaMultipliesEachChannel) {
    wxImage img(3, 1);
    img.SetAlpha();
    img.SetRGB(0, 0, 200, 100, 50);
    img.SetAlpha(0, 0, 128);
    img.SetRGB(1, 0, 200, 100, 50);
    img.SetAlpha(1, 0, 255);
    img.SetRGB(2, 0, 200, 100, 50);
    img.SetAlpha(2, 0, 0);
    voro_bitmap src(img);
    voro_bitmap bmp(3, 1);
    bmp.Clear(PAPER);
    // Each channel becomes channel * alpha / 256, cut to a whole number: 200 * 128 / 256 = 100,
    // and even alpha 255 gives 199. The background is not mixed in, so alpha 0 leaves black and
    // not PAPER, while the canvas keeps its own alpha.
    bmp.DrawBitmapNukeAlpha(src, 0, 0);
    EXPECT_EQ(pixel(bmp, 0, 0), voro_color(100, 50, 25));
    EXPECT_EQ(pixel(bmp, 1, 0), voro_color(199, 99, 49));
    EXPECT_EQ(pixel(bmp, 2, 0), voro_BLACK);
    EXPECT_EQ(alpha(bmp, 2, 0), 255u);
}

// ---- glyph blending ----

namespace {

// A glyph row with the given coverage values (grey, as fonts render).
voro_bitmap coverage_row(std::vector<int> k) {
    voro_bitmap g(int(k.size()), 1);
    for (size_t i = 0; i < k.size(); i++)
        g.DrawPixel(int(i), 0, k[i], k[i], k[i]);
    return g;
}

}  // namespace

TEST(Canvas, GlyphBlendTable) {
    struct Case {
        int k;
        voro_color fg, bg;
        voro_color cell;         // DrawTextGlyph
        voro_color dst;          // what is under DrawTextGlyphTransparent
        voro_color transparent;  // DrawTextGlyphTransparent over dst
    } cases[] = {
        {255, voro_WHITE, voro_color(10, 20, 30), voro_color(254, 254, 254), voro_color(100, 0, 7),
         voro_color(254, 254, 254)},
        {0, voro_WHITE, voro_color(10, 20, 30), voro_color(10, 20, 30), voro_color(100, 0, 7),
         voro_color(100, 0, 7)},
        {128, voro_WHITE, voro_color(10, 20, 30), voro_color(132, 137, 142),
         voro_color(100, 0, 7), voro_color(177, 127, 130)},
        {1, voro_color(255, 0, 255), voro_BLACK, voro_color(0, 0, 0), voro_color(255, 255, 255),
         voro_color(254, 253, 254)},
        // Out-of-range components: signed arithmetic, truncating division,
        // then the low 8 bits.
        {255, voro_color(300, -10, 0), voro_BLACK, voro_color(298 & 255, (-9) & 255, 0),
         voro_BLACK, voro_color(298 & 255, (-9) & 255, 0)},
        {100, voro_WHITE, voro_color(-256, 0, 0), voro_color((155 * -256 + 25500) / 256 & 255,
                                                            99, 99),
         voro_BLACK, voro_color(99, 99, 99)},
    };
    // The result is (text * k + background * (255 - k)) / 256, cut to a whole number. For k = 128,
    // white over 10 gives (32640 + 1270) / 256 = 132. k = 0 has to leave the background exactly as
    // it is, where the formula would turn 10 into 9.
    for (const Case& c : cases) {
        voro_bitmap glyph = coverage_row({c.k});
        voro_bitmap cell(1, 1);
        // INK must not show in the result, because DrawTextGlyph takes its background from the
        // argument and not from the canvas.
        cell.Clear(INK);
        cell.DrawTextGlyph(glyph, 0, 0, c.fg, c.bg);
        EXPECT_EQ(pixel(cell, 0, 0), c.cell) << "k " << c.k;
        EXPECT_EQ(alpha(cell, 0, 0), 255u);
        voro_bitmap over(1, 1);
        // Here the colour already on the canvas takes the place of the background argument.
        over.DrawPixel(0, 0, c.dst);
        over.DrawTextGlyphTransparent(glyph, 0, 0, c.fg);
        EXPECT_EQ(pixel(over, 0, 0), c.transparent) << "k " << c.k;
    }
}

TEST(Canvas, GlyphCopiesClip) {
    voro_bitmap glyph = coverage_row({255, 0, 255});
    voro_bitmap bmp(10, 10);
    bmp.Clear(PAPER);
    // Of the three columns at x = 8 two are visible: full coverage gives 254 grey, which picture()
    // shows as '?', and zero coverage gives the black background. At x = -2 only the last column
    // remains. The other three calls lie fully outside.
    bmp.DrawTextGlyph(glyph, 8, 9, voro_WHITE, voro_BLACK);
    bmp.DrawTextGlyph(glyph, -2, 0, voro_WHITE, voro_BLACK);
    bmp.DrawTextGlyphTransparent(glyph, 0, 10, voro_WHITE);
    bmp.DrawTextGlyphTransparent(glyph, 0, -1, voro_WHITE);
    bmp.DrawTextGlyph(glyph, 10, 3, voro_WHITE, voro_BLACK);
    std::vector<std::string> want(10, "bbbbbbbbbb");
    want[0] = "?bbbbbbbbb";
    want[9] = "bbbbbbbb?.";
    EXPECT_EQ(picture(bmp), want);
    EXPECT_EQ(pixel(bmp, 0, 0), voro_color(254, 254, 254));
}

// ---- border helpers ----

TEST(Canvas, ThinBorderCutsTheCorners) {
    voro_bitmap bmp(10, 10);
    bmp.Clear(PAPER);
    // The border runs along the edge of a 6 by 5 area in the top left of the canvas. Its four
    // corners become black instead of keeping PAPER, and everything outside the area is unchanged.
    draw_thin_border(bmp, voro_WHITE, 6, 5);
    std::vector<std::string> want = {".WWWW.bbbb", "WbbbbWbbbb", "WbbbbWbbbb", "WbbbbWbbbb",
                                     ".WWWW.bbbb", "bbbbbbbbbb", "bbbbbbbbbb", "bbbbbbbbbb",
                                     "bbbbbbbbbb", "bbbbbbbbbb"};
    EXPECT_EQ(picture(bmp), want);
}

TEST(Canvas, StrongBorderSidesTable) {
    struct Case {
        int sides;
        const voro_color* c;
        std::vector<std::string> want;
    } cases[] = {
        {15, nullptr, {"WWWWWW", "WGbbWW", "WGbbWW", "WGbbWW", "WWWWWW"}},
        {8, nullptr, {"WGbbbb", "WGbbbb", "WGbbbb", "WGbbbb", "WGbbbb"}},
        {2, nullptr, {"bbbbWW", "bbbbWW", "bbbbWW", "bbbbWW", "bbbbWW"}},
        {1 | 4, nullptr, {"WWWWWW", "bbbbbb", "bbbbbb", "bbbbbb", "WWWWWW"}},
        {15, &INK, {"######", "##bb##", "##bb##", "##bb##", "######"}},
        {0, nullptr, {"bbbbbb", "bbbbbb", "bbbbbb", "bbbbbb", "bbbbbb"}},
    };
    // Bit 8 is the left side, bit 2 the right, and 1 and 4 together are top and bottom. The
    // vertical sides are two pixels wide and the level ones one pixel. Without a colour the inner
    // left column is grey and the rest white; a given colour replaces both.
    for (const Case& c : cases) {
        voro_bitmap bmp(6, 5);
        bmp.Clear(PAPER);
        draw_strong_border(bmp, 6, 5, c.sides, c.c);
        EXPECT_EQ(picture(bmp), c.want) << "sides " << c.sides;
    }
}

// Angles are whole degrees from the positive x axis, growing towards positive y, so the fourth
// quadrant gives values up to 359 and not negative ones. The table fixes the exact integers, which
// can lie one degree from the true angle: (10, 10) gives 44. The point (0, 0) has no direction and
// gives 0.
TEST(Canvas, CalcAngleTable) {
    struct Case {
        int x, y, want;
    } cases[] = {{0, 0, 0},      {10, 0, 0},       {0, 10, 89},     {-10, 0, 180},
                 {0, -10, 271},  {10, 10, 44},     {-10, -10, 225}, {10, -10, 316},
                 {-10, 10, 135}, {1000000, 1, 0},  {1, -1000000, 271}};
    for (const Case& c : cases)
        EXPECT_EQ(calc_angle(c.x, c.y), c.want) << c.x << "," << c.y;
}
