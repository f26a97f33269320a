// Scrollback text control: storage and wrapping (with a synthetic width
// table), appending, drawing, hit testing, selection and copying, URL
// clicks and colour flashes (with the real text font under Xvfb).
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/wx.h>

#include <string>
#include <thread>
#include <vector>

#include "main.h"
#include "tvconfig.h"
#include "util.h"
#include "voro_font.h"
#include "voro_textctrl.h"
#include "window_fixture.h"

namespace {

// Tests two layers. voro_scrollback is tested alone with a made-up width table, so that expected
// rows can be counted by hand; voro_textctrl is then tested inside a real frame with measured font
// widths. storage_rows() and rows() turn either one into a list of strings, with "|" after a row
// that a newline ended, so that whole layouts are compared at once. The TextCtrl fixture makes its
// own tvconfig the current one for each test, and ColorFlash adds a known base background to it.
// Selections go through the real clipboard, which the fixtures clear of the primary selection
// afterwards.
typedef std::vector<std::string> rows_t;

// ---------------------------------------------------------------------------
// Storage and wrapping, one pixel per printable character

struct unit_widths {
    // Pixel width by byte value. Control characters and bytes from 127 up have width 0, so for
    // ordinary text the character count is the width.
    int w[256];
    unit_widths() {
        for (int c = 0; c < 256; c++)
            w[c] = (c >= 32 && c < 127) ? 1 : 0;
        w['W'] = 20;  // wider than any control in these tests
    }
};

// last_line() is the index of the last row, not a count, so an empty store still yields one empty
// row. The newline is not part of line_length(): "ab\ncd\n" gives "ab|", "cd|" and a final "".
rows_t storage_rows(const voro_scrollback& s) {
    rows_t rows;
    for (int i = 0; i <= s.last_line(); i++) {
        std::string row(size_t(s.line_length(i)), '\0');
        s.copy_out(s.line_start(i), s.line_length(i), &row[0]);
        if (s.line_ends_with_newline(i))
            row += "|";  // marks a row that a newline ended
        rows.push_back(row);
    }
    return rows;
}

// One layout to check: the text, the control's width in pixels, wrapping on or off, and the rows
// expected.
struct wrap_case {
    const char* text;
    int width;
    int wrap;
    rows_t rows;
};

// Worked example for "aaaa bbbb cccc" at width 10: the space after "bbbb" brings the row to 10
// pixels, which is already too wide, so the row breaks after the earlier space. That leaves "aaaa
// " above and "bbbb cccc", 9 pixels wide, below.
TEST(ScrollbackStorage, WrapsGreedilyAtTheControlWidth) {
    const wrap_case cases[] = {
        {"abc", 10, 1, {"abc"}},
        // The test is >=: a row exactly as wide as the control breaks.
        {"abcdefghij", 10, 1, {"abcdefghi", "j"}},
        {"abcdefghi", 10, 1, {"abcdefghi"}},
        // A word without a space breaks at the last character that fits.
        {"abcdefghijklmnopqrstuvwxyz", 10, 1, {"abcdefghi", "jklmnopqr", "stuvwxyz"}},
        // After the last space that fits; the space stays on the upper row.
        {"aaaa bbbb cccc", 10, 1, {"aaaa ", "bbbb cccc"}},
        {"aaaa bbbbbbbbbbbbbbb", 10, 1, {"aaaa ", "bbbbbbbbb", "bbbbbb"}},
        // The space that overflows is not the one the row breaks after.
        {"a b c d e f g h i j k", 10, 1, {"a b c d ", "e f g h ", "i j k"}},
        // A first character that overflows never breaks its row.
        {"Wabc", 10, 1, {"Wabc"}},
        {"aW bc", 10, 1, {"a", "W bc"}},
        {"ab\ncd\n", 10, 1, {"ab|", "cd|", ""}},
        {"\n\n", 10, 1, {"|", "|", ""}},
        {"abcdefghijklmnop", 10, 0, {"abcdefghijklmnop"}},
        // Zero-width characters add nothing to the width.
        {"\r\r\r\rabcdefghi", 10, 1, {"\r\r\r\rabcdefghi"}},
        {"", 10, 1, {""}},
    };
    unit_widths widths;
    for (const wrap_case& c : cases) {
        voro_scrollback s;
        s.set_char_widths(widths.w);
        // Without this the newlines at the start of "\n\n" would be dropped and the case would
        // lose its rows.
        s.at_start = 0;  // the control's rule after a clear is tested below
        s.append(c.text, strlen(c.text), 0xffffff, c.width, c.wrap);
        EXPECT_EQ(storage_rows(s), c.rows) << "text: " << c.text;
        // Wrapping the stored text again at the same width must give the same rows as wrapping it
        // on arrival.
        s.relayout(c.width, c.wrap);
        EXPECT_EQ(storage_rows(s), c.rows) << "re-wrapped: " << c.text;
    }
}

// Rows depend on the text only, never on how it was cut into appends, and
// the walk that skips stretches too short to break agrees with the one that
// tests every byte.
TEST(ScrollbackStorage, PiecewiseAppendWrapsLikeOneAppend) {
    // The two tables differ only in W, which is 20 pixels in one and 1 in the other, so wrapping
    // is compared with uneven and with even widths.
    unit_widths mixed;
    unit_widths uniform;
    uniform.w['W'] = 1;
    std::string text;
    unsigned seed = 12345;
    // A small generator with a fixed seed, so that a failure repeats exactly. The unsigned
    // arithmetic wraps by definition, and the value returned lies between 0 and 32767.
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    const char alphabet[] = "abc  de\nfWgh ijk";
    // The "- 1" leaves out the terminating NUL, which would otherwise get into the text.
    for (int i = 0; i < 6000; i++)
        text += alphabet[next() % (sizeof(alphabet) - 1)];
    for (const unit_widths* widths : {&mixed, &uniform}) {
        for (int width : {1, 2, 7, 10, 33, 80}) {
            voro_scrollback whole;
            whole.set_char_widths(widths->w);
            whole.append(text.data(), text.size(), 1, width, 1);
            voro_scrollback pieces;
            pieces.set_char_widths(widths->w);
            for (size_t pos = 0; pos < text.size();) {
                // Pieces of 1 to 40 bytes; the last one is cut to what is left, so that the pieces
                // add up to exactly the same text.
                size_t n = 1 + next() % 40;
                if (n > text.size() - pos)
                    n = text.size() - pos;
                // The colour follows the parity of the position, so colour changes fall in the
                // middle of words and rows. Rows must not depend on them.
                pieces.append(text.data() + pos, n, uint32_t(pos & 1), width, 1);
                pos += n;
            }
            EXPECT_EQ(storage_rows(pieces), storage_rows(whole)) << "width " << width;
            // One byte at a time, through both walks in turn.
            voro_scrollback bytes;
            bytes.set_char_widths(widths->w);
            // The extreme case: each row is built up over as many appends as it has characters, so
            // the wrap state has to survive from call to call.
            for (char c : text)
                bytes.append(&c, 1, 1, width, 1);
            EXPECT_EQ(storage_rows(bytes), storage_rows(whole)) << "width " << width;
        }
    }
}

// The replay list as "<colour>text" records.
struct replay_recorder : public voro_replay_sink {
    std::string out;
    // Writes each node as a marker into the output, so two replays with equal text but different
    // node boundaries or colours still compare as different.
    void node(const voro_run_colour& c) override {
        out += "<" + std::to_string(c.rgb) + "," + std::to_string(c.attributes) + "," +
               std::to_string(c.code) + ">";
    }
    // Adds the text without a marker, so it makes no difference into how many calls a replay cuts
    // it.
    void text(const char* t, size_t n) override { out.append(t, n); }
};

// Server text takes a short path into the store; it must leave exactly what
// the general append leaves: text, rows, colour runs, nodes and the column,
// with wrapping, uneven widths and chunk boundaries on the way.
TEST(ScrollbackStorage, ShortPathStoresLikeTheGeneralPath) {
    unit_widths mixed;
    unit_widths uniform;
    uniform.w['W'] = 1;
    const char alphabet[] = "abc  de fWgh ijk lmn";
    for (const unit_widths* widths : {&mixed, &uniform}) {
        for (int width : {1, 7, 33, 1000000}) {
            voro_scrollback general, fast;
            general.set_char_widths(widths->w);
            fast.set_char_widths(widths->w);
            // The seed starts afresh for every width and table; each piece is made once and given
            // to both stores.
            unsigned seed = 777;
            auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
            int short_pieces = 0;
            for (int piece = 0; piece < 20000; piece++) {
                std::string text;
                // About one piece in fifty has 300 to 599 bytes, the others 0 to 29, so short and
                // long appends are mixed.
                size_t n = next() % 50 == 0 ? 300 + next() % 300 : next() % 30;
                for (size_t k = 0; k < n; k++)
                    text += alphabet[next() % (sizeof(alphabet) - 1)];
                if (next() % 4 == 0)
                    text += '\n';
                if (text.empty())
                    continue;
                // Three possible colours. Neighbouring pieces often share one, so both merging and
                // starting a colour run are exercised.
                voro_run_colour colour = voro_run_colour::replay(next() % 3 * 0x404040, 0, 0x31);
                // A new node is asked for independently of the colour, so some nodes start where
                // the colour does not change.
                int new_node = next() % 3 == 0;
                general.set_layout(width, 1);
                general.append(text.data(), text.size(), colour,
                               voro_scrollback::REPLAYED | (new_node ? voro_scrollback::NEW_NODE : 0));
                // The short path may decline a piece by returning 0. It must then have stored
                // nothing, because the same piece goes through append() next and would otherwise
                // appear twice.
                if (fast.append_printable(text.data(), text.size(), colour, new_node, width, 1)) {
                    short_pieces++;
                } else {
                    fast.set_layout(width, 1);
                    fast.append(text.data(), text.size(), colour,
                                voro_scrollback::REPLAYED | voro_scrollback::PRINTABLE |
                                    (new_node ? voro_scrollback::NEW_NODE : 0));
                }
            }
            // More than half of the 20000 pieces must have taken the short path; otherwise the
            // comparison below would mostly set the general path against itself.
            EXPECT_GT(short_pieces, 10000);
            EXPECT_GT(fast.chunk_count(), 3u);
            EXPECT_EQ(storage_rows(fast), storage_rows(general)) << "width " << width;
            EXPECT_EQ(fast.column, general.column);
            EXPECT_EQ(fast.run_count(), general.run_count());
            replay_recorder a, b;
            fast.replay(a);
            general.replay(b);
            // Compared as a bool, so that a failure does not print both replays, which run to
            // hundreds of kilobytes.
            EXPECT_TRUE(a.out == b.out) << "width " << width;
            // Looks up the colour at the start of every 97th row; checking all rows would add time
            // but little else.
            for (int line = 0; line <= general.last_line(); line += 97)
                ASSERT_EQ(fast.rgb_at(fast.line_start(line)), general.rgb_at(general.line_start(line)));
        }
    }
}

// Stops the replay after `stop_after` chunks (0: never) and records how far
// each chunk got.
struct chunk_counter : public replay_recorder {
    size_t stop_after = 0;
    std::vector<uint64_t> done;
    uint64_t total = 0;
    // A non-zero return lets the replay go on. The call is recorded first, so with stop_after 2
    // the second call returns 0 and two entries are left in done.
    int chunk_done(uint64_t d, uint64_t t) override {
        done.push_back(d);
        total = t;
        return stop_after == 0 || done.size() < stop_after;
    }
};

// A log save shows its progress and can be cancelled between chunks.
TEST(ScrollbackStorage, ReplayReportsEachChunkAndStopsWhenTold) {
    unit_widths widths;
    voro_scrollback s;
    s.set_char_widths(widths.w);
    s.set_layout(80, 1);
    // 100 bytes per line and 2000 lines make 200000 bytes, enough for the several chunks that the
    // next check demands.
    std::string line = std::string(99, 'x') + "\n";
    for (int i = 0; i < 2000; i++)
        s.append(line.data(), line.size(), voro_run_colour::replay(0x112233, 0, 0x31),
                 voro_scrollback::REPLAYED);
    ASSERT_GT(s.chunk_count(), 3u);

    chunk_counter all;
    // A replay that runs to its end returns 1. The progress figures must rise strictly and finish
    // at the full text size, or a progress display would stall or stop short.
    EXPECT_EQ(s.replay(all), 1);
    ASSERT_EQ(all.done.size(), s.chunk_count());
    for (size_t i = 1; i < all.done.size(); i++)
        EXPECT_LT(all.done[i - 1], all.done[i]);
    EXPECT_EQ(all.done.back(), s.text_size());
    EXPECT_EQ(all.total, s.text_size());

    for (size_t stop : {size_t(1), size_t(2)}) {
        chunk_counter part;
        part.stop_after = stop;
        // A cancelled replay returns 0 after exactly the chunk that asked for the stop. What it
        // wrote until then must be a proper beginning of the full output.
        EXPECT_EQ(s.replay(part), 0);
        EXPECT_EQ(part.done.size(), stop);
        EXPECT_EQ(all.out.compare(0, part.out.size(), part.out), 0);
        EXPECT_LT(part.out.size(), all.out.size());
    }
}

TEST(ScrollbackStorage, ColourRunsMergeAndSurviveRewrapping) {
    unit_widths widths;
    voro_scrollback s;
    s.set_char_widths(widths.w);
    // Two appends of one colour share a run, the third starts a second, and the empty append adds
    // none even though its colour is new. Offsets 0 to 3 belong to the first run, 4 and 5 to the
    // second.
    s.append("aa", 2, 0x112233, 10, 1);
    s.append("bb", 2, 0x112233, 10, 1);
    s.append("cc", 2, 0x445566, 10, 1);
    s.append("", 0, 0x778899, 10, 1);
    ASSERT_EQ(s.run_count(), 2u);
    EXPECT_EQ(s.rgb_at(3), 0x112233u);
    EXPECT_EQ(s.rgb_at(4), 0x445566u);
    // At width 3 a row holds two characters, since a third would reach the width. The rows are
    // "aa", "bb" and "cc", so row 2 starts at offset 4, in the second run.
    s.relayout(3, 1);
    EXPECT_EQ(s.rgb_at(s.line_start(2)), 0x445566u);
}

TEST(ScrollbackStorage, TextCrossesChunks) {
    unit_widths widths;
    voro_scrollback s;
    s.set_char_widths(widths.w);
    // Leaves room for 3 bytes in the first chunk, so the 13 bytes that follow cannot all fit and a
    // second chunk is needed.
    std::string big(voro_scrollback::CHUNK_TEXT_MAX - 3, 'x');
    s.append(big.data(), big.size(), 1, 1000000000, 1);
    s.append("\nhello world\n", 13, 2, 1000000000, 1);
    rows_t rows = storage_rows(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], "hello world|");
    EXPECT_EQ(s.chunk_count(), 2u);
    // An empty store is not without parts: it keeps one row and one chunk.
    s.clear();
    EXPECT_EQ(s.last_line(), 0);
    EXPECT_EQ(s.chunk_count(), 1u);
}

