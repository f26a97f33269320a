// ANSI display: the escape parser, colour selection and palettes, the replay
// list with suspension and re-rendering, scroll-back mode and its frame,
// triggers, and hostile byte streams.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/wx.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "main.h"
#include "random.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_font.h"

namespace {

// One string per shown row. A "|" at the end marks a row closed by a newline, so a row that merely
// wrapped, or is still being filled, has none.
typedef std::vector<std::string> rows_t;

// A display that records its trigger calls, and writes from inside one to
// show that such text is not triggered again.
class recording_display : public voro_ansi_display {
public:
    recording_display(wxWindow* parent) : voro_ansi_display(parent, wxID_ANY, "display") {}
    // Copies the line into `triggered` before writing anything, so the record stands whatever the
    // nested write does to the buffer. With `echo` set, the write hands the display one more
    // complete line while the trigger is still running, and a second entry for it would show up in
    // `triggered`.
    void single_line_trigger(Buffer& line) override {
        triggered.push_back(line.c_str());
        if (echo)
            write("echo\n");
    }
    std::vector<std::string> triggered;
    int echo = 0;
};

// Each test gets a frame with one display in it, while the global configuration and palette are
// put back afterwards. Displays are children of the frame, so deleting the frame deletes those a
// test leaves behind; a test that deletes one itself must not use it again.
class AnsiDisplay : public ::testing::Test {
protected:
    // The global configuration pointer is aimed at a member of the fixture, so it must not outlive
    // the test. The palette is only remembered here, since a test may switch it.
    void SetUp() override {
        create_global_fonts();
        saved_config = TvConfig::Instance()->current;
        TvConfig::Instance()->current = &config;
        config.compact_mode = 0;
        saved_palette = ansi_palette;
        frame = new wxFrame(nullptr, wxID_ANY, "display test", wxDefaultPosition,
                            wxSize(900, 700));
        frame->Show();
        display = make_display();
    }
    // The windows go first, while the configuration pointer still leads to a live object; only
    // then are the globals restored. The other order would let displays be destroyed under a
    // different configuration from the one they ran with.
    void TearDown() override {
        delete frame;
        ansi_palette = saved_palette;
        TvConfig::Instance()->current = saved_config;
    }
    // The frame owns the result. The fixed 600 by 400 size is what the layout test computes its
    // rectangles from, and it gives displays compared with each other the same width to wrap at.
    recording_display* make_display() {
        recording_display* d = new recording_display(frame);
        d->SetSize(0, 0, 600, 400);
        return d;
    }
    void feed(const std::string& bytes) { feed(display, bytes); }
    // The length is passed along with the bytes, so a NUL in the stream reaches the display
    // instead of ending the input.
    static void feed(voro_ansi_display* d, const std::string& bytes) {
        d->display_socket_data(bytes.data(), int(bytes.size()));
    }
    // `last_line` is the index of the last row, not a count, hence the `<=`. Text ending in a
    // newline leaves an empty row after it: "a\nb" gives {"a|", "b"}, but "a\n" gives {"a|", ""}.
    static rows_t rows(voro_ansi_display* d) {
        rows_t out;
        for (int i = 0; i <= d->textctrl.last_line; i++) {
            out.push_back(d->textctrl.get_line_text(i) +
                          (d->textctrl.get_line_ends_with_newline(i) ? "|" : ""));
        }
        return out;
    }
    rows_t rows() { return rows(display); }
    // Colour of every stored character, row by row.
    static std::vector<int> colours(voro_ansi_display* d) {
        std::vector<int> out;
        for (int i = 0; i <= d->textctrl.last_line; i++) {
            // Newlines are not part of the row text, so they add no entry; two displays can agree
            // here and still differ in their row breaks, which is why callers compare `rows()` as
            // well.
            int n = int(d->textctrl.get_line_text(i).size());
            for (int k = 0; k < n; k++)
                out.push_back(int(d->textctrl.get_color_at(i, k).pixel_rgb()));
        }
        return out;
    }
    // The same list for a bare text control, so that a reference control can be compared with a
    // display.
    static std::vector<int> colours_of(voro_textctrl* t) {
        std::vector<int> out;
        for (int i = 0; i <= t->last_line; i++) {
            int n = int(t->get_line_text(i).size());
            for (int k = 0; k < n; k++)
                out.push_back(int(t->get_color_at(i, k).pixel_rgb()));
        }
        return out;
    }
    // Reads index n - 1 of the last row, so that row must hold at least one character. After input
    // ending in a newline it is empty, and this must not be called.
    int last_char_rgb() {
        int line = display->textctrl.last_line;
        int n = int(display->textctrl.get_line_text(line).size());
        return int(display->textctrl.get_color_at(line, n - 1).pixel_rgb());
    }
    // Repaints into the off-screen canvas first, so the pixel shows the present state and not an
    // earlier paint. The mask drops the top byte, leaving a value that compares with 0xRRGGBB.
    uint32_t frame_pixel(int x, int y) {
        display->repaint_dc(*display->canvas);
        return display->canvas->row(y)[x] & 0xFFFFFF;
    }

