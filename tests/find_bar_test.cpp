// The find bar on the real main window: opening and closing, the search as
// the player types, moving between matches, the count, the highlights and
// the selection, text that arrives or goes while the bar is open.
#include <gtest/gtest.h>

#include <string>

#include <wx/clipbrd.h>
#include <wx/wx.h>

#include "menu_ids.h"
#include "screen.h"
#include "voro_channel_window.h"
#include "voro_find_bar.h"
#include "voro_lineedit.h"
#include "voro_popup_manager.h"
#include "voro_popup_window.h"
#include "window_fixture.h"

namespace {

// Tests drive the bar on mw, the main window of the base fixture. The bar searches and counts in
// steps, so the helpers call finish() after a change; without it a check could read a half-done
// count.
class FindBar : public MainWindowFixture {
protected:
    voro_find_bar& bar() { return *mw->find_bar; }
    // This is the text of the main display, whichever display the bar is open on. Tests that
    // search a popup or a channel tab must read that display's own textctrl.
    voro_textctrl& output() { return mw->main_display->textctrl; }
    // Numbering starts at 1, so a word with a number can also match longer numbers: "omega 1" is
    // found in "omega 10" too.
    void lines(const char* word, int count) {
        for (int k = 1; k <= count; k++)
            feed(std::string(word) + " " + std::to_string(k) + "\r\n");
    }
    // Types into the field and lets the search and the count run out.
    void search(const std::string& text) {
        bar().field.SetValue(wxString::FromUTF8(text.c_str()));
        bar().finish();
    }
    // Expects the bar to take the key, so a key it passes on fails the test here. Control and Alt
    // are sent as 0; tests that need them call handle_key() themselves.
    void key(int code, int shift = 0) {
        EXPECT_TRUE(bar().handle_key(code, 0, shift, 0));
        bar().finish();
    }
    // Gives an empty string when nothing is selected, so a table row can ask for "no selection"
    // with "".
    std::string selected() {
        std::string text;
        if (output().has_mouse_selection())
            output().get_selection_text(&text);
        return text;
    }
    // Pixels of the canvas in the current match's highlight.
    static int highlight_pixels(voro_textctrl& t) {
        // Draws into a bitmap of the control's client size instead of reading the screen, so just
        // the rows in view can add to the count.
        voro_bitmap canvas(t.GetClientSize().x, t.GetClientSize().y);
        t.draw_all(canvas);
        int found = 0;
        for (int y = 0; y < canvas.GetHeight(); y++) {
            // The mask in the comparison below drops the top byte of the pixel, which is no part
            // of the colour.
            const uint32_t* row = canvas.row(y);
            for (int x = 0; x < canvas.GetWidth(); x++)
                found += (row[x] & 0xFFFFFF) == 0xF0A028;
        }
        return found;
    }
};

TEST_F(FindBar, OpensAboveTheCommandLineAndClosesBackToIt) {
    lines("alpha", 200);
    mw->input_window->line_edit.SetValue("say half typed");
    // Taken before the bar opens: the bar's height must come off the display and be given back in
    // full on closing.
    const int height = mw->main_display->GetSize().y;
    mw->open_find();
    ASSERT_TRUE(bar().is_open());
    EXPECT_TRUE(bar().IsShown());
    EXPECT_EQ(bar().display(), mw->main_display);
    EXPECT_EQ(mw->main_display->GetSize().y, height - voro_find_bar::HEIGHT);
    // The lower edge of the bar lies one bar height below the lower edge of the shrunken display,
    // so the bar fills just the strip the display gave up.
    EXPECT_EQ(bar().GetPosition().y + bar().GetSize().y, mw->main_display->GetPosition().y +
                                                              mw->main_display->GetSize().y +
                                                              voro_find_bar::HEIGHT);
    search("alpha 3");
    key(WXK_RETURN);  // alpha 3 of the first hundred... and on to older ones
    EXPECT_FALSE(mw->main_display->following) << "the bar locks the view on its match";

    // Escape has to undo all that opening and searching changed: the height, the locked view, the
    // marks and the selection. The half typed command must come through untouched.
    key(WXK_ESCAPE);
    EXPECT_FALSE(bar().is_open());
    EXPECT_FALSE(bar().IsShown());
    EXPECT_EQ(mw->main_display->GetSize().y, height);
    EXPECT_TRUE(mw->main_display->following);
    EXPECT_EQ(output().view_line, output().last_line);
    EXPECT_EQ(output().find_marks(), nullptr);
    EXPECT_FALSE(output().has_mouse_selection());
    EXPECT_EQ(mw->input_window->line_edit.GetValue(), "say half typed");
}

TEST_F(FindBar, ControlFInTheCommandLineOpensIt) {
    voro_line_edit& line = mw->input_window->line_edit;
    // The 1 that comes back says the command line took the key itself.
    EXPECT_EQ(line.handle_key_down('F', 1, 0, 0, 0), 1);
    EXPECT_TRUE(bar().is_open());
}

TEST_F(FindBar, TheFileMenuItemOpensIt) {
    ASSERT_NE(mw->menu_bar->FindItem(MENU_FIND), nullptr);
    EXPECT_EQ(mw->menu_bar->FindItem(MENU_FIND)->GetItemLabel(), "&Find...\tCtrl+F");
    // The event is sent straight to the window, so the test covers the handler behind the menu id
    // without opening a menu.
    wxCommandEvent event(wxEVT_MENU, MENU_FIND);
    mw->ProcessWindowEvent(event);
    EXPECT_TRUE(bar().is_open());
}

TEST_F(FindBar, TypingSearchesFromTheNewestAndCounts) {
    lines("alpha", 5);
    mw->open_find();
    struct row {
        const char* typed;
        const char* status;
        const char* selected;
    };
    // The rows run in order on one open bar, each text replacing the last. "alpha" holds two a's,
    // so five lines give 10 matches for "a" and the search starts on the tenth. "ALPHA " selects
    // "alpha ", the text as stored and not as typed.
    const row rows[] = {
        {"a", "10 of 10", "a"},  // "alpha 5": its last a
        {"al", "5 of 5", "al"},
        {"alpha 2", "1 of 1", "alpha 2"},
        {"ALPHA ", "5 of 5", "alpha "},
        {"", "", ""},
    };
    for (const row& r : rows) {
        search(r.typed);
        EXPECT_EQ(bar().status_text(), r.status) << r.typed;
        EXPECT_EQ(selected(), r.selected) << r.typed;
    }
    EXPECT_EQ(output().find_marks(), nullptr) << "an empty field highlights nothing";
}

TEST_F(FindBar, KeysMoveBetweenMatchesAndWrapWithANote) {
    lines("beta", 3);
    mw->open_find();
    search("beta");
    EXPECT_EQ(bar().status_text(), "3 of 3");
    struct row {
        int key, shift;
        const char* status;
        const char* note;
    };
    // Each row starts from the match the row before left, beginning at 3 of 3. Return, F3 and Up
    // go to older matches; Down and the shifted keys go to newer ones. A wrap note must be gone
    // after the next plain move.
    const row rows[] = {
        {WXK_RETURN, 0, "2 of 3", ""},
        {WXK_F3, 0, "1 of 3", ""},
        {WXK_UP, 0, "3 of 3", "Wrapped to the newest"},
        {WXK_DOWN, 0, "1 of 3", "Wrapped to the oldest"},
        {WXK_RETURN, 1, "2 of 3", ""},
        {WXK_F3, 1, "3 of 3", ""},
    };
    for (const row& r : rows) {
        key(r.key, r.shift);
        EXPECT_EQ(bar().status_text(), r.status) << r.key << " " << r.shift;
        EXPECT_EQ(bar().note(), r.note) << r.key << " " << r.shift;
    }
}

TEST_F(FindBar, MatchesAcrossWrappedRowsAreFoundWhole) {
    std::string line;
    for (int k = 0; k < 50; k++)
        line += "xyz needle ";
    feed(line + "\r\n");
    // 50 times 11 characters make one long line. Should the window be wide enough to hold it in a
    // few rows, the test would prove nothing, so it stops here.
    ASSERT_GT(output().last_line, 2) << "the line must wrap";
    mw->open_find();
    search("needle");
    EXPECT_EQ(bar().status_text(), "50 of 50");
    // The search starts on match 50, so 49 steps reach the first one without wrapping round. The
    // selected text must be the bare word, with no line break put in where a row ends.
    for (int k = 49; k >= 1; k--) {
        key(WXK_RETURN);
        EXPECT_EQ(bar().status_text(), std::to_string(k) + " of 50");
        EXPECT_EQ(selected(), "needle") << k;
    }
}

TEST_F(FindBar, SaysSoWhileCountingInSlices) {
    // About 2 MB, counted 64 KiB a slice.
    const std::string line(99, 'z');
    for (int k = 0; k < 20000; k++)
        output().append_raw_text((line + (k % 100 ? "\n" : " eta\n")).c_str(), 104);
    mw->open_find();
    // The hour takes the clock out of play: slices end by bytes alone, so their number does not
    // hang on the speed of the machine. 2,000,800 bytes at 65,536 a slice make about 31, well over
    // the 10 asked for below.
    bar().set_slice_budget({65536, std::chrono::hours(1)});
    bar().field.SetValue("eta");
    int slices = 0;
    // step() returns nonzero while work is left, so the loop ends once the count is complete.
    while (bar().step())
        slices++;
    EXPECT_GT(slices, 10);
    // k % 100 is 0 for 200 of the 20000 lines, and those alone hold the word.
    EXPECT_EQ(bar().status_text(), "200 of 200");
    // Finds the same 200 places, as a z and a space stand before each "eta". The new pattern has
    // to start the count afresh, so after one step it is still under way.
    bar().field.SetValue("z eta");
    bar().step();
    EXPECT_EQ(bar().status_text().substr(0, 12), "Counting... ");
    bar().finish();
    EXPECT_EQ(bar().status_text(), "200 of 200");
}

TEST_F(FindBar, NoMatchWarnsAndMovesNothing) {
    lines("gamma", 100);
    mw->open_find();
    search("zebra");
    EXPECT_TRUE(bar().no_match());
    EXPECT_EQ(bar().status_text(), "No matches");
    EXPECT_NE(bar().field.GetBackgroundColour(), wxColour(20, 20, 24));
    // With nothing to show, the view must go on following the end of the text.
    EXPECT_TRUE(mw->main_display->following);
    EXPECT_EQ(output().view_line, output().last_line);
    search("gamma");
    EXPECT_FALSE(bar().no_match());
    // This is the field's plain colour; the check before the second search asks just that the
    // warning colour differs from it.
    EXPECT_EQ(bar().field.GetBackgroundColour(), wxColour(20, 20, 24));
}

TEST_F(FindBar, CaseSwitchCountsOnlyTheSameCase) {
    feed("Delta delta DELTA\r\n");
    mw->open_find();
    search("delta");
    EXPECT_EQ(bar().status_text(), "3 of 3");
    // Alt+C switches case matching.
    EXPECT_TRUE(bar().handle_key('C', 0, 0, 1));
    bar().finish();
    EXPECT_TRUE(bar().case_sensitive());
    EXPECT_EQ(bar().status_text(), "1 of 1");
    // The search had stood on "DELTA" at offset 12, which no longer fits. "Delta " is six bytes
    // long, so the one match left starts at offset 6.
    EXPECT_EQ(bar().current(), output().storage().line_start(0) + 6);
    bar().set_case_sensitive(0);
    bar().finish();
    EXPECT_EQ(bar().status_text(), "3 of 3");
}

TEST_F(FindBar, ArrivingTextIsCountedAndTheViewStays) {
    lines("omega", 100);
    mw->open_find();
    // Finds omega 1, 10 to 19 and 100, 12 matches in all.
    search("omega 1");
    key(WXK_RETURN);
    const int view = output().view_line;
    const std::string before = bar().status_text();
    lines("omega", 20);  // omega 1 and omega 10..19 again
    bar().finish();
    EXPECT_EQ(output().view_line, view);
    EXPECT_NE(bar().status_text(), before);
    // The 20 new lines add omega 1 and 10 to 19, so 12 + 11 = 23. Just the total is compared, from
    // " of " on.
    EXPECT_EQ(bar().status_text().substr(bar().status_text().find(" of ")), " of 23");
}

TEST_F(FindBar, CurrentMatchIsTheSelectionAndDrawnHighlighted) {
    lines("sigma", 3);
    // Shows that plain text draws no pixel in the highlight colour, so the pixels counted later
    // can come from the highlight alone.
    EXPECT_EQ(highlight_pixels(output()), 0);
    mw->open_find();
    search("sigma 2");
    EXPECT_EQ(selected(), "sigma 2");
    EXPECT_GT(highlight_pixels(output()), 0);
    key(WXK_ESCAPE);
    EXPECT_EQ(highlight_pixels(output()), 0);
}

TEST_F(FindBar, ClearUnderneathLeavesNothingStale) {
    lines("kappa", 50);
    mw->open_find();
    search("kappa");
    key(WXK_RETURN);
    mw->main_display->clear_scrollback();
    bar().finish();
    // The current match was a place in text that is now gone, so it must be dropped together with
    // the count and the highlight.
    EXPECT_FALSE(bar().has_current());
    EXPECT_EQ(bar().status_text(), "No matches");
    EXPECT_EQ(highlight_pixels(output()), 0);
    lines("kappa", 2);
    bar().finish();
    // New text gives the bar a current match again, the newest, without a key being pressed.
    EXPECT_EQ(bar().status_text(), "2 of 2");
    mw->main_display->set_line_wrap_enable(0);  // a new store under the bar
    bar().finish();
    EXPECT_EQ(bar().status_text(), "2 of 2");
    key(WXK_RETURN);
    EXPECT_EQ(bar().status_text(), "1 of 2");
}

TEST_F(FindBar, AnyBytesInTheFieldAreHarmless) {
    lines("rho", 10);
    mw->open_find();
    // Control bytes, a text far longer than the stored lines, multi-byte UTF-8, and last a plain
    // word that shows the bar still searches properly after the others.
    const std::string inputs[] = {std::string("\x01\x1b[31m\t\r\n", 8), std::string(8000, 'r'),
                                  "\xc3\xa9\xe2\x82\xac", "rho"};
    for (const std::string& text : inputs) {
        search(text);
        // Return must be taken even when there is no match to go to, since key() expects that.
        for (int k = 0; k < 3; k++)
            key(WXK_RETURN);
    }
    EXPECT_EQ(bar().status_text().substr(bar().status_text().find(" of ")), " of 10");
}

TEST_F(FindBar, SearchesThePopupThatHasTheKeyboard) {
    const std::string definition = "inv\nInventory\n40 20\ninventory\nnoscroll nowrap";
    mw->process_tagged_data("window_create", definition.c_str(), int(definition.size()));
    voro_popup_window* popup = mw->popup_manager->find_window("inv");
    ASSERT_NE(popup, nullptr);
    popup->display.write("a lamp\nlamp oil\n");
    voro_ansi_display* target = mw->find_target(&popup->display.textctrl);
    EXPECT_EQ(target, &popup->display);
    // The command line belongs to no popup, so a search from there falls to the main display.
    EXPECT_EQ(mw->find_target(&mw->input_window->line_edit), mw->main_display);
    wxKeyEvent control_f(wxEVT_KEY_DOWN);
    control_f.m_keyCode = 'F';
    control_f.SetControlDown(true);
    // Goes through the popup control's own event handler, so the test covers the path from a key
    // press in the popup to the bar.
    popup->display.textctrl.GetEventHandler()->ProcessEvent(control_f);
    ASSERT_TRUE(bar().is_open());
    EXPECT_EQ(bar().display(), &popup->display);
    search("lamp");
    EXPECT_EQ(bar().status_text(), "2 of 2");
    std::string text;
    // selected() reads the main display, so the popup's control is asked directly.
    popup->display.textctrl.get_selection_text(&text);
    EXPECT_EQ(text, "lamp");
    key(WXK_ESCAPE);
    EXPECT_FALSE(popup->display.textctrl.has_mouse_selection());
    EXPECT_EQ(popup->display.textctrl.find_marks(), nullptr);

    mw->open_find(&popup->display);
    search("lamp");
    mw->popup_manager->clear();  // the popup goes while the bar is open on it
    // Destruction of a window can be put off until wx is idle, so pending events and one idle pass
    // run before the bar is checked.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(bar().is_open()) << "the bar lets go of a display that goes";
    // Finishing must do nothing once the display is gone, and must not bring the bar back.
    bar().finish();
    EXPECT_FALSE(bar().IsShown());
}

TEST_F(FindBar, DisconnectWhileOpenKeepsWorking) {
    connect_now();
    lines("tau", 5);
    mw->open_find();
    search("tau");
    mw->socket_disconnect("Connection closed.");
    bar().finish();
    key(WXK_RETURN);
    // The text shown on disconnecting holds no "tau", so the total stays at 5.
    EXPECT_EQ(bar().status_text().substr(bar().status_text().find(" of ")), " of 5");
    key(WXK_ESCAPE);
    EXPECT_FALSE(bar().is_open());
}

}  // namespace

