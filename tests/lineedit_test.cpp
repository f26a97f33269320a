// The command line: histories, password mode, pushthrough, keypad walking,
// function-key aliases, Control shortcuts, scrolling keys, pasting; and the
// input window that frames it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>

#include "tvconfig.h"
#include "util.h"
#include "voro_lineedit.h"

namespace {

// Stands in for the main window and writes down every call.
class recording_host : public voro_line_edit_host {
public:
    // In order of arrival, so tests can check the sequence as well as the calls themselves.
    std::vector<std::string> calls;
    std::string written;  // everything display_write received
    // By default the player is logged in and both windows follow new text, so no extra calls for
    // catching up appear in a test's record.
    int logged = 1;
    int following = 1;
    int channel_following = 1;
    int mouse_selection = 0;

    void note(const std::string& call) { calls.push_back(call); }

    int logged_in() override { return logged; }
    // The echo flag is part of the note: typed lines are recorded with 1, function-key aliases
    // with 0.
    void handle_async_control_command(const char* line, int echo) override {
        note("command(" + std::string(line) + "," + std::to_string(echo) + ")");
    }
    void handle_async_control_break() override { note("break"); }
    void handle_async_control_abort() override { note("abort"); }
    void handle_async_tty_start() override { note("tty_start"); }
    void handle_async_tty_stop() override { note("tty_stop"); }
    int scrolling_enabled() override { return following; }
    void enable_scrolling() override { note("enable_scrolling"); }
    // The form without an argument is noted without parentheses, which tells a page key apart from
    // the wheel's row count.
    void scroll_up() override { note("scroll_up"); }
    void scroll_down() override { note("scroll_down"); }
    void scroll_up(int rows) override { note("scroll_up(" + std::to_string(rows) + ")"); }
    void scroll_down(int rows) override { note("scroll_down(" + std::to_string(rows) + ")"); }
    int has_mouse_selection() override { return mouse_selection; }
    void clear_mouse_selection() override { note("clear_mouse_selection"); }
    int channel_window_scrolling_enabled() override { return channel_following; }
    void set_channel_window_scrolling(int on) override {
        note("set_channel_window_scrolling(" + std::to_string(on) + ")");
    }
    void clear_channel_window_selection() override { note("clear_channel_window_selection"); }
    void toggle_popup_window(int n) override { note("popup(" + std::to_string(n) + ")"); }
    void toggle_automap_display() override { note("automap"); }
    void zoom_in() override { note("zoom_in"); }
    void zoom_out() override { note("zoom_out"); }
    void incr_chan_window_size() override { note("incr_chan"); }
    void decr_chan_window_size() override { note("decr_chan"); }
    void incr_input_window_size() override { note("incr_input"); }
    void decr_input_window_size() override { note("decr_input"); }
    void display_set_default_colors() override { note("default_colors"); }
    // Text goes to its own string and not into calls, so the record does not show how writes and
    // calls were interleaved.
    void display_write(const char* text) override { written += text; }
};

typedef std::vector<std::string> calls_t;

class LineEdit : public ::testing::Test {
protected:
    void SetUp() override {
        // The editor reads its preferences through the shared TvConfig instance. Pointing that at
        // the test's own object lets tests write fields directly without touching the real
        // configuration.
        saved_config = TvConfig::Instance()->current;
        TvConfig::Instance()->current = &config;
        config.keypad_walking = 1;
        config.cmd_pushthrough = 0;
        config.locking_scrollback_enable = 0;
        frame = new wxFrame(nullptr, wxID_ANY, "line edit test");
        renew();
    }
    // A new editor in set 2 (logged in) and an empty record of calls.
    void renew() {
        // Null on the first call, where delete does nothing. Later calls start with empty
        // histories.
        delete edit;
        edit = new voro_line_edit(frame, wxID_ANY, "test");
        // A field of playing size: GTK wraps long lines at the field's width.
        edit->SetSize(0, 0, 800, 40);
        edit->host = &host;
        edit->swap_history(2);
        // Cleared last, so nothing that the set-up itself reported shows up in a test.
        host.calls.clear();
        host.written.clear();
    }
    void TearDown() override {
        // The frame destroys the editor as its child. It goes first, while the configuration
        // pointer still names the test's object.
        delete frame;
        TvConfig::Instance()->current = saved_config;
    }

    int key(int code, int ctrl = 0, int shift = 0, int alt = 0, int meta = 0) {
        // The result tells whether the editor consumed the key; 0 leaves it to the native control.
        // The release after it matters, because without it a second press of the same key would
        // count as a held key.
        int consumed = edit->handle_key_down(code, ctrl, shift, alt, meta);
        edit->handle_key_up();
        return consumed;
    }
    void send(const char* line) {
        // ChangeValue sends no text event. The cursor is put at the end, where it would stand
        // after typing.
        edit->ChangeValue(wxString::FromUTF8(line));
        edit->SetInsertionPointEnd();
        key(WXK_RETURN);
    }
    std::string value() { return std::string(edit->GetValue().utf8_str()); }
    // The stored commands of a set, newest first.
    calls_t stored(int set) {
        calls_t out;
        // Starts past the two lower slots, which belong to browsing: position 1 holds the line
        // being edited and position 0 is the blank line below it. Unused slots are null.
        for (int i = voro_line_edit::HISTORY_NEWEST; i < voro_line_edit::HISTORY_SLOTS; i++) {
            if (edit->history[set][i])
                out.push_back(std::string(edit->history[set][i]->utf8_str()));
        }
        return out;
    }
    // Returns the record and empties it, so each check sees the calls since the previous one.
    calls_t take_calls() {
        calls_t out = host.calls;
        host.calls.clear();
        return out;
    }

