// A self-drawn button that shows one of five pre-drawn pictures by its
// state and the pointer, handles the mouse itself and reports clicks as
// ordinary toolkit button events. Also the calls every button makes into
// the rest of the client when it is clicked.
#ifndef TOVIC_VORO_IMAGE_BUTTON_H
#define TOVIC_VORO_IMAGE_BUTTON_H

#include <wx/event.h>

#include "voro_embedded_window.h"

class voro_font;
struct voro_button_theme;

// What a click reaches outside the button: the main window's actions while
// it exists; tests attach their own.
class voro_button_actions {
public:
    virtual ~voro_button_actions() {}
    // The client command interpreter (echo as handle_async_control_command).
    virtual void run_command(const char* command, int echo);
    // A connection to the server is open.
    virtual int connected();
    // Keyboard focus back to the command line; the output follows its newest
    // text again.
    virtual void return_focus(wxWindow* button);
    virtual void click_sound();
};

// Null restores the main window's actions.
void set_button_actions(voro_button_actions* actions);
// The main window installs its actions when it is built; null when it goes.
void install_button_actions(voro_button_actions* actions);
voro_button_actions& button_actions();

// The current button theme; blue while none has been selected yet.
const voro_button_theme& active_button_theme();

enum voro_button_state_value {
    BUTTON_NORMAL = 0,
    BUTTON_PRESSED = 1,  // pressed (push button) or latched (toggle button)
    BUTTON_DISABLED = 2,
};

// Bevels of draw_shading.
enum { SHADE_NONE = 0, SHADE_RAISED = 1, SHADE_SUNKEN = 2 };

class voro_image_button : public voro_embedded_window {
public:
    voro_image_button(wxWindow* parent, int id);

    voro_bitmap image_default;
    voro_bitmap image_default_hover;
    int has_default_hover = 0;
    voro_bitmap image_clicked;
    voro_bitmap image_clicked_hover;
    int has_clicked_hover = 0;
    voro_bitmap image_disabled;
    int toggle = 0;
    int button_state = BUTTON_NORMAL;
    int hovering = 0;

    void set_image_default(const voro_bitmap& picture);
    void set_image_default_hover(const voro_bitmap& picture);
    void set_image_clicked(const voro_bitmap& picture);
    void set_image_clicked_hover(const voro_bitmap& picture);
    void set_image_disabled(const voro_bitmap& picture);
    void set_button_state(int state);
    void set_enabled(int enabled);
    bool Show(bool show = true) override;

    // Fills the canvas with face and bevels it at the button's size; frame
    // is drawn by the caller where a picture has one.
    void draw_button_background(voro_bitmap& canvas, const voro_color& face,
                                const voro_color& frame, int shade);
    static void draw_shading(voro_bitmap& canvas, int width, int height, const voro_color& base,
                             int shade);
    // How many leading characters of text fit in width - 2 pixels: at least
    // 1 for a non-empty text, at most MAX_CAPTION_CHARS.
    static int get_max_char_count(voro_font* font, const char* text, int width, int height);
    static constexpr int MAX_CAPTION_CHARS = 254;

    // The picture for the state and the pointer, framed while flashing.
    void repaint_dc(voro_bitmap& canvas) override;
    int animation_callback(int ms) override;
    void mouse_event_handler(wxMouseEvent& event);

    // The picture repaint_dc shows now.
    const voro_bitmap& current_picture() const;

protected:
    int button_width() const { return canvas->GetWidth(); }
    int button_height() const { return canvas->GetHeight(); }
    // Stores pictures without a repaint each: a redraw of all five asks for
    // one repaint at its end.
    void store_pictures(const voro_bitmap& normal, const voro_bitmap& normal_hover,
                        const voro_bitmap& clicked, const voro_bitmap& clicked_hover,
                        const voro_bitmap& disabled);

private:
    void press_or_release(wxMouseEvent& event);
    void post_click();
};

#endif