// ---------------------------------------------------------------------------
// The control itself, with the real font

class TextCtrl : public ::testing::Test {
protected:
    // Height of the control in text rows; the scrolling and hit test figures below build on it.
    static constexpr int ROWS = 10;

    // The fonts come first, because the control measures them. It is made at a provisional 50 by
    // 50 and gets its real size once the width of a character is known.
    void SetUp() override {
        create_global_fonts();
        saved_config = TvConfig::Instance()->current;
        // The control under test works with this fixture's preferences, so a test can change one
        // through config without touching the real record.
        TvConfig::Instance()->current = &config;
        config.compact_mode = 0;
        config.url_hotlinking = 1;
        frame = new wxFrame(nullptr, wxID_ANY, "text control test", wxDefaultPosition,
                            wxSize(900, 600));
        text = new voro_textctrl(frame, wxID_ANY, "text", wxDefaultPosition, wxSize(50, 50), 0);
        frame->Show();
        // One width stands for all characters: set_columns() and char_x() multiply by it, which
        // holds for a fixed-pitch font.
        cw = text->char_width['a'];
        ASSERT_GT(cw, 0);
        ASSERT_GT(text->line_height, 0);
        set_columns(40);
    }
    // Deleting the frame also deletes the control, and this happens while config is still the
    // current record. The saved record must then go back, since config dies with the fixture and
    // the pointer to it would dangle.
    void TearDown() override {
        delete frame;
        TvConfig::Instance()->current = saved_config;
        clear_primary_selection();
    }
    // The toolkit frees only the clipboard's data at exit, not the primary
    // selection's; clear it so that the leak checker sees nothing.
    static void clear_primary_selection() {
        // This switches the one shared clipboard object over to the primary selection. It has to
        // be switched back below, or later clipboard calls would still go to the wrong selection.
        wxTheClipboard->UsePrimarySelection(true);
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
        wxTheClipboard->UsePrimarySelection(false);
    }
    // Width of n characters: a row breaks when it reaches it.
    void set_columns(int n) { text->SetSize(0, 0, n * cw, ROWS * text->line_height); }

