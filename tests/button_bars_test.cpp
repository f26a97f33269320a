// The three button bars: function keys (definitions, two-line captions,
// looks, clicks, layout), hint buttons (definitions, blocks, connection
// buttons) and the direction keypad (captions, exits, layout).
#include <cstring>
#include <memory>
#include <string>

#include "button_test_support.h"
#include "voro_direction_buttons.h"
#include "voro_fkey_manager.h"
#include "voro_font.h"
#include "voro_hint_buttons.h"

namespace {

// ---------------------------------------------------------------------------
// Definitions from the wire

TEST(ButtonDefinitions, FunctionKeyTags) {
    // Longer than a Buffer holds, so the row that uses it expects the text cut to Buffer::CAPACITY
    // - 1 characters while the tag is still accepted.
    std::string huge(9000, 'a');
    struct row {
        const char* tag;
        const char* payload;
        int accepted;
        int number;
        // What the parser should keep: leading newlines are skipped and the text ends at the next
        // newline, so "\n\n\nLook\nsecond line" gives "Look". A payload that is null, empty or all
        // newlines is still accepted, with empty text; that is how a key gets cleared.
        std::string text;
    } rows[] = {
        {"bf3", "Look around", 1, 3, "Look around"},
        {"bf3", "", 1, 3, ""},
        {"bf3", nullptr, 1, 3, ""},
        {"bf1", "\n\n\nLook\nsecond line", 1, 1, "Look"},
        {"bf8", "\n\n", 1, 8, ""},
        {"bf8", huge.c_str(), 1, 8, std::string(Buffer::CAPACITY - 1, 'a')},
        {"bf9", "x", 0, 0, ""},
        {"bf0", "x", 0, 0, ""},
        {"bf-1", "x", 0, 0, ""},
        {"bf99999999999999999999", "x", 0, 0, ""},
        {"bf", "x", 0, 0, ""},
        {"b", "x", 0, 0, ""},
        {"", "x", 0, 0, ""},
        {nullptr, "x", 0, 0, ""},
    };
    // A fresh definition for every row, so a rejected tag has to leave number 0 and empty text,
    // with nothing carried over from the row before.
    for (const row& r : rows) {
        fkey_definition d;
        SCOPED_TRACE(r.tag ? r.tag : "(null)");
        EXPECT_EQ(parse_fkey_definition(r.tag, r.payload, d), r.accepted);
        EXPECT_EQ(d.number, r.number);
        EXPECT_EQ(std::string(d.text.c_str()), r.text);
    }
}

// The first newline splits caption from command, and later newlines stay in the command: "Say
// hi\nsay hi\nthere" sends "say hi\nthere". Unlike function keys, a leading newline is not
// skipped; it means an empty caption, as in "\nlook". Without text after the first newline there
// is no command, yet the tag is still accepted, because such a definition empties the button.
TEST(ButtonDefinitions, HintButtonTags) {
    std::string huge(9000, 'c');
    struct row {
        const char* tag;
        const char* payload;
        int accepted;
        int number;
        std::string caption;
        const char* command;  // null: the button becomes empty
    } rows[] = {
        {"b1", "Look\nlook", 1, 1, "Look", "look"},
        {"b12", "Say hi\nsay hi\nthere", 1, 12, "Say hi", "say hi\nthere"},
        {"b4", "Look", 1, 4, "", nullptr},
        {"b4", "Look\n", 1, 4, "Look", nullptr},
        {"b4", "\nlook", 1, 4, "", "look"},
        {"b4", nullptr, 1, 4, "", nullptr},
        {"b3t4", "Look\nlook", 0, 0, "", nullptr},
        {"b3t", "Look\nlook", 0, 0, "", nullptr},
        {"b13", "Look\nlook", 0, 0, "", nullptr},
        {"b0", "Look\nlook", 0, 0, "", nullptr},
        {"b99999", "Look\nlook", 0, 0, "", nullptr},
        {"b-3", "Look\nlook", 0, 0, "", nullptr},
        {"b", "Look\nlook", 0, 0, "", nullptr},
        {nullptr, "Look\nlook", 0, 0, "", nullptr},
    };
    for (const row& r : rows) {
        hint_definition d;
        SCOPED_TRACE(r.tag ? r.tag : "(null)");
        EXPECT_EQ(parse_hint_definition(r.tag, r.payload, d), r.accepted);
        EXPECT_EQ(d.number, r.number);
        // The caption is compared only in rows that expect a command. A null command already marks
        // the button as empty, or the tag as rejected, so there only the command and the number
        // count.
        if (r.command) {
            EXPECT_EQ(std::string(d.caption.c_str()), r.caption);
            ASSERT_NE(d.command, nullptr);
            EXPECT_STREQ(d.command, r.command);
        } else {
            EXPECT_EQ(d.command, nullptr);
        }
    }
    // With a caption of 9000 characters the caption is cut to the buffer, but the command must
    // still be found behind the newline in the full payload, not in the cut copy.
    hint_definition d;
    std::string long_caption = huge + "\nlook";
    ASSERT_EQ(parse_hint_definition("b2", long_caption.c_str(), d), 1);
    EXPECT_EQ(d.caption.length(), Buffer::CAPACITY - 1);
    EXPECT_STREQ(d.command, "look");
}

// ---------------------------------------------------------------------------
// Function keys

class FkeyButton : public ButtonFixture {
protected:
    // A key exactly `chars` characters of the caption font wide.
    voro_fkey_button* key(int chars, int number = 5) {
        // The width of 'a' serves as the unit for all text in these tests, so the expected line
        // breaks can be counted in characters. The 2 extra pixels are not enough for another
        // character.
        int cw = global_button_large_font->glyph('a')->GetWidth();
        // The frame is the key's parent and destroys it in TearDown, so tests need not delete the
        // keys they make here.
        auto* b = new voro_fkey_button(frame, number);
        b->SetSize(0, 0, chars * cw + 2, 41);
        return b;
    }
};

TEST_F(FkeyButton, TwoLineCaptions) {
    struct row {
        const char* text;
        const char* line1;
        const char* line2;
    } rows[] = {
        {"look", "look", ""},
        {"0123456789", "0123456789", ""},
        // Breaks before the word that does not fit; a cut second line ends
        // at a space rather than in a fragment.
        {"cast fireball now", "cast", "fireball"},
        {"attack the orc", "attack the", "orc"},
        // A first word wider than the key is cut; line 2 takes the second word.
        {"supercalifragilistic word", "supercalif", "word"},
        {"supercalifragilistic", "supercalif", ""},
        // Tabs and newlines show as spaces (and take no width).
        {"go\tnorth\nnow", "go north now", ""},
        {"go\tnorth\nnow!", "go north", "now!"},
        {"  padded", "  padded", ""},
        {"", "", ""},
        {nullptr, "", ""},
    };
    // One key takes all the rows in turn, so every setup must replace both lines. The empty and
    // null rows at the end would otherwise still show the caption before them.
    auto* b = key(10);
    for (const row& r : rows) {
        b->setup(r.text, 1, 1);
        EXPECT_STREQ(b->line1.c_str(), r.line1) << (r.text ? r.text : "(null)");
        EXPECT_STREQ(b->line2.c_str(), r.line2) << (r.text ? r.text : "(null)");
    }
}

TEST_F(FkeyButton, SecondLineThatFitsKeepsItsLastWord) {
    auto* b = key(10);
    b->setup("cast heal on me", 1, 1);
    EXPECT_STREQ(b->line1.c_str(), "cast heal");
    EXPECT_STREQ(b->line2.c_str(), "on me");
}

TEST_F(FkeyButton, LongDefinitionsAreCut) {
    auto* b = key(10);
    std::string words;
    for (int i = 0; i < 200; i++)
        words += "ab ";
    // 600 characters of three-character groups: the stored text is cut at TEXT_MAX, and both lines
    // must then still keep to the 10-character width.
    b->setup(words.c_str(), 1, 1);
    EXPECT_EQ(strlen(b->text), size_t(voro_fkey_button::TEXT_MAX));
    EXPECT_LE(b->line1.length(), 10);
    EXPECT_LE(b->line2.length(), 10);
    // A very wide key still shows at most LINE2_MAX characters on line 2.
    auto* wide = key(400);
    // At 400 characters wide the pixel width hardly limits anything, so the fixed character limits
    // of the two lines have to hold by themselves.
    wide->setup(words.c_str(), 1, 1);
    EXPECT_LE(wide->line2.length(), voro_fkey_button::LINE2_MAX);
    EXPECT_LE(wide->line1.length(), voro_image_button::MAX_CAPTION_CHARS);
    // Any byte value, also in a key too small for one character.
    std::string bytes;
    // Starts at 1 because a zero byte would end the C string handed to setup.
    for (int c = 1; c < 256; c++)
        bytes.push_back(char(c));
    for (int chars : {0, 1, 3}) {
        auto* k = key(chars);
        k->setup(bytes.c_str(), 1, 1);
        EXPECT_GE(k->line1.length(), 1);
    }
}

TEST_F(FkeyButton, LabelCommandAndResize) {
    auto* b = key(10, 7);
    // The command pads the number to two digits, "f07", while the label shows it plain, "F7". A
    // new key is inactive until setup activates it.
    EXPECT_STREQ(b->key_command, "f07");
    EXPECT_STREQ(b->key_label.c_str(), "F7");
    EXPECT_EQ(b->active, 0);
    b->setup("cast heal on me", 1, 1);
    // Wider: the whole text on one line.
    int cw = global_button_large_font->glyph('a')->GetWidth();
    // Resizing alone must break the caption again, from the full text the key keeps: the 15
    // characters were split as "cast heal" and "on me" at width 10 and join up at width 30.
    b->SetSize(0, 0, 30 * cw + 2, 41);
    EXPECT_STREQ(b->line1.c_str(), "cast heal on me");
    EXPECT_STREQ(b->line2.c_str(), "");
}

TEST_F(FkeyButton, ActiveAndInactiveLooks) {
    for (voro_button_theme* theme : {button_theme_red, button_theme_green}) {
        // Set before the key is made, so that its pictures are painted in the theme whose colours
        // the rows expect. The fixture puts the earlier theme back in TearDown.
        current_button_theme = theme;
        const voro_button_theme& t = *theme;
        auto* b = key(10);
        b->setup("HELL", 1, 1);
        struct row {
            const voro_bitmap* picture;
            const voro_color* face;
            // Null when the state has no frame colour of its own; the check then only asks that
            // the top edge differs from the face.
            const voro_color* frame;
            const voro_color* text;  // null: no text lines
        };
        // The rows point at the key's own picture members, not at copies, so the second table
        // reads what set_enable(0) has repainted.
        const row active_rows[] = {
            {&b->image_default, &t.lit_face, nullptr, &t.lit_text},
            {&b->image_default_hover, &t.lit_hover_face, &t.lit_hover_frame, &t.lit_hover_text},
            {&b->image_clicked, &t.pressed_face, &t.pressed_frame, &t.pressed_text},
            {&b->image_clicked_hover, &t.pressed_face, &t.pressed_frame, &t.pressed_text},
            {&b->image_disabled, &t.disabled_face, nullptr, &t.disabled_text},
        };
        auto check = [&](const row* rows, int n, const char* what) {
            for (int i = 0; i < n; i++) {
                const row& r = rows[i];
                SCOPED_TRACE(testing::Message() << what << " picture " << i);
                // Below the label and the text lines: the face.
                EXPECT_EQ(pixel(*r.picture, 30, 38), rgb(*r.face));
                if (r.frame)
                    EXPECT_EQ(pixel(*r.picture, 20, 0), rgb(*r.frame));
                else
                    EXPECT_NE(pixel(*r.picture, 20, 0), rgb(*r.face));
                // The F-label is always there, in white.
                EXPECT_GT(count_near(*r.picture, voro_WHITE, 60), 3);
                // Counts pixels that differ from the face in rows 12 to 37, below the label and
                // clear of the frame. More than 10 means a caption is drawn; a state without text
                // must give exactly 0, so even a leftover speck of the old caption fails.
                int text_pixels = 0;
                for (int y = 12; y < 38; y++)
                    for (int x = 2; x < 40; x++)
                        text_pixels += pixel(*r.picture, x, y) != rgb(*r.face);
                if (r.text)
                    EXPECT_GT(text_pixels, 10);
                else
                    EXPECT_EQ(text_pixels, 0);
            }
        };
        check(active_rows, 5, "active");
        // Deactivating does not go through setup again: the key keeps its text, and only the
        // pictures must stop showing it.
        b->set_enable(0);
        // Held down, an inactive key shows no old caption either.
        const row inactive_rows[] = {
            {&b->image_default, &t.disabled_face, nullptr, nullptr},
            {&b->image_default_hover, &t.plain_face, &t.plain_hover_frame, nullptr},
            {&b->image_clicked, &t.pressed_face, &t.pressed_frame, nullptr},
            {&b->image_clicked_hover, &t.pressed_face, &t.pressed_frame, nullptr},
            {&b->image_disabled, &t.disabled_face, nullptr, nullptr},
        };
        check(inactive_rows, 5, "inactive");
        b->Destroy();
    }
}

// The key is never set up, so it is still inactive, and yet a click sends its alias "f05" while
// connected. Focus goes back after both clicks, including the one that sends nothing, hence the
// count of 2.
TEST_F(FkeyButton, ClickSendsTheAliasOnlyWhileConnected) {
    auto* b = key(10, 5);
    for (int connected : {1, 0}) {
        actions.is_connected = connected;
        actions.commands.clear();
        mouse(b, wxEVT_LEFT_DOWN);
        mouse(b, wxEVT_LEFT_UP);
        // A click is posted as an event rather than run inside the mouse handler, so the recorded
        // commands stay empty until the pending events are processed.
        deliver_clicks();
        if (connected) {
            ASSERT_EQ(actions.commands.size(), 1u);
            EXPECT_EQ(actions.commands[0].first, "f05");
            EXPECT_EQ(actions.commands[0].second, 0) << "no echo of the alias";
        } else {
            EXPECT_TRUE(actions.commands.empty());
        }
    }
    EXPECT_EQ(actions.focus_returns, 2);
}

class FkeyBar : public ButtonFixture {
protected:
    void SetUp() override {
        // The base goes first: it creates the fonts, the themes and the frame that the bar is
        // built on.
        ButtonFixture::SetUp();
        bar.reset(new voro_fkey_manager(frame));
    }
    void TearDown() override {
        bar.reset();  // before the frame that holds the buttons
        ButtonFixture::TearDown();
    }
    std::unique_ptr<voro_fkey_manager> bar;
};

TEST_F(FkeyBar, LayoutOfEightSquareKeys) {
    // A height of 46 gives keys of 46 - 5 = 41 pixels at a pitch of 41 + 3 = 44, and 8 * 44 + 6 =
    // 358.
    EXPECT_EQ(voro_fkey_manager::calc_min_xsize(46), 358);
    bar->SetSize(10, 20, 358, 46);
    for (int i = 0; i < 8; i++) {
        // Keys start 3 pixels inside the bar, so with the bar at (10, 20) key 0 sits at (13, 23)
        // and key 7 at x = 13 + 7 * 44 = 321.
        wxRect r = bar->buttons[i]->GetRect();
        EXPECT_EQ(r, wxRect(13 + i * 44, 23, 41, 41)) << i;
        EXPECT_EQ(bar->buttons[i]->key_number, i + 1);
    }
    // A bar too low for a key still gives every key one pixel.
    bar->SetSize(0, 0, 10, 3);
    // Height 3 would give a side of 3 - 5 = -2, which is raised to 1; the pitch becomes 1 + 3 = 4
    // and the last key lands at x = 31, even beyond the bar's width of 10.
    EXPECT_EQ(bar->buttons[7]->GetRect(), wxRect(3 + 7 * 4, 3, 1, 1));
    bar->Show(0);
    for (auto& b : bar->buttons)
        EXPECT_FALSE(b->IsShown());
    bar->Show(1);
    for (auto& b : bar->buttons)
        EXPECT_TRUE(b->IsShown());
}

TEST_F(FkeyBar, DefinitionsSetAndClearKeys) {
    bar->SetSize(0, 0, 358, 46);
    bar->setup_button("bf3", "\nLook around\nignored");
    EXPECT_STREQ(bar->buttons[2]->text, "Look around");
    EXPECT_EQ(bar->buttons[2]->active, 1);
    // An empty definition both clears the text and makes the key inactive. The loop below relies
    // on this: after the rejected tags all eight keys must be empty, key 3 included.
    bar->setup_button("bf3", "");
    EXPECT_STREQ(bar->buttons[2]->text, "");
    EXPECT_EQ(bar->buttons[2]->active, 0);
    for (const char* tag : {"bf9", "bf0", "bf99999", "bf-1", "bfx"})
        bar->setup_button(tag, "Ignored");
    for (auto& b : bar->buttons)
        EXPECT_STREQ(b->text, "") << b->key_number;
    // Defined while hidden: shown as defined once the bar returns.
    bar->Show(0);
    bar->setup_button("bf8", "Flee");
    bar->Show(1);
    EXPECT_STREQ(bar->buttons[7]->text, "Flee");
    // Enabling and disabling work on all eight keys whether or not they are defined, and leave the
    // texts alone; clear_buttons is what drops the texts as well.
    bar->enable_buttons(false);
    for (auto& b : bar->buttons)
        EXPECT_EQ(b->active, 0);
    bar->enable_buttons(true);
    for (auto& b : bar->buttons)
        EXPECT_EQ(b->active, 1);
    EXPECT_STREQ(bar->buttons[7]->text, "Flee") << "enabling keeps the definitions";
    bar->clear_buttons();
    for (auto& b : bar->buttons) {
        EXPECT_STREQ(b->text, "");
        EXPECT_EQ(b->active, 0);
    }
}

// A new button font breaks the captions where its own widths say, at once
// rather than at the next layout.
TEST_F(FkeyBar, ButtonFontChangeBreaksCaptionsAgain) {
    bar->SetSize(0, 0, 358, 46);
    bar->setup_button("bf1", "cast heal on me");
    bar->setup_button("bf2", "attack the orc");
    voro_font* large = global_button_large_font;
    // A copy by value, because bulk_change_font alters the shared global font in place. The last
    // line of the test uses it to put the old size back for whatever uses the font next.
    const wxFont before = *large;
    // One size larger and one smaller, never below 3 points: from 12 this tries 18 and 8, from 5
    // it tries 11 and 3.
    for (int size : {before.GetPointSize() + 6, std::max(before.GetPointSize() - 4, 3)}) {
        wxFont f = before;
        f.SetPointSize(size);
        large->bulk_change_font(f);
        bar->change_button_font();
        for (int i : {0, 1}) {
            // Expected breaks depend on the font's real widths, so they are not written down. A
            // new key of the same size and text, made after the change, breaks its caption with
            // the new widths and serves as the reference.
            auto* fresh = new voro_fkey_button(frame, i + 1);
            fresh->SetSize(bar->buttons[i]->GetSize().GetWidth(), bar->buttons[i]->GetSize().GetHeight());
            fresh->setup(bar->buttons[i]->text, 1, 1);
            EXPECT_STREQ(bar->buttons[i]->line1.c_str(), fresh->line1.c_str()) << size;
            EXPECT_STREQ(bar->buttons[i]->line2.c_str(), fresh->line2.c_str()) << size;
            fresh->Destroy();
        }
    }
    large->bulk_change_font(before);
}

// ---------------------------------------------------------------------------
// Hint buttons

class HintBar : public ButtonFixture {
protected:
    void SetUp() override {
        ButtonFixture::SetUp();
        bar.reset(new voro_hint_buttons(frame));
        // The column's top of 40 is the base for the positions expected below: the first shown
        // button sits 16 pixels lower, at 56.
        bar->SetSize(300, 40, 97, 500);
    }
    void TearDown() override {
        bar.reset();
        ButtonFixture::TearDown();
    }
    // Tops of the shown buttons, by number (0: hidden).
    std::vector<int> tops() {
        std::vector<int> y;
        for (auto& b : bar->buttons)
            y.push_back(b->IsShown() ? b->GetRect().y : 0);
        return y;
    }
    std::unique_ptr<voro_hint_buttons> bar;
};

TEST_F(HintBar, DefinedButtonsFormBlocks) {
    EXPECT_EQ(tops(), std::vector<int>(12, 0)) << "empty at first";
    bar->setup_button("b1", "Look\nlook");
    bar->setup_button("b2", "Scan\nscan");
    bar->setup_button("b5", "Help\nhelp");
    // Buttons are 26 high at a pitch of 33, so button 2 is at 56 + 33 = 89. Hidden buttons 3 and 4
    // take no room, and a new block adds 16: 89 + 33 + 16 = 138 for button 5.
    EXPECT_EQ(tops(), (std::vector<int>{56, 89, 0, 0, 138, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bar->buttons[4]->GetRect(), wxRect(300, 138, 97, 26));
    EXPECT_STREQ(bar->buttons[0]->name, "Look");
    EXPECT_STREQ(bar->buttons[0]->command, "look");
    EXPECT_EQ(bar->buttons[0]->highlighted, 1);
    // One line only: button 2 empties and its block closes up.
    bar->setup_button("b2", "Scan");
    // With button 2 gone, button 5 moves up by one pitch: 56 + 33 + 16 = 105.
    EXPECT_EQ(tops(), (std::vector<int>{56, 0, 0, 0, 105, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bar->buttons[1]->button_state, BUTTON_DISABLED);
    EXPECT_EQ(bar->buttons[1]->highlighted, 0);
    for (const char* tag : {"b0", "b13", "b99999", "b3t4"})
        bar->setup_button(tag, "Bad\nbad");
    EXPECT_EQ(tops(), (std::vector<int>{56, 0, 0, 0, 105, 0, 0, 0, 0, 0, 0, 0}));
    bar->clear();
    EXPECT_EQ(tops(), std::vector<int>(12, 0));
}

TEST_F(HintBar, HiddenColumnStaysHidden) {
    bar->Show(0);
    // A definition that arrives while the column is hidden must be stored without showing its
    // button. Once shown, button 3 takes the first place at 56, since the undefined buttons 1 and
    // 2 leave no gap.
    bar->setup_button("b3", "Look\nlook");
    for (auto& b : bar->buttons)
        EXPECT_FALSE(b->IsShown());
    bar->Show(1);
    EXPECT_TRUE(bar->buttons[2]->IsShown());
    EXPECT_EQ(bar->buttons[2]->GetRect().y, 56);
}

TEST_F(HintBar, DisconnectedButtonsConnectAndQuit) {
    bar->setup_button("b4", "Look\nlook");
    bar->disable_cmd_buttons();
    bar->enable_disconnected_buttons();
    // Button 4, defined before, is gone and only 1 and 12 show. The empty block between them adds
    // no gap of its own, so Quit sits at 56 + 33 + 16 = 105.
    EXPECT_EQ(tops(), (std::vector<int>{56, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 105}));
    EXPECT_STREQ(bar->buttons[0]->name, "Connect");
    EXPECT_STREQ(bar->buttons[0]->command, "connect");
    EXPECT_STREQ(bar->buttons[11]->name, "Quit");
    EXPECT_STREQ(bar->buttons[11]->command, "quit");
    // No release is sent: the press alone, once delivered, must run the command.
    mouse(bar->buttons[0].get(), wxEVT_LEFT_DOWN);
    deliver_clicks();
    ASSERT_EQ(actions.commands.size(), 1u);
    EXPECT_EQ(actions.commands[0].first, "connect");
}

TEST_F(HintBar, AttentionFlashOnEveryButton) {
    // No button is defined here, so the flash has to start on empty, hidden buttons too. The
    // animations may be left running; the fixture stops them before it destroys the frame.
    bar->start_newbie_demo_mode_flashing();
    for (auto& b : bar->buttons) {
        EXPECT_EQ(b->flash_count, voro_embedded_window::FLASH_STEPS);
        EXPECT_TRUE(b->is_animating());
    }
}

TEST_F(HintBar, ThemeChangeRepaintsPictures) {
    bar->setup_button("b1", "Look\nlook");
    current_button_theme = button_theme_green;
    // Buttons show pictures painted beforehand, so after the theme pointer changes they need
    // repainting. Button 1 is defined and therefore highlighted, which is why its default picture
    // is compared with the lit face.
    bar->change_theme();
    EXPECT_EQ(pixel(bar->buttons[0]->image_default, 4, 4), rgb(button_theme_green->lit_face));
}

// ---------------------------------------------------------------------------
// Direction keypad

class DirectionPad : public ButtonFixture {
protected:
    void SetUp() override {
        ButtonFixture::SetUp();
        pad.reset(new voro_direction_buttons(frame));
        pad->initial_setup();
        pad->SetSize(100, 2, 97, 130);
    }
    void TearDown() override {
        pad.reset();
        ButtonFixture::TearDown();
    }
    // Looks a button up by its caption, so the tests don't depend on the order in the array. An
    // unknown caption records a failure and returns the first button, which keeps the reference
    // valid while the test runs on.
    voro_command_button& button(const char* caption) {
        for (auto& b : pad->buttons)
            if (strcmp(b->name, caption) == 0)
                return *b;
        ADD_FAILURE() << "no button " << caption;
        return *pad->buttons[0];
    }
    std::unique_ptr<voro_direction_buttons> pad;
};

// The pad of 97 by 130 is filled exactly: three columns of 31 with gaps of 2 make 97, the top pair
// makes 48 + 1 + 48 = 97, and four rows of 31 with gaps of 2 make 130. Rows therefore start at 2,
// 35, 68 and 101.
TEST_F(DirectionPad, CaptionsCommandsAndPlaces) {
    struct row {
        const char* caption;
        const char* command;
        wxRect place;
    } rows[] = {
        {"Up", "up", wxRect(100, 2, 48, 31)},      {"Down", "down", wxRect(149, 2, 48, 31)},
        {"NW", "nwest", wxRect(100, 35, 31, 31)},  {"N", "north", wxRect(133, 35, 31, 31)},
        {"NE", "neast", wxRect(166, 35, 31, 31)},  {"W", "west", wxRect(100, 68, 31, 31)},
        {"Out", "out", wxRect(133, 68, 31, 31)},   {"E", "east", wxRect(166, 68, 31, 31)},
        {"SW", "swest", wxRect(100, 101, 31, 31)}, {"S", "south", wxRect(133, 101, 31, 31)},
        {"SE", "seast", wxRect(166, 101, 31, 31)},
    };
    for (const row& r : rows) {
        voro_command_button& b = button(r.caption);
        EXPECT_STREQ(b.command, r.command);
        EXPECT_EQ(b.GetRect(), r.place) << r.caption;
        EXPECT_EQ(b.button_state, BUTTON_DISABLED) << "disabled until the first room";
    }
    EXPECT_EQ(button("Out").highlighted, 1);
}

TEST_F(DirectionPad, ExitsLightTheirButtons) {
    pad->enable();
    // "on" with the letters A and B: exits = (0 << 5) | 1 = north only.
    pad->enable(decode_exit_mask("AB"));
    for (auto& b : pad->buttons) {
        // Out is expected lit beside the one open exit. The exits affect only the highlight;
        // buttons without an exit are still in the normal state and not disabled.
        int lit = strcmp(b->name, "N") == 0 || strcmp(b->name, "Out") == 0;
        EXPECT_EQ(b->highlighted, lit) << b->name;
        EXPECT_EQ(b->button_state, BUTTON_NORMAL) << b->name;
    }
    // All ten exit bits, two letters of five bits each, one for every button except Out.
    pad->enable(0x3FF);
    for (auto& b : pad->buttons)
        EXPECT_EQ(b->highlighted, 1) << b->name;
    pad->enable(0);
    EXPECT_EQ(button("Out").highlighted, 1) << "Out has no exit bit";
    EXPECT_EQ(button("Up").highlighted, 0);
    pad->disable();
    for (auto& b : pad->buttons)
        EXPECT_EQ(b->button_state, BUTTON_DISABLED);
}

TEST_F(DirectionPad, ShowAndHideAllEleven) {
    pad->Show(0);
    for (auto& b : pad->buttons)
        EXPECT_FALSE(b->IsShown());
    // Written straight to the member, so no layout runs at this point. Up is in the leftmost
    // column, so its x shows directly whether Show(1) used the new position.
    pad->xpos = 7;  // moved while hidden: placed again when shown
    pad->Show(1);
    for (auto& b : pad->buttons)
        EXPECT_TRUE(b->IsShown());
    EXPECT_EQ(button("Up").GetRect().x, 7);
}

}  // namespace
