#include "voro_popup_window.h"

#include <algorithm>

#include "util.h"
#include "voro_font.h"
#include "voro_image_button.h"
#include "voro_popup_manager.h"

namespace {

const long POPUP_STYLE =
    wxCAPTION | wxCLIP_CHILDREN | wxSYSTEM_MENU | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT;

}  // namespace

voro_popup_window::voro_popup_window(wxWindow* parent, const wxString& title)
    : voro_frame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, POPUP_STYLE),
      display(this, wxID_ANY, "popup window " + title + " display") {
    SetName("popup window " + title);
    refresh_command[0] = 0;
    SetBackgroundColour(*wxBLACK);
    display.set_initial_font(global_font);
    Bind(wxEVT_SIZE, &voro_popup_window::OnResize, this);
    Bind(wxEVT_CLOSE_WINDOW, &voro_popup_window::close_handler, this);
}

voro_popup_window::~voro_popup_window() {
    if (button)
        button->unlink_window(this);
}

void voro_popup_window::set_text_size(int cols, int rows) {
    int cw = 1, lh = 1;
    display.textctrl.get_character_pixel_sizes(&cw, &lh);
    cw = std::max(cw, 1);
    lh = std::max(lh, 1);
    // Sizes from the wire: any int, so the products are taken wide and capped.
    long long w = static_cast<long long>(std::max(cols, 1)) * cw;
    long long h = static_cast<long long>(std::max(rows, 1)) * lh + lh / 2;
    int sw, sh;
    popup_screen_size(&sw, &sh);
    SetClientSize(static_cast<int>(std::min<long long>(w, sw)),
                  static_cast<int>(std::min<long long>(h, sh)));
    fit_to_screen();
}

void voro_popup_window::set_frame_size(int width, int height) {
    int sw, sh;
    popup_screen_size(&sw, &sh);
    SetSize(std::clamp(width, 1, sw), std::clamp(height, 1, sh));
    fit_to_screen();
}

// The frame's decorations may add to a client size that just fits.
void voro_popup_window::fit_to_screen() {
    int sw, sh;
    popup_screen_size(&sw, &sh);
    wxSize s = GetSize();
    if (s.x > sw || s.y > sh)
        SetSize(std::min(s.x, sw), std::min(s.y, sh));
}

void voro_popup_window::set_refresh_command(const char* command) {
    safe_strcpy(refresh_command, command ? command : "", sizeof(refresh_command));
}

void voro_popup_window::cmd_refresh() { button_actions().run_command(refresh_command, 0); }

void voro_popup_window::move_onto_screen() {
    int sw, sh;
    popup_screen_size(&sw, &sh);
    wxPoint p = GetPosition();
    wxSize s = GetSize();
    if (p.x < 1 - s.x / 2 || p.x >= sw - s.x / 2)
        p.x = 50;
    if (p.y < 0 || p.y >= sh - 20)
        p.y = 50;
    // A frame shown again is placed anew by the window manager, while the
    // toolkit still holds the old position and would skip a move to it.
    Move(p.x + 1, p.y);
    Move(p.x, p.y);
}

bool voro_popup_window::Show(bool show) {
    if (show && IsIconized())
        Iconize(false);
    return voro_frame::Show(show);
}

void voro_popup_window::close_handler(wxCloseEvent& event) {
    // The frame lives until its button goes; closing it only closes the popup.
    if (event.CanVeto())
        event.Veto();
    if (button)
        button->close_window();
    else
        Hide();
}

void voro_popup_window::resize() {
    wxSize c = GetClientSize();
    display.SetSize(0, 0, std::max(c.x, 1), std::max(c.y, MIN_DISPLAY_HEIGHT));
}

void voro_popup_window::OnResize(wxSizeEvent&) { resize(); }

void voro_popup_window::change_font(voro_font* font) { display.change_font(font); }