    rows_t rows() {
        rows_t out;
        for (int i = 0; i <= text->last_line; i++)
            out.push_back(text->get_line_text(i) + (text->get_line_ends_with_newline(i) ? "|" : ""));
        return out;
    }
    // Pixel position of the middle of character `offset` on visible row
    // `row` counted from the top of a bottom-anchored control.
    int row_y(int line) {
        // view_line sits at the bottom and each earlier row one line_height higher. With a line
        // height of 16 the control is 160 high, view_line gets y 143 and the row before it 127.
        int h = ROWS * text->line_height;
        return h - text->line_height - 1 - (text->view_line - line) * text->line_height;
    }
    // Calls the handler directly instead of queueing the event, so its effects can be checked on
    // the next line. The button state is passed separately because a motion event is a drag only
    // while the button is held.
    void mouse(wxEventType type, int x, int y, bool left_down) {
        wxMouseEvent e(type);
        e.m_x = x;
        e.m_y = y;
        e.m_leftDown = left_down;
        e.SetEventObject(text);
        text->mouse_event_handler(e);
    }
    // Point on character `offset` of row `line`.
    int char_x(int offset) { return offset * cw + cw / 2; }

    tvconfig config;
    tvconfig* saved_config = nullptr;
    wxFrame* frame = nullptr;
    voro_textctrl* text = nullptr;
    int cw = 0;
};

