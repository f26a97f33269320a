// The window background: the painters against a reference drawn here from
// the described walks, the canvas growth rule, the logo placement and the
// click on the logo.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backgrounds.h"
#include "images.h"
#include "main.h"
#include "random.h"
#include "test_support.h"
#include "tvconfig.h"
#include "voro_bitmap.h"
#include "voro_main_window.h"
#include "voro_theme.h"
#include "window_fixture.h"

namespace {

// Expected colours are written out here instead of being read from the theme, so a changed theme
// colour fails the comparisons.
const voro_color CYAN_BRIGHT(0, 56, 80), CYAN_MEDIUM(0, 40, 64), CYAN_DARK(0, 24, 48);
const voro_color RED_BRIGHT(80, 0, 0), RED_MEDIUM(56, 0, 0);

// Packs to 0xRRGGBB with the top byte zero, so CYAN_BRIGHT becomes 0x003850. same_pixels() adds
// the alpha byte when it compares.
uint32_t rgb(const voro_color& c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue); }

// A plain picture that the references draw into, with its own clipping.
struct reference_picture {
    int w, h;
    // Row by row, pixel (x, y) at y * w + x. It starts at 0, so whatever a walk leaves untouched
    // is expected to be black.
    std::vector<uint32_t> px;

    reference_picture(int width, int height) : w(width), h(height), px(size_t(width) * height, 0) {}

    // Points outside the picture are dropped, which the walks rely on: a leftward line from x = 0
    // runs to -5, and circle cells begin at x = -16.
    void plot(int x, int y, const voro_color& c) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[size_t(y) * w + x] = rgb(c);
    }
    // A disc whose row y - cy spans half = sqrt(r(r + 1) - d^2) either side.
    void disc(int cx, int cy, int r, const voro_color& c) {
        for (int y = cy - r; y <= cy + r; y++) {
            int d = y - cy;
            // For r = 2 the base is 6: rows 0 and 1 off the centre give sqrt(6) and sqrt(5), both
            // cut to 2, and row 2 gives sqrt(2), cut to 1. The outermost rows are therefore three
            // pixels wide and the others five.
            int v = r * (r + 1) - d * d;
            int half = int(std::sqrt(double(float(v < 0 ? 0 : v))));
            for (int x = cx - half; x <= cx + half; x++)
                plot(x, y, c);
        }
    }
};

// Rows of 5-pixel steps, each row's generator seeded with its y; from each
// point a line of six pixels right, down, left or up.
reference_picture reference_maze(int w, int h, const voro_color& medium, const voro_color& bright) {
    // Drawing order matters once two colours are used. Neighbouring lines share pixels and the
    // later one wins, so the loops must run top to bottom and left to right as the painter does.
    reference_picture pic(w, h);
    NRandom gen;
    const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    for (int y = 0; y < h; y += 5) {
        // Seeding per row makes a row's pattern depend on y alone, whatever the width of the rows
        // above it.
        gen.seed(y);
        for (int x = 0; x < w; x += 5) {
            // A single draw decides both things about a line: bits 0 and 1 give the direction,
            // bits 2 to 4 the colour. With r = 0x21, r & 3 is 1, so the line goes down, and r &
            // 0x1C is 0, so it is bright. One in eight bit patterns is bright.
            uint32_t r = gen.iterate();
            const voro_color& c = (r & 0x1C) == 0 ? bright : medium;
            // Both ends are included, so a line ends exactly on the neighbouring grid point five
            // pixels away and the lines join up.
            for (int k = 0; k <= 5; k++)
                pic.plot(x + dx[r & 3] * k, y + dy[r & 3] * k, c);
        }
    }
    return pic;
}

