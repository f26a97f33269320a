/*
 * Implements a mouse-driven button that shows one of five stored pictures, chosen from its state
 * and whether the pointer is over it. Mouse events pass through one handler, which updates
 * button_state and hovering and repaints only if either changed. A press queues a wxEVT_BUTTON
 * event and plays a sound through the replaceable actions object. The drawing helpers shade a face
 * and measure how much of a caption fits.
 */
#include "voro_image_button.h"

#include <algorithm>

#include "socket.h"
#include "util.h"
#include "voro_audio.h"
#include "voro_font.h"
#include "voro_port.h"
#include "voro_theme.h"

// ---------------------------------------------------------------------------
// What a click reaches

namespace {

// Looked up afresh by each button_actions() call, so a replaced actions object takes effect from
// the next click.
voro_port<voro_button_actions> actions_port;

}  // namespace

void voro_button_actions::run_command(const char*, int) {
    // A click with no window to run it would vanish without a trace.
    wxFAIL_MSG("a button was clicked without a main window");
}

// A descriptor of -1 stands for no connection.
int voro_button_actions::connected() { return global_socket_fd != -1; }

void voro_button_actions::return_focus(wxWindow*) { wxFAIL_MSG("a button was clicked without a main window"); }

// The tick hands itself to the mixer, which owns it from then on (and
// frees it at once while sound is off).
void voro_button_actions::click_sound() { new voro_audio_noise_tick; }

void set_button_actions(voro_button_actions* actions) { actions_port.choose(actions); }

void install_button_actions(voro_button_actions* actions) { actions_port.install(actions); }

voro_button_actions& button_actions() { return *actions_port.current(); }

// Before a theme has been chosen, the blue one serves as the fallback; the themes are initialized
// first because the lookup's result is dereferenced at once.
const voro_button_theme& active_button_theme() {
    if (current_button_theme)
        return *current_button_theme;
    initialize_themes();
    return *button_theme_for_code(THEME_CODE_BLUE);
}

// ---------------------------------------------------------------------------
// The button

voro_image_button::voro_image_button(wxWindow* parent, int id)
    : voro_embedded_window(parent, id, "image button", wxDefaultPosition, wxSize(20, 20),
                           wxBORDER_NONE) {
    Bind(wxEVT_LEFT_DOWN, &voro_image_button::mouse_event_handler, this);
    Bind(wxEVT_LEFT_UP, &voro_image_button::mouse_event_handler, this);
    Bind(wxEVT_MIDDLE_DOWN, &voro_image_button::mouse_event_handler, this);
    Bind(wxEVT_MIDDLE_UP, &voro_image_button::mouse_event_handler, this);
    Bind(wxEVT_RIGHT_DOWN, &voro_image_button::mouse_event_handler, this);
    Bind(wxEVT_RIGHT_UP, &voro_image_button::mouse_event_handler, this);
    Bind(wxEVT_LEFT_DCLICK, &voro_image_button::mouse_event_handler, this);
    Bind(wxEVT_MIDDLE_DCLICK, &voro_image_button::mouse_event_handler, this);
    Bind(wxEVT_RIGHT_DCLICK, &voro_image_button::mouse_event_handler, this);
    Bind(wxEVT_MOTION, &voro_image_button::mouse_event_handler, this);
    Bind(wxEVT_ENTER_WINDOW, &voro_image_button::mouse_event_handler, this);
    Bind(wxEVT_LEAVE_WINDOW, &voro_image_button::mouse_event_handler, this);
    Bind(wxEVT_MOUSEWHEEL, &voro_image_button::mouse_event_handler, this);
}

void voro_image_button::set_image_default(const voro_bitmap& picture) {
    image_default = picture;
    Refresh(false);
}

// Until this picture has been supplied, a hovered button in the normal state goes on showing the
// default one.
void voro_image_button::set_image_default_hover(const voro_bitmap& picture) {
    image_default_hover = picture;
    has_default_hover = 1;
    Refresh(false);
}

void voro_image_button::set_image_clicked(const voro_bitmap& picture) {
    image_clicked = picture;
    Refresh(false);
}

void voro_image_button::set_image_clicked_hover(const voro_bitmap& picture) {
    image_clicked_hover = picture;
    has_clicked_hover = 1;
    Refresh(false);
}

void voro_image_button::set_image_disabled(const voro_bitmap& picture) {
    image_disabled = picture;
    Refresh(false);
}

// Replaces the whole set with a single repaint request, and marks both hover pictures as present.
void voro_image_button::store_pictures(const voro_bitmap& normal, const voro_bitmap& normal_hover,
                                       const voro_bitmap& clicked,
                                       const voro_bitmap& clicked_hover,
                                       const voro_bitmap& disabled) {
    image_default = normal;
    image_default_hover = normal_hover;
    image_clicked = clicked;
    image_clicked_hover = clicked_hover;
    image_disabled = disabled;
    has_default_hover = 1;
    has_clicked_hover = 1;
    Refresh(false);
}

void voro_image_button::set_button_state(int state) {
    button_state = state;
    Refresh(false);
}

// Hovering is dropped because a disabled button ignores mouse events, including the leave event
// that would have cleared it. Enabling also releases a toggle button that was pressed.
void voro_image_button::set_enabled(int enabled) {
    hovering = 0;
    set_button_state(enabled ? BUTTON_NORMAL : BUTTON_DISABLED);
}

bool voro_image_button::Show(bool show) {
    // A button hidden under the pointer gets no leave event.
    hovering = 0;
    return voro_embedded_window::Show(show);
}

