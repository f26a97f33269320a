// Base of every self-drawn panel: a plain child window that owns one
// off-screen canvas of its own size, redraws it whole and copies it to the
// screen. Panels that animate join a global list driven by the main
// window's 20 ms timer.
#ifndef TOVIC_VORO_EMBEDDED_WINDOW_H
#define TOVIC_VORO_EMBEDDED_WINDOW_H

#include <memory>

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

    // Draws now (nothing while hidden).
    void repaint();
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

private:
    void replace_canvas_if_needed(int width, int height, int* size_changed);
};

#endif