// Four passes over a grid of 16-pixel cells, one ring per cell. Later passes lie on top, so the
// bright rings cover the medium ones and those cover the dark ones.
reference_picture reference_circles(int w, int h, const voro_color& dark, const voro_color& medium,
                                    const voro_color& bright) {
    reference_picture pic(w, h);
    NRandom gen;
    const voro_color colours[4] = {dark, dark, medium, bright};
    for (uint32_t pass = 0; pass < 4; pass++) {
        // Unsigned, so that the additions below wrap in a defined way on tall pictures; the value
        // becomes an int only when it is handed to the generator.
        uint32_t seed = 169135679u + 137u * pass;
        for (int y0 = 0; y0 < h; y0 += 16) {
            gen.seed(int(seed));
            // One extra column starts left of the picture because its rings can reach in: a centre
            // at -16 + 15 = -1 with the largest radius, 5, colours pixels up to x = 4. There is no
            // such extra row above.
            for (int x0 = -16; x0 < w; x0 += 16) {
                // Separate declarators are evaluated left to right, so a, b and c are the first,
                // second and third draw. As arguments of one call their order would not be fixed.
                uint32_t a = gen.iterate(), b = gen.iterate(), c = gen.iterate();
                // The centre falls anywhere in the cell and r is 0 to 3. With x0 = 16, a & 15 = 5
                // and c & 15 = 13, cx is 21 and r is 3, giving discs of radius 5 and 4.
                int cx = x0 + int(a & 15), cy = y0 + int(b & 15), r = int(c & 15) >> 2;
                pic.disc(cx, cy, r + 2, colours[pass]);
                // The black disc on top turns the coloured one into a ring and also wipes out what
                // earlier rings left inside it.
                pic.disc(cx, cy, r + 1, voro_BLACK);
            }
            // The step differs by pass as well as the start, so the passes do not repeat one
            // another's rows at a fixed distance.
            seed += 19753072u + 16u * pass;
        }
    }
    return pic;
}

// Every pixel of the canvas against the reference; alpha is 255 everywhere
// because each painter starts with Clear.
::testing::AssertionResult same_pixels(const voro_bitmap& canvas, const reference_picture& ref) {
    // Sizes are settled first, because the loops below index both pictures with the reference's
    // width and height.
    if (canvas.GetWidth() != ref.w || canvas.GetHeight() != ref.h)
        return ::testing::AssertionFailure() << "size " << canvas.GetWidth() << "x" << canvas.GetHeight();
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < ref.h; y++) {
        const uint32_t* row = canvas.row(y);
        for (int x = 0; x < ref.w; x++) {
            uint32_t want = 0xFF000000u | ref.px[size_t(y) * ref.w + x];
            // The count rises for each differing pixel, but the position is written just for the
            // first, which keeps the failure message short.
            if (row[x] != want && wrong++ == 0)
                first << "first at (" << x << ", " << y << "): " << std::hex << row[x] << " not " << want;
        }
    }
    if (wrong)
        return ::testing::AssertionFailure() << wrong << " pixels differ, " << first.str();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_pixels(const voro_bitmap& a, const voro_bitmap& b) {
    // The second bitmap loses its alpha here and is then expected to be opaque, so the check is on
    // the alpha of the first bitmap alone. Pass the canvas under test first.
    reference_picture ref(b.GetWidth(), b.GetHeight());
    for (int y = 0; y < ref.h; y++)
        for (int x = 0; x < ref.w; x++)
            ref.px[size_t(y) * ref.w + x] = b.row(y)[x] & 0xFFFFFF;
    return same_pixels(a, ref);
}

// The painters read only the current background theme.
class BackgroundPainters : public ::testing::Test {
protected:
    // The theme pointer is a global shared with other tests, so it is saved here and put back in
    // TearDown.
    void SetUp() override {
        initialize_themes();
        saved = current_background_theme;
        current_background_theme = background_theme_cyan;
    }
    void TearDown() override { current_background_theme = saved; }
    voro_background_theme* saved = nullptr;
};

}  // namespace

// An old extent of -1 stands for no canvas yet. The larger of window and old extent is taken to
// the next multiple of 256 strictly above it: 256 gives 512, and a window of 500 with an old
// extent of 512 gives 768. The function grows even when the window already fits, so callers must
// ask for a new extent just when they need one.
TEST(BackgroundCanvas, ExtentRoundsPastTheNextMultipleOf256AndNeverShrinks) {
    const struct {
        int window, old, expected;
    } cases[] = {
        {700, -1, 768}, {500, -1, 512}, {800, 768, 1024}, {500, 512, 768}, {256, -1, 512},
        {255, -1, 256}, {0, -1, 256},   {1, -1, 256},     {300, 1024, 1280}, {-5, -1, 256},
    };
    for (const auto& c : cases)
        EXPECT_EQ(background_canvas_extent(c.window, c.old), c.expected) << c.window << " " << c.old;
}

