// Buttons: the bevel, caption fitting, picture choice by state and pointer,
// push and toggle behaviour, the pictures drawn from the theme, the
// attention flash and the command button's click.
#include <cstring>
#include <memory>
#include <string>

#include "button_test_support.h"
#include "voro_button.h"
#include "voro_command_button.h"
#include "voro_font.h"
#include "util.h"
#include "voro_audio.h"

namespace {

// A button whose five pictures are plain colours, to see which one shows.
class picture_button : public voro_image_button {
public:
    // Every picture gets its own solid colour, so one sampled pixel tells which of the five is in
    // use. The bound handler counts clicks that were really delivered, not presses.
    explicit picture_button(wxWindow* parent) : voro_image_button(parent, wxID_ANY) {
        SetSize(0, 0, 20, 20);
        set_image_default(filled(voro_RED));
        set_image_default_hover(filled(voro_GREEN));
        set_image_clicked(filled(voro_BLUE));
        set_image_clicked_hover(filled(voro_YELLOW));
        set_image_disabled(filled(voro_GREY));
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { clicks++; });
    }
    // Left empty so that a size change cannot replace the solid colours with drawn pictures.
    void resize(int) override {}
    static voro_bitmap filled(const voro_color& c) {
        voro_bitmap b(20, 20);
        b.Clear(c);
        return b;
    }
    // Pixel (5, 5) stands for the whole picture because each one is a single colour; the mask
    // removes the alpha byte.
    uint32_t shown() const { return current_picture().row(5)[5] & 0xFFFFFF; }
    int clicks = 0;
};

using ButtonShading = ButtonFixture;

TEST_F(ButtonShading, RaisedSunkenAndFlatBevels) {
    const voro_color base(100, 50, 0), background(1, 2, 3);
    // The expected light edge fits each channel times 1.5 plus 48, so 100 gives 198, 50 gives 123
    // and 0 gives 48. The dark edge is half the base, so 100 gives 50.
    const uint32_t light = voro_color(198, 123, 48).pixel_rgb(), dark = voro_color(50, 25, 0).pixel_rgb();
    // base 200 per channel: the light edge stops at 255.
    const voro_color pale(200, 200, 200);
    struct row {
        int shade;
        const voro_color* base;
        uint32_t top_left, bottom_right;
    } rows[] = {
        {SHADE_RAISED, &base, light, dark},
        {SHADE_SUNKEN, &base, dark, light},
        {SHADE_RAISED, &pale, voro_color(255, 255, 255).pixel_rgb(), voro_color(100, 100, 100).pixel_rgb()},
        {SHADE_NONE, &base, background.pixel_rgb(), background.pixel_rgb()},
    };
    // Raised and sunken use the same two colours with the edges exchanged, while SHADE_NONE must
    // leave the background everywhere, so both of its expected colours are the background.
    for (const row& r : rows) {
        voro_bitmap b(10, 10);
        b.Clear(background);
        voro_image_button::draw_shading(b, 10, 10, *r.base, r.shade);
        SCOPED_TRACE(r.shade);
        // These points cover both pixels of the bevel's width on the left and top. The bottom left
        // corner (0, 9) belongs to the left edge.
        for (auto p : {std::make_pair(0, 5), std::make_pair(1, 5), std::make_pair(5, 0), std::make_pair(5, 1),
                       std::make_pair(0, 9), std::make_pair(1, 1), std::make_pair(1, 8)})
            EXPECT_EQ(pixel(b, p.first, p.second), r.top_left) << p.first << "," << p.second;
        // The right and bottom edges own the corner (9, 9) and its inner neighbour (8, 8), where
        // the two dark sides meet.
        for (auto p : {std::make_pair(9, 5), std::make_pair(8, 5), std::make_pair(5, 9), std::make_pair(5, 8),
                       std::make_pair(9, 1), std::make_pair(9, 9), std::make_pair(8, 8)})
            EXPECT_EQ(pixel(b, p.first, p.second), r.bottom_right) << p.first << "," << p.second;
        // The corner (0, 0) and the inside stay untouched.
        EXPECT_EQ(pixel(b, 0, 0), rgb(background));
        EXPECT_EQ(pixel(b, 5, 5), rgb(background));
        // (2, 2) is the first pixel inside the two-pixel bevel, so a bevel that grew by one pixel
        // would fail here.
        EXPECT_EQ(pixel(b, 2, 2), rgb(background));
    }
}