    tvconfig config;
    tvconfig* saved_config = nullptr;
    wxFrame* frame = nullptr;
    voro_line_edit* edit = nullptr;
    recording_host host;
};

// ---------------------------------------------------------------------------
// History

TEST_F(LineEdit, HistoryStoresEachSentLineButConsecutiveDuplicatesOnce) {
    // A line is compared with the newest stored one alone, so look, north, look keeps three
    // entries. The comparison respects case, and empty lines are not stored.
    const struct {
        std::vector<const char*> sent;
        calls_t expected;  // newest first
    } cases[] = {
        {{"look", "look"}, {"look"}},
        {{"look", "north", "look"}, {"look", "north", "look"}},
        {{"a", "b", "b", "a", "a"}, {"a", "b", "a"}},
        {{"", "x", ""}, {"x"}},
        {{"Look", "look"}, {"look", "Look"}},
    };
    for (const auto& c : cases) {
        renew();
        for (const char* line : c.sent)
            send(line);
        EXPECT_EQ(stored(2), c.expected) << c.sent.size() << " lines";
        // Every line goes to the interpreter, stored or not, empty or not.
        EXPECT_EQ(host.calls.size(), c.sent.size());
    }
}

TEST_F(LineEdit, SentLineGoesToInterpreterWithEchoAndFieldIsCleared) {
    send("north");
    EXPECT_EQ(take_calls(), calls_t({"command(north,1)"}));
    EXPECT_EQ(value(), "");
}

TEST_F(LineEdit, OldestOf98CommandsForgottenWhenANewOneIsStored) {
    for (int i = 1; i <= 98; i++)
        send(("c" + std::to_string(i)).c_str());
    calls_t all = stored(2);
    // ASSERT, since front() and back() below need a list that is not empty.
    ASSERT_EQ(all.size(), 98u);
    EXPECT_EQ(all.front(), "c98");
    EXPECT_EQ(all.back(), "c1");

    send("c99");
    all = stored(2);
    ASSERT_EQ(all.size(), 98u);
    EXPECT_EQ(all.front(), "c99");
    EXPECT_EQ(all.back(), "c2");
}

TEST_F(LineEdit, UpStopsAtTheOldestEntryAndDownBelowTheEditedLineClears) {
    // One more than the history holds, so c1 is already gone and c2 is the oldest.
    for (int i = 1; i <= 99; i++)
        send(("c" + std::to_string(i)).c_str());
    for (int i = 0; i < 150; i++)
        key(WXK_UP);
    EXPECT_EQ(value(), "c2");
    // The newest command sits in slot 2, so the 98th and oldest is in slot 99. The surplus presses
    // of the 150 must not move past it.
    EXPECT_EQ(edit->history_position, 99);

    // Drops the 98 commands, so Up has nothing to show in the next part.
    renew();
    edit->ChangeValue("typed");
    edit->SetInsertionPointEnd();
    key(WXK_UP);  // empty history: nothing to show
    EXPECT_EQ(value(), "typed");
    EXPECT_EQ(edit->history_position, 1);
    key(WXK_DOWN);
    EXPECT_EQ(value(), "");
    EXPECT_EQ(edit->history_position, 0);
    edit->ChangeValue("more");
    edit->SetInsertionPointEnd();
    key(WXK_DOWN);  // below slot 0: cleared, position kept
    EXPECT_EQ(value(), "");
    EXPECT_EQ(edit->history_position, 0);
}

TEST_F(LineEdit, EditedLineSurvivesBrowsing) {
    send("x");
    edit->WriteText("abc");
    const struct {
        int key;
        const char* shown;
    } steps[] = {
        {WXK_UP, "x"}, {WXK_DOWN, "abc"}, {WXK_DOWN, ""}, {WXK_UP, "abc"}, {WXK_UP, "x"},
    };
    for (const auto& s : steps) {
        key(s.key);
        EXPECT_EQ(value(), s.shown);
        EXPECT_EQ(edit->GetInsertionPoint(), edit->GetLastPosition());
    }
}

TEST_F(LineEdit, SetsAreIndependentAndSwapKeepsEachPosition) {
    edit->swap_history(1);
    send("a1");
    edit->swap_history(2);
    send("b1");
    send("b2");
    key(WXK_UP);
    key(WXK_UP);
    EXPECT_EQ(value(), "b1");

    edit->swap_history(1);
    // Set 1 was left at its editing position after sending, so the two steps made in set 2 must
    // not show here.
    EXPECT_EQ(edit->history_position, 1);
    key(WXK_UP);
    EXPECT_EQ(value(), "a1");
    key(WXK_UP);
    EXPECT_EQ(value(), "a1");  // the only entry of set 1

    edit->swap_history(2);
    // Two steps up from position 1. Down then goes to slot 2, the newer of the two commands.
    EXPECT_EQ(edit->history_position, 3);
    key(WXK_DOWN);
    EXPECT_EQ(value(), "b2");
    EXPECT_EQ(stored(1), calls_t({"a1"}));
    EXPECT_EQ(stored(2), calls_t({"b2", "b1"}));

    edit->swap_history(7);  // no such set
    EXPECT_EQ(edit->history_set, 2);
}

TEST_F(LineEdit, DisconnectedSetOffersConnect) {
    // Built directly and not with renew(), which would switch to set 2; a new editor starts in set
    // 0. As a local object it is destroyed before the frame.
    voro_line_edit fresh(frame, wxID_ANY, "fresh");
    fresh.host = &host;
    EXPECT_EQ(fresh.history_set, 0);
    fresh.handle_key_down(WXK_UP, 0, 0, 0, 0);
    EXPECT_EQ(std::string(fresh.GetValue().utf8_str()), "connect");
    fresh.swap_history(1);
    fresh.SetValue("");
    // The helper key() works on the other editor, so the release between the two presses is
    // written out.
    fresh.handle_key_up();
    fresh.handle_key_down(WXK_UP, 0, 0, 0, 0);
    EXPECT_EQ(std::string(fresh.GetValue().utf8_str()), "");
}

TEST_F(LineEdit, HistoryDisplayListsNewestAsEntryOne) {
    send("kill rat");
    send("north");
    send("look");
    edit->history_display();
    // The colours are reset through the host, while the listing itself arrives in written.
    EXPECT_EQ(host.calls.back(), "default_colors");
    EXPECT_EQ(host.written,
              "\nRecent Command History:\n 3 - kill rat\n 2 - north\n 1 - look\n");
}

TEST_F(LineEdit, HistoryDisplayShowsAtMostNineteenEntries) {
    for (int i = 1; i <= 25; i++)
        send(("c" + std::to_string(i)).c_str());
    edit->history_display();
    std::string expected = "\nRecent Command History:";
    // Entry 1 is the newest, c25, so entry n is c(26 - n) and the list begins with c7. The width
    // of two in the format pads the single digits.
    for (int n = 19; n >= 1; n--) {
        char line[32];
        snprintf(line, sizeof line, "\n%2d - c%d", n, 26 - n);
        expected += line;
    }
    expected += "\n";
    EXPECT_EQ(host.written, expected);
}

TEST_F(LineEdit, UpAndDownInsideAMultiLineEntryMoveBetweenLines) {
    send("older");
    edit->ChangeValue("ab\ncd\nef");
    // The line ends are at offsets 2 and 5 and the text ends at 8, so 7 lies inside the last line.
    // Up goes to the end of the line before, or to 0 from the first line, and Down goes to the end
    // of the next.
    edit->SetInsertionPoint(7);
    const struct {
        int key;
        long cursor;
    } steps[] = {{WXK_UP, 5}, {WXK_UP, 2}, {WXK_UP, 0}, {WXK_UP, 0},
                 {WXK_DOWN, 2}, {WXK_DOWN, 5}, {WXK_DOWN, 8}};
    for (const auto& s : steps) {
        key(s.key);
        EXPECT_EQ(edit->GetInsertionPoint(), s.cursor);
        EXPECT_EQ(value(), "ab\ncd\nef");
    }
    key(WXK_UP);  // at the end: browsing again
    EXPECT_EQ(value(), "older");
}

// ---------------------------------------------------------------------------
// Password mode and pushthrough

TEST_F(LineEdit, PasswordModeHidesTextAndStoresNothing) {
    send("look");
    // The text is hidden by colour: foreground, background and the style for new text must all be
    // black, since one left in another colour would make it readable.
    edit->disable_echo();
    EXPECT_EQ(edit->GetForegroundColour(), *wxBLACK);
    EXPECT_EQ(edit->GetBackgroundColour(), *wxBLACK);
    EXPECT_EQ(edit->GetDefaultStyle().GetTextColour(), *wxBLACK);

    edit->WriteText("secret");
    key(WXK_RETURN);
    // The line still reaches the interpreter unchanged; password mode affects the display and the
    // history.
    EXPECT_EQ(host.calls.back(), "command(secret,1)");
    EXPECT_EQ(stored(2), calls_t({"look"}));

    edit->enable_echo();
    EXPECT_EQ(edit->GetForegroundColour(), *wxWHITE);
    EXPECT_EQ(edit->GetBackgroundColour(), wxColour(64, 64, 64));
    // Browses in both directions, because the password could linger as a stored command or as the
    // saved edited line.
    for (int i = 0; i < 3; i++) {
        key(WXK_UP);
        EXPECT_NE(value(), "secret");
    }
    for (int i = 0; i < 3; i++) {
        key(WXK_DOWN);
        EXPECT_NE(value(), "secret");
    }
}

TEST_F(LineEdit, PasswordStaysInvisibleAfterSending) {
    edit->disable_echo();
    edit->WriteText("first");
    key(WXK_RETURN);
    EXPECT_EQ(edit->GetForegroundColour(), *wxBLACK);
    EXPECT_EQ(edit->GetDefaultStyle().GetTextColour(), *wxBLACK);
    // Reads the style of a character really present in the field, since the default style alone
    // does not prove how new text is drawn.
    edit->WriteText("retyped");
    wxTextAttr style;
    ASSERT_TRUE(edit->GetStyle(2, style));
    EXPECT_EQ(style.GetTextColour(), *wxBLACK);
}

TEST_F(LineEdit, PasswordNotLeftInFieldByPushthrough) {
    // Pushthrough normally leaves the sent line selected in the field. Password mode has to win
    // over it.
    config.cmd_pushthrough = 1;
    edit->disable_echo();
    edit->WriteText("secret");
    key(WXK_RETURN);
    EXPECT_EQ(value(), "");
}

TEST_F(LineEdit, PasswordNotCopiedIntoHistoryByBrowsing) {
    send("look");
    edit->disable_echo();
    edit->WriteText("secret");
    // Up normally saves the edited line in slot 1, and it must not do so while echo is off.
    // Browsing again after echo is back would bring such a copy to light.
    key(WXK_UP);
    edit->enable_echo();
    edit->Clear();
    key(WXK_UP);
    key(WXK_DOWN);
    key(WXK_DOWN);
    for (int i = 0; i < voro_line_edit::HISTORY_SETS; i++)
        EXPECT_NE(*edit->history[i][1], "secret");
}

TEST_F(LineEdit, PushthroughLeavesSentLineSelected) {
    config.cmd_pushthrough = 1;
    // Two different commands, so the Up at the end has an older one to show.
    send("north");
    send("look");
    EXPECT_EQ(value(), "look");
    // Start values that no selection has, so the check cannot pass by accident if nothing is
    // written to them.
    long from = -1, to = -1;
    edit->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 4);