// The sizes include ones that are not multiples of 5, where lines are cut at the right and bottom
// edges. At 5x5 and 1x1 the single grid point (0, 0) is left.
TEST_F(BackgroundPainters, MazesFollowTheirRowSeededWalk) {
    const struct {
        int w, h;
    } sizes[] = {{203, 157}, {37, 300}, {5, 5}, {1, 1}};
    for (const auto& s : sizes) {
        voro_bitmap canvas(s.w, s.h);
        voro_mw::paint_maze1_background(&canvas, s.w, s.h);
        EXPECT_TRUE(same_pixels(canvas, reference_maze(s.w, s.h, CYAN_MEDIUM, CYAN_MEDIUM)))
            << "maze1 " << s.w << "x" << s.h;
        // Painted over the first maze without clearing, so a painter that failed to clear its
        // canvas would show here.
        voro_mw::paint_maze2_background(&canvas, s.w, s.h);
        EXPECT_TRUE(same_pixels(canvas, reference_maze(s.w, s.h, CYAN_MEDIUM, CYAN_BRIGHT)))
            << "maze2 " << s.w << "x" << s.h;
    }
}

TEST_F(BackgroundPainters, CirclesFollowTheirFourSeededPasses) {
    const struct {
        int w, h;
    } sizes[] = {{203, 157}, {16, 16}, {40, 100}};
    // 16x16 holds one visible cell plus the column to its left; the other sizes end in partly
    // visible cells.
    for (const auto& s : sizes) {
        voro_bitmap canvas(s.w, s.h);
        voro_mw::paint_circles_background(&canvas, s.w, s.h);
        EXPECT_TRUE(same_pixels(canvas, reference_circles(s.w, s.h, CYAN_DARK, CYAN_MEDIUM, CYAN_BRIGHT)))
            << s.w << "x" << s.h;
    }
}

TEST_F(BackgroundPainters, BlackAndSolidFillEverything) {
    voro_bitmap canvas(31, 17);
    // Leftover white pixels would show if the solid painter missed any part of the canvas.
    canvas.DrawFilledRectangle(3, 3, 9, 9, voro_WHITE);
    voro_mw::paint_solid_background(&canvas, 31, 17);
    reference_picture solid(31, 17);
    for (uint32_t& p : solid.px)
        p = rgb(CYAN_DARK);
    EXPECT_TRUE(same_pixels(canvas, solid));
    voro_mw::paint_black_background(&canvas, 31, 17);
    EXPECT_TRUE(same_pixels(canvas, reference_picture(31, 17)));
}

TEST_F(BackgroundPainters, TheSameSizeAndThemeGiveTheSamePicture) {
    voro_bitmap first(300, 200), again(300, 200), between(300, 200);
    voro_mw::paint_maze2_background(&first, 300, 200);
    voro_mw::paint_circles_background(&between, 300, 200);
    // Disturbs the shared generator between two paintings. The second maze can match the first
    // only if the painter seeds for itself.
    background_prng << 12345;
    voro_mw::paint_maze2_background(&again, 300, 200);
    EXPECT_TRUE(same_pixels(again, first));
    // The two canvases now hold different mazes, so equal circles also prove that nothing of the
    // old picture shows through.
    voro_mw::paint_circles_background(&again, 300, 200);
    voro_mw::paint_maze1_background(&first, 300, 200);
    voro_mw::paint_circles_background(&first, 300, 200);
    EXPECT_TRUE(same_pixels(first, again));
}

// The seed first passes 2^31 in row 101, at y = 1616: 169135679 + 101 * 19753072 = 2164195951. The
// canvas must be taller than that for the wrapped seeds to be drawn.
TEST_F(BackgroundPainters, TallCanvasesWrapTheCircleSeedSafely) {
    // 130 rows of 16 pixels carry the seed past 2^31.
    voro_bitmap canvas(20, 2100);
    voro_mw::paint_circles_background(&canvas, 20, 2100);
    EXPECT_TRUE(same_pixels(canvas, reference_circles(20, 2100, CYAN_DARK, CYAN_MEDIUM, CYAN_BRIGHT)));
}