// A full bevel needs two pixels on each side, more than these bitmaps have. The second call passes
// a width far beyond the bitmap and a negative height. There is no picture to compare: the test is
// that both calls return without writing outside the pixels.
TEST_F(ButtonShading, TinyAndOversizedAreasAreClipped) {
    for (int size : {1, 2, 3}) {
        voro_bitmap b(size, size);
        voro_image_button::draw_shading(b, size, size, voro_GREY, SHADE_RAISED);
        voro_image_button::draw_shading(b, 5000, -7, voro_GREY, SHADE_SUNKEN);
    }
}

using ButtonCaption = ButtonFixture;

TEST_F(ButtonCaption, MaxCharCountFitsWidthMinusTwo) {
    voro_font* f = global_button_large_font;
    // The table counts widths in units of this glyph, which relies on the letters a to f being
    // equally wide in the font.
    int cw = f->glyph('a')->GetWidth();
    ASSERT_GT(cw, 0);
    std::string long_text(300, 'a');
    struct row {
        const char* text;
        int width;
        int expected;
    } rows[] = {
        {"abc", 100 * cw, 3},       // all of it
        {"abcdef", 3 * cw + 2, 3},  // exactly three fit in width - 2
        {"abcdef", 3 * cw + 1, 2},
        {"abcdef", 2, 1},           // none fits: still one
        {"abcdef", -50, 1},
        {long_text.c_str(), 1000 * cw, voro_image_button::MAX_CAPTION_CHARS},
        {"", 100, 0},
        {nullptr, 100, 0},
    };
    // Two pixels of the width are kept free: 3 * cw + 2 leaves room for exactly three glyphs, and
    // one pixel less leaves room for two. Text that is not empty yields at least one character,
    // even at a negative width, and at most MAX_CAPTION_CHARS.
    for (const row& r : rows)
        EXPECT_EQ(voro_image_button::get_max_char_count(f, r.text, r.width, 20), r.expected)
            << (r.text ? r.text : "(null)") << " in " << r.width;
    // Without a font nothing can be measured, so the whole length comes back.
    EXPECT_EQ(voro_image_button::get_max_char_count(nullptr, "abc", 100, 20), 3);
}

TEST_F(ButtonCaption, NamesAreCopiedAndCut) {
    // The frame is the parent and owns the button, as wxWidgets does for child windows, so the
    // tests that create buttons with new do not delete them.
    auto* b = new voro_button(frame, wxID_ANY);
    b->set_name(nullptr);
    EXPECT_STREQ(b->name, "");
    std::string long_name(5000, 'q');
    b->set_name(long_name.c_str());
    EXPECT_EQ(strlen(b->name), size_t(voro_button::CAPTION_MAX));
    // A short name after a very long one shows that the end of the earlier text does not remain.
    b->set_name("Look");
    EXPECT_STREQ(b->name, "Look");
}

TEST_F(ButtonCaption, TooLongCaptionIsCutNotWrapped) {
    const char* caption = "Northwestern passage";
    auto* b = new voro_button(frame, wxID_ANY);
    b->SetSize(0, 0, 40, 26);
    b->set_name(caption);
    int n = voro_image_button::get_max_char_count(global_button_large_font, caption, 40, 26);
    // Both limits are needed: if the whole caption fitted, the two buttons would carry the same
    // text and the comparison would prove nothing.
    ASSERT_GT(n, 0);
    ASSERT_LT(n, int(strlen(caption)));
    // The long caption draws exactly as its longest prefix that fits.
    auto* cut = new voro_button(frame, wxID_ANY);
    cut->SetSize(0, 0, 40, 26);
    cut->set_name(std::string(caption, n).c_str());
    for (int y = 0; y < 26; y++)
        for (int x = 0; x < 40; x++)
            ASSERT_EQ(pixel(b->image_default, x, y), pixel(cut->image_default, x, y)) << x << "," << y;
    // Two blank pictures would also be equal, so some pixels must have the text colour.
    EXPECT_GT(count_near(b->image_default, current_button_theme->lit_text), 3);
}