    tvconfig config;
    tvconfig* saved_config = nullptr;
    const int* saved_palette = nullptr;
    wxFrame* frame = nullptr;
    recording_display* display = nullptr;
};

TEST_F(AnsiDisplay, ParsesEscapesAndSelectsColours) {
    struct {
        const char* in;
        const char* text;
        int rgb;  // of the last character
    } cases[] = {
        {"X", "X", 0xa0a0a0},
        {"\x1b[1m\x1b[31mX", "X", 0xff5555},
        // One parameter per sequence: ';' ends it and the rest is text.
        {"\x1b[1;31mX", "31mX", 0xa0a0a0},
        {"\x1b[30mX", "X", 0xa0a0a0},
        {"\x1b[44mX", "X", 0xa0a0a0},
        {"\x1b[39mX", "X", 0xa0a0a0},
        {"\x1b[1m\x1b[31m\x1b[22mX", "X", 0xa0a0a0},
        {"\x1b[1m\x1b[31m\x1b[0mX", "X", 0xa0a0a0},
        {"\x1b[1mX", "X", 0xffffff},
        {"\x1b[2m\x1b[32mX", "X", 0x005500},
        {"\x1b[5m\x1b[34mX", "X", 0x0000cc},
        // Attributes replace each other.
        {"\x1b[1m\x1b[2mX", "X", 0x606060},
        {"\x1b[33m\x1b[1mX", "X", 0xffff55},
        {"\x1b[35m\x1b[7mX", "X", 0xaa00cc},
        {"\x1b[36mX", "X", 0x0080aa},
        {"\x1b[31mX\x1b[Hy", "Xy", 0xaa0000},
        {"a\rb", "ab", 0xa0a0a0},
        {"\xe9\x80\xff", "...", 0xa0a0a0},
        {"\x01\x08\x0b\x1a\x7fX\x1c", "X\x1c", 0xa0a0a0},
        {"a\tb", "a       b", 0xa0a0a0},
        {"\x1b(B", "B", 0xa0a0a0},
        // An ESC inside a sequence ends it; what follows is text.
        {"\x1b[3\x1b[31mX", "[31mX", 0xa0a0a0},
        {"\x1b[999999999999999999999999999999mX", "X", 0xa0a0a0},
        {"\x1b[0000000000000000000000000000031mX", "X", 0xaa0000},
    };
    for (const auto& c : cases) {
        // A new display for each row of the table, because attributes and colours chosen by one
        // case would carry over into the next. Deleting a wx window also takes it off its parent's
        // list of children, so the frame does not delete it again.
        delete display;
        display = make_display();
        feed(c.in);
        EXPECT_EQ(rows(), rows_t({c.text})) << c.in;
        EXPECT_EQ(last_char_rgb(), c.rgb) << c.in;
    }
}

// Each newline ends a piece of its own, so after a clear only the first
// newline from the server is dropped.
TEST_F(AnsiDisplay, ServerNewlinesAreSeparatePieces) {
    // Of the two leading newlines the first is dropped and the second leaves an empty row. The
    // colour change before the third newline adds no characters, so "abc" still ends its own row.
    feed("\n\nabc\x1b[31m\ndef");
    EXPECT_EQ(rows(), rows_t({"|", "abc|", "def"}));
    display->clear_scrollback();
    display->textctrl.Clear();
    // Without wrapping the 300 characters stay in one row, so a break in the result can only come
    // from a newline.
    display->textctrl.wrap_enabled = 0;
    std::string long_run(300, 'k');
    feed("\n" + long_run + "\n\tz");
    EXPECT_EQ(rows(), rows_t({long_run + "|", "        z"}));
}

TEST_F(AnsiDisplay, ReverseColoursTheWholeBackground) {
    // Reverse is shown by changing the background of the whole control, not of single characters.
    // The grey survives a change of text colour and goes only with the reset.
    feed("\x1b[7mX");
    EXPECT_EQ(display->textctrl.background, voro_color(64, 64, 64));
    EXPECT_EQ(display->textctrl.base_background, voro_color(64, 64, 64));
    feed("\x1b[31mY");
    EXPECT_EQ(display->textctrl.background, voro_color(64, 64, 64));
    feed("\x1b[0mZ");
    EXPECT_EQ(display->textctrl.background, voro_BLACK);
}

TEST_F(AnsiDisplay, SplitEscapeGivesTheSameResultAsUnsplit) {
    // Holds sequences, CR LF, a high byte, a reset and reverse, so some cut falls inside each
    // kind. Literals are broken before a "c" because it is a hexadecimal digit and would otherwise
    // be read as part of the \x escape.
    const std::string stream =
        "plain \x1b[1m\x1b[31mred\x1b[0m norm\n\x1b[1;31mtext\x1b[36mcyan\r\n\xe9"
        "end\x1b[2m\x1b[35mdim\x1b" "c\x1b[7mrev";
    recording_display* whole = make_display();
    feed(whole, stream);
    // Runs from 1 to size - 1, so neither piece is empty and each inner position is cut once.
    for (size_t k = 1; k < stream.size(); k++) {
        recording_display* split = make_display();
        feed(split, stream.substr(0, k));
        feed(split, stream.substr(k));
        EXPECT_EQ(rows(split), rows(whole)) << "split at " << k;
        EXPECT_EQ(colours(split), colours(whole)) << "split at " << k;
        // Compared on its own because the stream ends in reverse, and the background is not among
        // the colours stored per character.
        EXPECT_EQ(split->textctrl.background, whole->textctrl.background) << "split at " << k;
        delete split;
    }
}

TEST_F(AnsiDisplay, SuspendedTextShowsOnlyAfterResume) {
    // The empty last row comes from the newline after "old"; it is the row where "new" appears
    // once updates resume.
    feed("old\n");
    display->suspend_updates();
    feed("new\n");
    EXPECT_EQ(rows(), rows_t({"old|", ""}));
    display->resume_updates();
    EXPECT_EQ(rows(), rows_t({"old|", "new|", ""}));
}

TEST_F(AnsiDisplay, DivertRefillsWithoutShowingTheEmptyState) {
    feed("old text\n");
    // The clear comes after the suspension, so it is held back along with the text that follows.
    // The old rows stay up until the resume, which swaps them for the new ones in one go.
    display->suspend_updates();
    display->clear_scrollback();
    EXPECT_EQ(rows(), rows_t({"old text|", ""}));
    feed("\x1b[32mfresh\n");
    EXPECT_EQ(rows(), rows_t({"old text|", ""}));
    display->resume_updates();
    EXPECT_EQ(rows(), rows_t({"fresh|", ""}));
    // The escape arrived while updates were suspended, so its colour has to be kept with the held
    // text and not only applied to the control.
    EXPECT_EQ(display->textctrl.get_color_at(0, 0).pixel_rgb(), 0x00aa00u);
}

TEST_F(AnsiDisplay, PaletteSwitchKeepsOldColoursAfterRerender) {
    feed("\x1b[31mA\n");
    // Replay nodes hold the colour value worked out when the text arrived, not a code to look up
    // later. So "A" keeps 0xaa0000 through the rerender, while "B", sent after the switch, has the
    // other palette's 0x00b300.
    ansi_palette = ansi_color_zmud;
    feed("\x1b[32mB\n");
    display->rerender();
    EXPECT_EQ(rows(), rows_t({"A|", "B|", ""}));
    EXPECT_EQ(display->textctrl.get_color_at(0, 0).pixel_rgb(), 0xaa0000u);
    EXPECT_EQ(display->textctrl.get_color_at(1, 0).pixel_rgb(), 0x00b300u);
}

TEST_F(AnsiDisplay, ConsecutiveTextInOneColourSharesOneNode) {
    // Only the colour in force when text arrives matters. Choosing red twice, or going through
    // bold and reset back to red with no text in between, leaves the run unbroken, and the newline
    // belongs to it too. Green text then starts the second node.
    feed("\x1b[31mab\x1b[31mcd\x1b[1m\x1b[0m\x1b[31m\nef\x1b[32mgh");
    // Ends the run being gathered, so that the nodes can be counted and read.
    display->rerender_flush();
    ASSERT_EQ(display->render_node_count(), 2u);
    EXPECT_EQ(display->render_node_text(0), "abcd\nef");
    EXPECT_EQ(display->render_node(0).rgb, 0xaa0000u);
    EXPECT_EQ(display->render_node(0).code, 0x31);
    EXPECT_EQ(display->render_node_text(1), "gh");
    EXPECT_EQ(display->render_node(1).rgb, 0x00aa00u);
}

// A run of one colour longer than one append used to be cut to 7,999
// characters when the display was rebuilt from the replay list.
TEST_F(AnsiDisplay, RerenderKeepsRunsLongerThanOneAppend) {
    display->textctrl.wrap_enabled = 0;
    std::string line(20000, 'x');
    feed("first\n" + line + "\tend\n");
    rows_t before = rows();
    display->rerender();
    EXPECT_EQ(rows(), before);
    // TAB fills up to the next multiple of 8 columns. 20000 is such a multiple (2500 times 8), so
    // the TAB becomes a full 8 spaces, and "end" adds 3.
    EXPECT_EQ(display->textctrl.get_line_text(1).size(), 20000u + 8u + 3u);
}

TEST_F(AnsiDisplay, LineWrapSwitchRewrapsEverything) {
    std::string line(500, 'y');
    // 500 characters do not fit the width, so they take several rows. Switching wrapping off must
    // join them into one row, and switching it on must split them again, without the text being
    // sent a second time.
    feed(line + "\n");
    EXPECT_GT(display->textctrl.last_line, 1);
    display->set_line_wrap_enable(0);
    EXPECT_EQ(rows(), rows_t({line + "|", ""}));
    display->set_line_wrap_enable(1);
    EXPECT_GT(display->textctrl.last_line, 1);
}

TEST_F(AnsiDisplay, EscCResetsAndPushesTextOffTheScreen) {
    feed("\x1b[31mred");
    int visible = display->textctrl.get_visible_line_count();
    feed("\x1b" "cX");
    // The reset adds 2 * visible + 1 rows below the old text, which started in row 0. With 20
    // visible rows the "X" lands in row 41, and "red" is far above the view.
    EXPECT_EQ(display->textctrl.last_line, 2 * visible + 1);
    EXPECT_EQ(last_char_rgb(), 0xa0a0a0);
}

TEST_F(AnsiDisplay, ScrollBackModeAndItsFrame) {
    // A hundred lines fill rows 0 to 99, and the last newline leaves row 100 empty, so `last_line`
    // is 100 in the sums below.
    for (int i = 0; i < 100; i++)
        feed("line " + std::to_string(i) + "\n");
    // The frame is two rings of one pixel: (0, 0) lies on the outer and (1, 1) on the inner. Both
    // turn red while scrolled back and return to white and grey when the display follows again.
    EXPECT_EQ(frame_pixel(0, 0), 0xffffffu);
    EXPECT_EQ(frame_pixel(1, 1), 0x808080u);

    display->disable_scrolling();
    EXPECT_EQ(display->following, 0);
    EXPECT_EQ(display->textctrl.frozen, 1);
    EXPECT_EQ(frame_pixel(0, 0), 0xff0000u);
    EXPECT_EQ(frame_pixel(1, 1), 0xc00000u);

    display->scroll_up(3);
    int pos = display->scroll_pos;
    EXPECT_EQ(pos, 100 - 3);
    // `view_line` is the row at the bottom of the view, so scrolling up by 3 from row 100 puts it
    // at 97.
    EXPECT_EQ(display->textctrl.view_line, pos);
    // New text does not move the view while scrolled back.
    feed("more\n");
    EXPECT_EQ(display->textctrl.view_line, pos);
    for (int i = 0; i < 100; i++)
        display->scroll_up();
    // The upward limit is the view that starts at row 0: with 20 visible rows its bottom row is
    // 19. Further calls leave it there.
    EXPECT_EQ(display->scroll_pos, display->textctrl.get_visible_line_count() - 1);
    // Scrolling down past the last row follows the newest text again.
    for (int i = 0; i < 100 && !display->following; i++)
        display->scroll_down();
    EXPECT_EQ(display->following, 1);
    EXPECT_EQ(display->textctrl.frozen, 0);
    EXPECT_EQ(display->textctrl.view_line, display->textctrl.last_line);
    EXPECT_EQ(frame_pixel(0, 0), 0xffffffu);
}

TEST_F(AnsiDisplay, ScrollLockedDisplayKeepsFollowing) {
    // With the lock set, neither way into scroll-back mode may take effect: not the direct call,
    // nor a scroll bar position well above the newest text.
    display->scroll_locked = 1;
    for (int i = 0; i < 50; i++)
        feed("x\n");
    display->disable_scrolling();
    EXPECT_EQ(display->following, 1);
    display->disable_and_set_scroll_position_i(3);
    EXPECT_EQ(display->following, 1);
}

TEST_F(AnsiDisplay, ScrollBarPositionsTheView) {
    for (int i = 0; i < 100; i++)
        feed("x\n");
    int visible = display->textctrl.get_visible_line_count();
    // A scroll bar position counts from the top of the view, while `scroll_pos` marks its bottom.
    // With 20 visible rows, position 10 gives 30. Position 100 would give 120, past the last row,
    // so the display follows again and the bar reports 80.
    display->disable_and_set_scroll_position_i(10);
    EXPECT_EQ(display->following, 0);
    EXPECT_EQ(display->scroll_pos, 10 + visible);
    display->disable_and_set_scroll_position_i(100);
    EXPECT_EQ(display->following, 1);
    display->set_scrollbar();
    EXPECT_EQ(display->get_scroll_position(), 100 - visible);
}

TEST_F(AnsiDisplay, WheelEntersScrollBack) {
    for (int i = 0; i < 100; i++)
        feed("x\n");
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // 120 is the usual wheel step of one notch, and a positive value turns up. One notch moves the
    // view by 3 rows, so two of them take it from 100 to 94.
    wheel.m_wheelRotation = 120;
    display->mouseWheelEvent(wheel);
    EXPECT_EQ(display->following, 0);
    EXPECT_EQ(display->scroll_pos, 100 - 3);
    // The same through the text control; a middle click follows again.
    display->textctrl.mouse_event_handler(wheel);
    EXPECT_EQ(display->scroll_pos, 100 - 6);
    wxMouseEvent middle(wxEVT_MIDDLE_DOWN);
    middle.m_middleDown = true;
    display->textctrl.mouse_event_handler(middle);
    EXPECT_EQ(display->following, 1);
}

TEST_F(AnsiDisplay, ResizePlacesTextAndScrollBar) {
    int bar = display->get_scrollbar_width();
    EXPECT_GT(bar, 0);
    wxRect r = display->textctrl.GetRect();
    // The border takes 2 pixels on each side, so 4 from each dimension, and the scroll bar takes
    // its width from the text as well.
    EXPECT_EQ(r, wxRect(2, 2, 600 - 4 - bar, 400 - 4));
    display->bordered = 0;
    // Setting `bordered` only changes the field; the layout follows with this call. Switching the
    // scroll bar off below needs no such call.
    display->resize(0);
    EXPECT_EQ(display->textctrl.GetRect(), wxRect(0, 0, 600 - bar, 400));
    display->set_scrollbar_enable(0);
    EXPECT_EQ(display->get_scrollbar_width(), 0);
    EXPECT_EQ(display->textctrl.GetRect(), wxRect(0, 0, 600, 400));
    EXPECT_FALSE(display->scrollbar.IsShown());
}

TEST_F(AnsiDisplay, TriggersSeeEveryCompleteLineOnce) {
    // Turns on the write from inside the trigger. If echoed lines were triggered too, the count of
    // three at the end would be too high.
    display->echo = 1;
    feed("line one\nline \x1b[31mtwo\npartial");
    EXPECT_EQ(display->triggered, std::vector<std::string>({"line one", "line two"}));
    // Text without a newline waits as an unfinished line until `force_trigger_line()` hands it
    // over. The colour change inside "line two" neither splits the line nor shows up in its text.
    EXPECT_EQ(display->trigger_pending(), 1);
    display->force_trigger_line();
    EXPECT_EQ(display->triggered.back(), "partial");
    EXPECT_EQ(display->trigger_pending(), 0);
    EXPECT_EQ(display->triggered.size(), 3u);
    // Back at zero, so triggers are not left switched off once the nested writes are done.
    EXPECT_EQ(trigger_disable, 0);
}

TEST_F(AnsiDisplay, TriggerLineStopsGrowingAt7999) {
    feed(std::string(10000, 'q'));
    // The line is handed over only at its newline, with the first 7999 of the 10000 characters;
    // the other 2001 are left out and do not form a second line.
    feed("\n");
    ASSERT_EQ(display->triggered.size(), 1u);
    EXPECT_EQ(display->triggered[0], std::string(7999, 'q'));
}

TEST_F(AnsiDisplay, DemoFlashAlternatesTheFrame) {
    display->start_newbie_demo_mode_flashing();
    EXPECT_EQ(display->flash_count, 16);
    EXPECT_EQ(frame_pixel(0, 0), 0x000000u);
    int ticks = 0;
    while (display->animation_callback(20) && ticks < 1000)
        ticks++;
    // Sixteen steps of ten calls make 160 calls. The last one returns 0 and so is not counted,
    // which leaves 159. The limit of 1000 in the loop ends the test if the animation never stops.
    EXPECT_EQ(ticks, 16 * 10 - 1);
    EXPECT_EQ(frame_pixel(0, 0), 0xffffffu);
    display->stop_animation();
}

// Any bytes at all, in pieces of any size: nothing breaks and every stored
// character belongs to exactly one row.
TEST_F(AnsiDisplay, SurvivesRandomBytes) {
    NRandom r;
    // A fixed seed, so that a failure comes back on the next run.
    r.seed(77);
    std::string bytes;
    for (int i = 0; i < 300000; i++) {
        int pick = r.rnd(10);
        // ESC, '[' and newline are made far more frequent than in evenly spread bytes, where the
        // two bytes that open a sequence would seldom meet.
        bytes += pick <= 2 ? char(27) : pick == 3 ? '[' : pick == 4 ? '\n' : char(r.rnd(256) - 1);
    }
    for (size_t pos = 0; pos < bytes.size();) {
        size_t n = size_t(r.rnd(3000));
        if (n > bytes.size() - pos)
            n = bytes.size() - pos;
        feed(bytes.substr(pos, n));
        pos += n;
    }
    const voro_scrollback& s = display->textctrl.storage();
    uint64_t total = 0;
    // Adds up the characters of each row plus one for a row ended by a newline: "ab\n" and "c"
    // make 2 + 1 + 1 = 4. A character lost or counted in two rows would put the sum off the size
    // of the store.
    for (int i = 0; i <= s.last_line(); i++)
        total += s.line_length(i) + uint64_t(s.line_ends_with_newline(i));
    EXPECT_EQ(total, s.text_size());
    display->textctrl.repaint_dc(*display->textctrl.canvas);
}

TEST_F(AnsiDisplay, LongLineWithoutNewlineWrapsInLinearTime) {
    const size_t total = 8u << 20;
    std::string piece(10000, 'm');
    for (size_t sent = 0; sent < total; sent += piece.size())
        feed(piece);
    voro_textctrl& t = display->textctrl;
    int w = t.GetClientSize().x;
    // The most characters whose width stays strictly below `w`. With w = 590 and 7 pixels each it
    // is 596 / 7 - 1 = 84, taking 588 pixels; with w = 588 it is 83, because 84 would fill the
    // width exactly.
    int per_row = (w + t.char_width['m'] - 1) / t.char_width['m'] - 1;
    // The loop stops at the first multiple of 10000 not below `total`: for 8388608 that is 839
    // pieces, or 8390000 characters.
    size_t sent = ((total + piece.size() - 1) / piece.size()) * piece.size();
    EXPECT_EQ(t.storage().text_size(), sent);
    // Rows are counted rounding up, as the last one may be partly filled, and 1 is taken off
    // because `last_line` is an index.
    EXPECT_EQ(size_t(t.last_line), (sent + per_row - 1) / per_row - 1);
    EXPECT_EQ(display->trigger_line.length(), 7999);
}

// ---------------------------------------------------------------------------
// One copy of the text: the replay list, the log and the shown rows all
// come from the text control's store.

// A session of client writes with everything the shown text changes (TAB,
// bytes above 0x7F, CR and other control bytes, leading newlines after a
// clear, writes longer than one append, a NUL inside a counted write),
// colour changes, flushes and text written straight into the control.
struct replay_model {
    struct node {
        int rgb, attributes, code;
        std::string text;
    };
    std::vector<node> nodes;
    // Whether further text in the same colour joins the last node. Flushes and clears end the
    // node, so the next text starts a new one even in an unchanged colour.
    bool open = false;
    std::string log;  // everything written since the last clear

