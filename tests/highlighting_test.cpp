// Highlights in the real window: what the rules colour in the stored text
// of the main output, a popup and a channel tab (text cut anywhere, colour
// changes inside a match), that re-wrapping and both logs keep it, the
// commands that edit the rules, the character file with hand-made rules,
// and the notifications with their throttle.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "settings.h"
#include "tvconfig.h"
#include "voro_channel_window.h"
#include "voro_popup_manager.h"
#include "voro_popup_window.h"
#include "window_fixture.h"

namespace {

// The foreground rule() uses when a test gives none, and the colour the loader is expected to fall
// back on when a file's foreground cannot be read.
const uint32_t YELLOW = 0xFFFF40;

// Logs a character in with an empty rule list and collects notifications in `notes` as "title:
// text" instead of showing them. The tests feed text and then read the stored colours or the
// notes.
class Highlighting : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // The login comes before the rules are set, because highlights belong to the logged-in
        // character.
        log_in("Hiro");
        TvConfig::SetHighlights(voro_highlights());
        mw->notification_shown = [this](const wxString& title, const wxString& text) {
            notes.push_back(std::string(title.utf8_str()) + ": " + std::string(text.utf8_str()));
        };
    }
    void TearDown() override {
        // TvConfig outlives the window, so rules, channels and the notification switch are put
        // back here or they would leak into the next test.
        TvConfig::SetHighlights(voro_highlights());
        TvConfig::SetNotifyChannels("");
        TvConfig::SetNotifications(1);
        MainWindowFixture::TearDown();
    }
    // Works on a copy of the current list and stores the whole list back, so successive calls add
    // up in order and the first call gives the highest rule. The ASSERT leaves this helper only;
    // the calling test goes on after a refused rule.
    void rule(const std::string& text, uint32_t fg = YELLOW, int whole_line = 0, int notify = 0,
              int has_bg = 0, uint32_t bg = 0) {
        voro_highlights rules = *TvConfig::GetHighlights();
        voro_highlight_rule r;
        r.text = text;
        r.foreground = fg;
        r.whole_line = whole_line;
        r.notify = notify;
        r.has_background = has_bg;
        r.background = bg;
        ASSERT_GE(rules.add(r), 0);
        TvConfig::SetHighlights(rules);
    }
    static std::string stored(voro_ansi_display* d) {
        // Reads the storage behind the control, not the wrapped lines on screen, so offsets in the
        // result are the byte offsets colour_at() takes.
        const voro_scrollback& s = d->textctrl.storage();
        std::string text(size_t(s.text_size()), '\0');
        s.copy_out(0, s.text_size(), &text[0]);
        return text;
    }
    // The colours of the stored text from where `what` first occurs, one
    // letter per byte: 'H' a highlight, '.' anything else; '+' marks a
    // highlight background.
    static std::string marks(voro_ansi_display* d, const std::string& what) {
        std::string text = stored(d);
        // Takes the first occurrence, so a test that feeds the same text twice must clear the
        // scrollback in between.
        size_t at = text.find(what);
        if (at == std::string::npos)
            return "(missing)";
        std::string out;
        for (size_t i = at; i < at + what.size(); i++) {
            uint64_t end;
            // Asks about one byte at a time, which shows a colour change at any offset. The end of
            // the run is not needed.
            voro_run_colour c = d->textctrl.storage().colour_at(i, i + 1, &end);
            out.push_back(c.highlighted ? (c.has_background() ? '+' : 'H') : '.');
        }
        return out;
    }
    static std::string html_of(voro_ansi_display* d) {
        FILE* f = tmpfile();
        d->render_html_to_file(f);
        std::string text;
        // The display writes to a FILE, so the log goes through a temporary file that disappears
        // when it is closed.
        rewind(f);
        for (int c; (c = fgetc(f)) != EOF;)
            text.push_back(static_cast<char>(c));
        fclose(f);
        return text;
    }
    std::string command(const std::string& line) {
        // Cleared first, so the returned text holds this command's answer and not an earlier one.
        mw->main_display->clear_scrollback();
        mw->handle_async_control_command(line.c_str(), 0);
        return display_text();
    }

    std::vector<std::string> notes;
};