using ButtonMouse = ButtonFixture;

TEST_F(ButtonMouse, PictureFollowsStateAndPointer) {
    auto* b = new picture_button(frame);
    struct row {
        int state, hovering;
        const voro_color* expected;
    } rows[] = {
        {BUTTON_NORMAL, 0, &voro_RED},    {BUTTON_NORMAL, 1, &voro_GREEN},
        {BUTTON_PRESSED, 0, &voro_BLUE},  {BUTTON_PRESSED, 1, &voro_YELLOW},
        {BUTTON_DISABLED, 0, &voro_GREY}, {BUTTON_DISABLED, 1, &voro_GREY},
    };
    // State and pointer are set directly, without mouse events, so only the choice of picture is
    // tested. The disabled picture ignores the pointer. Painting through repaint_dc must give the
    // same picture as current_picture.
    for (const row& r : rows) {
        b->button_state = r.state;
        b->hovering = r.hovering;
        EXPECT_EQ(b->shown(), rgb(*r.expected)) << r.state << " " << r.hovering;
        voro_bitmap drawn(20, 20);
        b->repaint_dc(drawn);
        EXPECT_EQ(pixel(drawn, 5, 5), rgb(*r.expected));
    }
    // Without a hover picture the resting one stays.
    auto* plain = new picture_button(frame);
    // The green picture still exists; clearing the flag alone must be enough to fall back to red.
    plain->has_default_hover = 0;
    plain->hovering = 1;
    EXPECT_EQ(plain->shown(), rgb(voro_RED));
}