    // Predicts what a counted write leaves behind: the text up to the first NUL, and nothing if
    // that is empty. Colours are read from the display itself, so the model checks how text is
    // grouped and not which colour a code gives.
    void write(voro_ansi_display* d, const std::string& text) {
        std::string t = text.substr(0, text.find('\0'));
        d->write(text.data(), text.size());
        if (t.empty())
            return;
        log += t;
        // Only the colour value and the attributes decide whether a node goes on. The code is not
        // compared, so a node keeps the code its first text was written with.
        if (open && (nodes.back().rgb != d->pending_rgb ||
                     nodes.back().attributes != d->pending_attributes))
            open = false;
        if (!open)
            nodes.push_back(node{d->pending_rgb, d->pending_attributes, d->pending_code, ""});
        open = true;
        nodes.back().text += t;
    }
};

std::string random_client_text(std::mt19937& rng) {
    static const char pieces[] = "abc def\tgh\n\xe9\xfc\r\x1c\x7f  xy\n";
    std::string t;
    size_t length = rng() % 60;
    // Lengths from 7990 to 9489 fall on both sides of the 7999 characters one append can take.
    if (rng() % 25 == 0)
        length = 7990 + rng() % 1500;  // longer than one append
    if (rng() % 15 == 0)
        t = "\n\n";
    // The size of `pieces` less one leaves out its terminator, so a NUL gets in only through the
    // step below, which builds it with a count because a plain literal would end there.
    for (size_t i = 0; i < length; i++)
        t += pieces[rng() % (sizeof(pieces) - 1)];
    if (rng() % 40 == 0)
        t += std::string(1, '\0') + "after a nul";
    return t;
}

std::string file_text(voro_ansi_display* d) {
    FILE* f = tmpfile();
    d->render_text_to_file(f);
    std::string out;
    // Going from writing to reading on one stream needs a repositioning call in between. The
    // temporary file disappears when it is closed.
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

// A control that shows the same text the old way: one append per write.
struct shown_reference {
    // Not owned: the control belongs to its parent window, or is deleted by the test that made it.
    voro_textctrl* text;
    rows_t rows() const {
        rows_t out;
        for (int i = 0; i <= text->last_line; i++)
            out.push_back(text->get_line_text(i) + (text->get_line_ends_with_newline(i) ? "|" : ""));
        return out;
    }
};

TEST_F(AnsiDisplay, ReplayListAndLogKeepExactlyWhatWasWritten) {
    std::mt19937 rng(5);
    // Given the size of the display's own text control, so that both wrap at the same columns and
    // their rows can be compared one by one.
    voro_textctrl* reference = new voro_textctrl(frame, wxID_ANY, "reference", wxDefaultPosition,
                                                 display->textctrl.GetSize(), 0);
    reference->SetSize(display->textctrl.GetSize().x, display->textctrl.GetSize().y);
    replay_model model;
    for (int step = 0; step < 3000; step++) {
        int op = int(rng() % 20);
        if (op < 12) {
            std::string t = random_client_text(rng);
            model.write(display, t);
            // The colours are taken over before each append, since an append uses those set on the
            // control at that moment.
            reference->SetTextColor(display->textctrl.text_color, display->textctrl.background);
            reference->AppendRawText(t.c_str());
        } else if (op < 16) {
            display->set_color(int(rng() % 2) ? 1 : 0, 0x31 + int(rng() % 7));
            if (!model.open && !model.nodes.empty())
                model.open = false;
        } else if (op < 18) {
            display->rerender_flush();
            model.open = false;
        } else if (op == 18) {
            std::string t = "straight in " + std::to_string(step) + "\t\n";
            // Reaches the shown rows, and so the reference, but not the model: such text belongs
            // to neither the log nor the replay list. Nor does it end the open node, so client
            // text before and after it in one colour still forms a single node.
            display->write_direct(t.c_str());
            reference->SetTextColor(display->textctrl.text_color, display->textctrl.background);
            reference->AppendRawText(t.c_str());
        } else if (step < 1500 && rng() % 20 == 0) {
            // Clears happen only in the first half of the steps. The second half then builds up
            // enough text for the check on the number of chunks below.
            display->clear_scrollback();
            reference->Clear();
            model = replay_model();
        }
    }
    ASSERT_GT(display->textctrl.storage().chunk_count(), 4u) << "the session spans chunks";
    EXPECT_EQ(file_text(display), model.log);
    display->rerender_flush();
    ASSERT_EQ(display->render_node_count(), model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); i++) {
        voro_run_colour c = display->render_node(i);
        ASSERT_EQ(int(c.rgb), model.nodes[i].rgb) << "node " << i;
        ASSERT_EQ(int(c.attributes), model.nodes[i].attributes) << "node " << i;
        ASSERT_EQ(int(c.code), model.nodes[i].code) << "node " << i;
        ASSERT_EQ(display->render_node_text(i), model.nodes[i].text) << "node " << i;
    }
    EXPECT_EQ(rows(), (shown_reference{reference}.rows()));
}

// Rerender shows what a clear and a replay of every node shows (the first
// node's leading newlines dropped, nothing cut, text written straight in
// gone), whether the store can keep its text or has to be rebuilt.
TEST_F(AnsiDisplay, RerenderEqualsAReplayOfEveryNode) {
    for (int with_direct = 0; with_direct < 2; with_direct++) {
        // The second pass reuses the display, so it is emptied first to match the fresh model.
        display->clear_scrollback();
        std::mt19937 rng(11 + with_direct);
        replay_model model;
        // Leading newlines spread over two writes still end up in one node, and the rerender has
        // to drop all three of them.
        model.write(display, "\n");
        model.write(display, "\n\nfirst node\n");
        for (int step = 0; step < 400; step++) {
            int op = int(rng() % 10);
            if (op < 6)
                model.write(display, random_client_text(rng));
            else if (op < 8)
                display->set_color(0, 0x31 + int(rng() % 7));
            else if (op == 8)
                display->rerender_flush(), model.open = false;
            else if (with_direct)
                display->write_direct("straight in\n");
        }
        display->rerender();
        voro_textctrl* reference = new voro_textctrl(frame, wxID_ANY, "reference",
                                                     wxDefaultPosition, wxDefaultSize, 0);
        reference->SetSize(display->textctrl.GetSize().x, display->textctrl.GetSize().y);
        for (size_t i = 0; i < model.nodes.size(); i++) {
            const replay_model::node& n = model.nodes[i];
            reference->SetTextColor(voro_color::from_rgb(n.rgb), voro_BLACK);
            std::string t = n.text;
            // Only the first node loses its leading newlines, and a node of nothing but newlines
            // would lose its whole text. The log compared below still has them.
            if (i == 0)
                t.erase(0, t.find_first_not_of('\n') == std::string::npos ? t.size()
                                                                        : t.find_first_not_of('\n'));
            reference->at_start = 0;
            // Pieces of 900 stay far below what one append can take, so the reference cuts
            // nothing: 8500 characters go in as ten appends.
            for (size_t pos = 0; pos < t.size(); pos += 900)
                reference->AppendRawText(t.substr(pos, 900).c_str());
        }
        EXPECT_EQ(rows(), (shown_reference{reference}.rows())) << "with_direct " << with_direct;
        EXPECT_EQ(colours(display), colours_of(reference)) << "with_direct " << with_direct;
        EXPECT_EQ(file_text(display), model.log);
        delete reference;
    }
}

// The text colour after a rerender is the colour chosen last, so that text
// written next shows in the colour the replay list gives it.
TEST_F(AnsiDisplay, TextAfterARerenderKeepsItsColour) {
    // Green is chosen last but has no text yet, so no node carries it. Taking the colour from the
    // last node after the rerender would make the next text red.
    feed("\x1b[31mred\n\x1b[32m");
    display->rerender();
    feed("green");
    EXPECT_EQ(last_char_rgb(), 0x00aa00);
    display->rerender();
    EXPECT_EQ(last_char_rgb(), 0x00aa00);
}

// ESC c on a screen that nothing reached since the last one is blank
// already: it adds no rows.
TEST_F(AnsiDisplay, RepeatedEscCAddsNoNewlines) {
    feed("\x1b[31mred");
    int visible = display->textctrl.get_visible_line_count();
    feed("\x1b" "c\x1b" "c\x1b" "c");
    EXPECT_EQ(display->textctrl.last_line, 2 * visible + 1);
    std::string many;
    for (int i = 0; i < 1000; i++)
        many += "\x1b" "c";
    // All thousand resets come in one piece, and the row count must not move from where the first
    // reset left it.
    feed(many);
    EXPECT_EQ(display->textctrl.last_line, 2 * visible + 1);
    feed("text");
    feed("\x1b" "c");
    // The new text makes the screen count as used, so this reset adds its 2 * visible + 1 rows
    // again: with 20 visible rows, from 41 to 82.
    EXPECT_EQ(display->textctrl.last_line, 2 * (2 * visible + 1));
}

TEST_F(AnsiDisplay, ClearSetsTheScrollBarAtOnce) {
    for (int i = 0; i < 200; i++)
        feed("line\n");
    display->set_scrollbar();
    ASSERT_EQ(display->scrollbar.GetRange(), 200);
    // There is no `set_scrollbar()` after this call on purpose: the clear has to update the bar by
    // itself, while the fresh display below is told to.
    display->clear_scrollback();
    // The bar shows what a display that never had text shows.
    recording_display* fresh = make_display();
    fresh->set_scrollbar();
    EXPECT_EQ(display->scrollbar.GetRange(), fresh->scrollbar.GetRange());
    EXPECT_EQ(display->scrollbar.GetThumbPosition(), fresh->scrollbar.GetThumbPosition());
    EXPECT_EQ(display->scrollbar.GetThumbSize(), fresh->scrollbar.GetThumbSize());
}

TEST_F(AnsiDisplay, EmptyDisplayHoldsLittleAndAClearGivesMemoryBack) {
    const voro_scrollback& s = display->textctrl.storage();
    EXPECT_LT(s.memory_used(), 4096u);
    std::string line(100, 'x');
    for (int i = 0; i < 20000; i++)
        feed(line + "\n");
    // 20000 lines of 100 characters and a newline are 2020000 bytes, so the store must hold more
    // than this bound before the clear gives it back.
    EXPECT_GT(s.memory_used(), size_t(2000000));
    display->clear_scrollback();
    EXPECT_LT(s.memory_used(), 4096u);
}

TEST_F(AnsiDisplay, DebugFillWritesRowsAndReportsSizes) {
    xrand_test_reset();
    // The sizes are printed to standard output, so it is captured around the call and searched
    // afterwards.
    testing::internal::CaptureStdout();
    display->generate_debug_fill_data();
    std::string out = testing::internal::GetCapturedStdout();
    char run_size[64];
    snprintf(run_size, sizeof(run_size), "size of voro_textctrl_chunk %5d\n",
             int(sizeof(voro_text_run)));
    EXPECT_NE(out.find(run_size), std::string::npos) << out;
    EXPECT_NE(out.find("entries in render list   "), std::string::npos);
    int last = display->textctrl.last_line;
    EXPECT_GE(last, voro_ansi_display::DEBUG_FILL_ROWS);
    // The output ends in a newline, which leaves the last row empty; the report is the row above
    // it.
    std::string report = display->textctrl.get_line_text(last - 1);
    EXPECT_NE(report.find(" characters written ("), std::string::npos) << report;
    // Written straight into the control: the replay list has none of it.
    display->rerender_flush();
    EXPECT_EQ(display->render_node_count(), 0u);
}

}  // namespace
