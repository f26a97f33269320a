// Base of every self-drawn panel: a plain child window that owns one
// off-screen canvas of its own size, redraws it whole and copies it to the
// screen. Panels that animate join a global list driven by the main
// window's 20 ms timer.
#ifndef TOVIC_VORO_EMBEDDED_WINDOW_H
#define TOVIC_VORO_EMBEDDED_WINDOW_H

#include <memory>

#include <wx/gdicmn.h>
#include <wx/window.h>

#include "voro_bitmap.h"

class voro_embedded_window : public wxWindow {
public:
    // Steps and period of the attention flash.
    static constexpr int FLASH_STEPS = 16;
    static constexpr int FLASH_PERIOD_MS = 200;

    voro_embedded_window(wxWindow* parent, int id, const wxString& name, const wxPoint& pos,
                         const wxSize& size, long style);
    ~voro_embedded_window() override;

    std::unique_ptr<voro_bitmap> canvas;  // always the window's size, at least 1 x 1
    voro_embedded_window* anim_next;
    int flash_shown;
    int flash_count;
    int flash_elapsed;
    int flash_period;

    static voro_embedded_window* animation_list;

    virtual void resize(int size_changed) = 0;
    // Returns whether the panel wants further ticks.
    virtual int animation_callback(int ms);
    // Sizes below 1 become 1; the canvas is replaced only when the size changes.
    virtual void SetSize(int x, int y, int width, int height);
    virtual void SetSize(int width, int height);
    virtual void ResetSize();
    virtual void repaint_dc(voro_bitmap& canvas) = 0;
    // Brings the canvas up to date and returns the part that changed; a
    // panel that redraws whole (the default) returns all of it.
    virtual wxRect update_canvas();

    // Draws now and copies what changed (nothing while hidden). A panel
    // whose look changed calls it; an expose only copies the canvas again.
    virtual void repaint();
    void repaint_handler(wxPaintEvent& event);
    void discard_erase_event_handler(wxEraseEvent& event);
    void resize_handler(wxSizeEvent& event);

    void start_animation();
    void stop_animation();
    int is_animating() const;
    static void animation_update(int ms);

    // Attention flash for new players: shows step 16 at once, then counts
    // down one step per flash_period through animation_callback.
    void start_newbie_demo_mode_flashing();
    // One flash step; what a flashing panel's animation_callback returns.
    int flash_step(int ms);
    // Counts flash_elapsed up by ms and takes one step off flash_count per
    // flash_period. With no steps left the time is not gathered, so a panel
    // that stays on the list for other work keeps flash_elapsed at 0.
    void count_flash_step(int ms);
    // Starts count steps of period ms unless more steps are running: joins
    // the animation list when nothing ran.
    void restart_flash_steps(int count, int period);

    // Focus received: back to the command line, or kept when the window sits
    // in a floating frame (shared by every output panel and its scroll bar).
    void OnFocusGot(wxFocusEvent& event);
    static void hand_focus_back(wxWindow* window, wxFocusEvent& event);

private:
    void replace_canvas_if_needed(int width, int height, int* size_changed);
};

#endif