    // Typing replaces the selected line.
    edit->WriteText("x");
    EXPECT_EQ(value(), "x");

    // Return sends the selected line again; Up shows the command before it.
    send("look");
    edit->SelectAll();
    key(WXK_RETURN);
    EXPECT_EQ(host.calls.back(), "command(look,1)");
    // The field already shows the newest command, so Up skips it. Sending look twice in a row
    // stored it once, hence north comes next.
    key(WXK_UP);
    EXPECT_EQ(value(), "north");
}

TEST_F(LineEdit, PushthroughOnlyWhileLoggedIn) {
    config.cmd_pushthrough = 1;
    host.logged = 0;
    send("look");
    EXPECT_EQ(value(), "");
}

TEST_F(LineEdit, HomeAndLeftDropThePushthroughSelection) {
    config.cmd_pushthrough = 1;
    // In each case the key is consumed, the line stays, and the cursor lands at the start.
    for (int k : {WXK_HOME, WXK_LEFT, WXK_NUMPAD_HOME}) {
        send("look");
        EXPECT_EQ(key(k), 1);
        EXPECT_TRUE(edit->is_selection_empty());
        EXPECT_EQ(edit->GetInsertionPoint(), 0);
        EXPECT_EQ(value(), "look");
    }
    // Without pushthrough, Left is the native control's.
    config.cmd_pushthrough = 0;
    edit->SelectAll();
    EXPECT_EQ(key(WXK_LEFT), 0);
}

