// Painting and re-wrapping of the output text at scale: the canvas after
// painting only what changed equals a full repaint, pixel for pixel, over a
// random session; floods paint the final text; a re-wrap in slices keeps the
// view and the scroll bar consistent and ends equal to a full re-wrap.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/wx.h>

#include <random>
#include <string>
#include <vector>

#include "main.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_font.h"

namespace {

// One string for each display row, with a "|" added where the row ends in a newline. Comparing two
// of these lists therefore checks where the text was broken and also whether each break came from
// wrapping or from the text itself.
typedef std::vector<std::string> rows_t;

// NORMAL changes no setting, COMPACT turns on compact_mode in the config, and TOP_ANCHORED sets
// flags on the display itself. The value also shifts the random seed, so the modes run different
// sessions.
enum paint_mode { NORMAL, COMPACT, TOP_ANCHORED };

class OutputPaint : public ::testing::TestWithParam<paint_mode> {
protected:
    void SetUp() override {
        // The config pointer is swapped before the fonts and the display are created, so anything
        // they read through TvConfig comes from this fixture's own config and not from the user's
        // settings.
        saved_config = TvConfig::Instance()->current;
        TvConfig::Instance()->current = &config;
        config.compact_mode = GetParam() == COMPACT;
        create_global_fonts();
        frame = new wxFrame(nullptr, wxID_ANY, "paint test", wxDefaultPosition, wxSize(900, 700));
        frame->Show();
        display = new voro_ansi_display(frame, wxID_ANY, "output");
        if (GetParam() == TOP_ANCHORED) {
            // Both flags are set before SetSize, so the fixture's layout size is first applied
            // with the anchoring already in place.
            display->textctrl.top_anchored = 1;
            display->scroll_locked = 1;
        }
        display->SetSize(0, 0, 500, 300);
    }
    void TearDown() override {
        // The animation is stopped while the display still exists. Deleting the frame also deletes
        // the display, which is its child window, so it must not be deleted separately. The config
        // pointer goes back last, because the windows may still read it while they are destroyed.
        display->textctrl.stop_animation();
        delete frame;
        TvConfig::Instance()->current = saved_config;
    }

    // Paints what changed, then compares with a full repaint of the same
    // state; returns where they differ ("" when they do not).
    std::string paint_and_compare() {
        voro_textctrl& t = display->textctrl;
        // The incremental update must come first: it brings the long-lived canvas up to date,
        // while draw_all paints the same state into a fresh bitmap. The canvas itself is not
        // redrawn in full, so a band that an update misses stays visible to later comparisons.
        t.update_canvas();
        voro_bitmap reference(t.canvas->GetWidth(), t.canvas->GetHeight());
        t.draw_all(reference);
        int differ = 0, first_x = 0, first_y = 0;
        for (int y = 0; y < reference.GetHeight(); y++) {
            const uint32_t* a = t.canvas->row(y);
            const uint32_t* b = reference.row(y);
            for (int x = 0; x < reference.GetWidth(); x++) {
                // The increment runs only for a pixel that differs, and its old value is zero just
                // once, so differ counts all mismatches while the position keeps the first.
                // Mismatches at (3, 0) and (7, 0) give a count of 2 and the position (3, 0).
                if (a[x] != b[x] && !differ++) {
                    first_x = x;
                    first_y = y;
                }
            }
        }
        if (!differ)
            return "";
        return std::to_string(differ) + " pixels differ, the first at (" + std::to_string(first_x) +
               ", " + std::to_string(first_y) + ")";
    }

    std::string random_text(std::mt19937& rng) {
        static const char* const colours[] = {"\x1b[0m", "\x1b[1m\x1b[31m", "\x1b[32m",
                                              "\x1b[1m\x1b[33m", "\x1b[2m\x1b[36m", "\x1b[7m",
                                              "\x1b[0m\x1b[34m"};
        std::string out;
        // The loop below includes its upper bound, so a draw of 0 to 5 makes 1 to 6 lines, and the
        // rare large draw makes 31 to 70.
        int lines = int(rng() % 6);
        if (rng() % 10 == 0)
            lines = 30 + int(rng() % 40);  // more than a screenful at once
        for (int l = 0; l <= lines; l++) {
            // Zero words are possible, which gives empty lines.
            int words = int(rng() % 14);
            for (int w = 0; w < words; w++) {
                if (rng() % 4 == 0)
                    out += colours[rng() % 7];
                int length = 1 + int(rng() % 9);
                if (rng() % 30 == 0)
                    length = 80;  // wider than the control: broken inside
                for (int k = 0; k < length; k++)
                    out += char('a' + rng() % 26);
                out += rng() % 12 == 0 ? "\t" : " ";
            }
            // The last line gets its newline only half of the time, so the next text often
            // continues an open row that has already been painted. The colour is not reset at the
            // end either.
            if (l < lines || rng() % 2)
                out += "\n";
        }
        return out;
    }