TEST_F(TextCtrl, LeadingNewlinesAreDroppedOnlyAtTheStart) {
    text->AppendRawText("\n\nabc");
    EXPECT_EQ(rows(), rows_t({"abc"}));
    // Once there is text, newlines count: the first ends "abc" and the next two make empty rows.
    text->AppendRawText("\n");
    text->AppendRawText("\n\nabc");
    EXPECT_EQ(rows(), rows_t({"abc|", "|", "|", "abc"}));
    text->Clear();
    // Clear() sets the rule up again, so the next leading newlines are dropped as in a new
    // control.
    EXPECT_EQ(text->at_start, 1);
    text->AppendRawText("\n\nxyz");
    EXPECT_EQ(rows(), rows_t({"xyz"}));
}

TEST_F(TextCtrl, ExpandsTabsAndMapsHighBytes) {
    // A TAB fills up to the next multiple of 8: after "a" that is 7 spaces, and after 8 characters
    // a full 8. Each high byte becomes a single plain character, and a carriage return is kept as
    // it is.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\tb", "a       b"},
        {"abcdefgh\tb", "abcdefgh        b"},
        {"\tx", "        x"},
        {"caf\xe9", "cafe"},
        {"\x80\x9f\xa6\xbf\xc7\xd7\xf7\xff", "EY|?Cx/y"},
        {"a\rb", "a\rb"},
    };
    for (const auto& c : cases) {
        // Clearing also returns the column to 0. Otherwise the TAB in "\tx" would start from where
        // the previous case ended and give fewer spaces.
        text->Clear();
        text->AppendRawText(c.in);
        EXPECT_EQ(text->get_line_text(0), c.out) << c.in;
    }
}

TEST_F(TextCtrl, CutsAPieceAt7999BytesButCountsItsColumns) {
    // With wrapping off the long piece stays in one row, so its length can be read from row 0.
    text->wrap_enabled = 0;
    std::string long_piece(9000, 'x');
    text->AppendRawText(long_piece.c_str());
    EXPECT_EQ(text->get_line_text(0).size(), 7999u);
    EXPECT_EQ(text->column, 9000);
    // Column 9000 is a tab stop, so a TAB adds eight spaces.
    text->AppendRawText("\tb");
    EXPECT_EQ(text->get_line_text(0).substr(7999), "        b");
}

TEST_F(TextCtrl, WrapsAtItsOwnWidthAndRewrapsOnResize) {
    set_columns(10);
    text->AppendRawText("aaaa bbbb cccc\nabcdefghij\n");
    // The second line is exactly 10 characters wide and so loses its last one to a row of its own.
    // At 20 columns both lines fit whole again.
    EXPECT_EQ(rows(), rows_t({"aaaa ", "bbbb cccc|", "abcdefghi", "j|", ""}));
    EXPECT_EQ(text->view_line, text->last_line);
    set_columns(20);
    EXPECT_EQ(rows(), rows_t({"aaaa bbbb cccc|", "abcdefghij|", ""}));
    // With wrapping off even a control 5 columns wide leaves the long rows alone.
    text->wrap_enabled = 0;
    set_columns(5);
    EXPECT_EQ(rows(), rows_t({"aaaa bbbb cccc|", "abcdefghij|", ""}));
}

TEST_F(TextCtrl, FrozenViewStaysWhileTextArrives) {
    text->AppendRawText("one\ntwo\n");
    text->frozen = 1;
    // The view rests on row 1 while last_line moves from 2 to 4. After frozen is cleared, the next
    // append takes the view to the end again.
    text->ShowPosition(1);
    text->AppendRawText("three\nfour\n");
    EXPECT_EQ(text->view_line, 1);
    EXPECT_EQ(text->last_line, 4);
    text->frozen = 0;
    text->AppendRawText("five\n");
    EXPECT_EQ(text->view_line, 5);
}

TEST_F(TextCtrl, ScrollbarDataAndShowPositionClamp) {
    for (int i = 0; i < 30; i++)
        text->AppendRawText("row\n");
    int position, range, thumb;
    // Thirty lines and the empty row after them make last_line 30. The position is the top row of
    // the page, 30 - 10 = 20, not the view line at its bottom.
    text->get_scrollbar_data(&position, &range, &thumb);
    EXPECT_EQ(thumb, ROWS);
    EXPECT_EQ(range, 30);
    EXPECT_EQ(position, 30 - ROWS);
    // The view may go up to one page beyond the last row, here 40, and not below 0.
    text->ShowPosition(1000);
    EXPECT_EQ(text->view_line, 30 + ROWS);
    text->ShowPosition(-5);
    EXPECT_EQ(text->view_line, 0);
    // The reverse of the position above: scrollbar position 3 is the top row, so the view line at
    // the bottom is 3 + 10 = 13.
    EXPECT_EQ(text->set_scrollbar_position(3), 3 + ROWS);
    // In this mode the view line is the top row itself. It stops at the last row, 30, equals the
    // scrollbar position, and the range grows to 30 + 10 + 1 = 41.
    text->top_anchored = 1;
    text->ShowPosition(1000);
    EXPECT_EQ(text->view_line, 30);
    text->get_scrollbar_data(&position, &range, &thumb);
    EXPECT_EQ(position, 30);
    EXPECT_EQ(range, 30 + ROWS + 1);
}

TEST_F(TextCtrl, CompactModeTakesOnePixelOffTheRowHeight) {
    int normal = text->line_height;
    config.compact_mode = 1;
    // Changing the preference alone does nothing to the control, which keeps its measured sizes
    // until they are computed again.
    text->recalc_font_sizes();
    EXPECT_EQ(text->line_height, normal - 1);
    int widest = 0, height = 0;
    text->get_character_pixel_sizes(&widest, &height);
    EXPECT_GE(widest, cw);
    EXPECT_EQ(height, normal - 1);
}