// The area is as wide as the wider of logo and text, and the narrower one is centred in it: (192 -
// 120) / 2 = 36, or (250 - 192) / 2 = 29 when the text is wider. At the right edge the rounding
// counts from the right: for a text of 121, 71 / 2 = 35 and 1000 - 35 - 121 = 844.
TEST(LogoPlacement, FollowsTheLayout) {
    const int W = 1000, H = 700;
    const struct {
        int layout, lw, lh, tw, th;
        logo_placement expected;
    } cases[] = {
        // left column at the bottom: logo at the top left, the text under it
        {2, 192, 43, 120, 15, {0, 0, 36, 38, 0, 0, 192, 53}},
        {2, 192, 43, 250, 15, {29, 0, 0, 38, 0, 0, 250, 53}},
        // left column at the top: both at the bottom left
        {1, 192, 43, 120, 15, {0, 652, 36, 685, 0, 647, 192, 53}},
        {1, 192, 43, 250, 15, {29, 652, 0, 685, 0, 647, 250, 53}},
        // embedded, and any other value: the bottom right
        {0, 192, 43, 120, 15, {808, 652, 844, 685, 808, 647, 192, 53}},
        {7, 192, 43, 250, 15, {779, 652, 750, 685, 750, 647, 250, 53}},
        {-3, 192, 43, 121, 15, {808, 652, 844, 685, 808, 647, 192, 53}},
        // no logo picture: the text alone
        {0, 0, 0, 120, 15, {940, 695, 880, 685, 880, 690, 120, 10}},
    };
    for (const auto& c : cases) {
        logo_placement p = place_logo(c.layout, W, H, c.lw, c.lh, c.tw, c.th);
        const logo_placement& e = c.expected;
        // Comparing all eight numbers as one vector makes a failure print the whole placement at
        // once.
        EXPECT_EQ(std::vector<int>({p.logo_x, p.logo_y, p.text_x, p.text_y, p.area_x, p.area_y,
                                    p.area_width, p.area_height}),
                  std::vector<int>({e.logo_x, e.logo_y, e.text_x, e.text_y, e.area_x, e.area_y,
                                    e.area_width, e.area_height}))
            << "layout " << c.layout << " text width " << c.tw;
    }
}

namespace {

const uint32_t MARK = 0x123456;

// A main window with themes and pictures as after start-up.
class BackgroundWindow : public MainWindowFixture {
protected:
    // Set in the constructor because the base SetUp, which runs later, needs them in place.
    BackgroundWindow() { show_window = first_tick_connects = false; }
    void SetUp() override {
        initialize_themes();
        // The handler list belongs to the whole process and outlives a test, so the PNG handler is
        // added just once, and before the pictures are built.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        construct_all_images();
        record()->theme_bg_setting = BACKGROUND_STYLE_MAZE2;
        record()->current_background_theme = THEME_CODE_CYAN;
        record()->current_layout = 2;
        // The colour code in the record takes effect through reset_theme(), so it has to be
        // written first. web_host is likewise set before the base SetUp.
        reset_theme();
        saved_web_host = web_host;
        web_host = "127.0.0.1:8080";
        MainWindowFixture::SetUp();
    }
    // Both paths come from home->path, so home must still be there after the base TearDown. Most
    // tests create neither file, and unlink then simply fails without harm.
    void TearDown() override {
        MainWindowFixture::TearDown();
        web_host = saved_web_host;
        unlink(recorder_path().c_str());
        unlink(opened_path().c_str());
    }

    static tvconfig* record() { return TvConfig::Instance()->current; }