TEST_F(ButtonMouse, PushButtonActsOnThePressOnce) {
    auto* b = new picture_button(frame);
    mouse(b, wxEVT_ENTER_WINDOW);
    EXPECT_EQ(b->hovering, 1);
    mouse(b, wxEVT_LEFT_DOWN);
    EXPECT_EQ(b->button_state, BUTTON_PRESSED);
    EXPECT_EQ(b->clicks, 0) << "the click arrives through the event loop";
    // Running the queue is what raises the count from 0 to 1. The release that follows queues
    // nothing, so the count stays at 1.
    deliver_clicks();
    EXPECT_EQ(b->clicks, 1);
    EXPECT_EQ(actions.sounds, 1);
    mouse(b, wxEVT_LEFT_UP);
    deliver_clicks();
    EXPECT_EQ(b->button_state, BUTTON_NORMAL);
    EXPECT_EQ(b->clicks, 1);

    // Pressed, then the pointer leaves: back to rest, no second click.
    mouse(b, wxEVT_LEFT_DOWN);
    mouse(b, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(b->button_state, BUTTON_NORMAL);
    EXPECT_EQ(b->hovering, 0);
    // A release after the pointer has left must not count as a click, so the total of 2 comes from
    // the two presses.
    mouse(b, wxEVT_LEFT_UP);
    deliver_clicks();
    EXPECT_EQ(b->clicks, 2);
    // Other buttons and the wheel do nothing to a push button.
    for (wxEventType t : {wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_MOUSEWHEEL, wxEVT_MOTION})
        mouse(b, t);
    deliver_clicks();
    EXPECT_EQ(b->clicks, 2);
    EXPECT_EQ(b->button_state, BUTTON_NORMAL);
}

// The click a player hears: a noise tick handed to the mixer on the press.
TEST_F(ButtonMouse, PressHandsANoiseTickToTheMixer) {
    // Removes the fixture's recording actions, so the press takes the built-in path to the audio
    // code.
    set_button_actions(nullptr);
    auto* b = new picture_button(frame);
    voro_audio_object::global_audio_enabled = 1;  // as if the output ran
    mouse(b, wxEVT_LEFT_DOWN);
    voro_audio_object* playing = voro_audio_object::global_audio_play_list;
    EXPECT_NE(dynamic_cast<voro_audio_noise_tick*>(playing), nullptr);
    // The list is linked through next, so a null next proves that the press queued a single sound.
    EXPECT_EQ(playing ? playing->next : nullptr, nullptr) << "one tick per press";
    voro_audio_object::global_audio_enabled = 0;
    // The play list is global and would keep the tick, so it is emptied before the case with sound
    // off.
    voro_audio_object::clear_queues();
    EXPECT_EQ(voro_audio_object::global_audio_play_list, nullptr);
    mouse(b, wxEVT_LEFT_DOWN);
    EXPECT_EQ(voro_audio_object::global_audio_play_list, nullptr) << "sound off: freed at once";
}

TEST_F(ButtonMouse, ToggleButtonFlipsOnEveryPress) {
    auto* b = new picture_button(frame);
    b->toggle = 1;
    int expected_state[] = {BUTTON_PRESSED, BUTTON_NORMAL, BUTTON_PRESSED};
    wxEventType presses[] = {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN};
    // The state flips on the press, and the release changes nothing, so the three presses give
    // pressed, normal, pressed. Right and middle presses count for a toggle button, unlike for a
    // push button.
    for (int i = 0; i < 3; i++) {
        mouse(b, presses[i]);
        mouse(b, wxEVT_LEFT_UP);
        EXPECT_EQ(b->button_state, expected_state[i]) << i;
    }
    mouse(b, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(b->button_state, BUTTON_PRESSED) << "leaving does not release a latched button";
    deliver_clicks();
    EXPECT_EQ(b->clicks, 3);
    EXPECT_EQ(actions.sounds, 3);
}

TEST_F(ButtonMouse, DisabledButtonIgnoresTheMouse) {
    auto* b = new picture_button(frame);
    b->set_enabled(0);
    EXPECT_EQ(b->button_state, BUTTON_DISABLED);
    // The enter event is ignored too, so the button cannot come back from being disabled with its
    // hover picture showing.
    for (wxEventType t : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_LEFT_UP})
        mouse(b, t);
    deliver_clicks();
    EXPECT_EQ(b->hovering, 0);
    EXPECT_EQ(b->shown(), rgb(voro_GREY));
    EXPECT_EQ(b->clicks, 0);
    EXPECT_EQ(actions.sounds, 0);
    // Enabling and showing forget a pointer that was over the button.
    b->set_enabled(1);
    mouse(b, wxEVT_ENTER_WINDOW);
    // No leave event is sent in this part, so Show and set_enabled have to clear the hover flag
    // themselves. The second call does so although the button is already enabled.
    b->Show(false);
    EXPECT_EQ(b->hovering, 0);
    mouse(b, wxEVT_ENTER_WINDOW);
    b->set_enabled(1);
    EXPECT_EQ(b->hovering, 0);
}

TEST_F(ButtonMouse, ClickOnADestroyedButtonIsDropped) {
    auto* b = new picture_button(frame);
    mouse(b, wxEVT_LEFT_DOWN);
    // Destroying a child window deletes it at once, while its click is still queued, so b must not
    // be used after this line. The test has no expectation: it passes when delivering the queue
    // does no harm.
    b->Destroy();
    deliver_clicks();  // must not reach the freed button
}

using ButtonPictures = ButtonFixture;

// Two themes, two kinds of button and two highlight settings make eight buttons with five pictures
// each, so 40 pictures are compared with the theme's colours.
TEST_F(ButtonPictures, DrawnFromTheThemeInTwoThemes) {
    for (voro_button_theme* theme : {button_theme_red, button_theme_blue}) {
        // Set before the button is created, because its pictures are drawn from the current theme.
        current_button_theme = theme;
        const voro_button_theme& t = *theme;
        for (int toggle : {0, 1}) {
            for (int lit : {1, 0}) {
                auto* b = new voro_button(frame, wxID_ANY);
                // A plain field that redraws nothing by itself, so it is set before the size,
                // highlight and name that bring the pictures up to date.
                b->toggle = toggle;
                b->SetSize(0, 0, 48, 31);
                b->highlight(lit);
                b->set_name("HE");  // straight strokes: fully covered pixels
                struct row {
                    const voro_bitmap* picture;
                    const voro_color* face;
                    const voro_color* frame;  // null: the bevel shows at the edge
                    const voro_color* text;
                } rows[] = {
                    {&b->image_default, lit ? &t.lit_face : &t.plain_face, nullptr,
                     lit ? &t.lit_text : &t.plain_text},
                    {&b->image_default_hover, lit ? &t.lit_hover_face : &t.plain_hover_face,
                     lit ? &t.lit_hover_frame : &t.plain_hover_frame,
                     lit ? &t.lit_hover_text : &t.plain_hover_text},
                    {&b->image_clicked, toggle ? &t.latched_face : &t.pressed_face, nullptr,
                     toggle ? &t.latched_text : &t.pressed_text},
                    {&b->image_clicked_hover, toggle ? &t.latched_hover_face : &t.pressed_face,
                     toggle ? &t.latched_hover_frame : &t.pressed_frame,
                     toggle ? &t.latched_hover_text : &t.pressed_text},
                    {&b->image_disabled, &t.disabled_face, nullptr, &t.disabled_text},
                };
                for (const row& r : rows) {
                    SCOPED_TRACE(testing::Message() << "toggle " << toggle << " lit " << lit << " picture "
                                                    << (&r - rows));
                    // (4, 4) is past the edge and outside the caption, so it shows the bare face.
                    EXPECT_EQ(pixel(*r.picture, 4, 4), rgb(*r.face));
                    if (r.frame) {
                        // A framed picture has its frame colour along the top edge and a black
                        // corner at (0, 0).
                        EXPECT_EQ(pixel(*r.picture, 10, 0), rgb(*r.frame));
                        EXPECT_EQ(pixel(*r.picture, 0, 0), rgb(voro_BLACK));
                    } else {
                        EXPECT_NE(pixel(*r.picture, 10, 0), rgb(*r.face)) << "no bevel";
                    }
                    // Smoothed strokes mix the text and face colours, so the check asks for more
                    // than three pixels near the text colour and not for an exact shape.
                    EXPECT_GT(count_near(*r.picture, *r.text), 3) << "no caption in its colour";
                }
                EXPECT_EQ(b->has_default_hover, 1);
                EXPECT_EQ(b->has_clicked_hover, 1);
                // Frees each button before the next is built, so they do not pile up in the frame.
                b->Destroy();
            }
        }
    }
}

TEST_F(ButtonPictures, ResizeRedrawsOnlyWhenTheSizeChanged) {
    auto* b = new voro_button(frame, wxID_ANY);
    b->set_name("Up");
    b->SetSize(0, 0, 48, 31);
    EXPECT_EQ(b->image_default.GetWidth(), 48);
    // The 3 by 3 bitmap is a marker: it survives a move, and a redraw replaces it with one of the
    // button's size.
    b->image_default = voro_bitmap(3, 3);
    b->SetSize(5, 5, 48, 31);  // moved only
    EXPECT_EQ(b->image_default.GetWidth(), 3);
    b->SetSize(5, 5, 31, 31);
    EXPECT_EQ(b->image_default.GetWidth(), 31);
}

TEST_F(ButtonPictures, FlashFramesAlternateWhiteAndBlack) {
    auto* b = new picture_button(frame);
    b->start_newbie_demo_mode_flashing();
    voro_bitmap drawn(20, 20);
    b->repaint_dc(drawn);
    // Step 16 is even: black; the inside keeps the picture.
    EXPECT_EQ(pixel(drawn, 10, 0), rgb(voro_BLACK));
    EXPECT_EQ(pixel(drawn, 5, 5), rgb(voro_RED));
    // One full period moves the flash from step 16 to step 15, which is odd and therefore white.
    // The result 1 says that the flash is still running.
    EXPECT_EQ(b->animation_callback(voro_embedded_window::FLASH_PERIOD_MS), 1);
    b->repaint_dc(drawn);
    EXPECT_EQ(pixel(drawn, 10, 0), rgb(voro_WHITE));
    // One step has already passed, so FLASH_STEPS further periods carry the flash beyond its end.
    for (int i = 0; i < voro_embedded_window::FLASH_STEPS; i++)
        b->animation_callback(voro_embedded_window::FLASH_PERIOD_MS);
    b->repaint_dc(drawn);
    EXPECT_EQ(pixel(drawn, 10, 0), rgb(voro_RED)) << "the frame goes when the flash ends";
}

using CommandButton = ButtonFixture;

// A new command button is disabled until setup gives it a command, but it is already highlighted,
// so it has the lit colours as soon as it is enabled.
TEST_F(CommandButton, StartsEmptyAndDisabled) {
    auto* b = new voro_command_button(frame);
    EXPECT_STREQ(b->name, UNUSED_STRING);
    EXPECT_STREQ(b->command, "");
    EXPECT_EQ(b->button_state, BUTTON_DISABLED);
    EXPECT_EQ(b->highlighted, 1);
}

TEST_F(CommandButton, ClickRunsTheCommandWithEcho) {
    auto* b = new voro_command_button(frame);
    b->setup("Look", "look", 1);
    mouse(b, wxEVT_LEFT_DOWN);
    mouse(b, wxEVT_LEFT_UP);
    deliver_clicks();
    ASSERT_EQ(actions.commands.size(), 1u);
    EXPECT_EQ(actions.commands[0].first, "look");
    // The second value is the echo flag that is handed over with the command.
    EXPECT_EQ(actions.commands[0].second, 1);
    EXPECT_EQ(actions.focus_returns, 1);
}

TEST_F(CommandButton, ClickQueuedBeforeADisableRunsNothing) {
    auto* b = new voro_command_button(frame);
    b->setup("Look", "look", 1);
    mouse(b, wxEVT_LEFT_DOWN);
    // The press has already queued its click when clear disables the button, so the handler must
    // look at the state when the click arrives. Focus still goes back, which the last line checks.
    b->clear();
    deliver_clicks();
    EXPECT_TRUE(actions.commands.empty());
    EXPECT_EQ(actions.focus_returns, 1);
}

TEST_F(CommandButton, SetupCopiesAndCuts) {
    auto* b = new voro_command_button(frame);
    std::string long_command(3000, 'c');
    struct row {
        const char* label;
        const char* command;
        int enabled;
        size_t command_length;
        int state;
    } rows[] = {
        {"Look", "look", 1, 4, BUTTON_NORMAL},
        {"Look", nullptr, 1, 0, BUTTON_NORMAL},
        {nullptr, long_command.c_str(), 0, size_t(voro_command_button::COMMAND_MAX), BUTTON_DISABLED},
    };
    // The same button is reused, so each row also shows that nothing stays from the row before. A
    // null command becomes an empty one and leaves the button enabled.
    for (const row& r : rows) {
        b->setup(r.label, r.command, r.enabled);
        EXPECT_EQ(strlen(b->command), r.command_length);
        EXPECT_EQ(b->button_state, r.state);
    }
    b->clear();
    // After clear the name is empty and not UNUSED_STRING, which only a new button has.
    EXPECT_STREQ(b->name, "");
    EXPECT_STREQ(b->command, "");
    EXPECT_EQ(b->button_state, BUTTON_DISABLED);
}

}  // namespace