TEST_F(TextCtrl, HitTestUsesTruncatingRowsAndFirstReachedOffset) {
    text->AppendRawText("abcdef\nxy\nlast");
    int lh = text->line_height;
    int h = ROWS * lh;
    int top = h - lh;  // top of the bottom row
    // Horizontally an offset is reached only past its left edge: x = cw still gives 0, cw + 1
    // gives 1, and 4 * cw gives 3. Vertically one pixel above the bottom row already belongs to
    // the row before it. Points outside the text are held to the nearest row, and an x beyond the
    // end gives the row's length.
    struct {
        int x, y, line, offset;
    } cases[] = {
        {0, top, 2, 0},
        {-7, top, 2, 0},
        {cw, top, 2, 0},
        {cw + 1, top, 2, 1},
        {4 * cw, top + lh - 1, 2, 3},
        {1000, top, 2, 4},  // beyond the text: the row's length
        {cw + 1, top - 1, 1, 1},
        {2 * cw + 1, top - lh, 1, 2},
        {3 * cw, top - 2 * lh, 0, 2},
        {0, -5 * lh, 0, 0},   // above the first row: row 0
        {0, h + 5 * lh, 2, 0},  // below the last: the last row
    };
    for (const auto& c : cases) {
        int line = -1, offset = -1;
        text->translate_xy_to_line_and_offset(c.x, c.y, &line, &offset);
        EXPECT_EQ(line, c.line) << c.x << "," << c.y;
        EXPECT_EQ(offset, c.offset) << c.x << "," << c.y;
    }
    text->top_anchored = 1;
    // A view line below 0 counts as 0: the point lies one row down and the answer is row 1, not a
    // negative row.
    text->view_line = -3;
    int line = -1, offset = -1;
    text->translate_xy_to_line_and_offset(0, lh + 1, &line, &offset);
    EXPECT_EQ(line, 1);
}