    // As if the window had just been opened at this size.
    void start_without_canvas() {
        // The canvas and its recorded size go together: -1 is the "no canvas" value of the growth
        // rule, so the next extent comes from the window alone.
        mw->background_canvas.reset();
        mw->background_width = mw->background_height = -1;
    }
    void set_client_size(int w, int h) {
        mw->SetClientSize(w, h);
        // Lets pending size events run, so the window has been laid out at the new size before the
        // test goes on.
        wxTheApp->Yield(true);
        ASSERT_EQ(mw->GetClientSize(), wxSize(w, h));
    }
    // A pixel no painter produces, to see whether the pattern was repainted.
    void mark() { mw->background_canvas->DrawPixel(1, 1, voro_color::from_rgb(MARK)); }
    // Masks off alpha, since MARK holds just the three colour bytes. Both helpers need an existing
    // canvas.
    bool marked() { return (mw->background_canvas->row(1)[1] & 0xFFFFFF) == MARK; }
    wxSize canvas_size() { return wxSize(mw->background_width, mw->background_height); }

    std::string recorder_path() { return (home->path / "opener.sh").string(); }
    std::string opened_path() { return (home->path / "opened.txt").string(); }
    // An opener that writes the address it was given into a file.
    void record_opened_urls() {
        // The script appends, so opening a page twice leaves two lines; the dragging test depends
        // on that.
        std::ofstream script(recorder_path());
        script << "#!/bin/sh\necho \"$1\" >> '" << opened_path() << "'\n";
        script.close();
        chmod(recorder_path().c_str(), 0755);
        // The text is kept in a member because url_opener receives a bare pointer from c_str(),
        // which must stay valid while the test runs.
        opener = recorder_path();
        url_opener = opener.c_str();
    }
    // The opener's output can arrive after the click returns. With wait set, this polls for about
    // three seconds at most until the file has content; otherwise it reads at once. A missing file
    // gives an empty string.
    std::string opened_urls(bool wait) {
        struct stat st;
        for (int i = 0; wait && i < 300 && (stat(opened_path().c_str(), &st) != 0 || st.st_size == 0); i++) {
            wxTheApp->Yield(true);
            usleep(10000);
        }
        std::ifstream in(opened_path());
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Calls the handler directly, so the outcome does not depend on the real pointer or on the
    // window being shown.
    void mouse(wxEventType type, int x, int y, bool left_held) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = left_held;
        mw->mouse_event_handler(event);
    }

    const char* saved_web_host = nullptr;
    std::string opener;
};

}  // namespace

TEST_F(BackgroundWindow, CanvasGrowsInStepsAndResizesWithinItRepaintNothing) {
    set_client_size(700, 500);
    start_without_canvas();
    mw->resize();
    ASSERT_TRUE(mw->background_canvas);
    EXPECT_EQ(canvas_size(), wxSize(768, 512));
    // Each step starts from the canvas the previous one left. When either side no longer fits,
    // both are recomputed: at 800x500 the width goes to 1024 and the height, though 500 fits in
    // 512, goes to 768. A window exactly as large as the canvas still fits.
    const struct {
        int w, h;
        int canvas_w, canvas_h;
        bool repainted;
    } steps[] = {
        {760, 510, 768, 512, false},
        {800, 500, 1024, 768, true},  // the height starts from the old 512
        {300, 200, 1024, 768, false}, // never shrinks
        {1024, 768, 1024, 768, false},
        {1025, 768, 1280, 1024, true},
    };
    for (const auto& s : steps) {
        // Any repaint wipes the marked pixel, so its survival shows that the old picture was kept.
        mark();
        // The size event lays the window out as well; resize() again must
        // not change the outcome.
        set_client_size(s.w, s.h);
        mw->resize();
        EXPECT_EQ(canvas_size(), wxSize(s.canvas_w, s.canvas_h)) << s.w << "x" << s.h;
        EXPECT_EQ(mw->background_canvas->GetWidth(), s.canvas_w);
        EXPECT_EQ(mw->background_canvas->GetHeight(), s.canvas_h);
        EXPECT_EQ(!marked(), s.repainted) << s.w << "x" << s.h;
    }
}