TEST_F(Highlighting, ColoursTheMatchInTheStoredText) {
    // The rows cover a match cut between two feeds, a colour change inside the match, another
    // letter case, an unfinished line and a name split by a real newline. "Gandal" and "f" on
    // separate lines must not be joined into a match.
    struct row {
        std::vector<std::string> pieces;  // fed one after another
        std::string line;                 // the stored line looked at
        std::string expected;
    } rows[] = {
        {{"Gandalf tells you: hi\n"}, "Gandalf tells you: hi", "HHHHHHH.............."},
        {{"Gand", "alf arrives.\n"}, "Gandalf arrives.", "HHHHHHH........."},
        {{"\x1b[1;31mGan\x1b[32mdalf\x1b[0m waves.\n"}, "Gandalf waves.", "HHHHHHH......."},
        {{"\tGANDALF and gandalf\n"}, "GANDALF and gandalf", "HHHHHHH.....HHHHHHH"},
        // No newline yet: the line is not complete, nothing is coloured.
        {{"a Gandalf prompt> "}, "Gandalf prompt", ".............."},
        {{"Gandal\n", "f\n"}, "Gandal", "......"},
    };
    for (const row& r : rows) {
        // Each row starts with no text and one rule, so marks() cannot find a line left by the row
        // before.
        mw->main_display->clear_scrollback();
        TvConfig::SetHighlights(voro_highlights());
        rule("gandalf");
        for (const std::string& piece : r.pieces)
            feed(piece);
        EXPECT_EQ(marks(mw->main_display, r.line), r.expected) << r.line;
    }
}

// A whole-line rule goes under the matches of other rules; where two
// matches overlap, the rule higher in the list shows.
TEST_F(Highlighting, WholeLinesGoUnderMatchesAndTheFirstRuleShows) {
    rule("orc", 0xFF0000, 1);
    rule("tells", 0x00FF00, 0, 0, 1, 0x000080);
    feed("An orc tells you: run\nquiet line\n");
    // "An orc " gives seven H from the whole-line rule, "tells" five + from the second rule with
    // its background, and " you: run" nine H again. The newline itself stays uncoloured.
    EXPECT_EQ(marks(mw->main_display, "An orc tells you: run\n"), "HHHHHHH+++++HHHHHHHHH.");
    EXPECT_EQ(marks(mw->main_display, "quiet line"), "..........");

    mw->main_display->clear_scrollback();
    TvConfig::SetHighlights(voro_highlights());
    // The two matches share "bc". The first rule keeps its whole match, and the second shows only
    // on the "d" that is left, hence "rrrg".
    rule("abc", 0xFF0000);
    rule("bcd", 0x00FF00);
    feed("abcd\n");
    std::string colours;
    for (uint64_t i = 0; i < 4; i++) {
        uint64_t end;
        uint32_t rgb = mw->main_display->textctrl.storage().colour_at(i, i + 1, &end).rgb;
        colours.push_back(rgb == 0xFF0000 ? 'r' : rgb == 0x00FF00 ? 'g' : '?');
    }
    EXPECT_EQ(colours, "rrrg");
}

TEST_F(Highlighting, RewrapAndBothLogsKeepTheColours) {
    rule("dragon", 0xFF8000);
    feed("\x1b[36mA red dragon lands.\x1b[0m\nThen silence.\n");
    // Turning wrapping off and on lays the text out twice, so colours that lived in the wrapped
    // lines alone would be lost.
    mw->main_display->set_line_wrap_enable(0);
    mw->main_display->set_line_wrap_enable(1);
    EXPECT_EQ(marks(mw->main_display, "red dragon lands"), "....HHHHHH......");
    EXPECT_NE(display_text().find("A red dragon lands.\nThen silence.\n"), std::string::npos);
    std::string html = html_of(mw->main_display);
    // The match splits the cyan run in three: the highlight has its own span with an exact colour,
    // and the text behind it goes back to cyan.
    EXPECT_NE(html.find("<span class=\"cyan\">A red </span>"
                        "<span class=\"white\" style=\"color:#ff8000\">dragon</span>"
                        "<span class=\"cyan\"> lands.</span>"),
              std::string::npos)
        << html;
    // Text after the highlighted line starts a node of its own colour.
    feed("more text\n");
    EXPECT_EQ(marks(mw->main_display, "more text"), ".........");
}