TEST_F(TextCtrl, DrawsBottomAnchoredRowsAndTheSelectionBackground) {
    text->SetTextColor(voro_color(255, 0, 0), voro_color(0, 0, 40));
    text->AppendRawText("MM  MM\nWW  WW");
    voro_bitmap& canvas = *text->canvas;
    // Counts the strongly red pixels in a band one row high. Neither the background, with red 0,
    // nor the selection grey, with red 64, passes the threshold, so only glyphs count.
    auto ink_in_band = [&](int y0) {
        int ink = 0;
        for (int y = y0; y < y0 + text->line_height; y++) {
            for (int x = 0; x < canvas.GetWidth(); x++)
                ink += voro_bitmap::red_of(canvas.row(y)[x]) > 128;
        }
        return ink;
    };
    text->repaint_dc(canvas);
    int bottom = row_y(1);
    EXPECT_GT(ink_in_band(bottom), 0);
    EXPECT_GT(ink_in_band(bottom - text->line_height), 0);
    EXPECT_EQ(ink_in_band(bottom - 2 * text->line_height), 0);
    // The untouched background is the control's background.
    EXPECT_EQ(canvas.row(0)[canvas.GetWidth() - 1] & 0xFFFFFF, 0x000028u);

    // Select the two spaces of the last row: their cells get (64, 64, 64).
    text->has_selection = 1;
    // Both ends of a selection are included, so offsets 2 to 3 cover the two spaces. Spaces have
    // no ink, which leaves their background free to be read.
    text->sel_start_line = text->sel_end_line = 1;
    text->sel_start_offset = 2;
    text->sel_end_offset = 3;
    text->repaint_dc(canvas);
    int mid = bottom + text->line_height / 2;
    EXPECT_EQ(canvas.row(mid)[1 + char_x(2)] & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(canvas.row(mid)[1 + char_x(3)] & 0xFFFFFF, 0x404040u);
    // A space on the other row is not selected.
    EXPECT_EQ(canvas.row(mid - text->line_height)[1 + char_x(2)] & 0xFFFFFF, 0x000028u);
}

TEST_F(TextCtrl, DrawsTopAnchoredFromRowZero) {
    text->top_anchored = 1;
    text->SetTextColor(voro_color(0, 255, 0), voro_BLACK);
    text->AppendRawText("MMMM\n\n\n");
    // The text has four rows, yet the view stays on row 0: a top-anchored control does not follow
    // what is appended.
    EXPECT_EQ(text->view_line, 0);
    voro_bitmap& canvas = *text->canvas;
    text->repaint_dc(canvas);
    int ink = 0;
    for (int y = 0; y < text->line_height; y++) {
        for (int x = 0; x < 5 * cw; x++)
            ink += voro_bitmap::green_of(canvas.row(y)[x]) > 128;
    }
    EXPECT_GT(ink, 0);
}

TEST_F(TextCtrl, CopyJoinsWrappedRowsAndBreaksAtRealLineEnds) {
    set_columns(10);
    text->AppendRawText("aaaa bbbb cccc\nxyz");
    ASSERT_EQ(rows(), rows_t({"aaaa ", "bbbb cccc|", "xyz"}));
    // End offsets are inclusive. From row 0 offset 2 to row 1 offset 1 the copy is "aa " and "bb"
    // joined without a break, since that row end came from wrapping; the end of row 1 is a real
    // newline and is copied as one. An end offset of 50 is cut to the row's length.
    struct {
        int start_line, start_offset, end_line, end_offset;
        const char* copied;
    } cases[] = {
        {0, 2, 1, 1, "aa bb"},
        {1, 7, 2, 1, "cc\nxy"},
        {0, 0, 2, 2, "aaaa bbbb cccc\nxyz"},
        {2, 1, 2, 1, "y"},
        {2, 1, 2, 50, "yz"},
    };
    for (const auto& c : cases) {
        // Sets the two ends that a drag would leave behind, the anchor at the press and the cursor
        // at the pointer, so no mouse events are needed.
        text->anchor_line = c.start_line;
        text->anchor_offset = c.start_offset;
        text->cursor_line = c.end_line;
        text->cursor_offset = c.end_offset;
        text->mouse_sync_and_copy_selection();
        wxString clip;
        ASSERT_EQ(get_clipboard_data(clip), 1);
        EXPECT_EQ(std::string(clip.utf8_str()), c.copied);
        // Dragged backwards, the same text.
        std::swap(text->anchor_line, text->cursor_line);
        std::swap(text->anchor_offset, text->cursor_offset);
        text->mouse_sync_and_copy_selection();
        ASSERT_EQ(get_clipboard_data(clip), 1);
        EXPECT_EQ(std::string(clip.utf8_str()), c.copied);
    }
}

TEST_F(TextCtrl, MouseDragSelectsAndCopies) {
    text->AppendRawText("hello world\nsecond line");
    int y0 = row_y(0) + 2;
    int y1 = row_y(1) + 2;
    // The press is on the "w" of "world" and only marks the anchor; a selection exists from the
    // first move on. The drag ends on the "d" of "second", which is included in the copy.
    mouse(wxEVT_LEFT_DOWN, char_x(6), y0, true);
    EXPECT_EQ(text->dragging, 1);
    EXPECT_EQ(text->has_selection, 0);
    mouse(wxEVT_MOTION, char_x(5), y1, true);
    EXPECT_EQ(text->has_selection, 1);
    mouse(wxEVT_LEFT_UP, char_x(5), y1, false);
    EXPECT_EQ(text->dragging, 0);
    EXPECT_FALSE(text->HasCapture());
    wxString clip;
    ASSERT_EQ(get_clipboard_data(clip), 1);
    EXPECT_EQ(std::string(clip.utf8_str()), "world\nsecond");
}

TEST_F(TextCtrl, PressAndReleaseWithoutMovingCopiesNothing) {
    text->AppendRawText("hello world");
    // A known text on the clipboard shows that the click left it alone; a copy of nothing or of
    // one letter would have replaced it.
    wxString sentinel("sentinel");
    set_clipboard_data(sentinel);
    int y = row_y(0) + 2;
    mouse(wxEVT_LEFT_DOWN, char_x(3), y, true);
    mouse(wxEVT_LEFT_UP, char_x(3), y, false);
    EXPECT_EQ(text->has_selection, 0);
    wxString clip;
    ASSERT_EQ(get_clipboard_data(clip), 1);
    EXPECT_EQ(clip, "sentinel");
}

TEST_F(TextCtrl, LostCaptureCopiesAndEndsTheDrag) {
    text->AppendRawText("hello world");
    int y = row_y(0) + 2;
    mouse(wxEVT_LEFT_DOWN, char_x(0), y, true);
    mouse(wxEVT_MOTION, char_x(4), y, true);
    // Capture can be taken away in the middle of a drag, and then no release event comes. The
    // handler has to finish the drag itself: copy what is selected, then drop the selection.
    wxMouseCaptureLostEvent lost;
    text->mouse_capture_lost_handler(lost);
    EXPECT_EQ(text->has_selection, 0);
    EXPECT_EQ(text->dragging, 0);
    wxString clip;
    ASSERT_EQ(get_clipboard_data(clip), 1);
    EXPECT_EQ(std::string(clip.utf8_str()), "hello");
    // The event was made by hand, so the toolkit may still regard the control as holding the
    // mouse. It must be released before the control is destroyed.
    if (text->HasCapture())
        text->ReleaseMouse();
}

TEST_F(TextCtrl, DragBelowTheControlStartsAutoscroll) {
    text->AppendRawText("hello world");
    int h = ROWS * text->line_height;
    mouse(wxEVT_LEFT_DOWN, char_x(0), row_y(0) + 2, true);
    mouse(wxEVT_MOTION, char_x(3), h + h / 2, true);
    // The speed grows with the distance below the control. With a line height of 16 and a height
    // of 160 the pointer is 80 too low, which gives 16 * 2 * 80 / 160 = 16, one row height.
    EXPECT_EQ(text->autoscroll, (text->line_height * 2 * (h / 2)) / h);
    // Autoscroll shares flash_count and the animation with the colour flashes, so the control
    // counts as animating without any flash.
    EXPECT_EQ(text->flash_count, 15);
    EXPECT_TRUE(text->is_animating());
    // Any further mouse event stops the autoscroll.
    mouse(wxEVT_MOTION, char_x(3), row_y(0), true);
    EXPECT_EQ(text->autoscroll, 0);
    mouse(wxEVT_LEFT_UP, char_x(3), row_y(0), false);
    text->stop_animation();
}

// The main window, hidden and without sound, for the calls a click makes
// into it.
struct scoped_main_window {
    voro_mw* mw;
    int saved_audio;
    // Sound goes off before the window is made and comes back only after it is destroyed, so it
    // stays off for the window's whole life.
    scoped_main_window() {
        saved_audio = TvConfig::Instance()->system_audio_enable;
        TvConfig::Instance()->system_audio_enable = 0;
        mw = new_main_window();
    }
    ~scoped_main_window() {
        destroy_main_window(mw);
        TvConfig::Instance()->system_audio_enable = saved_audio;
    }
};

TEST_F(TextCtrl, ClickOnAUrlOpensSelectsAndCopiesIt) {
    scoped_main_window mw;
    ASSERT_EQ(main_window, mw.mw);
    // The address covers offsets 4 to 23, 20 characters. The full stop after it is taken as the
    // end of the sentence and left out.
    text->AppendRawText("see http://example.org/x. now");
    int y = row_y(0) + 2;
    // These are globals that an earlier test may have filled; emptied here, they can only show
    // what this click did.
    delayed_url_available = 0;
    delayed_url[0] = 0;
    mouse(wxEVT_LEFT_DOWN, char_x(10), y, true);
    EXPECT_EQ(text->url_click_pending, 1);
    EXPECT_EQ(text->has_selection, 1);
    EXPECT_EQ(text->sel_start_offset, 4);
    EXPECT_EQ(text->sel_end_offset, 23);
    // A press on an address does not begin a drag; url_click_pending stands instead until the
    // button is released.
    EXPECT_EQ(text->dragging, 0);
    wxString clip;
    ASSERT_EQ(get_clipboard_data(clip), 1);
    EXPECT_EQ(clip, "http://example.org/x");
    EXPECT_EQ(delayed_url_available, 1);
    EXPECT_STREQ(delayed_url, "http://example.org/x");
    // The release of that click does nothing else.
    mouse(wxEVT_LEFT_UP, char_x(2), y, false);
    EXPECT_EQ(text->url_click_pending, 0);
    EXPECT_EQ(text->sel_start_offset, 4);
    EXPECT_EQ(text->sel_end_offset, 23);
}

TEST_F(TextCtrl, UrlClickIgnoredWhenHotlinkingIsOff) {
    config.url_hotlinking = 0;
    text->AppendRawText("http://example.org/");
    EXPECT_EQ(text->url_clicked_on(0, 3), 0);
    EXPECT_EQ(text->has_selection, 0);
}

TEST_F(TextCtrl, UrlClickOnAVeryLongRowLooksAtItsFirst7999Characters) {
    text->wrap_enabled = 0;
    // The first address runs to offset 18 + 7000 = 7018. Padding then fills the row to 7999
    // characters, so the second address begins just where the append cuts the piece off.
    std::string row = "http://example.org/" + std::string(7000, 'a') + " ";
    row += std::string(7998 - row.size(), 'b') + "c http://example.org/";
    text->AppendRawText(row.c_str());
    // A second append makes the row 12999 characters long, so offsets 7999 and 12000 exist but lie
    // beyond the part that is searched.
    text->AppendRawText(std::string(5000, 'd').c_str());
    EXPECT_EQ(text->url_clicked_on(0, 3), 1);
    EXPECT_EQ(text->sel_end_offset, 7018);
    EXPECT_EQ(text->url_clicked_on(0, 7999), 0);
    EXPECT_EQ(text->url_clicked_on(0, 12000), 0);
    EXPECT_EQ(text->url_clicked_on(0, -1), 0);
}

// ---------------------------------------------------------------------------
// Colour flashes

TEST(ColorFromHex, ReadsSixHexDigitsOrGivesBlack) {
    // Just the first six characters are read, in either case, and what follows is ignored. Text
    // that is too short, not hexadecimal, empty or null gives black.
    struct {
        const char* text;
        voro_color color;
    } cases[] = {
        {"ff8000", voro_color(255, 128, 0)},
        {"FF8000 12 000000", voro_color(255, 128, 0)},
        {"0a0B0c", voro_color(10, 11, 12)},
        {"ff80", voro_BLACK},
        {"gg0000", voro_BLACK},
        {"", voro_BLACK},
        {nullptr, voro_BLACK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(voro_textctrl::GetColorFromHexString(c.text), c.color)
            << (c.text ? c.text : "(null)");
}

class ColorFlash : public TextCtrl {
protected:
    void SetUp() override {
        TextCtrl::SetUp();
        text->SetTextColor(voro_WHITE, base);
    }
    // Stops the animation while the control still exists; the base class then deletes it.
    void TearDown() override {
        text->stop_animation();
        TextCtrl::TearDown();
    }
    // Ticks until the animation ends; the backgrounds seen after each.
    std::vector<voro_color> run(int limit) {
        // Records the background after each tick, including the last one, where the callback
        // returns 0. The limit keeps a flash that never ends from hanging the test.
        std::vector<voro_color> seen;
        for (int i = 0; i < limit; i++) {
            int more = text->animation_callback(20);
            seen.push_back(text->background);
            if (!more)
                break;
        }
        return seen;
    }
    // Matches none of the colours flashed below, so a return to it cannot be mistaken for a step
    // of the fade.
    const voro_color base{0, 0, 50};
};

TEST_F(ColorFlash, TwoSegmentsFadeAndEndOnTheBase) {
    // A start colour, then pairs of target and step count. A segment of 2 steps takes 3 frames,
    // its start included: black, 127, 255, then 255, 127, black. That makes 6. Parsing already
    // shows the first frame, so the sixth tick puts the base back.
    text->parse_colorflash("000000 ff0000 2 000000 2");
    EXPECT_EQ(text->background, voro_color(0, 0, 0));
    EXPECT_EQ(text->flash_count, 6);
    EXPECT_TRUE(text->is_animating());
    std::vector<voro_color> expected = {voro_color(127, 0, 0), voro_color(255, 0, 0),
                                        voro_color(255, 0, 0), voro_color(127, 0, 0),
                                        voro_color(0, 0, 0),   base};
    EXPECT_EQ(run(100), expected);
    EXPECT_EQ(text->flashes, nullptr);
}

TEST_F(ColorFlash, BadPayloadsStartNothing) {
    // A flash needs a start colour, a target and a number; without any one of them the background
    // and the counter stay as they were.
    const char* payloads[] = {"", "   ", "ff0000", "000000 ff0000", "000000 ff0000 x",
                              "000000 ff0000 -"};
    for (const char* p : payloads) {
        text->parse_colorflash(p);
        EXPECT_EQ(text->flashes, nullptr) << p;
        EXPECT_EQ(text->background, base) << p;
        EXPECT_EQ(text->flash_count, 0) << p;
    }
    text->parse_colorflash(nullptr);
    EXPECT_EQ(text->flashes, nullptr);
}

TEST_F(ColorFlash, ZeroOrNegativeStepsJumpToTheTarget) {
    // With no steps to take, the target shows at once and the first tick ends the flash. The last
    // payload also separates its fields by a tab and a newline, and its count is the lowest 32-bit
    // value, which has no positive counterpart.
    for (const char* p : {"000000 ff0000 0", "000000 ff0000 -5", "000000\tff0000\n-2147483648"}) {
        text->parse_colorflash(p);
        EXPECT_EQ(text->background, voro_color(255, 0, 0)) << p;
        EXPECT_EQ(run(10), std::vector<voro_color>({base})) << p;
        EXPECT_EQ(text->flash_count, 0);
    }
}

TEST_F(ColorFlash, HugeStepCountsStillEnd) {
    text->Hide();  // tens of thousands of frames: skip the drawing
    std::string payload = "ffffff";
    // 1000 segments whose step counts lie at or beyond the largest int. Both the number of
    // segments and the steps of each are capped, which keeps the total finite.
    for (int i = 0; i < 500; i++)
        payload += " 00ff00 99999999999 ff0000 2147483647";
    text->parse_colorflash(payload.c_str());
    int frames = text->flash_count;
    EXPECT_LE(frames, voro_textctrl::FLASH_SEGMENTS_MAX * (voro_textctrl::FLASH_STEPS_MAX + 1));
    // The five spare ticks reveal a flash that runs longer than flash_count promised.
    std::vector<voro_color> seen = run(frames + 5);
    EXPECT_EQ(int(seen.size()), frames);
    EXPECT_EQ(seen.back(), base);
    EXPECT_EQ(text->flashes, nullptr);
}

TEST_F(ColorFlash, LaterPairsStopAtTheFirstBadOne) {
    // The "x" is no step count, so parsing ends there. The valid blue pair behind it is not used,
    // and only the first segment's 1 + 1 frames remain.
    text->parse_colorflash("000000 ff0000 1 00ff00 x 0000ff 1");
    EXPECT_EQ(text->flash_count, 2);
    EXPECT_EQ(run(10), std::vector<voro_color>({voro_color(255, 0, 0), base}));
}

TEST_F(ColorFlash, OverlappingFlashesBothEndOnTheBase) {
    text->parse_colorflash("000000 ff0000 4");
    text->animation_callback(20);
    // The second flash begins while the first is still fading and is the shorter of the two.
    // Whichever ends last, the background must come back to the base and not to a colour caught
    // halfway.
    text->parse_colorflash("000000 0000ff 1");
    std::vector<voro_color> seen = run(20);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), base);
    EXPECT_EQ(text->flashes, nullptr);
    EXPECT_EQ(text->flash_count, 0);
}

TEST_F(ColorFlash, TooManyFlashesAreDropped) {
    // At 1000 steps each, none of these flashes ends during the loop, so the cap alone limits how
    // many are in the list.
    for (int i = 0; i < voro_textctrl::FLASHES_MAX + 10; i++)
        text->parse_colorflash("000000 ff0000 1000");
    int running = 0;
    for (colorflash_entry* e = text->flashes; e; e = e->next)
        running++;
    EXPECT_EQ(running, voro_textctrl::FLASHES_MAX);
}

// More flashes than the cap used to drop the newest silently; the server's
// latest flash is the one the player should see, so the oldest goes.
TEST_F(ColorFlash, FlashBeyondTheCapReplacesTheOldest) {
    // The first flash gets a target of its own, so that its absence can be recognised at the end.
    text->parse_colorflash("000000 010101 1000");
    for (int i = 1; i < voro_textctrl::FLASHES_MAX; i++)
        text->parse_colorflash("000000 ff0000 1000");
    text->parse_colorflash("000000 00ff00 1000");
    int running = 0;
    colorflash_entry* oldest = nullptr;
    for (colorflash_entry* e = text->flashes; e; e = e->next) {
        running++;
        // New flashes go to the head of the list, so the last entry visited is the oldest.
        oldest = e;
    }
    EXPECT_EQ(running, voro_textctrl::FLASHES_MAX);
    ASSERT_NE(text->flashes, nullptr);
    EXPECT_EQ(text->flashes->segment->to, voro_color(0, 255, 0));
    EXPECT_EQ(oldest->segment->to, voro_color(255, 0, 0)) << "the first flash made room";
}

// The text control is for the GUI thread only: text appended from another
// thread (a download or the audio callback) trips an assertion at once.
TEST_F(TextCtrl, TextFromAnotherThreadFailsLoudly) {
    // Static, because the assertion handler is a plain function pointer and its lambda cannot
    // capture a local. It is set to 0 on each run, since a static keeps its value when the test is
    // repeated.
    static int asserted;
    asserted = 0;
    wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { asserted++; });
    std::thread other([this]() { text->AppendRawText("from elsewhere"); });
    // The thread must have finished before the old handler returns and the counter is read.
    other.join();
    wxSetAssertHandler(previous);
    EXPECT_EQ(asserted, 1);
}

