// The tabbed channel window: records, tabs, pages, marks, pictures and the
// frame under the current tab.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "button_test_support.h"
#include "test_support.h"
#include "tvconfig.h"
#include "voro_main_window.h"
#include "util.h"
#include "voro_channel_window.h"
#include "voro_font.h"
#include "window_fixture.h"

namespace {

// Drives a channel window 800 pixels wide, inside a larger frame, the way the server's text would:
// a test names a divert target, sends text, ends the divert, then reads back the records, tab
// pictures, layout and display contents. One window lives for the length of a test, so each step
// builds on the tabs and marks the steps before it left behind. The routing tests further down use
// a second fixture that feeds raw server text through the main window, and check which displays it
// lands in.
class ChannelWindow : public ButtonFixture {
protected:
    // The base SetUp must run first, because the frame that the channel window is built on comes
    // from there.
    void SetUp() override {
        ButtonFixture::SetUp();
        frame->SetSize(900, 400);
        window = new voro_channel_window(frame);
        window->SetSize(0, 0, 800, 150);
        window->Show(1);
    }
    // The window goes before the base teardown, while the frame it was built on is still there.
    void TearDown() override {
        delete window;
        ButtonFixture::TearDown();
    }

    // Everything written to a display.
    static std::string text_of(voro_ansi_display* d) {
        // The display writes itself to a temporary file that is then read back byte by byte. The
        // rewind is required: C does not allow a read straight after a write on the same stream
        // without repositioning it.
        FILE* f = tmpfile();
        d->render_text_to_file(f);
        std::string text;
        rewind(f);
        // An int, not a char, so that a 0xFF byte in the text is not mistaken for EOF and does not
        // end the loop early.
        int c;
        while ((c = fgetc(f)) != EOF)
            text.push_back(static_cast<char>(c));
        fclose(f);
        return text;
    }
    // Runs one complete divert. Naming the target is what creates the records, even if no text
    // follows; ending the divert keeps them but leaves later text without a target. The size is
    // passed separately, so the text needs no terminator.
    void divert(const char* name, const std::string& text) {
        window->set_divert_channel(name);
        window->display_socket_data(text.data(), static_cast<int>(text.size()));
        window->clear_divert_channel();
    }
    // Walks the linked list from its head, so the result is in record order, which is sorted by
    // name and not by creation.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (channel_entry* c = window->channels; c; c = c->next)
            out.push_back(c->name);
        return out;
    }
    // Hands the event directly to the button's handler, so it has been dealt with by the time this
    // returns and no event loop or real pointer is needed. The event object is set by hand because
    // nothing else fills it in for an event made here.
    static void press(wxWindow* button, wxEventType type = wxEVT_LEFT_DOWN) {
        wxMouseEvent e(type);
        e.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(e);
    }

    voro_channel_window* window = nullptr;
};

TEST_F(ChannelWindow, FirstDivertCreatesAllAndTheChannel) {
    EXPECT_TRUE(window->placeholder->IsShown());
    EXPECT_TRUE(window->blank_display->IsShown());
    divert("ooc", "hello there\n");
    // One divert makes two records. "(all)" leads the list because '(' is 0x28 and 'o' is 0x6F.
    ASSERT_EQ(names(), (std::vector<std::string>{"(all)", "ooc"}));
    channel_entry* all = window->all_channel;
    channel_entry* ooc = window->find_channel("ooc");
    ASSERT_TRUE(all && ooc);
    EXPECT_EQ(window->current, all);  // created first
    // The same text is written to both displays, the named channel's and the one that collects
    // from the other channels.
    EXPECT_NE(text_of(ooc->display.get()).find("hello there"), std::string::npos);
    EXPECT_NE(text_of(all->display.get()).find("hello there"), std::string::npos);
    EXPECT_NE(text_of(ooc->display.get()).find("Tabbed display for channel 'ooc'"), std::string::npos);
    // The channel that got text while not current shows the clicked picture.
    EXPECT_EQ(ooc->button->button_state, BUTTON_PRESSED);
    EXPECT_EQ(ooc->button->mover.button_state, BUTTON_PRESSED);
    EXPECT_EQ(all->button->button_state, BUTTON_NORMAL);
    EXPECT_TRUE(all->display->IsShown());
    EXPECT_FALSE(ooc->display->IsShown());
    EXPECT_FALSE(window->placeholder->IsShown());
    EXPECT_FALSE(window->blank_display->IsShown());
    EXPECT_TRUE(window->paging_button->IsShown());
}