TEST_F(Highlighting, PopupsAndChannelTabsAreColouredToo) {
    rule("Kiri");
    // The first line, "inv", is the name by which the divert in the feed and find_window() below
    // both refer to the popup.
    const std::string payload = "inv\nInventory\n40 20\ninventory\n";
    mw->process_tagged_data("window_create", payload.c_str(), int(payload.size()));
    feed(";sdivert;inv;edivert;Kiri's pack\n;tundivert;");
    voro_popup_window* popup = mw->popup_manager->find_window("inv");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(marks(&popup->display, "Kiri's pack"), "HHHH.......");

    feed(";schdiv;ooc;echdiv;Kiri says hi\n;tchudiv;");
    // The test does not create this tab itself; the diverted text has to bring it into being.
    channel_entry* ooc = mw->channel_window->find_channel("ooc");
    ASSERT_NE(ooc, nullptr);
    EXPECT_EQ(marks(ooc->display.get(), "Kiri says hi"), "HHHH........");
}

TEST_F(Highlighting, CommandsEditTheRules) {
    // The rows run in order on one growing list, and `rules` is the count after each command. Row
    // three finds the rule despite the other case, changes its colours and keeps the spelling
    // "Gandalf". "red dragon" without a colour keeps its orange, since "dragon" is not a colour
    // name. Text made of control bytes alone counts as no text.
    struct row {
        const char* line;
        const char* said;
        int rules;
    } rows[] = {
        {"//highlights", "No highlights are set.", 0},
        {"//highlight Gandalf", "Highlighting \"Gandalf\" in yellow.", 1},
        {"//highlight gandalf red/blue", "Highlighting \"Gandalf\" in red on blue.", 1},
        {"//highlight \"red dragon\" orange", "Highlighting \"red dragon\" in orange.", 2},
        {"//highlight red dragon", "Highlighting \"red dragon\" in orange.", 2},
        {"//highlight tells you #00ff00", "Highlighting \"tells you\" in #00ff00.", 3},
        {"//highlight", "Usage: //highlight TEXT [COLOR]", 3},
        {"//highlight \x01\x02", "Usage: //highlight TEXT [COLOR]", 3},
        {"//highlights",
         "Highlights:\n  \"Gandalf\" in red on blue\n  \"red dragon\" in orange\n"
         "  \"tells you\" in #00ff00\n",
         3},
        {"//unhighlight RED DRAGON", "Highlight \"RED DRAGON\" removed.", 2},
        {"//unhighlight nobody", "There is no highlight for \"nobody\".", 2},
    };
    for (const row& r : rows) {
        std::string said = command(r.line);
        EXPECT_NE(said.find(r.said), std::string::npos) << r.line << " said: " << said;
        EXPECT_EQ(TvConfig::GetHighlights()->count(), r.rules) << r.line;
    }
    // The rules reach the character's file at once.
    std::string saved;
    // Read while the character is still logged in, so the commands themselves must have saved the
    // file, not a later logout.
    FILE* f = fopen((std::string(global_config_directory_path) + "/Hiro" + settings::CHARACTER_FILE_SUFFIX).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    for (int c; (c = fgetc(f)) != EOF;)
        saved.push_back(char(c));
    fclose(f);
    EXPECT_NE(saved.find("<text>tells you</text>"), std::string::npos) << saved;
    // A colour given by name is stored as its hex value; this is the "blue" of the second command.
    EXPECT_NE(saved.find("<background>#6080ff</background>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("red dragon"), std::string::npos);
}

TEST_F(Highlighting, CommandsNeedACharacter) {
    mw->logged_in = 0;
    EXPECT_NE(command("//highlight Bob").find("Highlights belong to a character: log in first."),
              std::string::npos);
}

TEST_F(Highlighting, NotifiesInTheBackgroundAtMostOncePerRuleInTenSeconds) {
    rule("Hiro", YELLOW, 0, 1);
    rule("gate", YELLOW, 0, 0);
    // The override decides whether the window counts as being in the background, so the result
    // does not depend on the desktop's focus. The line fed here must not start the ten seconds
    // either, since the next one is expected to notify.
    mw->background_override = 0;
    feed("Ann says: Hiro, here!\n");
    EXPECT_TRUE(notes.empty());  // the player is looking

    mw->background_override = 1;
    feed("Ann says: \x1b[31mHiro\x1b[0m, at the gate!\n");
    feed("Ann says: Hiro? Hiro!\n");  // within ten seconds: not again
    feed("Bob opens the gate.\n");    // a rule without notify
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "Morvane: Ann says: Hiro, at the gate!");

    // Forgets when each rule last notified, which spares the test a real wait.
    mw->last_notified.clear();  // as if ten seconds went by
    TvConfig::SetNotifications(0);
    feed("Ann says: Hiro.\n");
    EXPECT_EQ(notes.size(), 1u);
    TvConfig::SetNotifications(1);
    // This notifies at once, which shows that the line swallowed while notifications were off did
    // not start the throttle.
    feed("Ann says: Hiro..\n");
    EXPECT_EQ(notes.size(), 2u);
}

TEST_F(Highlighting, NotifiesForThePickedChannels) {
    mw->background_override = 1;
    // No rule is set here, so the channel list alone causes the notification. "OOC" matches the
    // channel "ooc" despite its case and the space after the comma, while "auction" is not listed
    // and stays quiet.
    TvConfig::SetNotifyChannels("gossip, OOC");
    feed(";schdiv;ooc;echdiv;Kiri: \x1b[1mhello\x1b[0m all\n;tchudiv;");
    feed(";schdiv;auction;echdiv;Selling a sword\n;tchudiv;");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "Morvane - ooc: Kiri: hello all");
}

// A hand-edited character file: far too many rules, huge and empty texts,
// control bytes and colours that are none. It loads within the caps, the
// player is told once, and the rules that are kept work.
TEST_F(Highlighting, HandMadeRulesLoadWithinTheCaps) {
    std::string file = "<single_config>\n<name>Zed</name>\n<highlight_list>\n";
    // Too long, but kept: the text is cut to TEXT_MAX.
    file += "<highlight><text>" + std::string(8000, 'x') + "</text></highlight>\n";
    // This rule and the next have no text left once control bytes are removed, so both are
    // dropped.
    file += "<highlight><text></text></highlight>\n";
    file += "<highlight><text>\x01\x02</text><foreground>#zzzzzz</foreground></highlight>\n";
    // One rule with several faults: the control byte leaves "Tim", the eight-digit foreground
    // becomes yellow, the named background is accepted and notify 7 is stored as 1.
    file += "<highlight><text>Ti\x07m</text><foreground>#12345678</foreground>"
            "<background>red</background><notify>7</notify></highlight>\n";
    for (int i = 0; i < 10000; i++)
        file += "<highlight><text>rule" + std::to_string(i) + "</text></highlight>\n";
    file += "</highlight_list>\n</single_config>\n";
    std::string path = std::string(global_config_directory_path) + "/Zed" + settings::CHARACTER_FILE_SUFFIX;
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);

    mw->main_display->clear_scrollback();
    log_in("Zed");
    const voro_highlights* rules = TvConfig::GetHighlights();
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->count(), voro_highlights::RULES_MAX);
    EXPECT_EQ(rules->rule(0).text.size(), voro_highlight_rule::TEXT_MAX);
    EXPECT_EQ(rules->rule(1).text, "Tim");
    EXPECT_EQ(rules->rule(1).foreground, YELLOW);  // the colour that was none
    EXPECT_TRUE(rules->rule(1).has_background);
    EXPECT_EQ(rules->rule(1).notify, 1);
    // The two empty texts are dropped, and the long text and "Tim" take two of the RULES_MAX
    // places; the rest go to the numbered rules. Were the limit 100, that would be 2 + 10000 - 98
    // = 9904 dropped, which with the 100 kept makes all 10004.
    int dropped = 2 + 10000 - (voro_highlights::RULES_MAX - 2);
    EXPECT_NE(display_text().find("Highlights: " + std::to_string(dropped) +
                                  " rules of the character file were not kept"),
              std::string::npos)
        << display_text();
    feed("Tim meets rule7.\n");
    // "rule7" is the tenth rule kept, at index 9, and still colours. "Tim" is marked + because it
    // has a background.
    EXPECT_EQ(marks(mw->main_display, "Tim meets rule7"), "+++.......HHHHH");
    log_in("Zed");  // told once only
    // The scrollback has not been cleared since the first login, so a second notice would be found
    // after the first.
    EXPECT_EQ(display_text().find("were not kept", display_text().find("were not kept") + 1),
              std::string::npos);
}

}  // namespace
