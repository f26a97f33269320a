// The button bars inside the main window: the tags that define them, the
// exits, login and disconnect, the preferences that show them, and clicks
// that reach the server.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "main.h"
#include "socket.h"
#include "test_support.h"
#include "tvconfig.h"
#include "voro_direction_buttons.h"
#include "voro_fkey_manager.h"
#include "voro_hint_buttons.h"
#include "voro_theme.h"
#include "window_fixture.h"

namespace {

// Each test starts with a client area asked to be 1000 by 700 and feeds tags directly into the
// window. It then reads the button bars' public fields, so no server is needed unless the test
// calls connect_now. Preferences are static and outlive the window, which is why teardown sets
// them back.
class ButtonWiring : public MainWindowFixture {
protected:
    // Set in the constructor because gtest runs it before SetUp, so both flags are already in
    // place when the base SetUp runs.
    ButtonWiring() { show_window = first_tick_connects = false; }
    void SetUp() override {
        MainWindowFixture::SetUp();
        // The yield lets pending size events run, so the bars are laid out for this size before a
        // test reads a position.
        mw->SetClientSize(1000, 700);
        wxYield();
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        // Hint buttons must be on again for the next test, since shown_hints counts only visible
        // buttons.
        TvConfig::SetHintButton(1);
        TvConfig::SetDirectionButton(0);
        TvConfig::SetFkeyButton(0);
    }
    // Straight to the window, past the stream's parser.
    void tag(const char* name, const char* data) {
        // Null data goes through with length 0, because strlen must not be given a null pointer;
        // bclear is sent this way.
        mw->process_tagged_data(name, data, data ? int(strlen(data)) : 0);
    }
    void click(voro_image_button& b) {
        wxMouseEvent down(wxEVT_LEFT_DOWN), up(wxEVT_LEFT_UP);
        b.mouse_event_handler(down);
        // The press only queues the click, so the pending events are run here and the handler has
        // finished when click returns.
        b.mouse_event_handler(up);
        wxTheApp->ProcessPendingEvents();
    }
    voro_command_button& pad(const char* caption) {
        for (auto& b : mw->direction_buttons->buttons)
            if (strcmp(b->name, caption) == 0)
                return *b;
        // A wrong caption is recorded as a failure, and the first button is returned so that the
        // caller's reference stays valid.
        ADD_FAILURE() << "no button " << caption;
        return *mw->direction_buttons->buttons[0];
    }
    std::vector<int> shown_hints() {
        std::vector<int> n;
        // Results are counted from 1 like the numbers in the tags: buttons[1] visible gives 2, the
        // button that b2 defines.
        for (int i = 0; i < voro_hint_buttons::BUTTON_COUNT; i++)
            if (mw->hint_buttons->buttons[i]->IsShown())
                n.push_back(i + 1);
        return n;
    }
};

TEST_F(ButtonWiring, TagsDefineTheButtons) {
    tag("b2", "Look\nlook");
    tag("bf5", "Flee now");
    EXPECT_STREQ(mw->hint_buttons->buttons[1]->command, "look");
    EXPECT_STREQ(mw->fkey_manager->buttons[4]->text, "Flee now");
    EXPECT_EQ(shown_hints(), std::vector<int>{2});
    // Bad numbers and forms change nothing.
    for (const char* name : {"b0", "b13", "b99999", "b", "bf-1", "b3t4", "bf9", "bf0", "bx"})
        tag(name, "Bad\nbad");
    EXPECT_EQ(shown_hints(), std::vector<int>{2});
    // This catches a bad key number that was wrapped or clamped onto a neighbouring key instead of
    // being dropped.
    for (auto& b : mw->fkey_manager->buttons) {
        if (b->key_number != 5) {
            EXPECT_STREQ(b->text, "") << b->key_number;
        }
    }
    tag("bclear", nullptr);
    EXPECT_TRUE(shown_hints().empty());
    EXPECT_STREQ(mw->fkey_manager->buttons[4]->text, "Flee now") << "bclear leaves the keys";
}

TEST_F(ButtonWiring, DefinitionsOfAnyBytesAndLength) {
    std::string every;
    // A newline separates the caption from the command, so that one byte value is replaced by a
    // space; zero is left out because it would end the string.
    for (int c = 1; c < 256; c++)
        every.push_back(char(c == '\n' ? ' ' : c));
    std::string caption = every + every;
    // With the 510 caption bytes and the newline, the payload is 511 bytes longer than
    // TAG_DATA_MAX, so each copy has to respect its own limit.
    std::string command(TAG_DATA_MAX, 'x');
    std::string payload = caption + "\n" + command;
    tag("b7", payload.c_str());
    tag("bf1", payload.c_str());
    const voro_command_button& hint = *mw->hint_buttons->buttons[6];
    EXPECT_EQ(strlen(hint.name), size_t(voro_button::CAPTION_MAX));
    EXPECT_EQ(std::string(hint.name), caption.substr(0, voro_button::CAPTION_MAX));
    // The command is still filled to its limit, so it was taken from behind the newline and not
    // from where the caption was cut.
    EXPECT_EQ(strlen(hint.command), size_t(voro_command_button::COMMAND_MAX));
    const voro_fkey_button& key = *mw->fkey_manager->buttons[0];
    EXPECT_EQ(std::string(key.text), caption.substr(0, voro_fkey_button::TEXT_MAX));
}

TEST_F(ButtonWiring, DirsTagDrivesTheKeypad) {
    tag("dirs", "on CK");  // (2 << 5) | 10 = west, northeast, southeast
    EXPECT_EQ(mw->last_exit_mask, 74);
    for (auto& b : mw->direction_buttons->buttons) {
        EXPECT_EQ(b->button_state, BUTTON_NORMAL) << b->name;
        // Out is expected to be lit although 74 = 64 + 8 + 2 holds just the three compass bits.
        bool lit = !strcmp(b->name, "W") || !strcmp(b->name, "NE") || !strcmp(b->name, "SE") ||
                   !strcmp(b->name, "Out");
        EXPECT_EQ(b->highlighted, lit) << b->name;
    }
    tag("dirs", "OFF");
    EXPECT_EQ(pad("N").button_state, BUTTON_DISABLED);
    EXPECT_EQ(pad("NE").highlighted, 1) << "no letters: the exits stay";
    // A gives 0 and B gives 1, so the mask is (0 << 5) | 1 = 1, which is north alone.
    tag("dirs", "on AB");
    EXPECT_EQ(pad("N").highlighted, 1);
    EXPECT_EQ(pad("NE").highlighted, 0);
    // An unknown first word changes neither the enabled state nor the mask, which stays 1 from "on
    // AB".
    tag("dirs", "sideways A");
    EXPECT_EQ(pad("N").button_state, BUTTON_NORMAL);
    EXPECT_EQ(mw->last_exit_mask, 1);
}

TEST_F(ButtonWiring, LoginAndDisconnect) {
    for (auto& b : mw->fkey_manager->buttons)
        EXPECT_EQ(b->active, 0);
    connect_now();
    tag("login", "Alda");
    for (auto& b : mw->fkey_manager->buttons)
        EXPECT_EQ(b->active, 1);
    tag("b3", "Look\nlook");
    tag("bf2", "Scan");
    tag("dirs", "on AB");
    mw->socket_disconnect("Connection closed by foreign host.");
    for (auto& b : mw->fkey_manager->buttons)
        EXPECT_EQ(b->active, 0);
    EXPECT_STREQ(mw->fkey_manager->buttons[1]->text, "Scan") << "a disconnect keeps the definitions";
    for (auto& b : mw->direction_buttons->buttons)
        EXPECT_EQ(b->button_state, BUTTON_DISABLED) << b->name;
    // The disconnect replaces the server's hint buttons, so button 3 is gone and only the two
    // local ones show.
    EXPECT_EQ(shown_hints(), (std::vector<int>{1, 12}));
    EXPECT_STREQ(mw->hint_buttons->buttons[0]->name, "Connect");
    EXPECT_STREQ(mw->hint_buttons->buttons[11]->name, "Quit");
    // Connecting again takes Connect and Quit away.
    connect_now();
    EXPECT_TRUE(shown_hints().empty());
}

TEST_F(ButtonWiring, PreferencesShowAndHideTheBars) {
    TvConfig::SetDirectionButton(1);
    TvConfig::SetFkeyButton(1);
    const int W = mw->GetClientSize().GetWidth(), H = mw->GetClientSize().GetHeight();
    EXPECT_TRUE(pad("N").IsShown());
    // With a client width of 1000 the Up button starts at x = 901; the hint button below uses the
    // same left edge.
    EXPECT_EQ(pad("Up").GetRect(), wxRect(W - 99, 2, 48, 31));
    EXPECT_TRUE(mw->fkey_manager->buttons[0]->IsShown());
    EXPECT_EQ(mw->fkey_manager->buttons[0]->GetRect().y, H - 46 + 3);
    tag("b1", "Look\nlook");
    EXPECT_EQ(mw->hint_buttons->buttons[0]->GetRect(), wxRect(W - 99, 130 + 4 + 16, 97, 26));
    TvConfig::SetDirectionButton(0);
    TvConfig::SetFkeyButton(0);
    TvConfig::SetHintButton(0);
    EXPECT_FALSE(pad("N").IsShown());
    EXPECT_FALSE(mw->fkey_manager->buttons[0]->IsShown());
    EXPECT_FALSE(mw->hint_buttons->buttons[0]->IsShown());
    tag("b2", "Scan\nscan");
    EXPECT_FALSE(mw->hint_buttons->buttons[1]->IsShown()) << "defined while hidden";
    // Turning the bar on shows button 2 as well, so a definition received while hidden is stored
    // and not lost.
    TvConfig::SetHintButton(1);
    EXPECT_EQ(shown_hints(), (std::vector<int>{1, 2}));
}

TEST_F(ButtonWiring, ThemeChangeRebuildsThePictures) {
    TvConfig::SetFkeyButton(1);
    TvConfig::SetButtonTheme(THEME_CODE_RED);
    tag("b1", "Look\nlook");
    // Pixel (4, 4) lies inside the two-pixel bevel, and the mask drops the alpha byte before the
    // colours are compared.
    EXPECT_EQ(mw->hint_buttons->buttons[0]->image_default.row(4)[4] & 0xFFFFFF,
              button_theme_red->lit_face.pixel_rgb());
    TvConfig::SetButtonTheme(THEME_CODE_GREEN);
    EXPECT_EQ(mw->hint_buttons->buttons[0]->image_default.row(4)[4] & 0xFFFFFF,
              button_theme_green->lit_face.pixel_rgb());
    EXPECT_EQ(pad("Out").image_default.row(4)[4] & 0xFFFFFF, button_theme_green->lit_face.pixel_rgb());
    // No login happened in this test, so the function keys are inactive and use the disabled face.
    EXPECT_EQ(mw->fkey_manager->buttons[0]->image_default.row(30)[30] & 0xFFFFFF,
              button_theme_green->disabled_face.pixel_rgb());
    // The theme is a preference that TearDown does not touch, so the test sets it itself before it
    // ends.
    TvConfig::SetButtonTheme(THEME_CODE_CYAN);
}

TEST_F(ButtonWiring, ClicksReachTheServer) {
    connect_now();
    tag("login", "Alda");
    // Takes what the connection and login sent, so that the text checked below comes from the
    // clicks.
    server.received();
    tag("b4", "Scan\nscan");
    tag("dirs", "on AB");
    click(*mw->hint_buttons->buttons[3]);
    click(pad("N"));
    click(pad("NW"));  // no exit there, but the button still walks
    // Key 5 has no definition here and still sends its number as f05.
    click(*mw->fkey_manager->buttons[4]);
    flush_socket();
    std::string got = server.received();
    EXPECT_NE(got.find("scan\n"), std::string::npos) << got;
    EXPECT_NE(got.find("north\n"), std::string::npos) << got;
    EXPECT_NE(got.find("nwest\n"), std::string::npos) << got;
    EXPECT_NE(got.find("f05\n"), std::string::npos) << got;
    // A click lets the output follow its newest text again.
    mw->disable_scrolling();
    click(pad("S"));
    EXPECT_EQ(mw->scrolling_enabled(), 1);
    // Disconnected, the key only hands the focus back.
    mw->socket_disconnect("Disconnecting.");
    click(*mw->fkey_manager->buttons[4]);
    EXPECT_EQ(global_socket_fd, -1);
}

}  // namespace