// Words, not one long word: GTK takes seconds to wrap an unbreakable line.
std::string words(int length) {
    std::string text;
    // Adds five characters at a time and cuts the surplus, so words(7) is "kill ki". A shorter
    // result is a prefix of a longer one, which the cutting tests rely on.
    while (static_cast<int>(text.size()) < length)
        text += "kill ";
    return text.substr(0, length);
}

TEST_F(LineEdit, LongLineIsCutTo4999Characters) {
    edit->ChangeValue(words(6000));
    key(WXK_RETURN);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0], "command(" + words(4999) + ",1)");
    // The history keeps the shortened line too, so recalling it sends the same text again.
    EXPECT_EQ(stored(2), calls_t({words(4999)}));
}

TEST_F(LineEdit, LongLineCutCountsOneBytePerCharacter) {
    // The e acute is the 4999th character and its one byte is kept; the
    // 5000th character is cut.
    edit->ChangeValue(wxString::FromUTF8((words(4998) + "\xC3\xA9z").c_str()));
    key(WXK_RETURN);
    ASSERT_EQ(host.calls.size(), 1u);
    // 4998 letters and the accented one make 4999. In UTF-8 that would be 5000 bytes, so the cut
    // must be counted after the conversion to one byte per character.
    EXPECT_EQ(host.calls[0], "command(" + words(4998) + "\xE9,1)");
}

// The literal sent is split before the 5 because a hex escape takes in all hex digits that follow,
// and 5 is one.
TEST_F(LineEdit, TypedLineGoesToTheServerInIso88591) {
    // Accented letters are one byte each, as the server and the files
    // have them; a character outside the set goes out as '?'. The history
    // keeps the line as it was sent.
    send("say Caf\xC3\xA9 \xE2\x82\xAC" "5 na\xC3\xAFve \xE6\x97\xA5");
    EXPECT_EQ(host.calls, calls_t({"command(say Caf\xE9 ?5 na\xEFve ?,1)"}));
    // stored() reads UTF-8, so the same line shows two bytes for each accented letter here but one
    // in the calls and the written text.
    EXPECT_EQ(stored(2), calls_t({"say Caf\xC3\xA9 ?5 na\xC3\xAFve ?"}));
    edit->history_display();
    EXPECT_EQ(host.written, "\nRecent Command History:\n 1 - say Caf\xE9 ?5 na\xEFve ?\n");
    host.calls.clear();
    key(WXK_UP);
    // The replaced characters are gone for good: the recalled line already holds the question
    // marks, and sending it again changes nothing more.
    key(WXK_RETURN);
    EXPECT_EQ(host.calls, calls_t({"command(say Caf\xE9 ?5 na\xEFve ?,1)"}))
        << "sent again from the history";
}

// ---------------------------------------------------------------------------
// Keypad walking and function keys