    // Makes one random change to the display and leaves the canvas comparison to the caller.
    // Adding text takes four of the fourteen draws, so the scrollback keeps growing between the
    // rarer clears.
    void random_step(std::mt19937& rng) {
        voro_textctrl& t = display->textctrl;
        switch (rng() % 14) {
        case 0: case 1: case 2: case 3: {
            std::string s = random_text(rng);
            display->display_socket_data(s.data(), int(s.size()));
            display->refresh_text();
            break;
        }
        case 4:
            display->disable_scrolling();
            display->scroll_up(1 + int(rng() % 8));
            break;
        case 5:
            display->scroll_down(1 + int(rng() % 8));
            break;
        case 6:
            display->enable_scrolling();
            break;
        case 7: {
            // The selection starts within the last twelve rows and covers at most four. With
            // last_line 5 and draws of 9 and 3, a is max(0, -4) = 0 and b is min(5, 3) = 3. The
            // fields are written directly, so painting has to notice the change itself. Offsets
            // are drawn independently, so they may lie past the end of a row or, within one row,
            // run backwards.
            int a = std::max(0, t.last_line - int(rng() % 12));
            int b = std::min(t.last_line, a + int(rng() % 4));
            t.has_selection = 1;
            t.sel_start_line = a;
            t.sel_start_offset = int(rng() % 20);
            t.sel_end_line = b;
            t.sel_end_offset = int(rng() % 30);
            break;
        }
        case 8:
            t.clear_mouse_selection();
            break;
        case 9:
            t.parse_colorflash("000000 203040 2 000000 1");
            // The tick is called by hand, so the session does not depend on a timer or on events
            // being processed.
            t.animation_callback(20);
            break;
        case 10:
            // Together with the switch this is one step in 56, about eleven clears in a session of
            // 600 steps. More would keep the scrollback too short to scroll.
            if (rng() % 4 == 0)
                display->clear_scrollback();
            break;
        case 11:
            display->SetSize(0, 0, 200 + int(rng() % 500), 100 + int(rng() % 400));
            break;
        case 12:
            if (rng() % 3 == 0)
                display->set_line_wrap_enable(t.wrap_enabled ? 0 : 1);
            break;
        default: {
            // There is no newline and, unlike in the first case, no refresh_text call, so the row
            // stays open and the next text joins it in this colour.
            std::string s = "\x1b[1m\x1b[35mpartial line";
            display->display_socket_data(s.data(), int(s.size()));
            break;
        }
        }
    }