namespace {

TEST_F(FindBar, SearchesTheChannelTabLastClicked) {
    log_in();
    voro_channel_window& channels = *mw->channel_window;
    // Text that arrives between setting and clearing the divert channel goes to that channel's
    // tab, which is created by it.
    channels.set_divert_channel("gossip");
    const std::string said = "Ann gossips: the ferry is late\n";
    channels.display_socket_data(said.data(), int(said.size()));
    channels.clear_divert_channel();
    mw->resize();
    ASSERT_NE(channels.current, nullptr);
    voro_ansi_display* tab = channels.current->display.get();
    voro_line_edit& line = mw->input_window->line_edit;
    EXPECT_EQ(mw->find_target(&line), mw->main_display) << "nothing clicked yet";
    transfer_focus_main(&tab->textctrl);  // what a click in the tab does
    EXPECT_EQ(last_focus_handed_back(), &tab->textctrl);
    EXPECT_EQ(mw->find_target(&line), tab);
    // The last control to hand its focus back decides the target, so a click in the main display
    // takes it away from the tab again.
    transfer_focus_main(&mw->main_display->textctrl);
    EXPECT_EQ(mw->find_target(&line), mw->main_display);
    transfer_focus_main(&tab->textctrl);
    bar().open(mw->find_target(&line));
    search("ferry");
    EXPECT_EQ(bar().status_text(), "1 of 1");
    std::string text;
    tab->textctrl.get_selection_text(&text);
    EXPECT_EQ(text, "ferry");
}

}  // namespace

namespace {

// Takes the X clipboard: runs with the other clipboard suites, one at a time.
class FindBarClipboard : public FindBar {};

TEST_F(FindBarClipboard, ControlCCopiesTheCurrentMatch) {
    lines("sigma", 3);
    mw->open_find();
    search("sigma 2");
    EXPECT_TRUE(bar().handle_key('C', 1, 0, 0));
    // The clipboard must be open before its data can be read, so the test stops if that fails. The
    // Close() below gives it free for others.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText(), "sigma 2");
}

}  // namespace