TEST_F(LineEdit, KeypadKeysWalk) {
    // Enter shares "down" with the minus key, and the middle key looks around in place of walking.
    const struct {
        int key;
        const char* command;
    } cases[] = {
        {WXK_NUMPAD1, "southwest"}, {WXK_NUMPAD2, "south"},       {WXK_NUMPAD3, "southeast"},
        {WXK_NUMPAD4, "west"},      {WXK_NUMPAD5, "scan -tv"},    {WXK_NUMPAD6, "east"},
        {WXK_NUMPAD7, "northwest"}, {WXK_NUMPAD8, "north"},       {WXK_NUMPAD9, "northeast"},
        {WXK_NUMPAD_ADD, "up"},     {WXK_NUMPAD_SUBTRACT, "down"}, {WXK_NUMPAD_ENTER, "down"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(key(c.key), 1) << c.command;
        EXPECT_EQ(take_calls(), calls_t({"command(" + std::string(c.command) + ",1)"}));
        // With Shift or Control it is no walking key.
        if (c.key == WXK_NUMPAD_ENTER)
            continue;
        EXPECT_EQ(key(c.key, 0, 1), 0) << c.command;
        EXPECT_TRUE(take_calls().empty());
    }
    // Keypad Enter with Shift is an Enter again.
    EXPECT_EQ(key(WXK_NUMPAD_ENTER, 0, 1), 1);
    // The field is empty, and an empty line is still sent.
    EXPECT_EQ(take_calls(), calls_t({"command(,1)"}));
    // Keypad 0 has no direction, and the 8 of the main keyboard has a different key code, so both
    // are left for the field.
    EXPECT_EQ(key(WXK_NUMPAD0), 0);
    EXPECT_EQ(key('8'), 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(LineEdit, KeypadWalkingOffLeavesKeysToTheField) {
    config.keypad_walking = 0;
    EXPECT_EQ(key(WXK_NUMPAD8), 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(LineEdit, KeypadWalkFollowsScrolledBackOutputFirst) {
    host.following = 0;
    key(WXK_NUMPAD2);
    // The output is brought back to the end first, so the reply to the step is visible.
    EXPECT_EQ(take_calls(), calls_t({"tty_start", "command(south,1)"}));
}

TEST_F(LineEdit, HeldKeypadKeyWalksOnce) {
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(edit->handle_key_down(WXK_NUMPAD8, 0, 0, 0, 0), 1);
    // Repeats were consumed too, which keeps digits out of the field. The release ends the hold,
    // so the next press walks again.
    edit->handle_key_up();
    EXPECT_EQ(take_calls(), calls_t({"command(north,1)"}));
    edit->handle_key_down(WXK_NUMPAD8, 0, 0, 0, 0);
    EXPECT_EQ(take_calls(), calls_t({"command(north,1)"}));
}

TEST_F(LineEdit, KeypadRolloverWalksBothKeys) {
    // The second key goes down before the first comes up.
    edit->handle_key_down(WXK_NUMPAD8, 0, 0, 0, 0);
    // The editor remembers the last key that went down. A different code is a new press even
    // without a release, while the line after it repeats this one.
    edit->handle_key_down(WXK_NUMPAD6, 0, 0, 0, 0);
    edit->handle_key_down(WXK_NUMPAD6, 0, 0, 0, 0);
    EXPECT_EQ(take_calls(), calls_t({"command(north,1)", "command(east,1)"}));
}

TEST_F(LineEdit, FunctionKeysSendAliases) {
    const struct {
        int ctrl, shift, alt, meta;
        // Control or Meta decides before Shift and gives "c" in any combination with it. Alt alone
        // or with Shift is left alone, but Alt with Control still sends the alias.
        const char* prefix;  // null: not handled
    } modifiers[] = {
        {0, 0, 0, 0, ""},  {0, 1, 0, 0, "s"}, {1, 0, 0, 0, "c"},   {0, 0, 0, 1, "c"},
        {1, 1, 0, 0, "c"}, {1, 0, 1, 0, "c"}, {0, 0, 1, 0, nullptr}, {0, 1, 1, 0, nullptr},
    };
    for (const auto& m : modifiers) {
        for (int f = 1; f <= 12; f++) {
            // The codes for F1 to F12 are consecutive in wxWidgets.
            const int code = WXK_F1 + f - 1;
            // Key-down must let function keys pass, because the alias is sent from the character
            // event. Handling them in both places would send it twice.
            EXPECT_EQ(edit->handle_key_down(code, m.ctrl, m.shift, m.alt, m.meta), 0);
            edit->handle_key_up();
            const int handled = edit->handle_char(code, m.ctrl, m.shift, m.alt, m.meta);
            char alias[16];
            // Shift and F5 make "sf05". A null prefix is replaced by an empty text before
            // formatting, as %s must not be given null.
            snprintf(alias, sizeof alias, "%sf%02d", m.prefix ? m.prefix : "", f);
            if (m.prefix) {
                EXPECT_EQ(handled, 1) << alias;
                EXPECT_EQ(take_calls(),
                          calls_t({"command(" + std::string(alias) + ",0)", "enable_scrolling"}));
            } else {
                EXPECT_EQ(handled, 0) << "alt " << f;
                EXPECT_TRUE(take_calls().empty());
            }
        }
    }
}

TEST_F(LineEdit, FunctionKeysNeedTheLogin) {
    host.logged = 0;
    // With a login this key would send "sf05".
    EXPECT_EQ(edit->handle_char(WXK_F5, 0, 1, 0, 0), 0);
    EXPECT_TRUE(host.calls.empty());
}

// ---------------------------------------------------------------------------
// Control shortcuts

TEST_F(LineEdit, ControlKeysCallTheirMainWindowOperation) {
    const struct {
        int key;
        int shift;
        // Such a key is still consumed, so it does not fall through to the native control.
        const char* call;  // "" for a key that does nothing
    } cases[] = {
        {'+', 0, "zoom_in"},       {'=', 0, "zoom_in"},       {WXK_NUMPAD_ADD, 0, "zoom_in"},
        {'+', 1, "incr_chan"},     {'=', 1, "incr_chan"},     {WXK_NUMPAD_ADD, 1, "incr_chan"},
        {'-', 0, "zoom_out"},      {'_', 0, "zoom_out"},      {WXK_NUMPAD_SUBTRACT, 0, "zoom_out"},
        {'-', 1, "decr_chan"},     {'_', 1, "decr_chan"},     {WXK_NUMPAD_SUBTRACT, 1, "decr_chan"},
        {'0', 0, "popup(10)"},     {'0', 1, ""},              {'1', 0, "popup(1)"},
        {'1', 1, "automap"},       {'2', 0, "popup(2)"},      {'3', 0, "popup(3)"},
        {'4', 0, "popup(4)"},      {'5', 0, "popup(5)"},      {'6', 0, "popup(6)"},
        {'6', 1, ""},              {'7', 0, "popup(7)"},      {'8', 0, "popup(8)"},
        {'9', 0, "popup(9)"},      {'M', 0, "automap"},       {'M', 1, "automap"},
        {'S', 0, "tty_stop"},      {'S', 1, "tty_stop"},      {'Z', 0, "tty_stop"},
        {'Z', 1, "tty_stop"},      {'[', 0, ""},              {'[', 1, "decr_input"},
        {']', 0, ""},              {']', 1, "incr_input"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(key(c.key, 1, c.shift), 1) << c.key << " shift " << c.shift;
        calls_t expected;
        // An empty text in the table means that no call is expected, so the expected list stays
        // empty.
        if (c.call[0])
            expected.push_back(c.call);
        EXPECT_EQ(take_calls(), expected) << c.key << " shift " << c.shift;
    }
}

TEST_F(LineEdit, ControlKeysToggleDisplayPreferences) {
    const struct {
        int key;
        int shift;
        // A pointer to the preference the key must flip, so a single loop covers different fields
        // of the configuration.
        int tvconfig::*field;
    } cases[] = {
        {'2', 1, &tvconfig::group_status_display}, {'3', 1, &tvconfig::hpbar_enable},
        {'4', 1, &tvconfig::enemy_hpbar_enable},   {'5', 1, &tvconfig::exp_display},
        {'7', 1, &tvconfig::fkey_button_display},  {'8', 1, &tvconfig::popup_display},
        {'9', 1, &tvconfig::mw_scrollbar_enable},  {'P', 0, &tvconfig::hpbar_enable},
        {'P', 1, &tvconfig::hpbar_enable},
    };
    for (const auto& c : cases) {
        config.*c.field = 1;
        EXPECT_EQ(key(c.key, 1, c.shift), 1);
        EXPECT_EQ(config.*c.field, 0) << c.key << " shift " << c.shift;
        // The second press must bring the 1 back, which shows a toggle and not a plain switching
        // off.
        key(c.key, 1, c.shift);
        EXPECT_EQ(config.*c.field, 1) << c.key << " shift " << c.shift;
        EXPECT_TRUE(take_calls().empty());
    }
    // Horizontal group display (2) counts as on.
    config.group_status_display = 2;
    key('2', 1, 1);
    // On or off is decided by zero or non-zero, so 2 goes to 0 and not to 1.
    EXPECT_EQ(config.group_status_display, 0);
}

TEST_F(LineEdit, ControlKeysThatClearTheField) {
    const struct {
        int key;
        int mouse_selection;
        // Control C depends on the mouse selection in the output: with one it drops the selection,
        // without one it sends a break. The typed text goes in either case.
        calls_t calls;
    } cases[] = {
        {'D', 0, {"break"}},
        {'K', 0, {}},
        {'\\', 0, {"abort"}},
        {'C', 0, {"break"}},
        {'C', 1, {"clear_mouse_selection"}},
    };
    for (const auto& c : cases) {
        for (int shift : {0, 1}) {
            host.mouse_selection = c.mouse_selection;
            edit->ChangeValue("half typed");
            edit->SetInsertionPointEnd();
            EXPECT_EQ(key(c.key, 1, shift), 1);
            EXPECT_EQ(value(), "") << c.key;
            EXPECT_EQ(take_calls(), c.calls) << c.key << " shift " << shift;
        }
    }
}

TEST_F(LineEdit, ControlCCopiesSelectedTextAndKeepsTheCursor) {
    edit->ChangeValue("get sword");
    // Selects "sword". Selected text in the field comes first: Control C copies it, sends no break
    // and leaves the line in place.
    edit->SetSelection(4, 9);
    // Read after selecting, since the selection itself moves the cursor.
    const long cursor = edit->GetInsertionPoint();
    EXPECT_EQ(key('C', 1), 1);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(value(), "get sword");
    EXPECT_TRUE(edit->is_selection_empty());
    EXPECT_EQ(edit->GetInsertionPoint(), cursor);
    // The clipboard has to be open for reading, and it is closed again before the text is checked.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText(), "sword");
}

TEST_F(LineEdit, ControlQFollowsOutputThenChannel) {
    const struct {
        int following, channel_following;
        calls_t calls;
    } cases[] = {
        {0, 0, {"tty_start"}},
        {1, 0, {"set_channel_window_scrolling(1)"}},
        {1, 1, {}},
    };
    for (const auto& c : cases) {
        host.following = c.following;
        host.channel_following = c.channel_following;
        EXPECT_EQ(key('Q', 1), 1);
        EXPECT_EQ(take_calls(), c.calls);
    }
}

TEST_F(LineEdit, HeldControlShortcutActsOncePerPress) {
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(edit->handle_key_down('1', 1, 0, 0, 0), 1);
    EXPECT_EQ(take_calls(), calls_t({"popup(1)"}));
    edit->handle_key_up();
    edit->handle_key_down('1', 1, 0, 0, 0);
    // Control 2 acts although 1 was not released, as a different key starts a new press.
    edit->handle_key_down('2', 1, 0, 0, 0);
    edit->handle_key_down('2', 1, 0, 0, 0);
    EXPECT_EQ(take_calls(), calls_t({"popup(1)", "popup(2)"}));
    // A held Control key that is not a shortcut is swallowed too.
    edit->handle_key_up();
    // The first press goes to the native control, the held repeat does not.
    EXPECT_EQ(edit->handle_key_down('A', 1, 0, 0, 0), 0);
    EXPECT_EQ(edit->handle_key_down('A', 1, 0, 0, 0), 1);
}

TEST_F(LineEdit, ControlKeyAfterPlainPressOfSameKeyIsNotARepeat) {
    // The modifier is part of what makes a repeat: the same key code first without and then with
    // Control is two separate presses.
    edit->handle_key_down('1', 0, 0, 0, 0);
    EXPECT_EQ(edit->handle_key_down('1', 1, 0, 0, 0), 1);
    EXPECT_EQ(take_calls(), calls_t({"popup(1)"}));
}

// ---------------------------------------------------------------------------
// Scrolling, Escape, Return and ordinary keys

TEST_F(LineEdit, ScrollingKeys) {
    const struct {
        int key, ctrl;
        // Scrolling back stops the output first, so new text cannot pull the view down again. A
        // plain Page Down does not ask for that stop.
        calls_t calls;
    } cases[] = {
        {WXK_PAGEUP, 0, {"tty_stop", "scroll_up"}},
        {WXK_PAGEUP, 1, {"tty_stop", "scroll_up"}},
        {WXK_UP, 1, {"tty_stop", "scroll_up"}},
        {WXK_PAGEDOWN, 0, {"scroll_down"}},
        {WXK_DOWN, 1, {"tty_stop", "scroll_down"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(key(c.key, c.ctrl), 1);
        EXPECT_EQ(take_calls(), c.calls) << c.key << " ctrl " << c.ctrl;
    }
}

TEST_F(LineEdit, EscapeKey) {
    const struct {
        int following, channel_following;
        const char* field_after;
        // Escape works in stages like Control Q. The typed text and the selections are cleared
        // when both windows already follow, so a player catching up does not lose the line.
        calls_t calls;
    } cases[] = {
        {0, 1, "typed", {"tty_start"}},
        {1, 1, "", {"clear_mouse_selection", "clear_channel_window_selection"}},
        {1, 0, "typed", {"set_channel_window_scrolling(1)"}},
    };
    for (const auto& c : cases) {
        host.following = c.following;
        host.channel_following = c.channel_following;
        edit->ChangeValue("typed");
        EXPECT_EQ(key(WXK_ESCAPE), 1);
        EXPECT_EQ(value(), c.field_after);
        EXPECT_EQ(take_calls(), c.calls);
    }
}

TEST_F(LineEdit, ReturnFollowsScrolledBackOutputBeforeSending) {
    host.following = 0;
    send("look");
    EXPECT_EQ(take_calls(), calls_t({"tty_start", "command(look,1)"}));
}

TEST_F(LineEdit, TypingFollowsScrolledBackOutputUnlessLocked) {
    host.following = 0;
    // The result 0 lets the character still reach the field; catching up is a side effect of
    // typing.
    EXPECT_EQ(edit->handle_char('a', 0, 0, 0, 0), 0);
    EXPECT_EQ(take_calls(), calls_t({"tty_start"}));
    config.locking_scrollback_enable = 1;
    EXPECT_EQ(edit->handle_char('a', 0, 0, 0, 0), 0);
    EXPECT_TRUE(take_calls().empty());
}

TEST_F(LineEdit, EndAndHomeMoveTheCursor) {
    edit->ChangeValue("say hello");
    edit->SetInsertionPoint(3);
    EXPECT_EQ(key(WXK_END), 1);
    EXPECT_EQ(edit->GetInsertionPoint(), 9);
    EXPECT_EQ(key(WXK_HOME), 1);
    EXPECT_EQ(edit->GetInsertionPoint(), 0);
    EXPECT_EQ(key(WXK_NUMPAD_END), 1);
    EXPECT_EQ(edit->GetInsertionPoint(), 9);
}

TEST_F(LineEdit, MouseWheelScrollsThreeRows) {
    const struct {
        int rotation;
        wxMouseWheelAxis axis;
        calls_t calls;
    } cases[] = {
        {120, wxMOUSE_WHEEL_VERTICAL, {"scroll_up(3)"}},
        {-120, wxMOUSE_WHEEL_VERTICAL, {"scroll_down(3)"}},
        {0, wxMOUSE_WHEEL_VERTICAL, {}},
        {120, wxMOUSE_WHEEL_HORIZONTAL, {}},
    };
    for (const auto& c : cases) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        // The event's public fields are filled by hand. The sign of the rotation gives the
        // direction, and the horizontal axis is ignored.
        event.m_wheelRotation = c.rotation;
        event.m_wheelAxis = c.axis;
        edit->mouseWheelEvent(event);
        EXPECT_EQ(take_calls(), c.calls) << c.rotation;
    }
}

// ---------------------------------------------------------------------------
// Pasting

// Runs the toolkit's pending work (GTK pastes arrive asynchronously).
void run_pending_events() {
    // A fixed number of rounds, so a paste that does not arrive ends in a failed check and not in
    // an endless wait.
    for (int i = 0; i < 50; i++) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// Returns 1 or 0, and -1 when the clipboard cannot be opened. A check for either answer then fails
// instead of mistaking a busy clipboard for a missing format.
int clipboard_offers(const wxDataFormat& format) {
    if (!wxTheClipboard->Open())
        return -1;
    int offered = wxTheClipboard->IsSupported(format) ? 1 : 0;
    wxTheClipboard->Close();
    return offered;
}

TEST_F(LineEdit, PastesDropTheFormattingFirst) {
    // Ctrl+V through the shortcut table, and the toolkit's own paste.
    for (int through_table : {1, 0}) {
        edit->Clear();
        ASSERT_TRUE(wxTheClipboard->Open());
        wxDataObjectComposite* styled = new wxDataObjectComposite;
        styled->Add(new wxHTMLDataObject("<b>kill</b> rat"));
        // The explicit length of 13 covers 8 letters, the null and 4 more; without it the string
        // would end at the null. The pasted text must stop there.
        styled->Add(new wxTextDataObject(wxString("kill rat\0junk", 13)));
        // The clipboard owns the composite from here on, and the composite owns the two objects
        // added to it, so none of them is deleted here.
        wxTheClipboard->SetData(styled);
        wxTheClipboard->Close();
        // Makes sure the formatted version was really on offer, as the later check for its absence
        // would otherwise prove nothing.
        ASSERT_EQ(clipboard_offers(wxDF_HTML), 1);

        if (through_table)
            EXPECT_EQ(key('V', 1), 1);
        else
            edit->Paste();
        run_pending_events();
        EXPECT_EQ(value(), "kill rat") << through_table;
        // The clipboard itself was rewritten: the plain text remains on offer and the formatted
        // version is gone.
        EXPECT_EQ(clipboard_offers(wxDF_HTML), 0) << through_table;
        EXPECT_EQ(clipboard_offers(wxDF_UNICODETEXT), 1) << through_table;
    }
}

// ---------------------------------------------------------------------------
// The input window

class InputWindow : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "input window test");
        window = new voro_input_window(frame, 77, "Tovic");
    }
    // The input window is a child of the frame and goes with it. Its line_edit is a member and not
    // a separate allocation.
    void TearDown() override { delete frame; }

    // The mask drops the top byte, so colours compare equal whatever alpha the canvas holds.
    uint32_t pixel(int x, int y) { return window->canvas->row(y)[x] & 0xFFFFFF; }

    wxFrame* frame = nullptr;
    voro_input_window* window = nullptr;
};

TEST_F(InputWindow, FieldIsNamedAfterTheTitle) {
    EXPECT_EQ(window->line_edit.GetName(), "Tovic input window");
    EXPECT_EQ(window->line_edit.GetId(), 77);
    EXPECT_EQ(window->line_edit.GetParent(), window);
}

TEST_F(InputWindow, FieldSitsInsideTheBorder) {
    const struct {
        int w, h;
        int fw, fh;
    } cases[] = {{300, 40, 296, 38}, {5, 3, 1, 1}, {0, 0, 1, 1}};
    for (const auto& c : cases) {
        window->SetSize(0, 0, c.w, c.h);
        EXPECT_EQ(window->line_edit.GetPosition(), wxPoint(2, 1));
        EXPECT_EQ(window->line_edit.GetSize(), wxSize(c.fw, c.fh)) << c.w << "x" << c.h;
    }
}

TEST_F(InputWindow, BorderAndFlash) {
    window->SetSize(0, 0, 40, 20);
    const uint32_t white = 0xFFFFFF, black = 0, grey = voro_GREY.pixel_rgb();
    const struct {
        int flash_count;
        // The field starts at x = 2, so two columns of border lie to its left and both are
        // checked. At rest the inner one is grey; during a flash both are white for an odd count
        // and black for an even one.
        uint32_t outer, inner_left;
    } cases[] = {{0, white, grey}, {3, white, white}, {2, black, black}};
    for (const auto& c : cases) {
        window->flash_count = c.flash_count;
        // Painted straight into the window's own canvas, so no paint event has to arrive before
        // the pixels are read.
        window->repaint_dc(*window->canvas);
        EXPECT_EQ(pixel(0, 10), c.outer) << c.flash_count;
        EXPECT_EQ(pixel(1, 10), c.inner_left) << c.flash_count;
        EXPECT_EQ(pixel(20, 0), c.outer) << c.flash_count;
        EXPECT_EQ(pixel(20, 19), c.outer) << c.flash_count;
        EXPECT_EQ(pixel(39, 10), c.outer) << c.flash_count;
        EXPECT_EQ(pixel(20, 10), black) << c.flash_count;
    }
}

TEST_F(InputWindow, DemoFlashEndsAfterSixteenSteps) {
    window->SetSize(0, 0, 40, 20);
    window->start_newbie_demo_mode_flashing();
    EXPECT_EQ(window->flash_count, 16);
    int ticks = 0;
    // The limit ends the loop if the animation does not stop by itself; the tick count below then
    // fails.
    while (window->is_animating() && ticks < 1000) {
        voro_embedded_window::animation_update(20);
        ticks++;
    }
    // 16 steps in 160 updates make ten updates of 20 for each step.
    EXPECT_EQ(ticks, 160);
    EXPECT_EQ(window->flash_count, 0);
}

}  // namespace