TEST_F(ChannelWindow, RecordsSortByBytesAndNamesAreCut) {
    const std::string long_name(50, 'x');
    // The first bytes are 0x32 for "2nd", 0x4F for "Ooc", 0x61 for "auction", 0x7A for "zeta" and
    // 0xE9 for the last name. Capitals therefore sort before small letters, and 0xE9 comes last
    // only if bytes compare as unsigned; as a signed char it would be negative and come first.
    for (const char* n : {"zeta", "Ooc", "2nd", "auction", "\xE9t\xE9"})
        divert(n, "a\n");
    divert(long_name.c_str(), "first\n");
    // The second divert uses the uncut name again. It has to find the record stored under the cut
    // one, or the list would gain a duplicate for each divert to a long name.
    divert(long_name.c_str(), "second\n");
    // Fifty characters go in and 39 are kept.
    const std::string cut(39, 'x');
    EXPECT_EQ(names(), (std::vector<std::string>{"(all)", "2nd", "Ooc", "auction", cut, "zeta",
                                                 "\xE9t\xE9"}));
    channel_entry* c = window->find_channel(cut.c_str());
    ASSERT_TRUE(c);
    // Lookup cuts its argument as creation does, so the 50-character name and its 39-character
    // form give the same record.
    EXPECT_EQ(window->find_channel(long_name.c_str()), c);
    std::string text = text_of(c->display.get());
    EXPECT_NE(text.find("first"), std::string::npos);
    EXPECT_NE(text.find("second"), std::string::npos);
    EXPECT_STREQ(c->button->name, cut.c_str());
    // A null name is accepted by both calls and yields null, with no record made.
    EXPECT_EQ(window->find_channel(nullptr), nullptr);
    EXPECT_EQ(window->find_or_create_channel(nullptr, 0), nullptr);
}

TEST_F(ChannelWindow, TextForTheCurrentTabMarksOnlyTheOthers) {
    divert("gossip", "x\n");
    window->switch_tab("gossip");
    channel_entry* gossip = window->find_channel("gossip");
    // The first divert marked this tab while "(all)" was current. Clearing the mark here means
    // that a pressed picture below could only come from the second divert.
    gossip->button->set_notify(0);
    divert("gossip", "more\n");
    EXPECT_EQ(gossip->button->button_state, BUTTON_NORMAL);
    // "(all)" gets its own copy of the text and is not the current tab now, so it is the one that
    // is marked.
    EXPECT_EQ(window->all_channel->button->button_state, BUTTON_PRESSED);
}

TEST_F(ChannelWindow, NewTabThatWasNeverMarkedShowsTheDefaultPicture) {
    // The divert is opened but no text is sent, so the tab exists without having been marked. It
    // is not current either, yet it shows the normal picture and not the disabled one that a tab
    // gets after losing its place as current.
    window->set_divert_channel("quiet");
    channel_entry* quiet = window->find_channel("quiet");
    EXPECT_EQ(quiet->button->button_state, BUTTON_NORMAL);
    EXPECT_EQ(quiet->button->active, 0);
    EXPECT_EQ(quiet->button->notify, 0);
}

