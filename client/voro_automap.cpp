// The automap display: a title line with the area name or the combat mark
// above the map view; and the frame it floats in when undocked.
#include "voro_automap.h"

#include "voro_font.h"
#include "voro_theme.h"

voro_automap_display::voro_automap_display(wxWindow* parent, int id, const wxString& name)
    : voro_embedded_window(parent, id, name, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE),
      renderer(this, wxID_ANY, name + " renderer") {
    // The renderer member is built before this body runs, so its view_size is already known here.
    recalc_size();
    Bind(wxEVT_SET_FOCUS, &voro_automap_display::focus_handler, this);
}

void voro_automap_display::recalc_size() {
    const int v = renderer.view_size;
    // One pixel of frame on the left, right and bottom; the title line includes the top one. A
    // view of 165 pixels gives a window of 167 by 188.
    voro_embedded_window::SetSize(v + 2, v + TITLE_HEIGHT + 1);
    renderer.SetSize(1, TITLE_HEIGHT, v, v);
}

void voro_automap_display::set_size(int n) {
    // The renderer may limit the size it is given, so the window is then measured from the
    // renderer's view_size and not from n.
    renderer.set_size(n);
    recalc_size();
}

void voro_automap_display::incr_size() {
    renderer.incr_size();
    recalc_size();
}

void voro_automap_display::decr_size() {
    renderer.decr_size();
    recalc_size();
}

void voro_automap_display::full_clear() {
    combat_mode = 0;
    area_name.clear();
    renderer.full_clear();
    repaint_if_shown();
}

void voro_automap_display::map_data(const char* text, int length) {
    // The renderer decides whether the text is shown now or queued behind a running slide.
    renderer.display_socket_data(text, length);
}

void voro_automap_display::walk_fail(const char* text) { renderer.walk_fail(text, 0); }

// Only stored: no repaint is asked for here.
void voro_automap_display::set_exits(int mask) { renderer.exits = mask; }

void voro_automap_display::set_area_name(const char* name) {
    area_name.clear();
    area_name.append(name);
    repaint_if_shown();
}

void voro_automap_display::set_combat_mode(const char*) {
    combat_mode = 1;
    repaint_if_shown();
}

void voro_automap_display::clear_combat_mode(const char*) {
    combat_mode = 0;
    repaint_if_shown();
}

void voro_automap_display::change_font() { repaint_if_shown(); }
void voro_automap_display::change_button_font() { repaint_if_shown(); }
void voro_automap_display::change_theme() { repaint_if_shown(); }

void voro_automap_display::repaint_if_shown() {
    if (IsShown())
        repaint();
}

// The map's slides are the renderer's own animation; the display only flashes.
int voro_automap_display::animation_callback(int ms) { return flash_step(ms); }

void voro_automap_display::repaint_dc(voro_bitmap& canvas) {
    const int W = canvas.GetWidth(), H = canvas.GetHeight();
    // Leaves the outermost pixels to the frame lines drawn below.
    canvas.DrawFilledRectangle(1, 1, W - 2, H - 2, voro_BLACK);
    // The size of "Combat!" places every title, so the row stays the same when the text changes.
    // Without a font both stay 0 and no text is drawn.
    int tw = 0, th = 0;
    if (global_button_large_font)
        canvas.GetTextSize(global_button_large_font, "Combat!", &tw, &th);
    const int row = (20 - th) / 2 + 1;
    // Centred, but never left of pixel 5: a width of 167 and a text of 60 give 83 - 30 = 53. The
    // "Map" title uses this column too.
    const int centred = W / 2 - tw / 2 > 5 ? W / 2 - tw / 2 : 5;
    if (global_button_large_font) {
        // Being logged out takes precedence over the combat mark, and the mark over the area name.
        if (!renderer.host->logged_in())
            canvas.RenderTextTransparent(global_button_large_font, "  Map  ", centred, row, voro_WHITE);
        else if (!combat_mode)
            canvas.RenderTextTransparent(global_button_large_font, area_name.c_str(), 4, row, voro_WHITE);
        else
            canvas.RenderTextTransparent(global_button_large_font, "Combat!", centred, row,
                                         voro_color(255, 128, 128));
    }
    voro_color frame = current_button_theme ? current_button_theme->automap_frame : voro_GREY;
    // A running flash overrides the theme's colour: white on odd counts, black on even ones.
    if (flash_count > 0)
        frame = (flash_count & 1) ? voro_WHITE : voro_BLACK;
    canvas.DrawLine(0, 0, W - 1, 0, frame);
    canvas.DrawLine(0, 0, 0, H - 1, frame);
    canvas.DrawLine(0, H - 1, W - 1, H - 1, frame);
    canvas.DrawLine(W - 1, 0, W - 1, H - 1, frame);
    // The separator is row 21, the last of the title line; the map view starts at row 22.
    canvas.DrawLine(0, TITLE_HEIGHT - 1, W - 1, TITLE_HEIGHT - 1, frame);
    // The corners are blacked out after the lines, which would otherwise paint over them; this
    // rounds the frame.
    canvas.DrawPixel(0, 0, voro_BLACK);
    canvas.DrawPixel(W - 1, 0, voro_BLACK);
    canvas.DrawPixel(0, H - 1, voro_BLACK);
    canvas.DrawPixel(W - 1, H - 1, voro_BLACK);
}

// The map view is drawn again with the title line, but not from inside the
// display's own paint: an expose of the display exposes the view by itself.
void voro_automap_display::repaint() {
    voro_embedded_window::repaint();
    renderer.repaint();
}

void voro_automap_display::focus_handler(wxFocusEvent& event) {
    // When the host does not take the focus over, the event goes on to the default handling.
    if (!renderer.host->transfer_focus(this))
        event.Skip();
}

voro_automap_frame::voro_automap_frame(wxWindow* parent, int id, const wxString& title)
    : voro_frame(parent, id, title, wxDefaultPosition, wxSize(100, 100),
                 wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT) {
    SetBackgroundColour(*wxBLACK);
    Bind(wxEVT_CLOSE_WINDOW, &voro_automap_frame::close_handler, this);
}

void voro_automap_frame::close_handler(wxCloseEvent& event) {
    // The frame lives as long as the client; closing it hides the automap.
    if (event.CanVeto())
        event.Veto();
    // Reached also when the close cannot be vetoed. The event is not skipped, so the default
    // handler of wxWidgets, which would destroy the frame, does not run.
    voro_automap_host::main_window_host()->automap_closed();
}