TEST_F(BackgroundWindow, ColourChangeRepaintsInTheNewHue) {
    start_without_canvas();
    set_client_size(700, 500);
    mw->redraw_background(0);
    mark();
    mw->redraw_background(0);
    EXPECT_TRUE(marked()) << "nothing changed";

    record()->current_background_theme = THEME_CODE_RED;
    // A new colour code needs reset_theme() before the redraw notices it, while the style change
    // further down is noticed straight from the record.
    reset_theme();
    mw->redraw_background(0);
    EXPECT_EQ(canvas_size(), wxSize(768, 512));
    EXPECT_TRUE(same_pixels(*mw->background_canvas, reference_maze(768, 512, RED_MEDIUM, RED_BRIGHT)));

    mark();
    record()->theme_bg_setting = BACKGROUND_STYLE_CIRCLES;
    mw->redraw_background(0);
    EXPECT_FALSE(marked()) << "a style change repaints";
    mark();
    mw->redraw_background(1);
    EXPECT_FALSE(marked()) << "a forced redraw repaints";
}

// The growth rule would turn 768 into 1024 if it were applied again on a mere change of look. Four
// colours against five styles cover all 20 combinations in 20 rounds, with forced and unforced
// redraws alternating.
TEST_F(BackgroundWindow, RepeatedLookChangesDoNotGrowTheCanvas) {
    start_without_canvas();
    set_client_size(700, 500);
    mw->redraw_background(0);
    const int codes[] = {THEME_CODE_RED, THEME_CODE_GREY, THEME_CODE_BLUE, THEME_CODE_GREEN};
    for (int i = 0; i < 20; i++) {
        record()->current_background_theme = codes[i % 4];
        record()->theme_bg_setting = i % 5;
        reset_theme();
        mw->redraw_background(i % 2);
        EXPECT_EQ(canvas_size(), wxSize(768, 512)) << "change " << i + 1;
    }
}

TEST_F(BackgroundWindow, ThemeMenusRepaintInTheNewTheme) {
    tvconfig_set_screen(nullptr);
    set_client_size(700, 500);
    TvConfig::SetBackgroundColor(THEME_CODE_RED);
    EXPECT_EQ(current_background_theme, background_theme_red);
    // No redraw is called here: the setter itself must have repainted. The pattern is the second
    // maze because SetUp chose that style.
    EXPECT_TRUE(same_pixels(*mw->background_canvas,
                            reference_maze(mw->background_width, mw->background_height, RED_MEDIUM, RED_BRIGHT)));
    TvConfig::SetButtonTheme(THEME_CODE_GREY);
    EXPECT_EQ(current_button_theme, button_theme_grey);
    EXPECT_EQ(current_background_theme, background_theme_red);
    TvConfig::SetButtonTheme(THEME_CODE_YELLOW);
}

// Codes outside 0 to 4 fall back to the second maze. The expected picture comes from the painter
// itself, since the painters' own tests check the pixels.
TEST_F(BackgroundWindow, EveryStyleCodePaintsItsPattern) {
    const struct {
        int style;
        void (*painter)(voro_bitmap*, int, int);
    } cases[] = {
        {0, voro_mw::paint_black_background},  {1, voro_mw::paint_solid_background},
        {2, voro_mw::paint_maze1_background},  {3, voro_mw::paint_maze2_background},
        {4, voro_mw::paint_circles_background}, {5, voro_mw::paint_maze2_background},
        {-1, voro_mw::paint_maze2_background},
    };
    for (const auto& c : cases) {
        record()->theme_bg_setting = c.style;
        mw->redraw_background(1);
        voro_bitmap expected(mw->background_width, mw->background_height);
        c.painter(&expected, expected.GetWidth(), expected.GetHeight());
        EXPECT_TRUE(same_pixels(*mw->background_canvas, expected)) << "style " << c.style;
    }
}

TEST_F(BackgroundWindow, PaintingPlacesTheLogoAreaByLayout) {
    // The fixture leaves the window hidden, and the logo area is filled in by painting, so it has
    // to be shown first.
    mw->Show();
    set_client_size(900, 600);
    wxMemoryDC dc;
    dc.SetFont(wxFont(9, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, true, ""));
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent("127.0.0.1:8080", &tw, &th);
    for (int layout : {0, 1, 2}) {
        record()->current_layout = layout;
        // Zero marks the area as not yet painted; the loop below waits for a paint to replace it.
        mw->logo_width = 0;
        mw->Refresh();
        mw->Update();
        for (int i = 0; i < 100 && mw->logo_width == 0; i++) {
            wxTheApp->Yield(true);
            usleep(2000);
        }
        logo_placement p = place_logo(layout, 900, 600, LOGO_WIDTH, LOGO_HEIGHT, tw, th);
        EXPECT_EQ(std::vector<int>({mw->logo_x, mw->logo_y, mw->logo_width, mw->logo_height}),
                  std::vector<int>({p.area_x, p.area_y, p.area_width, p.area_height}))
            << "layout " << layout;
    }
}

