#include "voro_embedded_window.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/region.h>

#include "screen.h"

voro_embedded_window* voro_embedded_window::animation_list = nullptr;

namespace {
// The panel animation_update visits next; kept current when a callback takes
// that panel off the list (or destroys it).
voro_embedded_window* animation_walk_next = nullptr;
}  // namespace

voro_embedded_window::voro_embedded_window(wxWindow* parent, int id, const wxString& name,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxWindow(parent, id, pos, size, style, name),
      canvas(new voro_bitmap(std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 1))),
      anim_next(nullptr),
      flash_shown(0),
      flash_count(0),
      flash_elapsed(0),
      flash_period(FLASH_PERIOD_MS) {
    // The panel paints every pixel itself: the toolkit neither erases nor
    // draws a themed background first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &voro_embedded_window::repaint_handler, this);
    Bind(wxEVT_SIZE, &voro_embedded_window::resize_handler, this);
    Bind(wxEVT_ERASE_BACKGROUND, &voro_embedded_window::discard_erase_event_handler, this);
}

voro_embedded_window::~voro_embedded_window() {
    // A destroyed panel must not stay on the list the timer walks.
    stop_animation();
}

int voro_embedded_window::animation_callback(int) { return 0; }

void voro_embedded_window::replace_canvas_if_needed(int width, int height, int* size_changed) {
    wxSize current = GetSize();
    bool same = current.GetWidth() == width && current.GetHeight() == height && canvas &&
                canvas->GetWidth() == width && canvas->GetHeight() == height;
    *size_changed = same ? 0 : 1;
    // A window made smaller, or larger again up to the largest it has been,
    // keeps its canvas: a new one costs page faults and a new surface shared
    // with the X server, most of a resize's time.
    if (same || (canvas && canvas->reshape(width, height)))
        return;
    canvas.reset(new voro_bitmap(width, height));
}

void voro_embedded_window::SetSize(int x, int y, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    int size_changed;
    replace_canvas_if_needed(width, height, &size_changed);
    // -1 is a real position here, not "keep the old one".
    wxWindow::SetSize(x, y, width, height, wxSIZE_ALLOW_MINUS_ONE);
    resize(size_changed);
}

void voro_embedded_window::SetSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    int size_changed;
    replace_canvas_if_needed(width, height, &size_changed);
    wxWindow::SetSize(width, height);
    resize(size_changed);
}

void voro_embedded_window::ResetSize() { resize(1); }

wxRect voro_embedded_window::update_canvas() {
    repaint_dc(*canvas);
    return wxRect(0, 0, canvas->GetWidth(), canvas->GetHeight());
}

void voro_embedded_window::repaint() {
    // A client drawing context of a window that is not on screen yet (its
    // frame not mapped) would paint onto whatever lies below it.
    if (!IsShownOnScreen())
        return;
    wxRect changed = update_canvas();
    if (changed.IsEmpty())
        return;
    wxClientDC dc(this);
    // A drawing context of the window covers its child windows (panels
    // docked in it) too: leave them out of the copy.
    wxRegion area(changed);
    bool covered = false;
    for (wxWindow* child : GetChildren()) {
        if (child->IsShown() && !child->IsTopLevel() && child->GetRect().Intersects(changed)) {
            area.Subtract(child->GetRect());
            covered = true;
        }
    }
    if (covered) {
        if (area.IsEmpty())
            return;
        dc.SetDeviceClippingRegion(area);
    }
    canvas->blit(dc, 0, 0, changed.x, changed.y, changed.width, changed.height);
}

void voro_embedded_window::repaint_handler(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!IsShown())
        return;
    update_canvas();
    // The toolkit clips the copy to the part it asked for.
    canvas->blit(dc, 0, 0);
}

void voro_embedded_window::discard_erase_event_handler(wxEraseEvent&) {}

void voro_embedded_window::resize_handler(wxSizeEvent&) {}

int voro_embedded_window::is_animating() const {
    for (voro_embedded_window* w = animation_list; w; w = w->anim_next) {
        if (w == this)
            return 1;
    }
    return 0;
}

void voro_embedded_window::start_animation() {
    if (is_animating())
        return;
    anim_next = animation_list;
    animation_list = this;
}

void voro_embedded_window::stop_animation() {
    if (animation_walk_next == this)
        animation_walk_next = anim_next;
    for (voro_embedded_window** link = &animation_list; *link; link = &(*link)->anim_next) {
        if (*link == this) {
            *link = anim_next;
            break;
        }
    }
    anim_next = nullptr;
}

void voro_embedded_window::animation_update(int ms) {
    voro_embedded_window* w = animation_list;
    while (w) {
        animation_walk_next = w->anim_next;
        if (!w->animation_callback(ms))
            w->stop_animation();
        w = animation_walk_next;
    }
    animation_walk_next = nullptr;
}

void voro_embedded_window::restart_flash_steps(int count, int period) {
    if (flash_count != 0 && flash_count >= count)
        return;
    int was_idle = flash_count == 0;
    flash_shown = 0;
    flash_count = count;
    flash_elapsed = 0;
    flash_period = period;
    if (was_idle)
        start_animation();
}

void voro_embedded_window::start_newbie_demo_mode_flashing() {
    // The demo flash always starts over, whatever runs.
    flash_count = 0;
    restart_flash_steps(FLASH_STEPS, FLASH_PERIOD_MS);
    if (flash_count != flash_shown) {
        flash_shown = flash_count;
        repaint();
    }
}

void voro_embedded_window::count_flash_step(int ms) {
    // A panel that stays on the list for other work (its callback keeps
    // returning 1) must neither count on below 0 and flash again nor
    // gather time until the counter overflows.
    if (flash_count <= 0) {
        flash_elapsed = 0;
        return;
    }
    flash_elapsed += ms;
    if (flash_elapsed >= flash_period) {
        if (ms >= flash_period)
            flash_elapsed = 0;
        else
            flash_elapsed -= flash_period;
        flash_count--;
    }
}

int voro_embedded_window::flash_step(int ms) {
    count_flash_step(ms);
    if (flash_shown == flash_count)
        return flash_shown > 0;
    flash_shown = flash_count;
    repaint();
    return flash_count > 0;
}

void voro_embedded_window::hand_focus_back(wxWindow* window, wxFocusEvent& event) {
    if (!transfer_focus_main(window))
        event.Skip();
}

void voro_embedded_window::OnFocusGot(wxFocusEvent& event) { hand_focus_back(this, event); }