// ---------------------------------------------------------------------------
// Clipboard helpers

class Clipboard : public ::testing::Test {
protected:
    void TearDown() override {
        wxTheClipboard->UsePrimarySelection(true);
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
        wxTheClipboard->UsePrimarySelection(false);
    }
    static void clear_clipboard() {
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
    }
};

TEST_F(Clipboard, CopyGoesToTheClipboardAndThePrimarySelection) {
    wxString text("copied text");
    EXPECT_EQ(set_clipboard_data(text), 1);
    wxString read;
    ASSERT_EQ(get_clipboard_data(read), 1);
    EXPECT_EQ(read, "copied text");
    // Reads the second copy: the same clipboard object is pointed at the primary selection, and
    // back again once the text has been fetched.
    wxTheClipboard->UsePrimarySelection(true);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject primary;
    EXPECT_TRUE(wxTheClipboard->GetData(primary));
    wxTheClipboard->Close();
    wxTheClipboard->UsePrimarySelection(false);
    EXPECT_EQ(primary.GetText(), "copied text");
}

TEST_F(Clipboard, CleaningCutsAtANulByte) {
    // The NUL is added as a character of its own, since a literal would end at it. Cleaning keeps
    // the part before it and returns 1 to say that the clipboard was changed.
    wxString text("before", 6);
    text += wxUniChar(0);
    text += "after";
    set_clipboard_data(text);
    EXPECT_EQ(sanitize_clipboard_data(), 1);
    wxString read;
    ASSERT_EQ(get_clipboard_data(read), 1);
    EXPECT_EQ(read, "before");
}

TEST_F(Clipboard, EmptyClipboardStaysUnchanged) {
    clear_clipboard();
    // With no text there is nothing to clean, and the return is 0. Reading fails the same way and
    // must leave the caller's string as it was.
    EXPECT_EQ(sanitize_clipboard_data(), 0);
    wxString read("untouched");
    EXPECT_EQ(get_clipboard_data(read), 0);
    EXPECT_EQ(read, "untouched");
}

}  // namespace