    tvconfig config;
    tvconfig* saved_config = nullptr;
    wxFrame* frame = nullptr;
    voro_ansi_display* display = nullptr;
};

TEST_P(OutputPaint, IncrementalPaintEqualsAFullRepaint) {
    // The seed is fixed for each mode, 1234 to 1236, so a failing step number can be reproduced by
    // running the same mode again.
    std::mt19937 rng(1234 + unsigned(GetParam()));
    // The comparison before the first step shows that the starting canvas is already right, so a
    // later failure belongs to the step it names.
    ASSERT_EQ(paint_and_compare(), "");
    for (int step = 0; step < 600; step++) {
        random_step(rng);
        ASSERT_EQ(paint_and_compare(), "") << "after step " << step;
    }
}

// The bands that painting copies to the window hold only what changed: a
// selection inside one row, or text added to the open row, is a band of a
// row or two, not the whole canvas.
TEST_P(OutputPaint, SmallChangesCopyASmallRectangle) {
    voro_textctrl& t = display->textctrl;
    std::string s;
    for (int i = 0; i < 40; i++)
        s += "line " + std::to_string(i) + " of text\n";
    s += "open row";
    display->display_socket_data(s.data(), int(s.size()));
    display->scroll_to_bottom();
    // This call takes up all the rows added so far. Without it the next rectangle would cover them
    // too and say nothing about the small append.
    t.update_canvas();
    int row_band = 2 * t.line_height + 2;
    std::string more = " and more";
    display->display_socket_data(more.data(), int(more.size()));
    wxRect r = t.update_canvas();
    EXPECT_LE(r.height, row_band);
    EXPECT_GT(r.height, 0);
    t.has_selection = 1;
    // In top-anchored mode this is view_line + 1, otherwise view_line - 1, which picks a neighbour
    // of the view line on the side where rows are shown.
    t.sel_start_line = t.sel_end_line = t.view_line - (GetParam() == TOP_ANCHORED ? -1 : 1);
    t.sel_start_offset = 1;
    t.sel_end_offset = 3;
    r = t.update_canvas();
    EXPECT_LE(r.height, row_band);
    EXPECT_GT(r.height, 0);
    r = t.update_canvas();
    EXPECT_TRUE(r.IsEmpty()) << "nothing changed, nothing to copy";
}

// A row in more colours than the glyph cells are kept for: the cells of its
// first runs are dropped while the row is drawn, and must not be read after.
TEST_P(OutputPaint, RowInMoreColoursThanTheCellCacheHolds) {
    for (int i = 0; i < 80; i++) {
        // Each of the 80 runs has its own colour, since the low byte is 40 + i. For i = 1 the sum
        // is 0x292929 + 0x010000 = 0x2a2929, and at i = 79 the top byte reaches 198, so nothing
        // overflows.
        display->set_color(0x010101 * (40 + i) + (i << 16), 0x37, 0);
        display->write("Wm");
    }
    display->write("\n");
    display->scroll_to_bottom();
    EXPECT_EQ(paint_and_compare(), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, OutputPaint, ::testing::Values(NORMAL, COMPACT, TOP_ANCHORED));

// ---------------------------------------------------------------------------
// Floods and re-wrapping in slices, on a bottom-anchored main output

class OutputScale : public ::testing::Test {
protected:
    void SetUp() override {
        saved_config = TvConfig::Instance()->current;
        TvConfig::Instance()->current = &config;
        config.compact_mode = 0;
        create_global_fonts();
        frame = new wxFrame(nullptr, wxID_ANY, "scale test", wxDefaultPosition, wxSize(900, 700));
        frame->Show();
        display = new voro_ansi_display(frame, wxID_ANY, "output");
        display->SetSize(0, 0, 600, 400);
    }
    void TearDown() override {
        display->textctrl.stop_animation();
        delete frame;
        TvConfig::Instance()->current = saved_config;
    }
    void feed(const std::string& s) { display->display_socket_data(s.data(), int(s.size())); }
    // last_line() is the index of the last row and not a count, so the loop includes it. An open
    // last row is listed as well, without the "|".
    static rows_t rows_of(const voro_scrollback& s) {
        rows_t rows;
        for (int i = 0; i <= s.last_line(); i++) {
            std::string row(size_t(s.line_length(i)), '\0');
            s.copy_out(s.line_start(i), s.line_length(i), &row[0]);
            rows.push_back(row + (s.line_ends_with_newline(i) ? "|" : ""));
        }
        return rows;
    }
    // The same text wrapped at once at the control's present width.
    rows_t full_rewrap() {
        // Builds the expected layout independently of the control's own rows: a new scrollback
        // gets the same character widths, client width and wrap flag, then the stored text is
        // replayed into it. The width is read at the time of the call, so call this after the
        // resize under test.
        voro_textctrl& t = display->textctrl;
        voro_scrollback fresh;
        fresh.set_char_widths(t.char_width);
        fresh.set_layout(t.GetClientSize().x, t.wrap_enabled);
        // Colour nodes are ignored and the text is appended in one fixed colour, because rows_of
        // compares text and line ends only.
        struct copy_sink : voro_replay_sink {
            voro_scrollback* to;
            void node(const voro_run_colour&) override {}
            void text(const char* p, size_t n) override {
                to->append(p, n, voro_run_colour::direct(0), voro_scrollback::WHOLE);
            }
        } sink;
        sink.to = &fresh;
        t.replay(sink);
        return rows_of(fresh);
    }
    // Text of a few megabytes: words of varied length, lines of varied
    // length, some far wider than the control.
    std::string big_text(size_t bytes) {
        // The fixed seed gives the same text on every call with the same size. The size is checked
        // between lines, so the result can run past the request by up to one line and, for a size
        // above zero, ends with a newline.
        std::mt19937 rng(99);
        std::string s;
        while (s.size() < bytes) {
            int words = 1 + int(rng() % 30);
            for (int w = 0; w < words; w++) {
                s.append(1 + rng() % 12, char('a' + rng() % 26));
                s += ' ';
            }
            s += '\n';
        }
        return s;
    }
    int ticks_until_done(int limit) {
        int ticks = 0;
        // The limit keeps a layout that never finishes from hanging the test. In that case the
        // function returns with the layout still pending.
        while (display->textctrl.layout_pending() && ticks < limit) {
            display->textctrl.animation_callback(20);
            ticks++;
        }
        return ticks;
    }

    tvconfig config;
    tvconfig* saved_config = nullptr;
    wxFrame* frame = nullptr;
    voro_ansi_display* display = nullptr;
};

TEST_F(OutputScale, FloodEndsWithTheLastTextOnScreen) {
    voro_textctrl& t = display->textctrl;
    for (int tick = 0; tick < 20; tick++) {
        std::string s;
        for (int i = 0; i < 60; i++)
            s += "tick " + std::to_string(tick) + " line " + std::to_string(i) + "\n";
        feed(s);
        display->refresh_text();
        t.animation_callback(20);
    }
    // No text arrives during these ticks, so they alone have to bring the canvas to the end of the
    // flood.
    for (int tick = 0; tick < voro_textctrl::FLOOD_PAINT_TICKS; tick++)
        t.animation_callback(20);
    wxRect r = t.update_canvas();
    EXPECT_TRUE(r.IsEmpty()) << "the ticks after the flood painted its end";
    voro_bitmap reference(t.canvas->GetWidth(), t.canvas->GetHeight());
    // An empty rectangle would also result if a change had gone unnoticed, so the canvas is
    // compared with a full repaint too, at four bytes for each pixel.
    t.draw_all(reference);
    for (int y = 0; y < reference.GetHeight(); y++)
        ASSERT_EQ(memcmp(reference.row(y), t.canvas->row(y), size_t(reference.GetWidth()) * 4), 0);
    EXPECT_EQ(display->scrollbar.GetRange(), t.last_line);
}

// A panel docked in the text area (the automap, the group display) stays
// on top when the text control copies changed rows straight to the window.
class green_panel : public voro_embedded_window {
public:
    explicit green_panel(wxWindow* parent)
        : voro_embedded_window(parent, wxID_ANY, "docked", wxPoint(20, 20), wxSize(60, 40), 0) {}
    void resize(int) override {}
    void repaint_dc(voro_bitmap& canvas) override {
        canvas.Clear(voro_GREEN);
        painted++;
    }
    // Counts the repaints, so that a test can wait for the first one.
    int painted = 0;
};

TEST_F(OutputScale, DockedPanelStaysOnTopOfCopiedText) {
    voro_textctrl& t = display->textctrl;
    green_panel* docked = new green_panel(&t);
    // The first paint arrives as an event, so events are processed until it has happened, for at
    // least five seconds before giving up.
    for (int i = 0; i < 500 && !docked->painted; i++) {
        wxYield();
        wxMilliSleep(10);
    }
    ASSERT_TRUE(docked->painted) << "the docked panel was never exposed";
    std::string s;
    for (int i = 0; i < 60; i++)
        s += std::string(100, 'M') + "\n";
    feed(s);
    // No events are processed between this repaint and the copy below, so a panel that the text
    // had overwritten could not redraw itself from a paint event and hide the damage.
    t.repaint();
    wxBitmap shot(60, 40, 24);
    {
        // The inner block ends the memory DC before the bitmap is converted, as wxWidgets needs a
        // bitmap to be released from its DC first.
        wxMemoryDC mem(shot);
        wxClientDC dc(docked);
        mem.Blit(0, 0, 60, 40, &dc, 0, 0);
    }
    wxImage img = shot.ConvertToImage();
    for (int y : {1, 20, 38}) {
        for (int x : {1, 30, 58}) {
            EXPECT_EQ(img.GetRed(x, y), 0) << x << ", " << y;
            EXPECT_EQ(img.GetGreen(x, y), 255) << x << ", " << y;
        }
    }
}

TEST_F(OutputScale, ResizeRewrapsTheViewFirstAndEndsEqualToAFullRewrap) {
    voro_textctrl& t = display->textctrl;
    feed(big_text(size_t(3) << 20));
    // The slice is set before the resize that starts the re-wrap. Three megabytes in slices of 96
    // KB come to about 32 slices.
    t.set_relayout_slice_bytes(size_t(96) << 10);
    display->SetSize(0, 0, 430, 400);
    ASSERT_TRUE(t.layout_pending()) << "three megabytes are more than one step";
    rows_t expected = full_rewrap();
    // The rows on screen are final at once.
    int visible = t.get_visible_line_count();
    // Rows are matched from the bottom up, because the rows above are still wrapped at the old
    // width and the line numbers of the two layouts differ until they catch up.
    for (int k = 0; k < visible; k++) {
        int line = t.last_line - k;
        std::string row = t.get_line_text(line) + (t.get_line_ends_with_newline(line) ? "|" : "");
        EXPECT_EQ(row, expected[expected.size() - 1 - size_t(k)]) << "row " << k << " from the bottom";
    }
    // While the rest catches up the view follows and the bar agrees.
    int ticks = 0;
    while (t.layout_pending() && ticks < 1000) {
        t.animation_callback(20);
        ticks++;
        ASSERT_EQ(t.view_line, t.last_line);
        ASSERT_EQ(display->scrollbar.GetRange(), t.last_line);
        ASSERT_EQ(display->scroll_pos, t.view_line);
    }
    // Shows that the work really was spread over several ticks and not finished in the first.
    EXPECT_GT(ticks, 5);
    EXPECT_EQ(rows_of(t.storage()), expected);
}

TEST_F(OutputScale, ViewAndSelectionStayOnTheirTextWhileRowsCatchUp) {
    voro_textctrl& t = display->textctrl;
    feed(big_text(size_t(3) << 20));
    t.set_relayout_slice_bytes(size_t(64) << 10);
    display->SetSize(0, 0, 430, 400);
    display->disable_scrolling();
    display->scroll_up(20);
    int top = t.view_line;
    // The text is remembered along with the row number, since re-wrapping the rows above changes
    // how many there are and so moves this row to another number.
    std::string shown = t.get_line_text(top);
    t.has_selection = 1;
    t.sel_start_line = t.sel_end_line = top;
    t.sel_start_offset = 2;
    t.sel_end_offset = 5;
    std::string selected;
    t.get_selection_text(&selected);
    ticks_until_done(1000);
    EXPECT_FALSE(t.layout_pending());
    EXPECT_EQ(t.get_line_text(t.view_line), shown);
    std::string after;
    t.get_selection_text(&after);
    EXPECT_EQ(after, selected);
    EXPECT_EQ(display->scroll_pos, t.view_line);
}

TEST_F(OutputScale, RerenderOfALargeTextIsSlicedLikeAResize) {
    voro_textctrl& t = display->textctrl;
    feed(big_text(size_t(3) << 20));
    t.set_relayout_slice_bytes(size_t(128) << 10);
    // Unwrapped rows are only the newlines: fast enough to be done at once.
    display->set_line_wrap_enable(0);
    // Returns at once when nothing is pending, so the comparison below sees finished rows either
    // way.
    ticks_until_done(1000);
    EXPECT_EQ(rows_of(t.storage()), full_rewrap());
    display->set_line_wrap_enable(1);
    EXPECT_TRUE(t.layout_pending()) << "wrapping three megabytes is more than one turn";
    ticks_until_done(1000);
    EXPECT_EQ(rows_of(t.storage()), full_rewrap());
}

// Text that keeps arriving while rows catch up lands in final rows.
TEST_F(OutputScale, TextArrivingDuringARewrapIsWrappedAtTheNewWidth) {
    voro_textctrl& t = display->textctrl;
    feed(big_text(size_t(3) << 20));
    t.set_relayout_slice_bytes(size_t(64) << 10);
    display->SetSize(0, 0, 380, 400);
    std::string more = big_text(20000);
    // Pieces of 700 bytes, about 29 of them, end wherever they fall, also inside words. The tick
    // after each one makes new text and old rows take turns.
    for (size_t pos = 0; pos < more.size(); pos += 700) {
        feed(more.substr(pos, 700));
        t.animation_callback(20);
    }
    ticks_until_done(1000);
    EXPECT_EQ(rows_of(t.storage()), full_rewrap());
}

}  // namespace