TEST_F(BackgroundWindow, OnlyAPressStrictlyInsideTheLogoOpensTheSite) {
    record_opened_urls();
    mw->logo_x = 100;
    mw->logo_y = 200;
    mw->logo_width = 192;
    mw->logo_height = 53;
    const std::string message = "\nOpening the main Morvane web page in your browser...\n";
    const struct {
        wxEventType type;
        int x, y;
        bool left_held;
        // All four edges are excluded: x must lie between 100 and 100 + 192 = 292, y between 200
        // and 200 + 53 = 253. The presses at (101, 201) and (291, 252) are the extreme corners
        // that still count.
        bool opens;
    } cases[] = {
        {wxEVT_LEFT_DOWN, 100, 220, true, false},  // on the left edge
        {wxEVT_LEFT_DOWN, 292, 220, true, false},  // on the right edge
        {wxEVT_LEFT_DOWN, 150, 200, true, false},  // on the top edge
        {wxEVT_LEFT_DOWN, 150, 253, true, false},  // on the bottom edge
        {wxEVT_LEFT_DOWN, 99, 220, true, false},
        {wxEVT_RIGHT_DOWN, 150, 220, false, false},
        {wxEVT_LEFT_UP, 150, 220, false, false},
        {wxEVT_MOTION, 150, 220, false, false},
        {wxEVT_LEFT_DOWN, 101, 201, true, true},   // just inside
        {wxEVT_LEFT_DOWN, 291, 252, true, true},
    };
    for (const auto& c : cases) {
        // Removes the traces of the previous case, so that a message or address found below
        // belongs to this one.
        unlink(opened_path().c_str());
        mw->main_display->clear_scrollback();
        mouse(c.type, c.x, c.y, c.left_held);
        std::string text = display_text();
        EXPECT_EQ(text.find(message) != std::string::npos, c.opens) << c.x << "," << c.y << ": " << text;
        if (c.opens) {
            EXPECT_EQ(opened_urls(true), "http://127.0.0.1:8080/?tv\n") << c.x << "," << c.y;
        }
    }
}

TEST_F(BackgroundWindow, DraggingOverTheLogoOpensTheSiteOnce) {
    record_opened_urls();
    mw->logo_x = 0;
    mw->logo_y = 0;
    mw->logo_width = 192;
    mw->logo_height = 53;
    mw->main_display->clear_scrollback();
    mouse(wxEVT_LEFT_DOWN, 20, 20, true);
    // Nineteen motions inside the logo with the button held, each of which could be mistaken for
    // another press.
    for (int x = 21; x < 40; x++)
        mouse(wxEVT_MOTION, x, 20, true);
    mouse(wxEVT_LEFT_UP, 40, 20, false);
    EXPECT_EQ(opened_urls(true), "http://127.0.0.1:8080/?tv\n");
    // Gives a late second opener about 100 ms to write its line before the file is read again.
    for (int i = 0; i < 20; i++) {
        wxTheApp->Yield(true);
        usleep(5000);
    }
    EXPECT_EQ(opened_urls(false), "http://127.0.0.1:8080/?tv\n") << "one page, not one per motion";
    std::string text = display_text();
    const std::string message = "Opening the main Morvane web page";
    // The first and last occurrence coincide, so the message was not printed a second time.
    EXPECT_EQ(text.find(message), text.rfind(message));
}

TEST(LogoPage, IsTheWebSiteWithTheTvQuery) {
    const char* saved = web_host;
    web_host = "127.0.0.1:8080";
    Buffer url;
    logo_page_url(url);
    EXPECT_STREQ(url.c_str(), "http://127.0.0.1:8080/?tv");
    web_host = saved;
}