void voro_image_button::draw_button_background(voro_bitmap& picture, const voro_color& face,
                                               const voro_color&, int shade) {
    picture.Clear(face);
    draw_shading(picture, button_width(), button_height(), face, shade);
}

// Draws a two-pixel bevel. A base component of 100 gives 50 for dark and 198 for light; 200 would
// give 348 and is capped at 255. The added 96 lets even a black face get a visible light edge, at
// 48. Any shade other than SHADE_NONE and SHADE_RAISED is drawn sunken, with the two colours
// swapped.
void voro_image_button::draw_shading(voro_bitmap& picture, int width, int height,
                                     const voro_color& base, int shade) {
    if (shade == SHADE_NONE)
        return;
    voro_color dark(base.red / 2, base.green / 2, base.blue / 2);
    voro_color light(std::min((3 * base.red + 96) / 2, 255), std::min((3 * base.green + 96) / 2, 255),
                     std::min((3 * base.blue + 96) / 2, 255));
    const voro_color& top_left = shade == SHADE_RAISED ? light : dark;
    const voro_color& bottom_right = shade == SHADE_RAISED ? dark : light;
    // The left edge starts at y 1 and the top edge at x 1, so the corner pixel at 0, 0 keeps the
    // face colour.
    picture.DrawLine(0, 1, 0, height - 1, top_left);
    picture.DrawLine(1, 1, 1, height - 2, top_left);
    picture.DrawLine(1, 0, width - 1, 0, top_left);
    picture.DrawLine(1, 1, width - 2, 1, top_left);
    picture.DrawLine(width - 1, 1, width - 1, height - 1, bottom_right);
    picture.DrawLine(width - 2, 2, width - 2, height - 2, bottom_right);
    picture.DrawLine(1, height - 1, width - 1, height - 1, bottom_right);
    picture.DrawLine(2, height - 2, width - 2, height - 2, bottom_right);
}

// Returns how many leading characters fit in width less 2 pixels, but at least 1 for non-empty
// text, even if the first glyph is too wide. With width 22 and glyphs 8 wide, the sums run 8, 16,
// 24; the third passes 20, so the result is 2. A missing glyph or font counts as zero width, which
// leaves the text's length and MAX_CAPTION_CHARS as the limits.
int voro_image_button::get_max_char_count(voro_font* font, const char* text, int width, int) {
    if (!text || !text[0])
        return 0;
    int limit = width - 2;
    long long measured = 0;
    for (int i = 1;; i++) {
        // The first i characters measure as the first i - 1 plus one glyph.
        const voro_bitmap* glyph = font ? font->glyph(static_cast<unsigned char>(text[i - 1])) : nullptr;
        if (glyph)
            measured += glyph->GetWidth();
        if (measured > limit)
            return std::max(i - 1, 1);
        if (!text[i] || i >= MAX_CAPTION_CHARS)
            return i;
    }
}

// Any state other than normal or pressed gets the disabled picture.
const voro_bitmap& voro_image_button::current_picture() const {
    switch (button_state) {
    case BUTTON_NORMAL:
        return has_default_hover && hovering ? image_default_hover : image_default;
    case BUTTON_PRESSED:
        return has_clicked_hover && hovering ? image_clicked_hover : image_clicked;
    default:
        return image_disabled;
    }
}

// The flash border goes on after the picture, which would otherwise cover it. Odd counts draw it
// white and even ones black, so it alternates as the count steps; at zero there is no border.
void voro_image_button::repaint_dc(voro_bitmap& picture) {
    picture.DrawBitmap(current_picture(), 0, 0);
    if (flash_count > 0)
        draw_thin_border(picture, (flash_count & 1) ? voro_WHITE : voro_BLACK,
                         picture.GetWidth(), picture.GetHeight());
}

int voro_image_button::animation_callback(int ms) { return flash_step(ms); }

// The event object lets a handler shared by several buttons tell which one was clicked.
// wxPostEvent queues a copy, so the local event may go out of scope, and the sound is requested
// before the click's handlers run.
void voro_image_button::post_click() {
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    // Handled by the event loop after this handler returns.
    wxPostEvent(this, click);
    button_actions().click_sound();
}

// A toggle button flips on a press of any mouse button and keeps that state through release and
// leave. A push button answers only to the left one, and springs back on release or when the
// pointer leaves; leaving doesn't cancel the click, which was already posted at the press.
void voro_image_button::press_or_release(wxMouseEvent& event) {
    if (toggle) {
        if (event.ButtonDown(wxMOUSE_BTN_ANY)) {
            button_state = button_state == BUTTON_PRESSED ? BUTTON_NORMAL : BUTTON_PRESSED;
            post_click();
        }
        return;
    }
    // A push button acts on the press, not on the release.
    if (event.Leaving() || event.LeftUp()) {
        button_state = BUTTON_NORMAL;
    } else if (event.LeftDown()) {
        button_state = BUTTON_PRESSED;
        post_click();
    }
}

void voro_image_button::mouse_event_handler(wxMouseEvent& event) {
    if (button_state == BUTTON_DISABLED)
        return;
    // The old values are kept so that plain pointer motion over the button causes no repaint, and
    // a leave that changes both state and hovering causes just one.
    int old_state = button_state, old_hovering = hovering;
    if (event.Leaving())
        hovering = 0;
    else if (event.Entering())
        hovering = 1;
    press_or_release(event);
    if (button_state != old_state || hovering != old_hovering)
        Refresh(false);
}