TEST_F(ChannelWindow, ClickOnAnIdleTabSwitchesAndUnmarks) {
    divert("ooc", "a\n");
    divert("chat", "b\n");
    channel_entry* chat = window->find_channel("chat");
    channel_entry* ooc = window->find_channel("ooc");
    window->switch_tab("ooc");
    // Unmarks the tab that is now current, leaving "chat" as the marked one for the hover and
    // click steps.
    ooc->button->set_notify(0);
    ASSERT_EQ(chat->button->button_state, BUTTON_PRESSED);
    // Leaving a marked tab keeps its mark.
    press(chat->button.get(), wxEVT_ENTER_WINDOW);
    press(chat->button.get(), wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(chat->button->button_state, BUTTON_PRESSED);
    press(chat->button.get());
    EXPECT_EQ(window->current, chat);
    EXPECT_EQ(chat->button->button_state, BUTTON_NORMAL);
    EXPECT_TRUE(chat->display->IsShown());
    EXPECT_FALSE(ooc->display->IsShown());
    // An idle tab shows the disabled picture and still takes the click.
    ASSERT_EQ(ooc->button->button_state, BUTTON_DISABLED);
    press(ooc->button.get());
    EXPECT_EQ(window->current, ooc);
    // Two left presses, two sounds. If hovering or switch_tab played one as well, the count would
    // be higher.
    EXPECT_EQ(actions.sounds, 2);
}

TEST_F(ChannelWindow, PagesFlipAndMoversMoveTabs) {
    divert("ooc", "a\n");
    channel_entry* all = window->all_channel;
    channel_entry* ooc = window->find_channel("ooc");
    // Every tab to page 1 while page 0 is shown: the placeholder returns.
    press(&all->button->mover);
    press(&ooc->button->mover);
    EXPECT_EQ(all->page, 1);
    EXPECT_EQ(ooc->page, 1);
    EXPECT_EQ(window->current, nullptr);
    EXPECT_TRUE(window->placeholder->IsShown());
    EXPECT_TRUE(window->blank_display->IsShown());
    EXPECT_FALSE(all->button->IsShown());
    press(window->paging_button.get());
    EXPECT_EQ(window->page, 1);
    EXPECT_EQ(window->paging_button->button_state, BUTTON_PRESSED);
    // Turning to a page that has tabs selects one of them, here "(all)", and its display takes the
    // place of the blank one.
    EXPECT_EQ(window->current, all);
    EXPECT_FALSE(window->placeholder->IsShown());
    EXPECT_TRUE(all->display->IsShown());
    // A right press on the page button does not flip the latch alone.
    press(window->paging_button.get(), wxEVT_RIGHT_DOWN);
    EXPECT_EQ(window->paging_button->button_state, BUTTON_PRESSED);
    EXPECT_EQ(window->page, 1);
    // The direct call must bring the button's latch along with the page, just as a click does.
    // Page 0 is still empty, so current drops back to null.
    window->do_page_flip();
    EXPECT_EQ(window->paging_button->button_state, BUTTON_NORMAL);
    EXPECT_EQ(window->current, nullptr);
    // A new channel goes on the page shown.
    divert("newbie", "c\n");
    EXPECT_EQ(window->find_channel("newbie")->page, 0);
    // The new tab is alone on page 0, where nothing was current, so it is selected at once.
    EXPECT_EQ(window->current, window->find_channel("newbie"));
}

TEST_F(ChannelWindow, ClearRemovesEverythingAndTheNextDivertStartsAgain) {
    divert("ooc", "a\n");
    // Turns to page 1 first, so that the check after clear() can tell a page that was kept from
    // one reset to 0.
    window->do_page_flip();
    window->clear();
    EXPECT_EQ(window->channels, nullptr);
    EXPECT_EQ(window->all_channel, nullptr);
    EXPECT_EQ(window->current, nullptr);
    EXPECT_EQ(window->page, 1);  // the page stays
    EXPECT_TRUE(window->placeholder->IsShown());
    divert("ooc", "b\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"(all)", "ooc"}));
}

TEST_F(ChannelWindow, DivertToAllWritesItsTextOnce) {
    // Here the named channel and the collecting one are the same record. Writing to the target and
    // then to "(all)" without comparing them would print the line twice.
    divert("(all)", "only once\n");
    std::string text = text_of(window->all_channel->display.get());
    size_t first = text.find("only once");
    ASSERT_NE(first, std::string::npos);
    // The search resumes one byte past the first match, so a second copy anywhere later in the
    // text would be found.
    EXPECT_EQ(text.find("only once", first + 1), std::string::npos);
}

TEST_F(ChannelWindow, TextWithoutADivertGoesNowhere) {
    // With no divert open the text is dropped, and not even "(all)" is created. The second half
    // repeats this once records exist, to show that ending the divert is what stops the text.
    window->display_socket_data("lost\n", 5);
    EXPECT_EQ(window->channels, nullptr);
    window->set_divert_channel("ooc");
    window->clear_divert_channel();
    window->display_socket_data("lost\n", 5);
    EXPECT_EQ(text_of(window->all_channel->display.get()).find("lost"), std::string::npos);
}

// A thousand names would hold two window-sized canvases each.
TEST_F(ChannelWindow, AThousandNewNamesStopAtTheCapAndGoToAll) {
    char name[16];
    for (int i = 0; i < 1000; i++) {
        snprintf(name, sizeof(name), "c%04d", i);
        divert(name, "x\n");
    }
    // Past the cap a new name gets no record. Its text goes to "(all)" instead of being lost,
    // which the "overflow" divert checks.
    EXPECT_EQ(window->channel_count(), voro_channel_window::CHANNEL_COUNT_MAX);
    EXPECT_EQ(window->find_channel("c0999"), nullptr);
    divert("overflow", "spill\n");
    EXPECT_EQ(window->find_channel("overflow"), nullptr);
    EXPECT_NE(text_of(window->all_channel->display.get()).find("spill"), std::string::npos);
    // A known channel still gets its text past the cap.
    divert("c0000", "still here\n");
    EXPECT_NE(text_of(window->find_channel("c0000")->display.get()).find("still here"), std::string::npos);
    // Tabs share the window's width, less 2 pixels of gap each, so many tabs could push the result
    // to zero or below: 780 pixels over 390 tabs gives 2 - 2 = 0. The width must be held at 1 or
    // more.
    for (channel_entry* c = window->channels; c; c = c->next)
        EXPECT_GE(c->button->GetSize().GetWidth(), 1);
}

TEST_F(ChannelWindow, TabsAndDisplaysAreLaidOutUnderThePageButton) {
    divert("ooc", "a\n");
    int tw = 0, th = 0;
    // A full-width tab is 18 digits wide plus one text height. With tw = 126 and th = 14, tabs are
    // 140 by 18, the first at x = 1 and the second at 1 + 140 + 2 = 143. The displays start at y =
    // 19 and are 150 - 18 - 1 = 131 high.
    global_button_large_font->GetTextSize("123456789012345678", &tw, &th);
    int bh = th + 4;
    channel_entry* all = window->all_channel;
    channel_entry* ooc = window->find_channel("ooc");
    EXPECT_EQ(all->button->GetRect(), wxRect(1, 1, tw + th, bh));
    EXPECT_EQ(ooc->button->GetRect(), wxRect(1 + tw + th + 2, 1, tw + th, bh));
    EXPECT_EQ(all->display->GetRect(), wxRect(0, bh + 1, 800, 150 - bh - 1));
    // The page button sits at the right end. With th = 14, b is 781 and the button covers 783 to
    // 796. The mover starts at 140 - 18 + 2 = 124 and is 15 wide, so it ends one pixel inside its
    // tab.
    int b = 800 - th - 5;
    EXPECT_EQ(window->paging_button->GetRect(), wxRect(b + 2, 2, th, th));
    EXPECT_EQ(all->button->mover.GetRect(), wxRect(tw + th - bh + 2, 3, bh - 3, bh - 3));
    // Narrow windows share the width out.
    window->SetSize(0, 0, 100, 150);
    // Two tabs no longer fit at full width. With th = 14 the space is 100 - 14 - 5 = 81, so each
    // gets 81 / 2 - 2 = 38 in integer division, and the second starts at 1 + 38 + 2 = 41.
    int bw = (100 - th - 5) / 2 - 2;
    EXPECT_EQ(ooc->button->GetRect(), wxRect(1 + bw + 2, 1, bw, bh));
}

TEST_F(ChannelWindow, TabPicturesFollowTheTheme) {
    divert("ooc", "a\n");
    voro_channel_button* b = window->find_channel("ooc")->button.get();
    const voro_button_theme& t = *current_button_theme;
    int w = b->GetSize().GetWidth();
    struct look {
        const voro_bitmap* picture;
        voro_color face, border;
    };
    // The clicked and disabled pictures share the latched face and grey border, so the colour
    // counts after the loop are what tell the two apart. Inside the loop, the black corner pixels
    // with border at (2, 1) show that the outline steps around the corners.
    for (const look& l : {look{&b->image_clicked, t.latched_face, voro_color(128, 128, 128)},
                          look{&b->image_default, t.lit_face, voro_WHITE},
                          look{&b->image_disabled, t.latched_face, voro_color(128, 128, 128)}}) {
        EXPECT_EQ(pixel(*l.picture, 0, 0), rgb(voro_BLACK));
        EXPECT_EQ(pixel(*l.picture, w - 1, 0), rgb(voro_BLACK));
        EXPECT_EQ(pixel(*l.picture, 5, 0), rgb(l.border));
        EXPECT_EQ(pixel(*l.picture, 2, 1), rgb(l.border));
        EXPECT_EQ(pixel(*l.picture, w - 3, 1), rgb(l.border));
        EXPECT_EQ(pixel(*l.picture, 0, 10), rgb(l.border));
        EXPECT_EQ(pixel(*l.picture, 3, 10), rgb(l.face));
    }
    // Counting near matches avoids depending on the position or exact shade of any one pixel.
    EXPECT_GT(count_near(b->image_clicked, voro_RED, 40), 0);
    EXPECT_GT(count_near(b->image_disabled, voro_LIGHT_GREY, 20), 0);
    // The page button: a falling white diagonal, a rising grey one when latched.
    voro_channel_paging_button* p = window->paging_button.get();
    int s = p->GetSize().GetWidth();
    EXPECT_EQ(pixel(p->image_default, 3, 3), rgb(voro_WHITE));
    EXPECT_EQ(pixel(p->image_default, s / 2, s / 2), rgb(voro_WHITE));
    // On the rising diagonal x + y is s - 1, as in 3 + (s - 4). The next probe is off that line:
    // with s = 14 it is (7, 8), whose sum is 15 and not 13, so the face shows there.
    EXPECT_EQ(pixel(p->image_clicked, 3, s - 4), rgb(voro_LIGHT_GREY));
    EXPECT_EQ(pixel(p->image_clicked, s / 2, s / 2 + 1), rgb(t.latched_face));
}

TEST_F(ChannelWindow, DisplayFrameOpensUnderItsTab) {
    divert("ooc", "a\n");
    window->switch_tab("ooc");
    channel_entry* ooc = window->find_channel("ooc");
    voro_channel_display* d = ooc->display.get();
    // Paints into the display's own canvas, so the pixels can be read without anything reaching
    // the screen.
    d->repaint_dc(*d->canvas);
    const voro_bitmap& c = *d->canvas;
    // The tab's x can be used directly on the canvas because the display starts at x = 0 of the
    // same window.
    int bx = ooc->button->GetPosition().x, bw = ooc->button->GetSize().GetWidth();
    const voro_color white(255, 255, 255), grey(128, 128, 128);
    // The frame is a white line with a grey one inside it, both broken under the tab so that tab
    // and display join. For a tab at 143 and 140 wide, row 0 is white up to 145, black at 146 and
    // 280, and white again at 281. Row 1 opens one pixel wider on each side: grey at 144, black at
    // 145 and 281, grey at 282.
    EXPECT_EQ(pixel(c, bx + 2, 0), rgb(white));
    EXPECT_EQ(pixel(c, bx + 3, 0), rgb(voro_BLACK));
    EXPECT_EQ(pixel(c, bx + bw - 3, 0), rgb(voro_BLACK));
    EXPECT_EQ(pixel(c, bx + bw - 2, 0), rgb(white));
    EXPECT_EQ(pixel(c, bx + 1, 1), rgb(grey));
    EXPECT_EQ(pixel(c, bx + 2, 1), rgb(voro_BLACK));
    EXPECT_EQ(pixel(c, bx + bw - 2, 1), rgb(voro_BLACK));
    EXPECT_EQ(pixel(c, bx + bw - 1, 1), rgb(grey));
    // Elsewhere the frame is whole.
    EXPECT_EQ(pixel(c, 0, 20), rgb(white));
    EXPECT_EQ(pixel(c, 1, 20), rgb(grey));
    EXPECT_EQ(pixel(c, 5, c.GetHeight() - 1), rgb(white));
}

TEST_F(ChannelWindow, ScrollingAndSelectionReachTheCurrentDisplay) {
    // With no channels yet, the setting goes to the blank display, and the query reads it back
    // from there.
    window->set_current_channel_scrolling(0);
    EXPECT_EQ(window->current_channel_scrolling_enabled(), 0);
    EXPECT_EQ(window->blank_display->following, 0);
    // Switched on again before any tab exists, so that the 0 read from "ooc" below comes from the
    // later call.
    window->set_current_channel_scrolling(1);
    divert("ooc", "a\n");
    window->switch_tab("ooc");
    window->set_current_channel_scrolling(0);
    EXPECT_EQ(window->find_channel("ooc")->display->following, 0);
    EXPECT_EQ(window->current_channel_scrolling_enabled(), 0);
    window->clear_mouse_selection();
}

TEST_F(ChannelWindow, ChangedFlagsAreClearedAndRefreshed) {
    divert("ooc", "a\n");
    channel_entry* ooc = window->find_channel("ooc");
    EXPECT_EQ(ooc->display->changed, 1);
    window->update_all_displays_changed_flag();
    window->clear_all_displays_changed_flag();
    EXPECT_EQ(ooc->display->changed, 0);
    // "(all)" received a copy of the text, so its flag has to be cleared as well.
    EXPECT_EQ(window->all_channel->display->changed, 0);
}

}  // namespace

// The main window's side: which displays the server's channel text reaches.
class ChannelRouting : public MainWindowFixture {
protected:
    // The constructor body runs before gtest calls SetUp, so the setting is in place by then.
    ChannelRouting() { show_window = false; }
    static bool has(voro_ansi_display* d, const char* what) { return text_of(d).find(what) != std::string::npos; }
};

TEST_F(ChannelRouting, DuplicatesReachTheMainOutputByThePreferences) {
    struct row {
        int window, dupe, in_main;
    };
    // The main output misses channel text in just one case, window on and duplicates off. The tab
    // displays get it in all four rows, even with the window switched off.
    for (const row& r : {row{1, 1, 1}, row{1, 0, 0}, row{0, 0, 1}, row{0, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << "window " << r.window << " dupe " << r.dupe);
        TvConfig::SetChannelWindow(r.window);
        TvConfig::SetChannelDupe(r.dupe);
        // Empties the main output, or a line from an earlier row would satisfy or break this row's
        // check.
        mw->main_display->clear_scrollback();
        feed(";schdiv;ooc;echdiv;Kiri says hi\n;tchudiv;after the divert\n");
        EXPECT_EQ(mw->channel_diverted, 0);
        channel_entry* ooc = mw->channel_window->find_channel("ooc");
        ASSERT_TRUE(ooc);
        EXPECT_TRUE(has(ooc->display.get(), "Kiri says hi"));
        EXPECT_TRUE(has(mw->channel_window->all_channel->display.get(), "Kiri says hi"));
        EXPECT_FALSE(has(ooc->display.get(), "after the divert"));
        EXPECT_EQ(has(mw->main_display, "Kiri says hi"), r.in_main != 0);
        EXPECT_TRUE(has(mw->main_display, "after the divert"));
    }
}

TEST_F(ChannelRouting, DivertSplitAcrossPiecesAndChanclear) {
    TvConfig::SetChannelWindow(1);
    TvConfig::SetChannelDupe(0);
    // The cuts fall inside both tags, inside the channel name and inside the text. The parser has
    // to carry an unfinished tag or name from one feed to the next; otherwise the channel would be
    // misnamed or tag fragments would show up as text.
    for (const char* piece : {";sch", "div;gos", "sip;echdiv;Borin", " gossips\n;tch", "udiv;"})
        feed(piece);
    ASSERT_TRUE(mw->channel_window->find_channel("gossip"));
    EXPECT_TRUE(has(mw->channel_window->find_channel("gossip")->display.get(), "Borin gossips"));
    EXPECT_FALSE(has(mw->main_display, "Borin gossips"));
    mw->handle_async_control_command("//chanclear", 0);
    EXPECT_EQ(mw->channel_window->channels, nullptr);
    // Nested diverts: the last name wins; one undivert ends it.
    feed(";schdiv;a;echdiv;;schdiv;b;echdiv;nested\n;tchudiv;main again\n");
    EXPECT_TRUE(has(mw->channel_window->find_channel("b")->display.get(), "nested"));
    EXPECT_FALSE(has(mw->channel_window->find_channel("a")->display.get(), "nested"));
    EXPECT_TRUE(has(mw->main_display, "main again"));
}

// A divert still open when the connection drops or the tabs are cleared
// sent every later line to a tab: with duplicates off the main output went
// silent until the server happened to undivert.
TEST_F(ChannelRouting, OpenDivertEndsAtDisconnectAndClear) {
    TvConfig::SetChannelWindow(1);
    TvConfig::SetChannelDupe(0);
    // Each row ends an open divert in a different way; the rest of the loop is the same for all
    // three.
    struct {
        const char* what;
        std::function<void()> cut;
    } rows[] = {
        {"disconnect", [&] { mw->socket_disconnect("Connection lost."); }},
        {"//chanclear", [&] { mw->handle_async_control_command("//chanclear", 0); }},
        {"clear scrollback", [&] { mw->menu_file_clear_scrollback(); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Neither a newline nor an undivert is sent, so the cut comes in mid-line with the divert
        // still open.
        feed(";schdiv;gossip;echdiv;Borin gossips, 'so");
        r.cut();
        EXPECT_EQ(mw->channel_diverted, 0);
        feed("The next room.\n");
        EXPECT_TRUE(has(mw->main_display, "The next room."));
        // Without this, the room line from one row would still be there to satisfy the next row's
        // check.
        mw->main_display->clear_scrollback();
    }
}

TEST_F(ChannelRouting, EscapeHelpersReachTheCurrentTab) {
    feed(";schdiv;ooc;echdiv;x\n;tchudiv;");
    // "(all)" was created first and is still the current tab, so it is the display whose following
    // flag has to change.
    mw->set_channel_window_scrolling(0);
    EXPECT_EQ(mw->channel_window_scrolling_enabled(), 0);
    EXPECT_EQ(mw->channel_window->all_channel->display->following, 0);
    mw->set_channel_window_scrolling(1);
    EXPECT_EQ(mw->channel_window_scrolling_enabled(), 1);
    mw->clear_channel_window_selection();
}

// Switched on before its first placement, the window drew its tabs in the
// top-left corner over the main output, logged in or not.
TEST_F(ChannelRouting, SwitchedOnTheWindowFollowsTheLayout) {
    // Off and then on, so the second call is a real change whatever the setting was before.
    TvConfig::SetChannelWindow(0);
    TvConfig::SetChannelWindow(1);
    EXPECT_EQ(mw->channel_window->shown, 0);  // not logged in
    mw->process_tagged_data("login", "Alda", 4);
    TvConfig::SetChannelWindow(0);
    EXPECT_EQ(mw->channel_window->shown, 0);
    // The window is shown once both conditions hold, logged in and switched on. The sizes checked
    // next show that it has been placed by the layout and not left at a token size.
    TvConfig::SetChannelWindow(1);
    EXPECT_EQ(mw->channel_window->shown, 1);
    EXPECT_GT(mw->channel_window->xsize, 100);
    EXPECT_GT(mw->channel_window->ysize, 10);
    EXPECT_TRUE(mw->channel_window->paging_button->IsShown());
    TvConfig::SetChannelWindow(0);
    // The page button must disappear along with the window it belongs to.
    EXPECT_FALSE(mw->channel_window->paging_button->IsShown());
}
